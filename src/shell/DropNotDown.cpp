/*
 * Steps an index through Items and writes the chosen string to the text every frame, so a changed
 * value shows at the next update.
 */
#include "shell/DropNotDown.h"

#include "engine/ui/Text.h"

namespace ZelvarG {

void DropNotDown::Add() {
    ++value;
    if (value >= int(Items.size())) value = 0;
}

void DropNotDown::InAdd(int ta) {
    if (ta > 0) Add();
    else if (ta < 0 && value > 0) --value;
}

void DropNotDown::update() {
    if (auto* t = text.get(); t && value >= 0 && size_t(value) < Items.size()) t->text = Items[size_t(value)];
}

} // namespace ZelvarG
