// The strict JSON reader behind the history import.
#include "history/JsonReader.h"

#include <gtest/gtest.h>

namespace {

// Gives the JSON reader malformed and valid texts and checks what it refuses, what the values hold
// and which line each value or problem is reported on.
TEST(JsonReader, RefusesWhatJsonDoesNotAllow)
{
    const char* bad[] = {
        "",
        "{",
        "[1,]",
        "{\"a\": 1,}",
        "{\"a\": 1 \"b\": 2}",
        "{'a': 1}",
        "{\"a\": 01}",
        "{\"a\": 1.}",
        "{\"a\": -}",
        "{\"a\": 1e}",
        "{\"a\": \"x\ty\"}",
        "{\"a\": \"\\x\"}",
        "{\"a\": \"\\ud800\"}",
        "{\"a\": \"\\udc00\"}",
        "{\"a\": tru}",
        "{\"a\": 1, \"a\": 2}",
        "{} {}",
        "// comment\n{}",
        "{\"a\": \"unclosed}",
    };
    for (const char* text : bad)
        EXPECT_FALSE(parseJson(text)) << text;
    // The brackets balance in both texts, so depth alone decides: 100 levels are refused and 60
    // are read.
    EXPECT_FALSE(parseJson(std::string(100, '[') + std::string(100, ']'))); // nested too deep
    EXPECT_TRUE(parseJson(std::string(60, '[') + std::string(60, ']')));
}

TEST(JsonReader, ReadsValuesEscapesAndLines)
{
    const std::optional<CJsonValue> value =
        parseJson("{\n \"s\": \"a\\\"b\\\\c\\/\\n\\u4e2d\\ud83d\\ude00\",\n \"n\": -12.5e+3,\n \"list\": "
                  "[true, false,\n null]\n}");
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->Member("s"));
    EXPECT_EQ(value->Member("s")->text, "a\"b\\c/\n中\xF0\x9F\x98\x80");
    EXPECT_EQ(value->Member("s")->line, 2);
    // A number keeps its spelling from the source, sign and exponent included.
    EXPECT_EQ(value->Member("n")->text, "-12.5e+3");
    const CJsonValue* list = value->Member("list");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->items.size(), 3u);
    EXPECT_TRUE(list->items[0].flag);
    EXPECT_EQ(list->items[2].kind, CJsonValue::Kind::null);
    EXPECT_EQ(list->items[2].line, 5);
    EXPECT_EQ(value->Member("missing"), nullptr);
}

TEST(JsonReader, ProblemNamesTheLine)
{
    std::string problem;
    EXPECT_FALSE(parseJson("{\n\"a\": 1,\n\"b\": ]\n}", &problem));
    // rfind from position 0 matches only at the start, so this tests the prefix.
    EXPECT_EQ(problem.rfind("line 3:", 0), 0u) << problem;
}

} // namespace
