// Every text of every scene, in every language the game ships, inside its box and at a readable
// size: words grow in other languages, and a label that spills or shrinks to specks is unread.
#include "scenes/GameScenesFixture.h"

#include "assembly/PartsList.h"
#include "assembly/RAUCore.h"
#include "craft/GameFolders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/SettingsManager.h"
#include "shell/TranslationManager.h"

#include <set>

using namespace zelvar;

namespace {

class TextFitTest : public GameScenesTest {
protected:
    /// The texts of the active scene that spill out of their boxes or are drawn below the
    /// readable size, one line each.
    std::string misfits(const SceneObject* under = nullptr) const {
        Scene* scene = SceneManager::activeScene();
        // Windows, panels and hints that open later are laid out and measured too: every
        // interface element is shown for the measurement, then put back as it was.
        std::vector<SceneObject*> shown;
        for (const auto& o : scene->objects())
            if (!o->activeSelf() && o->getComponent<ui::RectTransform>()) shown.push_back(o.get());
        for (SceneObject* o : shown) o->setActive(true);
        ui::Canvas::forceUpdateCanvases(scene);
        struct Restore {
            std::vector<SceneObject*>& objects;
            ~Restore() {
                for (SceneObject* o : objects) o->setActive(false);
            }
        } restore{shown};
        std::set<const ui::Text*> typed; // what the player types is theirs
        for (const auto& o : scene->objects())
            for (auto* f : o->getComponents<ui::InputField>())
                if (f->textComponent) typed.insert(f->textComponent.get());
        std::string out;
        for (const auto& o : scene->objects()) {
            auto* t = o->getComponent<ui::Text>();
            auto* r = o->getComponent<ui::RectTransform>();
            if (!t || !r || t->text.empty() || typed.count(t)) continue;
            if (under && !o->isChildOf(under)) continue;
            const Rect box = r->rect();
            if (box.width <= 0.0f || box.height <= 0.0f) continue;
            const ui::Text::Fit fit = t->fitIn({box.width, box.height});
            const Vec2 extent = t->drawnExtent({box.width, box.height});
            const float slack = 1.0f; // glyphs snap to whole pixels
            std::string why;
            if (fit.size < ui::Text::kReadableSize - 1e-3f) why = "drawn at " + std::to_string(fit.size);
            else if (extent.x > box.width + slack || extent.y > box.height + slack)
                why = "needs " + std::to_string(int(extent.x)) + "x" + std::to_string(int(extent.y)) + " in " +
                      std::to_string(int(box.width)) + "x" + std::to_string(int(box.height));
            if (!why.empty()) out += "\n  " + path(o.get()) + " \"" + t->text + "\": " + why + " (size " + std::to_string(int(t->fontSize)) + ")";
        }
        return out;
    }
    static std::string path(const SceneObject* o) {
        std::string p = o->name;
        for (const SceneObject* q = o->parent(); q; q = q->parent()) p = q->name + "/" + p;
        return p;
    }
};

} // namespace

TEST_F(TextFitTest, EveryTextOfEverySceneFitsItsBoxInEveryLanguage) {
    ZelvarG::GameFolders::setUpOncePerRun(); // the shipped tables, into this data folder
    const char* scenes[] = {"Menu", "RocketAssembly", "Settings", "MessageWindows", "AssemblyCoreTest",
                            "PartGallery", "UIDemo", "RenderDemo", "Empty"};
    for (const char* language : ZelvarG::SettingsManager::kLanguages) {
        for (const char* name : scenes) {
            if (!SceneManager::hasScene(name)) continue;
            SCOPED_TRACE(std::string(language) + " " + name);
            ZelvarG::SettingsManager::language = language;
            ZelvarG::SettingsManager().SaveSettings();
            enter(name);
            frames(3);
            std::string bad = misfits();
            // The part information panel, for every part of the catalogue.
            if (SceneObject* c = SceneManager::activeScene()->find("RAUCore")) {
                auto* core = c->getComponent<ZelvarG::RAUCore>();
                for (int k = 0; core->Parts && k < int(core->Parts->size()); ++k) {
                    core->ShowItem(k);
                    const std::string panel = misfits(core->ViewItem.get());
                    if (!panel.empty()) bad += "\n  with part " + std::to_string(k) + " shown:" + panel;
                }
            }
            EXPECT_TRUE(bad.empty()) << language << " " << name << ":" << bad;
        }
    }
}

TEST_F(TextFitTest, TheBuildingSpeaksThePlayersLanguageAndTheFilesKeepTheirNames) {
    ZelvarG::GameFolders::setUpOncePerRun();
    ZelvarG::SettingsManager::language = "russian";
    ZelvarG::SettingsManager().SaveSettings();
    enter("RocketAssembly");
    frames(3);
    Scene* scene = SceneManager::activeScene();
    auto text = [&](const std::string& path) {
        SceneObject* o = path.rfind("ViewItem/", 0) == 0 ? scene->find("RAUCore")->getComponent<ZelvarG::RAUCore>()->ViewItem->find(path.substr(9))
                                                         : scene->find(path);
        return o ? o->getComponent<ui::Text>()->text : std::string("(missing " + path + ")");
    };
    // The palette: translated labels on buttons that keep the part's name.
    EXPECT_EQ(text("Canvas/Palette/ItemsGrid/Grid0/Command Pod/Name"), "Командный модуль");
    // The information panel: name, description and mass line.
    auto* core = scene->find("RAUCore")->getComponent<ZelvarG::RAUCore>();
    const int pod = core->Parts->indexOf("Command Pod");
    ASSERT_GE(pod, 0);
    core->ShowItem(pod);
    const std::string description = text("ViewItem/Texts/Description");
    EXPECT_EQ(text("ViewItem/Texts/Name"), "Командный модуль");
    EXPECT_EQ(ZelvarG::TranslationManager::Translate(description), description);
    EXPECT_NE(description.find_first_of("абвгдеёжзийклмнопрстуфхцчшщыэюя"), std::string::npos)
        << "the description is still English: " << description;
    EXPECT_EQ(text("ViewItem/Texts/Mass").rfind("Масса: ", 0), 0u) << text("ViewItem/Texts/Mass");
    // The indicators.
    EXPECT_EQ(core->massIndicator->text.rfind("Масса: ", 0), 0u) << core->massIndicator->text;
    EXPECT_EQ(core->volumeIndicator->text.rfind("Объём: ", 0), 0u) << core->volumeIndicator->text;
    // The catalogue and what goes into files keep the names they have.
    EXPECT_EQ(core->Parts->part(std::size_t(pod))->name, "Command Pod");
}
