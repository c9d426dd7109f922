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

// Built on first use and then shared, which saves a walk and its simulations in each test. It is
// const, so a test that needs other figures changes a copy.
const CBacktestReport& sampleReport()
{
    static const CBacktestReport report = weightedReport(generatedHistory(90, 31), 5);
    return report;
}

// Writing the parsed report again and comparing the texts covers every field that is written, and
// would show digits lost on the way. The direct comparisons add two lists checked against the
// source itself.
TEST(ReportJson, ReadsBackWhatItWrote)
{
    const std::string json = reportToJson(sampleReport());
    std::string problem;
    const std::optional<CBacktestReport> back = reportFromJson(json, &problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(reportToJson(*back), json);
    EXPECT_EQ(back->predictor.redHits, sampleReport().predictor.redHits);
    EXPECT_EQ(back->random.cumulativeReturn, sampleReport().random.cumulativeReturn);
}

// One way to spoil a valid report; what names it in a failure message.
struct CMalformedCase {
    const char* what;
    std::function<void(Json&)> change;
};

// Most cases keep the JSON well formed and break one rule: a type, a range, the length of a list,
// or the agreement between figures. Setting redHits[0] to 0 works because about a quarter of
// random tickets hit no red, so the counts then fall short of the tickets.
const CMalformedCase malformedCases[] = {
    {"another tool", [](Json& j) { j["tool"] = "something else"; }},
    {"no seed", [](Json& j) { j.erase("seed"); }},
    {"seed as text", [](Json& j) { j["seed"] = "5"; }},
    {"negative draws", [](Json& j) { j["range"]["draws"] = -1; }},
    {"p-value above 1", [](Json& j) { j["predictor"]["fit"]["pValue"] = 1.5; }},
    {"interval the wrong way", [](Json& j) { j["predictor"]["meanRedHits"]["low"] = 5.9; }},
    {"red hits that do not add up", [](Json& j) { j["random"]["redHits"][0] = 0; }},
    {"six red-hit counts", [](Json& j) { j["predictor"]["redHits"].erase(6); }},
    {"a cumulative return short", [](Json& j) { j["predictor"]["cumulativeReturn"].erase(0); }},
    {"a probability as text", [](Json& j) { j["exact"]["redHitProbabilities"][2] = "0.2"; }},
    {"a 3rd prize among the top prizes",
     [](Json& j) {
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
        // A fresh copy for each case, so that the damage does not add up.
        Json changed = valid;
        c.change(changed);
        std::string problem;
        EXPECT_FALSE(reportFromJson(changed.dump(), &problem)) << c.what;
        // A refusal must also give its reason.
        EXPECT_FALSE(problem.empty()) << c.what;
    }
    const std::string text = reportToJson(sampleReport());
    // Damage to the text as a whole: cut in half, empty, a list at the top, and an object that
    // names the right tool but has nothing else.
    for (const std::string& broken : {text.substr(0, text.size() / 2), std::string(), std::string("[]"),
                                      std::string("{\"tool\": \"quorvel-backtest\"}")})
        EXPECT_FALSE(reportFromJson(broken)) << broken.substr(0, 40);
}

TEST(ReportText, SaysPlainlyWhatTheFiguresMean)
{
    CBacktestReport report = sampleReport();
    // The order is value, low, high. Both intervals contain the exact chance, 36/33 or about 1.091
    // for the reds and 1/16 = 0.0625 for the blue, so neither counts as a difference.
    report.predictor.meanRedHits = {1.10, 1.08, 1.12};
    report.predictor.blueHitRate = {0.06, 0.05, 0.07};
    std::vector<std::string> lines = verdictLines(report);
    EXPECT_NE(lines[0].find("no better than random"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("no better than random"), std::string::npos) << lines[1];
    EXPECT_NE(lines.back().find("no better than random picks"), std::string::npos);
    // Now the reds lie wholly above 1.091 and the blue wholly below 0.0625.
    report.predictor.meanRedHits = {1.20, 1.15, 1.25};
    report.predictor.blueHitRate = {0.03, 0.02, 0.04};
    lines = verdictLines(report);
    // The colon matters: without it, "no better than random" would match too.
    EXPECT_NE(lines[0].find(": better than random"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("worse than random"), std::string::npos) << lines[1];
    // One figure better than random is enough to drop the closing sentence.
    EXPECT_EQ(lines.back().find("no better"), std::string::npos);
    EXPECT_NE(reportTable(report).find("Reproduce: " + report.command), std::string::npos);
    // A run that expects far less than one jackpot cannot judge the money against its expectation.
    EXPECT_NE(lines[3].find("far too few tickets to judge the money"), std::string::npos) << lines[3];
    // With a jackpot won, the money line no longer calls the tickets too few.
    report.predictor.prizes[0] = 1;
    EXPECT_EQ(verdictLines(report)[3].find("far too few"), std::string::npos);
}

TEST(ReportSvg, EscapesItsTexts)
{
    CBacktestReport report = sampleReport();
    const std::string svg = reportSvg(report);
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    // Covers all five special characters. The ampersand of an entity such as &lt; must not be
    // escaped a second time.
    EXPECT_EQ(markupEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

} // namespace
