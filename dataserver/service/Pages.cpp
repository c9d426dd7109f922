/*
 * Builds three whole HTML pages as strings: a ticket confirmation, a donation note and a status
 * page. Each begins with pageHead, which carries the style sheet inline, and ends with pageTail.
 * Request text is parsed first, and what is shown of it is either rebuilt from the parsed numbers
 * or checked and escaped; a rejected entry is named only by its position. The status page reads a
 * CStoreStatus and takes the current time from its caller, so the functions keep no state between
 * calls.
 */
#include "dataserver/service/Pages.h"

#include "core/AsciiText.h"
#include "core/IssueNumbers.h"
#include "core/LotteryRules.h"
#include "core/MarkupText.h"
#include "dataserver/store/Freshness.h"

#include <algorithm>
#include <cstdio>

namespace {

// Bounds the rows, and so the page size, whatever the length of the request's list.
constexpr std::size_t maxTickets = 100;

constexpr const char* style = R"css(
body{margin:0;background:#f4f1ec;color:#222;font-family:"WenQuanYi Micro Hei","Noto Sans CJK SC",sans-serif}
main{max-width:40rem;margin:2rem auto;padding:1.5rem 2rem;background:#fff;border-radius:8px;box-shadow:0 1px 4px #0002}
h1{font-size:1.4rem;margin:0 0 1rem;color:#b71c1c}
.note{color:#666;font-size:.9rem}
table{border-collapse:collapse;width:100%;margin-top:1rem}
th,td{padding:.45rem .5rem;border-bottom:1px solid #eee;text-align:left}
.ball{display:inline-block;width:1.8rem;height:1.8rem;line-height:1.8rem;margin-right:.2rem;border-radius:50%;text-align:center;color:#fff;font-weight:bold}
.red{background:#d32f2f}.blue{background:#1565c0}
tr.rejected td{color:#999}
dt{font-weight:bold;margin-top:.6rem}dd{margin:0 0 0 1rem}
code{background:#f0f0f0;padding:0 .3rem;border-radius:3px}
)css";

// The title goes in twice and unescaped, so it must already be valid markup; the callers here pass
// literals.
std::string pageHead(const char* title)
{
    std::string out = "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
    out += title;
    out += "</title><style>";
    out += style;
    out += "</style></head>\n<body><main>\n<h1>";
    out += title;
    out += "</h1>\n";
    return out;
}

const char* pageTail = "</main></body></html>\n";

std::string twoDigits(std::int32_t value)
{
    // Room for any 32-bit value: at most 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Keeps empty parts so that positions still match between two lists: "a||b" gives three parts and
// "a|" gives two, the last one empty. Only an empty text gives none. The parts are views into
// `text`, which must outlive them.
std::vector<std::string_view> splitBars(std::string_view text)
{
    std::vector<std::string_view> parts;
    if (text.empty())
        return parts;
    while (true) {
        const std::size_t bar = text.find('|');
        parts.push_back(text.substr(0, bar));
        if (bar == std::string_view::npos)
            return parts;
        text.remove_prefix(bar + 1);
    }
}

// Accepts the shape 001-00-01: three, two and two digits joined by hyphens. The length is checked
// first, which keeps the indexing and the substr calls in range.
bool isPlayCode(std::string_view code)
{
    if (code.size() != 9 || code[3] != '-' || code[6] != '-')
        return false;
    return parseDigits(code.substr(0, 3), 999, 3) && parseDigits(code.substr(4, 2), 99, 2) &&
           parseDigits(code.substr(7, 2), 99, 2);
}

std::string playName(std::string_view code)
{
    if (!isPlayCode(code))
        return "未知玩法";
    return htmlEscape(code) + (code == "001-00-01" ? "（单式）" : "");
}

// Builds the numbers twice from the parsed ticket: as balls for the reader, and as one data-ticket
// value in the form parseTicket reads, such as 01,05,12,20,28,33#09. `index` counts from 0, the
// row shown from 1.
std::string ticketRow(std::size_t index, std::string_view code, const CTicket& ticket)
{
    std::string numbers;
    std::string balls;
    for (std::int32_t red : ticket.reds) {
        numbers += (numbers.empty() ? "" : ",") + twoDigits(red);
        balls += "<span class=\"ball red\">" + htmlEscape(twoDigits(red)) + "</span>";
    }
    numbers += "#" + twoDigits(ticket.blue);
    return "<tr class=\"ticket\" data-ticket=\"" + htmlEscape(numbers) + "\"><td>" +
           std::to_string(index + 1) + "</td><td>" + playName(code) + "</td><td>" + balls +
           "</td><td><span class=\"ball blue\">" + htmlEscape(twoDigits(ticket.blue)) + "</span></td></tr>\n";
}

// "multi" is the number of times each ticket is bought: 1 to 99, else 1.
int multiple(std::string_view multi)
{
    if (multi.empty() || multi[0] == '0') // no leading zero
        return 1;
    // Text that does not parse falls back to 1, so a bad multiple never rejects the tickets.
    return static_cast<int>(parseDigits(multi, 99, 2).value_or(1));
}

} // namespace

std::string htmlEscape(std::string_view text)
{
    return markupEscape(text);
}

// Gives a ticket only when both checks pass: the text has the exact field layout, and
// numbersProblem finds nothing wrong with the values. The separator pattern must have one
// separator per red, since the array holds redsPerDraw reds followed by the blue.
std::optional<CTicket> parseTicket(std::string_view entry)
{
    // RR,RR,RR,RR,RR,RR#BB
    std::array<std::int32_t, lottery::redsPerDraw + 1> numbers{};
    if (!parseTwoDigitFields(entry, ",,,,,#", numbers.data()))
        return std::nullopt;
    CTicket ticket;
    std::copy_n(numbers.begin(), lottery::redsPerDraw, ticket.reds.begin());
    ticket.blue = numbers[lottery::redsPerDraw];
    if (numbersProblem(ticket.reds, ticket.blue))
        return std::nullopt;
    return ticket;
}

// Pairs play codes with entries by position. A bad entry gets a rejected row and keeps its number,
// so the rows after it still line up with the request.
std::string confirmPage(std::string_view playcodes, std::string_view datalist, std::string_view multi)
{
    const std::vector<std::string_view> codes = splitBars(playcodes);
    const std::vector<std::string_view> entries = splitBars(datalist);
    std::string rows;
    std::size_t valid = 0;
    for (std::size_t i = 0; i < entries.size() && i < maxTickets; ++i) {
        // With fewer codes than entries the rest get an empty code, which playName shows as
        // unknown; the ticket still counts as valid.
        const std::string_view code = i < codes.size() ? codes[i] : std::string_view();
        if (const std::optional<CTicket> ticket = parseTicket(entries[i])) {
            rows += ticketRow(i, code, *ticket);
            ++valid;
        } else
            rows += "<tr class=\"rejected\"><td>" + std::to_string(i + 1) +
                    "</td><td colspan=\"3\">号码格式不正确，已拒绝</td></tr>\n";
    }
    const int times = multiple(multi);
    std::string out = pageHead("确认投注 · 双色球");
    out += "<p class=\"note\">这是本地数据服务器提供的演示页面：不会下注，也不会收取任何费用。</p>\n";
    if (entries.empty()) {
        out += "<p>没有收到任何号码。</p>\n";
        return out + pageTail;
    }
    // Each ticket costs 2 yuan: 3 valid tickets at multiple 5 give 3 * 2 * 5 = 30. `valid` counts
    // only entries the loop reached, so those past maxTickets are not in the sum.
    out += "<p>有效号码 " + std::to_string(valid) + " 注，倍数 " + std::to_string(times) + "，合计 " +
           std::to_string(valid * 2 * static_cast<std::size_t>(times)) + " 元。</p>\n";
    out += "<table><thead><tr><th>序号</th><th>玩法</th><th>红球</th><th>蓝球</th></tr></thead><tbody>\n";
    out += rows;
    out += "</tbody></table>\n";
    // For 130 entries this says that 30 are not shown.
    if (entries.size() > maxTickets)
        out += "<p class=\"note\">其余 " + std::to_string(entries.size() - maxTickets) + " 注未显示。</p>\n";
    return out + pageTail;
}

std::string donationPage()
{
    std::string out = pageHead("资助作者");
    out += "<p>感谢您使用 Quorvel！</p>\n"
           "<p>"
           "如果您觉得软件对您有帮助，欢迎资助作者的开发，或者把它推荐给身边的朋友。您的任何鼓励我都铭记在心"
           "。</p>\n"
           "<p "
           "class=\"note\">"
           "这是本地数据服务器提供的页面：本机运行时没有接入任何支付渠道，不会向您收取任何费用。</p>\n";
    return out + pageTail;
}

namespace {

// The pool with the draw it follows: a pool kept from an older draw is not today's.
std::string poolItem(const CStoreStatus& status)
{
    // Unknown needs both to be zero: a pool of 0 with a known draw day is still shown as an
    // amount.
    if (status.prizePool == 0 && status.prizePoolDay == 0)
        return "未知";
    std::string item = std::to_string(status.prizePool) + " 元";
    item += status.prizePoolDay == 0 ? "（所属开奖日期未知" : "（" + dayText(status.prizePoolDay) + " 开奖后";
    // The text so far has an open bracket, so each return from here on must close it.
    if (poolGoesWithNewestDraw(status.prizePoolDay, status.newestDay))
        return item + "）";
    // A pool day before the newest stored draw is called older; otherwise its own draw is said not
    // to be stored. With no day known, neither is claimed.
    if (status.prizePoolDay != 0)
        item += status.prizePoolDay < status.newestDay ? "，早于最新一期" : "，该期开奖数据未存";
    return item + "，未随开奖数据发送）";
}

// The missing real results are tested first, so a store without them never shows as overdue or up
// to date. A last sync time of 0 stands for never.
std::string freshnessItems(const CStoreStatus& status, std::int64_t now)
{
    const CFreshness freshness = freshnessOf(status, now);
    std::string out = "<dt>数据状态</dt><dd>";
    if (!freshness.real)
        out += "<strong>尚无真实开奖结果</strong>";
    else if (freshness.overdue)
        out += "<strong>已过期</strong>：" + dayText(freshness.dueDay) + " 的开奖结果尚未获取";
    else
        out += "最新";
    out += "</dd><dt>最近一次成功同步</dt><dd>" +
           (status.lastSyncSuccess == 0 ? std::string("从未") : beijingTimeText(status.lastSyncSuccess)) +
           "</dd>";
    return out;
}

} // namespace

std::string statusPage(const CStoreStatus& status, std::int64_t now)
{
    std::string out = pageHead("Quorvel 数据服务器");
    if (status.sample)
        out += "<p><strong>示例数据：尚未导入真实开奖结果。</strong>这里的开奖号码是自动生成的，仅供试用。</"
               "p>\n";
    out += "<dl><dt>开奖记录</dt><dd>" + std::to_string(status.draws) + " 期";
    // An empty store has no newest draw to name. The day is a number in the form yyyymmdd, so
    // dividing by 10000 leaves the year: 20240305 gives 2024.
    if (status.draws > 0)
        out += "，最新一期 " + std::to_string(longIssueIn(status.newestDay / 10000, status.newestIssue)) +
               "（" + dayText(status.newestDay) + "）";
    out += "</dd>" + freshnessItems(status, now) + "<dt>奖池</dt><dd>" + poolItem(status) + "</dd>";
    out += "<dt>已保存的预测</dt><dd>" + std::to_string(status.predictions) + " 注</dd></dl>\n";
    out += "<p><a href=\"/backtest.html\">预测回测报告：预测号码比随机选号好吗？</a></p>\n";
    out += "<p class=\"note\">导入真实开奖结果：<code>quorvel-dataserver import 文件</code>；"
           "自动同步：<code>quorvel-dataserver sync --source 网址</code>，再以 "
           "<code>quorvel-dataserver serve --sync</code> 运行；"
           "更多命令：<code>quorvel-dataserver --help</code>。</p>\n";
    return out + pageTail;
}
