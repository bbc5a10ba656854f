/*
 * Exercises the parsing of a shader's //! header lines and the Material that keeps values on top
 * of it. Before each MaterialTest the fixture parses one small source, and the test wraps the
 * shader in materials of its own. Reads give the header's defaults until a value is set by name;
 * slots then index the material's list of set values, with -1 for an unset one. The
 * ShaderHeaderTest cases use no fixture: they feed in broken sources, then load the available
 * shaders in both GLSL dialects.
 */
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

using namespace zelvar;

namespace {

// The #version line follows the opening parenthesis directly, so no blank line precedes it. The
// components of _PlanetPos all differ, so swapped ones would show.
const char* kSource = R"(#version 330 core
//! queue transparent
//! blend additive
//! zwrite off
//! cull off
//! property _Color color 1 0.5 0.25 1
//! property _Intensity float 2
//! property _PlanetPos vector 1 2 3 4
//! property _MainTex texture white
void main() {}
)";

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        shader = Shader::fromSource("test", kSource, &error);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a null
        // shader.
        ASSERT_TRUE(shader) << error;
    }
    std::shared_ptr<Shader> shader;
};

TEST_F(MaterialTest, ShaderHeaderSetsStateAndDefaults) {
    EXPECT_EQ(shader->renderQueue(), RenderQueue::kTransparent);
    EXPECT_EQ(shader->blend(), BlendMode::Additive);
    EXPECT_FALSE(shader->zWrite());
    EXPECT_EQ(shader->cull(), CullMode::Off);
    EXPECT_FALSE(shader->castsShadows()); // transparent materials do not
    Material m(shader);
    EXPECT_EQ(m.color(), Rgba(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(m.getFloat("_Intensity"), 2.0f);
    EXPECT_EQ(m.getVector("_PlanetPos"), Vec4(1, 2, 3, 4));
    EXPECT_TRUE(m.hasProperty("_PlanetPos"));
    EXPECT_FALSE(m.hasProperty("_Unknown"));
    // An undeclared name reads as zero and is no error, so only hasProperty can tell it from a
    // property whose value is 0.
    EXPECT_FLOAT_EQ(m.getFloat("_Unknown"), 0.0f);
    EXPECT_EQ(m.getTexture("_MainTex"), nullptr);
}

TEST_F(MaterialTest, ValuesSetByNameReadBackAndBumpTheVersion) {
    Material m(shader);
    uint64_t v = m.version();
    m.setFloat("_Intensity", 0.75f);
    EXPECT_NE(m.version(), v);
    v = m.version();
    m.setFloat("_Intensity", 0.75f);
    EXPECT_EQ(m.version(), v) << "the same value again is no change";
    // This name is not declared in kSource, yet the material must store it and report it through
    // hasProperty.
    m.setVector("_ReentryDirection", {0, -1, 0, 0});
    m.setColor("_Color", Rgba(0.1f, 0.2f, 0.3f, 0.4f));
    auto tex = std::make_shared<Texture>(2, 2);
    m.setTexture("_MainTex", tex);
    m.setTextureScale("_MainTex", {4, 2});
    m.setTextureOffset("_MainTex", {0.5f, 0});
    EXPECT_FLOAT_EQ(m.getFloat("_Intensity"), 0.75f);
    EXPECT_EQ(m.getVector("_ReentryDirection"), Vec4(0, -1, 0, 0));
    EXPECT_EQ(m.color(), Rgba(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m.mainTexture(), tex);
    // Scale and offset share one vector: scale (4, 2) fills x and y, offset (0.5, 0) fills z and
    // w, and setting the offset last must not disturb the scale.
    EXPECT_EQ(m.getVector("_MainTex_ST"), Vec4(4, 2, 0.5f, 0));
    EXPECT_TRUE(m.hasProperty("_ReentryDirection"));
}

TEST_F(MaterialTest, ExplicitCopyIsIndependent) {
    auto shared = std::make_shared<Material>(shader);
    shared->setFloat("_Intensity", 1.0f);
    shared->setRenderQueue(3500);
    auto mine = std::make_shared<Material>(*shared);
    mine->setFloat("_Intensity", 9.0f);
    EXPECT_FLOAT_EQ(shared->getFloat("_Intensity"), 1.0f);
    EXPECT_FLOAT_EQ(mine->getFloat("_Intensity"), 9.0f);
    EXPECT_EQ(mine->shader(), shared->shader());
    EXPECT_EQ(mine->renderQueue(), 3500);
    mine->setRenderQueue(-1);
    // A queue of -1 drops the override of 3500 that came with the copy, and the shader's own queue
    // applies again.
    EXPECT_EQ(mine->renderQueue(), RenderQueue::kTransparent);
}

// A draw reads its parameters through slots resolved once; they must follow every change to
// the material and never point one program's list at another's.
TEST_F(MaterialTest, SlotsPointAtTheSetValuesAndFollowChanges) {
    Material m(shader);
    const int color = Shader::propertyToId("_Color"), intensity = Shader::propertyToId("_Intensity"),
              pos = Shader::propertyToId("_PlanetPos");
    const std::vector<int> a{color, intensity, pos}, b{pos, color};
    // Casting -1 to size_t gives a huge index, so a slot must be checked to be at least 0 before
    // this is called on it.
    auto valueAt = [&](const std::vector<int>& slot, size_t i) { return m.values()[size_t(slot[i])].v; };
    EXPECT_EQ(m.slots(1, a), (std::vector<int>{-1, -1, -1})) << "nothing set: the program's defaults";
    m.setFloat("_Intensity", 5);
    m.setColor("_Color", Rgba(0.1f, 0.2f, 0.3f, 1));
    const std::vector<int> sa = m.slots(1, a);
    ASSERT_GE(sa[0], 0);
    ASSERT_GE(sa[1], 0);
    EXPECT_EQ(sa[2], -1);
    EXPECT_FLOAT_EQ(valueAt(sa, 0).z, 0.3f);
    EXPECT_FLOAT_EQ(valueAt(sa, 1).x, 5.0f);
    // Another program's list, in its own order.
    const std::vector<int> sb = m.slots(2, b);
    EXPECT_EQ(sb[0], -1);
    // The colour is second in list b and first in list a, but both must name the same entry of the
    // one values list.
    EXPECT_EQ(sb[1], sa[0]);
    // A value set later shows through the same key.
    m.setVector("_PlanetPos", {7, 8, 9, 10});
    const std::vector<int> sa2 = m.slots(1, a);
    ASSERT_GE(sa2[2], 0);
    EXPECT_FLOAT_EQ(valueAt(sa2, 2).y, 8.0f);
    EXPECT_GE(m.slots(2, b)[0], 0);
    // Many programs: the oldest tables make room and come back resolved afresh.
    for (uint64_t key = 10; key < 30; ++key) EXPECT_EQ(m.slots(key, b)[1], sa2[0]);
    EXPECT_EQ(m.slots(1, a), sa2);
}

TEST(ShaderHeaderTest, MalformedSourcesSayWhy) {
    struct Case {
        const char* source;
        // Only a piece of the message, so its wording can change as long as it still names the
        // culprit.
        const char* expected;
    };
    const Case cases[] = {
        {"", "empty"},
        {"#version 100\nvoid main(){}\n", "#version 330"},
        {"#version 330 core\n//! queue sideways\n", "queue"},
        {"#version 330 core\n//! blend sometimes\n", "blend"},
        {"#version 330 core\n//! property _X matrix\n", "_X"},
        {"#version 330 core\n//! colour red\n", "header line"},
        {"#version 330 core\n#include \"include/none-such.glsl\"\n", "none-such"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left from the previous one cannot satisfy the
        // search.
        std::string error;
        EXPECT_EQ(Shader::fromSource("bad", c.source, &error), nullptr) << c.source;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(ShaderHeaderTest, EveryShippedShaderLoadsWithBothDialects) {
    auto names = Shader::availableNames();
    for (const char* needed : {"lit", "highlight", "preview", "tube", "terrain", "line", "particles", "reentry", "nozzle",
                               "sky", "ui", "shadow"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
    for (const auto& n : names) {
        auto s = Shader::find(n);
        ASSERT_TRUE(s) << n;
        for (bool vertex : {true, false}) {
            std::string es = s->stageSource(vertex, ShaderDialect::GlslEs300);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
            EXPECT_EQ(es.find("#include"), std::string::npos) << n;
            EXPECT_EQ(s->stageSource(vertex, ShaderDialect::Glsl330).rfind("#version 330 core\n", 0), 0u);
        }
    }
    auto terrain = Shader::find("terrain");
    ASSERT_TRUE(terrain);
    EXPECT_TRUE(terrain->property(Shader::propertyToId("_PlanetPos")));
    auto reentry = Shader::find("reentry");
    ASSERT_TRUE(reentry);
    EXPECT_TRUE(reentry->property(Shader::propertyToId("_ReentryDirection")));
    EXPECT_TRUE(reentry->property(Shader::propertyToId("_Intensity")));
    EXPECT_TRUE(Shader::find("nozzle")->property(Shader::propertyToId("_Intensity")));
}

} // namespace
