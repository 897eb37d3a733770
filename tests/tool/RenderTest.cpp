// `pelmorph render`: a picture that a real SVG renderer draws.
#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace {

TEST(RenderTest, ThePictureIsValidSvgThatRsvgDraws) {
  ToolRunner tool;
  SKIP_UNLESS_MODULE_COMPLETE(tool);
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  for (bool boxes : {false, true}) {
    SCOPED_TRACE(boxes ? "with boxes" : "without boxes");
    ToolResult result =
        tool.Run(std::string("render sample.json -o picture.svg") + (boxes ? " --boxes" : ""));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string svg = tool.Read("picture.svg");
    // One panel per representation, every shape of the main one drawn.
    EXPECT_NE(svg.find("id=\"panel-valve.main\""), std::string::npos);
    EXPECT_NE(svg.find("id=\"panel-valve.simple\""), std::string::npos);
    for (const char* id : {"body", "pipe", "stem", "port", "wheel", "dial", "outline"})
      EXPECT_NE(svg.find(std::string("<g id=\"") + id + "\""), std::string::npos) << id;
    EXPECT_EQ(svg.find("not drawn"), std::string::npos) << svg;
    // The rounded rectangle, centred on its position, as the module sizes it.
    EXPECT_NE(svg.find("<g id=\"body\" transform=\"matrix(1 0 0 1 0 0)\"><rect x=\"-20\" "
                       "y=\"-12\" width=\"40\" height=\"24\" rx=\"4\" ry=\"4\""),
              std::string::npos);
    EXPECT_EQ(svg.find("class=\"shape-box\"") != std::string::npos, boxes);
    EXPECT_EQ(svg.find("class=\"representation-box\"") != std::string::npos, boxes);

    std::string command = "rsvg-convert '" + tool.Path("picture.svg") + "' -o '" +
                          tool.Path("picture.png") + "' 2>'" + tool.Path("rsvg.err") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << tool.Read("rsvg.err");
    EXPECT_EQ(tool.Read("rsvg.err"), "");
    EXPECT_EQ(tool.Read("picture.png").compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  }
}

}  // namespace
