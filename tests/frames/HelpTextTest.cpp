#include "frames/HelpText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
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

// The four questions and answers as they always stood (their eleven lines and CR LF pairs are
// 317 characters), then the measured one and the export, then seven empty lines.
TEST(HelpText, SixQuestionsAndAnswersThenSevenEmptyLines)
{
    const std::wstring text = helpQuestionsAndAnswers();
    const auto lines = splitAtCrLf(text);
    ASSERT_EQ(lines.size(), 25u); // 24 CR LF pairs, nothing after the last
    std::size_t firstFour = 0;
    for (std::size_t i = 0; i < 11; ++i) {
        firstFour += lines[i].size() + 2;
    }
    EXPECT_EQ(firstFour, 317u);
    for (std::size_t i : {2u, 5u, 8u, 11u, 14u}) {
        EXPECT_EQ(lines[i], L"") << "line " << i + 1;
    }
    for (std::size_t i = 17; i < 25; ++i) {
        EXPECT_EQ(lines[i], L"") << "line " << i + 1;
    }
    for (std::size_t i : {0u, 3u, 6u, 9u, 12u, 15u}) {
        EXPECT_EQ(lines[i][0], L'问') << "line " << i + 1;
    }
    for (std::size_t i : {1u, 4u, 7u, 10u, 13u, 16u}) {
        EXPECT_EQ(lines[i][0], L'答') << "line " << i + 1;
    }
    EXPECT_EQ(lines[12], L"问：预测真的比随机选号准吗？");
    EXPECT_EQ(text.find(L'\n'), text.find(L"\r\n") + 1) << "every line feed follows a carriage return";
}

// The fifth answer says what the full backtest measured, as the README's full-run report has it:
// the draws, the mean red hits against 36/33, the blue hit rate against 1/16, and the verdict in
// the report's words; and where the whole report is. A new run changes the README, and this test
// then asks for the answer to change with it.
TEST(HelpText, TheFifthAnswerStatesTheFullBacktestOfTheReadme)
{
    std::ifstream in(QUORVEL_SOURCE_DIR "/README.md");
    ASSERT_TRUE(in) << "README.md";
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t start = readme.find("## How good are the predictions?");
    ASSERT_NE(start, std::string::npos);
    const std::string report = readme.substr(start);
    std::smatch draws, predictor, random, verdict;
    ASSERT_TRUE(std::regex_search(report, draws, std::regex(R"(Draws \d+ to \d+: (\d+) target draws)")));
    ASSERT_TRUE(std::regex_search(report, predictor,
                                  std::regex(R"(\npredictor +(\d+\.\d+) \[[^\]]*\] +(\d+\.\d+)%)")));
    ASSERT_TRUE(std::regex_search(report, random, std::regex(R"(\nexact random +(\d+\.\d+) +(\d+\.\d+)%)")));
    ASSERT_TRUE(std::regex_search(report, verdict, std::regex(R"(In plain words: ([^\n]*))")));

    const std::wstring answer = splitAtCrLf(helpQuestionsAndAnswers())[13];
    // An ASCII figure with what follows it in the answer.
    auto states = [&answer](const std::string& figure, const std::wstring& after = L"") {
        return answer.find(std::wstring(figure.begin(), figure.end()) + after) != std::wstring::npos;
    };
    EXPECT_TRUE(states(" " + draws[1].str(), L" 期")) << draws[1];
    EXPECT_TRUE(states(" " + predictor[1].str(), L" 个")) << predictor[1];
    EXPECT_TRUE(states("36/33 = " + random[1].str())) << random[1];
    EXPECT_TRUE(states(" " + predictor[2].str() + "%")) << predictor[2];
    EXPECT_TRUE(states("1/16 = " + random[2].str() + "%")) << random[2];
    // The report's verdict, in the words the help gives it.
    const std::pair<const char*, const wchar_t*> verdicts[] = {
        {"not distinguishable from random", L"与随机选号无法区分"},
        {"no better than random", L"并不比随机选号好"},
    };
    const auto said = std::find_if(std::begin(verdicts), std::end(verdicts), [&](const auto& v) {
        return verdict[1].str().find(v.first) != std::string::npos;
    });
    ASSERT_NE(said, std::end(verdicts)) << "a verdict the help does not know: " << verdict[1];
    EXPECT_NE(answer.find(said->second), std::wstring::npos) << verdict[1];
    EXPECT_NE(answer.find(L"/backtest.html"), std::wstring::npos);
    EXPECT_NE(answer.find(L"README"), std::wstring::npos);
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
