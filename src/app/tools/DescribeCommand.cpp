// zelvar-tool describe FILE: what a build file holds, with masses and volumes from the catalogue.
#include "app/tools/CraftFileTool.h"
#include "app/tools/ToolCommand.h"
#include "assembly/PartCatalogue.h"
#include "assembly/VABMode.h"
#include "engine/core/SceneObject.h"
#include "partbehaviours/pipeManager.h"

#include <cmath>

namespace zelvar::tool {
namespace {

constexpr float kPi = 3.1415927f;

/// Dry mass [kg], volume [m^3] and contents [kg] of one part as the game would make it.
struct PartFigures {
    float dry = 0, volume = 0, contents = 0;
};

PartFigures figures(const ZelvarG::Parts& p, const SceneObject& templ) {
    PartFigures f;
    const auto* v = templ.getComponent<ZelvarG::VABMode>();
    if (!v) return f;
    f.dry = v->Mass;
    f.volume = v->actualVolume;
    if (v->adaptModel && !p.pctm.empty()) {
        // Resized on loading: mass per width x height, a cylinder's volume.
        const float w = p.pctm[0].Width, h = v->HScale ? p.pctm[0].Height : v->Height;
        f.dry = h * w * v->Mass;
        f.volume = 2.0f * kPi * w * w * h;
    }
    if (const auto* pm = templ.getComponent<ZelvarG::pipeManager>()) {
        // Filling a tank sets its mass to Mass plus the contents, whatever its size.
        if (pm->typeOfTank) f.dry = v->Mass;
        // Tanks hold what the file says; other containers (solid casings) what the template holds.
        const ZelvarG::FluidContent* held = pm->typeOfTank ? (p.fluid.empty() ? nullptr : &p.fluid[0]) : &pm->fluidContent;
        if (held)
            for (std::size_t i = 0; i < held->chemical_formula.size() && i < held->moles.size(); ++i)
                f.contents += held->moles[i] * ZelvarG::pipeManager::MolarMass(held->chemical_formula[i]);
    }
    return f;
}

int describe(const std::vector<std::string>& args) {
    if (!CraftFileTool::oneFile("describe", args)) return 2;
    ZelvarG::SavedRocket rocket;
    std::string error;
    if (!CraftFileTool::loadBuild(args[0], rocket, error)) {
        CraftFileTool::error("describe", error);
        return 1;
    }
    auto catalogue = ZelvarG::PartCatalogue::shared(&error);
    if (!catalogue) {
        CraftFileTool::error("describe", "the part catalogue cannot be loaded: " + error);
        return 1;
    }
    using Json = CraftFileTool::Json;
    Json out = Json::object();
    out["file"] = args[0];
    out["name"] = rocket.name;
    out["partCount"] = rocket.Parts.size();
    Json names = Json::array();
    for (const auto& p : rocket.Parts) names.push_back(p.name);
    out["parts"] = std::move(names);
    CraftFileTool::addSections(rocket, out);

    Json masses = Json::array(), volumes = Json::array(), unknown = Json::array();
    double dry = 0, contents = 0, volume = 0;
    for (const auto& p : rocket.Parts) {
        // Loading makes a part the catalogue no longer has from its fallback part.
        const SceneObject* templ = catalogue->part(std::size_t(catalogue->indexOf(p.name)));
        if (templ->name != p.name) unknown.push_back(p.name);
        const PartFigures f = figures(p, *templ);
        masses.push_back(JsonRecord::toJson(f.dry + f.contents));
        volumes.push_back(JsonRecord::toJson(f.volume));
        dry += f.dry;
        contents += f.contents;
        volume += f.volume;
    }
    // An infinite or undefined total is no answer: written as a number it would read 0 kg.
    if (!std::isfinite(float(dry + contents)) || !std::isfinite(float(volume))) {
        CraftFileTool::error("describe", args[0] + ": the total mass or volume is beyond what a float holds");
        return 1;
    }
    out["masses"] = std::move(masses);
    out["volumes"] = std::move(volumes);
    out["dryMass"] = JsonRecord::toJson(float(dry));
    out["propellantMass"] = JsonRecord::toJson(float(contents));
    out["totalMass"] = JsonRecord::toJson(float(dry + contents));
    out["volume"] = JsonRecord::toJson(float(volume));
    out["unknownParts"] = std::move(unknown);
    CraftFileTool::print(out);
    return 0;
}

ToolCommandRegistrar reg("describe", {"describe FILE",
                                      "name, parts, sections, and each part's mass [kg] and volume [m^3] "
                                      "from the part catalogue",
                                      describe});

} // namespace
} // namespace zelvar::tool
