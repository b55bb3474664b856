// Broken data files found by fuzzing the readers: each reads with its fallback, without a
// sanitizer report, and the well-formed parts stay usable.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/TMXTiledMap.h"
#include "views_support.h"

namespace {

using engine::TMXTiledMap;
using engine::Vec2;
using views_test::ViewsTest;

struct MapCase {
    const char* what;
    std::string xml;
    // Layers that stay; every other one is skipped with a log line.
    std::vector<std::string> layers;
};

std::string mapOf(const std::string& attributes, const std::string& layers) {
    return "<map " + attributes + " tilewidth=\"8\" tileheight=\"8\">" + layers + "</map>";
}

TEST_F(ViewsTest, MapsWithHugeOrBrokenSizesKeepOnlyTheLayersThatFit) {
    const std::string small =
        "<layer name=\"S\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,2,3,4</data></layer>";
    const MapCase cases[] = {
        // The layer's default size is the map's; the largest int must not pass through a float.
        {"map of the largest width",
         mapOf("width=\"2147483647\" height=\"1\"", "<layer name=\"L\"/>" + small),
         {"S"}},
        {"map of the largest height",
         mapOf("width=\"1\" height=\"2147483647\"", "<layer name=\"L\"/>" + small),
         {"S"}},
        // Each layer alone is allowed; together they would take gigabytes.
        {"many large layers",
         mapOf("width=\"3000\" height=\"3000\"",
               "<layer name=\"A\"/><layer name=\"B\"/><layer name=\"C\"/>" + small),
         {"A", "S"}},
        {"layer of negative size",
         mapOf("width=\"2\" height=\"2\"", "<layer name=\"N\" width=\"-3\"/>" + small),
         {"S"}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture logs;
        TMXTiledMap* m = TMXTiledMap::createWithXML(c.xml, "");
        ASSERT_NE(m, nullptr);
        std::vector<std::string> names;
        for (engine::TMXLayer* l : m->getLayers()) names.push_back(l->getLayerName());
        EXPECT_EQ(names, c.layers);
        EXPECT_TRUE(logs.contains("bad size"));
        EXPECT_EQ(m->getLayer("S")->tileGIDAt(Vec2(1, 1)), 4u);
    }
}

// Child armatures reached from this one, each shown display in turn.
int childArmatures(engine::Armature* a) {
    int n = 0;
    for (const auto& bone : a->getBones()) {
        for (std::size_t i = 0; i < bone->getDisplayCount(); ++i) {
            bone->changeDisplayWithIndex(static_cast<int>(i), true);
            if (engine::Armature* child = bone->getChildArmature()) n += 1 + childArmatures(child);
        }
    }
    return n;
}

TEST_F(ViewsTest, ArmaturesSharingChildrenAtEveryLevelBuildABoundedTree) {
    // "L0" shows "L1" eight times, "L1" shows "L2" eight times, ...: 8^6 armatures in full.
    std::string arms;
    for (int level = 0; level < 7; ++level) {
        std::string displays;
        for (int i = 0; i < 8 && level < 6; ++i)
            displays += std::string(i ? "," : "") + R"({"type": "armature", "name": "L)" +
                        std::to_string(level + 1) + R"("})";
        if (level == 6) displays = R"({"type": "sprite", "name": "leaf.png"})";
        arms += std::string(level ? "," : "") + R"({"name": "L)" + std::to_string(level) +
                R"(", "bones": [{"name": "b", "displays": [)" + displays + "]}]}";
    }
    auto* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + "nested.ExportJson";
    ASSERT_TRUE(files->writeStringToFile(R"({"armatures": [)" + arms + "]}", path));
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(path);

    engine::LogCapture logs;
    engine::Armature* top = engine::Armature::create("L0");
    ASSERT_NE(top, nullptr);
    const int built = childArmatures(top);
    EXPECT_GT(built, 6);
    EXPECT_LE(built, 256);
    EXPECT_TRUE(logs.contains("\"L0\" holds too many child armatures"));
    // A small nesting builds whole, also right after a large one.
    engine::Armature* small = engine::Armature::create("L5");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(childArmatures(small), 8);
}

}  // namespace
