/*
 * Keeps the stage list in step with the rocket design. On each update() the parts are condensed
 * into a hash, and only when it differs from the one stored at the last fill does refresh() run
 * the stage analysis and rewrite texts, pictures and panel height. The hash stands for everything
 * the list reacts to, so a part property that should trigger a refill must be mixed in by
 * signature().
 */
#include "scenes/StagePanel.h"

#include "assembly/PartsList.h"
#include "assembly/VABMode.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "partbehaviours/pipeManager.h"
#include "shell/TranslationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ZelvarG {

namespace {

// The running hash feeds into each step, so the order of the values counts as well as the values.
void mix(std::uint64_t& h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}
void mix(std::uint64_t& h, float f) {
    // Hashes the bit pattern, so even the smallest change of a float is noticed.
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    mix(h, std::uint64_t(bits));
}
void mix(std::uint64_t& h, const std::vector<int>& ids) {
    // The length goes in first, so that neighbouring lists such as {1}, {2, 3} and {1, 2}, {3} do
    // not give the same sequence.
    mix(h, std::uint64_t(ids.size()));
    for (int id : ids) mix(h, std::uint64_t(std::uint32_t(id)));
}

// A format may use fewer than three values, since printf ignores surplus arguments; text beyond
// 159 characters is cut.
std::string format(const char* fmt, double a, double b = 0, double c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

} // namespace

std::uint64_t StagePanel::signature(const zelvar::SceneObject& root) const {
    std::uint64_t h = root.childCount();
    for (const zelvar::SceneObject* o : root.children()) {
        const VABMode* v = o->getComponent<VABMode>();
        // Children that are not parts count only through childCount above.
        if (!v) continue;
        mix(h, std::uint64_t(std::uint32_t(v->id)));
        mix(h, std::uint64_t(std::hash<std::string>{}(o->name)));
        const zelvar::Vec3 p = o->localPosition();
        mix(h, p.x);
        mix(h, p.y);
        mix(h, p.z);
        mix(h, o->localRotation().y);
        mix(h, v->actualMass);
        mix(h, v->id_connected);
        if (const pipeManager* pm = o->getComponent<pipeManager>()) {
            mix(h, pm->originPipeEnd_id);
            mix(h, pm->endPipeOrigin_id);
            if (!pm->fluidContent.moles.empty()) mix(h, pm->fluidContent.moles[0]);
        }
    }
    return h;
}

void StagePanel::refresh() {
    // Without a construction object the result is empty, which hides all rows and shows a total of
    // 0.
    const zelvar::SceneObject* root = scene() ? scene()->find(construction) : nullptr;
    result_ = root ? StageAnalysis::Analyse(StageAnalysis::FromCraft(*root), surfaceGravity) : StageAnalysis::Result{};
    shown_ = root ? signature(*root) : 0;
    filled_ = true;

    const std::string dvLabel = TranslationManager::Translate("Total Δv: ");
    const std::string twLabel = TranslationManager::Translate("T/W: ");
    if (total) total->text = dvLabel + format("%.0f m/s", result_.totalDeltaV);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        if (!row.root) continue;
        const bool used = i < result_.stages.size();
        row.root->setActive(used);
        if (!used) continue;
        const StageAnalysis::Stage& s = result_.stages[i];
        if (row.icon) {
            std::shared_ptr<zelvar::Texture> picture;
            if (catalogue) {
                const int k = catalogue->indexOf(s.name);
                // The index is used only if a picture exists for it and the part there really
                // bears the stage's name; otherwise the icon's picture is cleared.
                if (k >= 0 && std::size_t(k) < catalogue->PartsSprites.size() && catalogue->part(std::size_t(k)) &&
                    catalogue->part(std::size_t(k))->name == s.name)
                    picture = catalogue->sprite(std::size_t(k));
            }
            row.icon->texture = picture;
        }
        if (row.count) row.count->text = format("%.0f", double(i + 1)) + "  " + format("%.0fx", double(s.parts.size()));
        if (row.figures) {
            std::string line1 = format("Δv %.0f m/s", s.deltaV);
            if (s.thrust > 0.0f) line1 += "   " + twLabel + format("%.2f", s.thrustToWeight);
            std::string line2 = format("%.0f → %.0f kg", s.massBefore, s.massAfter);
            if (s.burnTime > 0.0f) line2 += format("   %.0f s", s.burnTime);
            row.figures->text = line1 + "\n" + line2;
        }
    }
    if (more) {
        const bool over = result_.stages.size() > rows.size();
        more->object()->setActive(over);
        // Nine stages on seven rows give "+2".
        if (over) more->text = format("+%.0f", double(result_.stages.size() - rows.size()));
    }
    if (auto* r = object()->getComponent<zelvar::ui::RectTransform>()) {
        const std::size_t shown = std::min(rows.size(), result_.stages.size());
        const bool over = result_.stages.size() > rows.size();
        // With the default sizes, three stages give 44 + 3 * 50 + 6 = 200.
        r->sizeDelta.y = headerHeight + float(shown) * rowHeight + (over ? 26.0f : 6.0f);
    }
}

void StagePanel::update() {
    const zelvar::SceneObject* root = scene() ? scene()->find(construction) : nullptr;
    const std::uint64_t now = root ? signature(*root) : 0;
    // filled_ forces the first fill: without a construction the hash is 0, the same as the initial
    // shown_.
    if (!filled_ || now != shown_) refresh();
}

} // namespace ZelvarG
