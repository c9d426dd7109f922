// The layout reader on its own: window attributes, fonts, the control tree and its depth limit.
#include "platform/dui/LayoutDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dui::CLayoutDescription;
using dui::readLayout;

// Reads one well-formed file that mixes both kinds of child under the window. Font elements go to
// the font list, while any other element, even an unknown name, becomes a control, so both lists
// are checked apart.
TEST(LayoutDescription, WindowFontsAndControls)
{
    const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="700,480" caption="0,0,0,32">
  <Font id="3" name="Face A" size="14" bold="true"/>
  <Font name="Face B"/>
  <Unknown/>
  <VerticalLayout bkcolor="#FF1E2430"><!-- a comment -->
    <Label name="title" text="第一行"/>
    text between
    <Button name="ok"/>
  </VerticalLayout>
</Window>)";
    CLayoutDescription layout;
    ASSERT_TRUE(readLayout(xml, layout));
    EXPECT_TRUE(layout.hasWindow);
    // Attributes stay as name and value pairs in the order they were written, which is why they
    // are compared by index.
    ASSERT_EQ(layout.window.size(), 2u);
    EXPECT_EQ(layout.window[0], (std::pair<std::string, std::string>{"size", "700,480"}));
    EXPECT_EQ(layout.window[1].first, "caption");
    ASSERT_EQ(layout.fonts.size(), 2u);
    EXPECT_EQ(layout.fonts[0].id, 3);
    EXPECT_EQ(layout.fonts[0].size, 14);
    EXPECT_TRUE(layout.fonts[0].bold);
    EXPECT_EQ(layout.fonts[1].id, 1); // its index among the declarations
    EXPECT_EQ(layout.fonts[1].name, "Face B");
    EXPECT_EQ(layout.fonts[1].size, 12);
    EXPECT_FALSE(layout.fonts[1].bold);
    ASSERT_EQ(layout.controls.size(), 2u); // the unknown element stays a candidate
    EXPECT_EQ(layout.controls[0].className, "Unknown");
    const auto& root = layout.controls[1];
    EXPECT_EQ(root.className, "VerticalLayout");
    // The XML comment and the loose text between the elements add no children, so only Label and
    // Button count.
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].attributes[1].second, "第一行");
    EXPECT_EQ(root.children[1].className, "Button");
}

TEST(LayoutDescription, ARootOtherThanWindowIsTheOnlyCandidate)
{
    CLayoutDescription layout;
    ASSERT_TRUE(readLayout("<Label text=\"x\"><Font/></Label>", layout));
    EXPECT_FALSE(layout.hasWindow);
    EXPECT_TRUE(layout.fonts.empty());
    ASSERT_EQ(layout.controls.size(), 1u);
    EXPECT_EQ(layout.controls[0].children.size(), 1u); // a Font below the window is a control
}

TEST(LayoutDescription, BadFilesAreRefused)
{
    // In turn: empty, blank, unclosed, mismatched end tag, no element at all, and a comment
    // without a root.
    for (const char* bytes : {"", "   ", "<Window>", "<Window></Windo>", "plain text", "<!-- only -->"}) {
        CLayoutDescription layout;
        // Set beforehand, so the check after the call proves that a failed read resets the layout.
        layout.hasWindow = true;
        EXPECT_FALSE(readLayout(bytes, layout)) << bytes;
        EXPECT_FALSE(layout.hasWindow) << bytes; // nothing of an earlier read is left
    }
}

TEST(LayoutDescription, ElementsBelowTheDepthLimitAreLeftOut)
{
    // Five levels more than the limit. The read still succeeds, and only the elements that lie too
    // deep are missing.
    const int levels = dui::maxLayoutDepth + 5;
    std::string xml = "<Window>";
    for (int i = 0; i < levels; ++i)
        xml += "<Container>";
    for (int i = 0; i < levels; ++i)
        xml += "</Container>";
    xml += "</Window>";
    CLayoutDescription layout;
    ASSERT_TRUE(readLayout(xml, layout));
    ASSERT_EQ(layout.controls.size(), 1u);
    // Counting starts at the outermost Container, so the Window element itself doesn't use up a
    // level of the limit.
    int depth = 1;
    for (const dui::CLayoutElement* e = &layout.controls[0]; !e->children.empty(); e = &e->children[0])
        ++depth;
    EXPECT_EQ(depth, dui::maxLayoutDepth);
}

} // namespace
