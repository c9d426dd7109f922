// The report as JSON: written and read back unchanged; anything malformed is refused.
#include "backtest/ReportJson.h"
#include "BacktestFixtures.h"
#include "backtest/ReportSvg.h"
#include "backtest/ReportText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

using Json = nlohmann::ordered_json;

// Built once, on the first call, and shared by the tests below. It is const, so a test that needs
// another report changes a copy or its JSON.
const CBacktestReport& sampleReport()
{
    static const CBacktestReport report = weightedReport(generatedHistory(90, 31), 5);
    return report;
}

TEST(ReportJson, ReadsBackWhatItWroteWithOrWithoutTheTickets)
{
    const std::string json = reportToJson(sampleReport());
    std::string problem;
    // The last argument asks for the tickets too; without it, as further down, the targets come
    // back empty.
    const std::optional<CBacktestReport> back = reportFromJson(json, &problem, true);
    ASSERT_TRUE(back) << problem;
    // Comparing the texts covers each field the writer puts out, but a field it left out would go
    // unnoticed. The checks below therefore compare some members directly with the original
    // report.
    EXPECT_EQ(reportToJson(*back), json);
    EXPECT_EQ(back->predictor.redHits, sampleReport().predictor.redHits);
    EXPECT_EQ(back->random.cumulativeReturn, sampleReport().random.cumulativeReturn);
    EXPECT_EQ(back->predictor.tests.redPValue, sampleReport().predictor.tests.redPValue);
    EXPECT_EQ(back->targets, sampleReport().targets);
    // The figures alone, as a page reads them: the same figures, the tickets left out.
    const std::optional<CBacktestReport> figures = reportFromJson(json, &problem);
    ASSERT_TRUE(figures) << problem;
    EXPECT_TRUE(figures->targets.empty());
    // Figures read without tickets must write the same text as the full report written with its
    // tickets left out.
    EXPECT_EQ(reportToJson(*figures), reportToJson(sampleReport(), false));
    EXPECT_LT(reportToJson(*figures).size(), json.size() / 2);
    // One line per target, each naming its hits.
    const Json document = Json::parse(json);
    // The first 37 of the 90 draws only serve as history for later ones, which leaves 90 - 37 = 53
    // targets.
    ASSERT_EQ(document["targets"].size(), 53u);
    const Json& first = document["targets"][0];
    EXPECT_EQ(first["issue"], sampleReport().targets[0].issue);
    // One entry for each of the target's five tickets.
    EXPECT_EQ(first["predictorHits"].size(), 5u);
}

// One way to spoil a valid report: change edits the parsed document in place, and what names the
// case when a check fails.
struct CMalformedCase {
    const char* what;
    std::function<void(Json&)> change;
};

// Many of these stay valid JSON with the right types and break only a rule between values. The
// red-hit counts, for example, must add up to the tickets, here 53 * 5 = 265, so setting a nonzero
// count to 0 breaks the sum. Others give a wrong type, a missing member or a list of the wrong
// length.
const CMalformedCase malformedCases[] = {
    {"another tool", [](Json& j) { j["tool"] = "something else"; }},
    {"no seed", [](Json& j) { j.erase("seed"); }},
    {"seed as text", [](Json& j) { j["seed"] = "5"; }},
    {"negative draws", [](Json& j) { j["range"]["draws"] = -1; }},
    {"p-value above 1", [](Json& j) { j["predictor"]["fit"]["pValue"] = 1.5; }},
    {"a one-sided p-value below 0", [](Json& j) { j["predictor"]["tests"]["redPValue"] = -0.1; }},
    {"an interval below 0", [](Json& j) { j["random"]["blueHitRate"]["low"] = -0.01; }},
    {"a null range the wrong way", [](Json& j) { j["predictor"]["tests"]["fairReturn"]["low"] = 9.0; }},
    {"a red twice in a ticket",
     [](Json& j) { j["targets"][2]["predictor"][1][1] = j["targets"][2]["predictor"][1][0]; }},
    {"a target short of tickets", [](Json& j) { j["targets"][0]["random"].erase(0); }},
    {"a target missing", [](Json& j) { j["targets"].erase(5); }},
    {"targets out of order", [](Json& j) { std::swap(j["targets"][3], j["targets"][4]); }},
    {"interval the wrong way", [](Json& j) { j["predictor"]["meanRedHits"]["low"] = 5.9; }},
    {"red hits that do not add up", [](Json& j) { j["random"]["redHits"][0] = 0; }},
    {"six red-hit counts", [](Json& j) { j["predictor"]["redHits"].erase(6); }},
    {"a cumulative return short", [](Json& j) { j["predictor"]["cumulativeReturn"].erase(0); }},
    {"a probability as text", [](Json& j) { j["exact"]["redHitProbabilities"][2] = "0.2"; }},
    {"a 3rd prize among the top prizes",
     [](Json& j) {
         // The three name and value pairs become one JSON object, appended to the list. Its
         // members have the usual names and types, so the level is what this case is about.
         j["predictor"]["topPrizes"].push_back({{"issue", 2024001}, {"level", 3}, {"yuan", 3000}});
     }},
    {"a command of 5000 bytes", [](Json& j) { j["command"] = std::string(5000, 'x'); }},
    {"no diversity", [](Json& j) { j.erase("diversity"); }},
    {"a list for an object", [](Json& j) { j["exact"] = Json::array(); }},
};

TEST(ReportJson, RefusesMalformedReports)
{
    const Json valid = Json::parse(reportToJson(sampleReport()));
    for (const CMalformedCase& c : malformedCases) {
        // Each case changes a fresh copy, so the damage of one case cannot cause the refusal of
        // the next.
        Json changed = valid;
        c.change(changed);
        std::string problem;
        // Read with the tickets, because several cases damage nothing but the targets.
        EXPECT_FALSE(reportFromJson(changed.dump(), &problem, true)) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
    const std::string text = reportToJson(sampleReport());
    // A text cut in the middle, an empty one, a list at the top level, and an object that has the
    // tool's name but none of the figures. The call passes no problem string, so refusing must
    // also work without one.
    for (const std::string& broken : {text.substr(0, text.size() / 2), std::string(), std::string("[]"),
                                      std::string("{\"tool\": \"quorvel-backtest\"}")})
        EXPECT_FALSE(reportFromJson(broken)) << broken.substr(0, 40);
}

TEST(ReportSvg, EscapesItsTexts)
{
    CBacktestReport report = sampleReport();
    const std::string svg = reportSvg(report);
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the svg element.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    // The ampersand must be escaped before the other characters, or in the same pass: done later,
    // it would turn &lt; into &amp;lt;.
    EXPECT_EQ(markupEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST(ReportSvg, SpeaksTheLanguageAskedFor)
{
    // With no language given the chart is in English.
    const std::string english = reportSvg(sampleReport());
    const std::string chinese = reportSvg(sampleReport(), ChartLanguage::chinese);
    for (const char* word :
         {"Red hits per ticket", "Cumulative return per yuan", "random picker", "target draw"}) {
        // Each label must be in the English chart and absent from the Chinese one, so a label left
        // untranslated fails here even if its Chinese text is present as well.
        EXPECT_NE(english.find(word), std::string::npos) << word;
        EXPECT_EQ(chinese.find(word), std::string::npos) << word;
    }
    for (const char* word : {"每注红球命中个数", "累计回报", "随机选号", "目标期"})
        EXPECT_NE(chinese.find(word), std::string::npos) << word;
}

} // namespace
