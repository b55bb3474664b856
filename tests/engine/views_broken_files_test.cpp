// Broken data files found by fuzzing the readers: each reads with its fallback, without a
// sanitizer report, and the well-formed parts stay usable.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
