/*
 * Checks the wording and the line layout of the help text. The text is cut at its CR LF pairs, and
 * the tests then look at single pieces by index, counted from 0. Questions, answers and blank
 * separators have fixed indexes, so adding or removing a line shifts the expectations behind it.
 */
#include "frames/HelpText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Gives one piece more than there are CR LF pairs: text that ends in a pair yields a last empty
// piece.
std::vector<std::wstring> splitAtCrLf(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(L"\r\n", start)) != std::wstring::npos; start = at + 2) {
        lines.push_back(text.substr(start, at - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}
} // namespace

TEST(HelpText, IsElevenLinesThenSevenEmptyLinesIn331Characters)
{
    const std::wstring text = helpQuestionsAndAnswers();
    EXPECT_EQ(text.size(), 331u);
    const auto lines = splitAtCrLf(text);
    ASSERT_EQ(lines.size(), 19u); // 18 CR LF pairs, nothing after the last
    EXPECT_EQ(lines.back(), L"");
    for (std::size_t i : {2u, 5u, 8u}) {
        EXPECT_EQ(lines[i], L"") << "line " << i + 1;
    }
    // Pieces 11 to 17 are the seven empty lines; piece 18 is what follows the last pair.
    for (std::size_t i = 11; i < 19; ++i) {
        EXPECT_EQ(lines[i], L"") << "line " << i + 1;
    }
    for (std::size_t i : {0u, 3u, 6u, 9u}) {
        EXPECT_EQ(lines[i][0], L'问') << "line " << i + 1;
    }
    for (std::size_t i : {1u, 4u, 7u, 10u}) {
        EXPECT_EQ(lines[i][0], L'答') << "line " << i + 1;
    }
    EXPECT_EQ(text.find(L'\n'), text.find(L"\r\n") + 1) << "every line feed follows a carriage return";
}

TEST(HelpText, KeepsItsAsciiAndFullWidthPunctuation)
{
    const auto lines = splitAtCrLf(helpQuestionsAndAnswers());
    EXPECT_EQ(lines[0], L"问:软件是免费的吗？");
    // This answer has an ASCII colon and a space, while lines[1] has the full-width colon, so
    // evening out the punctuation breaks the test.
    EXPECT_EQ(lines[4].substr(0, 4), L"答: 软");
    EXPECT_EQ(lines[1].substr(0, 2), L"答：");
    EXPECT_EQ(lines[9], L"问：如何和你取得联系？");
    EXPECT_EQ(lines[10].back(), L'。');
}

TEST(HelpText, TitleIsTheQuestionsAndAnswersHeading)
{
    EXPECT_EQ(std::wstring(helpTitle), L"常见问答");
}
