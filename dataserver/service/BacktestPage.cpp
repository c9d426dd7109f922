/*
 * Builds the backtest page as one HTML string: head, introduction, verdicts, two sets of tables,
 * charts and the command that repeats the run. Each helper returns a finished fragment, and
 * backtestPage joins them in reading order. The judging is done by verdictsOf and closingLineOf;
 * the code here puts their results into Chinese sentences and formats the report's figures.
 * Without a report the page holds only instructions for publishing one.
 */
#include "dataserver/service/BacktestPage.h"

#include "backtest/ReportSvg.h"
#include "backtest/ReportText.h"
#include "backtest/Verdicts.h"
#include "dataserver/service/Pages.h"

#include <algorithm>

namespace {

// Written into the page head, so the page asks for no separate stylesheet. The raw string lets the
// quotes of the font names stand unescaped.
constexpr const char* style = R"css(
body{margin:0;background:#f4f1ec;color:#222;font-family:"WenQuanYi Micro Hei","Noto Sans CJK SC",sans-serif}
main{max-width:54rem;margin:2rem auto;padding:1.5rem 2rem;background:#fff;border-radius:8px;box-shadow:0 1px 4px #0002}
h1{font-size:1.4rem;margin:0 0 1rem;color:#b71c1c}h2{font-size:1.1rem;margin:1.5rem 0 .5rem}
.note{color:#666;font-size:.9rem}.verdict{background:#fff8e1;padding:.6rem 1rem;border-radius:6px}
table{border-collapse:collapse;width:100%;margin-top:.5rem}
th,td{padding:.35rem .5rem;border-bottom:1px solid #eee;text-align:right}th:first-child,td:first-child{text-align:left}
svg{max-width:100%;height:auto}code{background:#f0f0f0;padding:0 .3rem;border-radius:3px;word-break:break-all}
)css";

// Leaves body and main open. The caller has to close them, as backtestPage does on both of its
// returns.
std::string head()
{
    return std::string("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>预测回测报告</title><style>") +
           style + "</style></head>\n<body><main>\n<h1>预测回测报告</h1>\n";
}

// The texts are matched by position: too few draws, no interval width, better, worse, not
// distinguishable. Their conversions must fit what verdictText fills in: %d for the least number
// of draws, %.4f for a p-value.
constexpr CVerdictWords hitWords = {
    "期数太少，无法判断（至少需要 %d 期才下结论）",
    "期数太少，无法判断（每期数值相同，置信区间没有宽度）",
    "好于随机选号；单凭运气达到至少这样结果的概率为 p = %.4f（单侧检验，红蓝两项经 Holm 校正）",
    "命中少于随机选号（置信区间整体低于随机基准）",
    "与随机选号无法区分（单侧 p = %.4f，经 Holm 校正）",
};

// Same order as hitWords. The money verdict is measured against the random simulations, so the
// second and fourth texts speak of simulated returns and not of a confidence interval.
constexpr CVerdictWords moneyWords = {
    "期数太少，无法判断（至少需要 %d 期才下结论）",
    "期数太少，无法判断（随机模拟的回报全都相同）",
    "好于随机选号；单凭运气得回至少这么多的概率为 p = %.4f",
    "少于 97.5% 的随机模拟",
    "与随机选号无法区分（单侧 p = %.4f）",
};

// The sentence after "结论：".
std::string closingText(const CBacktestReport& r, const CClosingLine& closing)
{
    const std::string draws = std::to_string(r.draws);
    // There is no default, so a compiler can warn when a verdict is added and not handled. The
    // last case leaves the switch for the closing return, which gives every path a sentence.
    switch (closing.verdict) {
    case Verdict::better:
        return formatText("在这些开奖中预测的命中多于随机选号；单凭运气得到至少这样结果的概率为 "
                          "%.4f，请在其他开奖上验证后再作依据。",
                          closing.chance);
    case Verdict::tooFew:
        return draws + " 期太少，无法判断预测；至少需要 " + std::to_string(minimumVerdictDraws()) + " 期。";
    case Verdict::worse:
        return "在这 " + draws + " 期中，预测号码命中的红球少于随机选号；没有证据表明它能提高中奖机会。";
    case Verdict::notDistinguishable:
        break;
    }
    return "在这 " + draws + " 期中，预测号码与随机选号无法区分；没有证据表明它能提高中奖机会。";
}

// The question and the strength of the test come before any result, then one list item each for
// reds, blue and money, and the conclusion last.
std::string verdicts(const CBacktestReport& r)
{
    const CPickerFigures& p = r.predictor;
    const CVerdicts v = verdictsOf(r);
    // power and judgedGain are fractions, so they are multiplied by 100 for display: 0.8 would
    // read 80%. The doubled percent sign in the format prints a single one.
    std::string out = "<p>问题（先于数字提出）：预测命中的红球是否多于随机选号？以 " +
                      std::to_string(p.tests.simulations) +
                      " 次随机模拟做单侧检验（每期开奖换成均匀随机的开奖，同一期的 5 "
                      "注放在一起）；蓝球是第二项检验，两项经 "
                      "Holm 校正。至少 " +
                      std::to_string(minimumVerdictDraws()) + " 期才下结论：这么多期能以 " +
                      formatText("%.0f%%", backtest::power * 100) + " 的把握发现红球命中提高 " +
                      formatText("%.0f%%", backtest::judgedGain * 100) + "。</p>\n";
    out += "<div class=\"verdict\"><ul>\n";
    // The last argument of intervalText scales the figure: 1 keeps the average count of hits,
    // while the blue rate below uses 100 to read as a percentage. The 36/33 is fixed text for six
    // picks times six drawn reds out of 33, about 1.0909, and must change if the rules do.
    out += "<li>红球：平均每注命中 " + intervalText(p.meanRedHits, "%.4f", 1) +
           " 个，随机选号为 36/33 = " + formatText("%.4f", r.exact.meanRedHits) + "：" +
           verdictText(v.red, hitWords, p.tests.redAdjusted,
                       hasNoWidth(r, p.meanRedHits.low, p.meanRedHits.high)) +
           "。</li>\n";
    out += "<li>蓝球：命中率 " + intervalText(p.blueHitRate, "%.2f%%", 100) + "，随机选号为 1/16 = 6.25%：" +
           verdictText(v.blue, hitWords, p.tests.blueAdjusted,
                       hasNoWidth(r, p.blueHitRate.low, p.blueHitRate.high)) +
           "。</li>\n";
    // One sentence put together in pieces. The optional clauses below must not end it, since the
    // verdict and the full stop are added last.
    out += "<li>每投入 1 元得回 " + formatText("%.4f", p.returnPerYuan) + " 元，其中三至六等奖 " +
           formatText("%.4f", p.fairReturnPerYuan) + " 元；随机选号的三至六等奖期望为 " +
           formatText("%.4f", r.exact.fairReturnPerYuan) + " 元";
    // The return with the top prizes is shown only when the report has their amounts, and next to
    // it how few such prizes are expected, so that the larger figure is not taken for a typical
    // result. The cast fits the ticket count to %lld.
    if (hasTopAmounts(r))
        out += formatText("（按公布的一、二等奖金额计为 %.4f 元，而 %lld 注预计只中 %.2f "
                          "次一、二等奖，随机模拟很少达到这个数）",
                          r.exact.returnPerYuan, static_cast<long long>(r.tickets), expectedTopPrizes(r));
    // The range comes from the simulations, so without them there is nothing to quote.
    if (p.tests.simulations > 0)
        out += formatText("；在 95%% 的随机模拟中，这些号码的三至六等奖回报在 %.4f 到 %.4f 之间",
                          p.tests.fairReturn.low, p.tests.fairReturn.high);
    out += "：" +
           verdictText(v.money, moneyWords, p.tests.fairReturnPValue,
                       hasNoWidth(r, p.tests.fairReturn.low, p.tests.fairReturn.high)) +
           "。</li>\n";
    // The 80% and 2.5% at the end are joined on as plain text, so their percent signs stand
    // single; inside a formatText format they would have to be doubled.
    if (p.tests.simulations > 0)
        out += "<li>检验效能：在这 " + std::to_string(r.draws) + " 期中，红球平均命中提高 " +
               formatText("%.1f%%", detectableRedGain(r) * 100) +
               " 即可以 80% 的把握被发现（单侧 2.5%）。</li>\n";
    // Uses the verdicts already worked out above, so the conclusion rests on the same judgement as
    // the list items.
    return out + "<li><strong>结论：" + closingText(r, closingLineOf(r, v)) + "</strong></li>\n</ul></div>\n";
}

// Sets the predictor beside the random picker and the theoretical values. The theoretical column
// has no interval because it is calculated, not sampled.
std::string figureTable(const CBacktestReport& r)
{
    std::string out =
        "<h2>命中与回报（95% 置信区间，按期分组）</h2>\n<table><thead><tr><th></th><th>预测</th>"
        "<th>随机选号</th><th>理论随机</th></tr></thead><tbody>\n";
    out += "<tr><td>平均红球命中</td><td>" + intervalText(r.predictor.meanRedHits, "%.4f", 1) + "</td><td>" +
           intervalText(r.random.meanRedHits, "%.4f", 1) + "</td><td>" +
           formatText("%.4f", r.exact.meanRedHits) + "</td></tr>\n";
    out += "<tr><td>蓝球命中率</td><td>" + intervalText(r.predictor.blueHitRate, "%.2f%%", 100) +
           "</td><td>" + intervalText(r.random.blueHitRate, "%.2f%%", 100) + "</td><td>" +
           formatText("%.2f%%", r.exact.blueHitRate * 100) + "</td></tr>\n";
    out += "<tr><td>每元回报</td><td>" + formatText("%.4f", r.predictor.returnPerYuan) + "</td><td>" +
           formatText("%.4f", r.random.returnPerYuan) + "</td><td>" +
           formatText("%.4f", r.exact.returnPerYuan) + "</td></tr>\n";
    out += "<tr><td>其中三至六等奖</td><td>" + formatText("%.4f", r.predictor.fairReturnPerYuan) +
           "</td><td>" + formatText("%.4f", r.random.fairReturnPerYuan) + "</td><td>" +
           formatText("%.4f", r.exact.fairReturnPerYuan) + "</td></tr>\n</tbody></table>\n";
    out += "<h2>红球命中个数分布（注数）</h2>\n<table><thead><tr><th></th>";
    // Zero hits is a column too, so six reds make seven columns. The rows below print whatever
    // their arrays hold, so those need redsPerDraw + 1 entries to stay under the headings.
    for (int k = 0; k <= lottery::redsPerDraw; ++k)
        out += "<th>" + std::to_string(k) + "</th>";
    out += "</tr></thead><tbody>\n";
    const auto hitsRow = [&out](const char* name, const RedHitCounts& counts) {
        out += std::string("<tr><td>") + name + "</td>";
        for (std::int64_t count : counts)
            out += "<td>" + std::to_string(count) + "</td>";
        out += "</tr>\n";
    };
    hitsRow("预测", r.predictor.redHits);
    hitsRow("随机选号", r.random.redHits);
    out += "<tr><td>理论期望</td>";
    // Probability times tickets gives a count that compares with the rows above: 0.25 over 1000
    // tickets reads 250.0.
    for (double p : r.exact.redHitProbabilities)
        out += "<td>" + formatText("%.1f", p * static_cast<double>(r.tickets)) + "</td>";
    out += "</tr>\n</tbody></table>\n";
    // Shown only if the fit test was run, and for the predictor alone. A p-value of exactly 0.05
    // still counts as agreeing with the random distribution.
    if (r.predictor.fit.done)
        out += "<p class=\"note\">拟合优度检验（皮尔逊卡方 " + formatText("%.2f", r.predictor.fit.statistic) +
               "，自由度 " + std::to_string(r.predictor.fit.degrees) +
               "，p = " + formatText("%.4f", r.predictor.fit.pValue) + "，p 值来自 " +
               std::to_string(r.predictor.fit.simulations) + " 次随机模拟）：" +
               (r.predictor.fit.pValue < 0.05 ? "与随机分布不同" : "与随机分布一致") + "。</p>\n";
    return out;
}

std::string prizeTable(const CBacktestReport& r)
{
    std::string out =
        "<h2>中奖注数</h2>\n<table><thead><tr><th></th><th>一等奖</th><th>二等奖</th><th>三等奖</th>"
        "<th>四等奖</th><th>五等奖</th><th>六等奖</th></tr></thead><tbody>\n";
    // Goes through pointers to the two pickers, so nothing is copied and the address tells which
    // row name to use. The prizes must be in order from first to sixth, like the headings.
    for (const auto* picker : {&r.predictor, &r.random}) {
        out += std::string("<tr><td>") + (picker == &r.predictor ? "预测" : "随机选号") + "</td>";
        for (std::int64_t count : picker->prizes)
            out += "<td>" + std::to_string(count) + "</td>";
        out += "</tr>\n";
    }
    out += "<tr><td>理论期望</td>";
    // Two decimals, because rare prizes have small expected counts: 0.04 would read 0.0 with one.
    for (double p : r.exact.prizeProbabilities)
        out += "<td>" + formatText("%.2f", p * static_cast<double>(r.tickets)) + "</td>";
    out += "</tr>\n";
    // The row is left out when no simulations were run.
    if (r.predictor.tests.simulations > 0) {
        out += "<tr><td>预测的单侧 p</td>";
        for (double p : r.predictor.tests.prizePValues)
            out += "<td>" + formatText("%.4f", p) + "</td>";
        out += "</tr>\n";
    }
    out += "</tbody></table>\n";
    return out;
}

} // namespace

std::string backtestPage(const std::optional<CBacktestReport>& report)
{
    std::string out = head();
    if (!report) {
        out +=
            "<p>尚未发布回测报告。</p>\n<p class=\"note\">运行 <code>quorvel-backtest --json report.json "
            "历史文件</code>，再用 <code>quorvel-dataserver publish-backtest report.json</code> 发布。</p>\n";
        return out + "</main></body></html>\n";
    }
    const CBacktestReport& r = *report;
    // The 37 earlier draws and the 5 tickets are fixed text, not read from the report, so they
    // must be kept in step with the backtest.
    out += "<p>从第 " + std::to_string(r.firstIssue) + " 期到第 " + std::to_string(r.lastIssue) + " 期，共 " +
           std::to_string(r.draws) +
           " 期：每期只用此前的 37 期开奖做一次预测请求（5 注），与当期开奖比对；"
           "随机选号在同样的开奖上投同样多的注。</p>\n";
    out += verdicts(r) + figureTable(r) + prizeTable(r);
    // The chart is markup and goes in as it is; escaping would show its source as text.
    out += "<h2>图表</h2>\n" + reportSvg(r, ChartLanguage::chinese);
    // The command and the version are free text from the report, so they are escaped; the seed is
    // a number and needs none.
    out += "<h2>重现</h2>\n<p><code>" + htmlEscape(r.command) + "</code></p>\n";
    out += "<p class=\"note\">quorvel-backtest " + htmlEscape(r.version) + "，种子 " +
           std::to_string(r.seed) + "。</p>\n";
    return out + "</main></body></html>\n";
}
