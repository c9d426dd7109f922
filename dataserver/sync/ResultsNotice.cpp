/*
 * Reads a results notice, a JSON answer listing lottery draws, into rows, rejections, warnings and
 * the newest prize pool. The body is parsed and its envelope checked first; a failure there sets
 * the error and leaves no rows. Each listed draw is then judged by its texts, calendar, pool and
 * prize grades, in that order. One that fails is recorded with its place and a reason while the
 * rest go on. Several helpers return null for success or a reason text, and some raise a shared
 * flag that the caller tests after a group of lookups.
 */
#include "dataserver/sync/ResultsNotice.h"

#include "core/AsciiText.h"
#include "core/DrawCalendar.h"
#include "core/IssueNumbers.h"
#include "core/LotteryRules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

using nlohmann::json;

namespace {

constexpr int maxDepth = 16; // a notice nests four deep; deeper is hostile or broken

// Weekdays as the services write them after the date: 日 (or 天) for Sunday up to 六.
constexpr const char* weekdayNames[] = {"日", "一", "二", "三", "四", "五", "六"};

// Digits only, at most 18 of them.
std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    return text.starts_with('-') ? std::nullopt : parseDecimal(text, 0, INT64_MAX);
}

// A JSON integer, or a text of digits standing for one.
std::optional<std::int64_t> integerOf(const json& value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return value.is_string() ? wholeNumber(value.get_ref<const std::string&>()) : std::nullopt;
}

// An amount that may be left empty (not published): nothing then; `bad` when it is not digits.
std::optional<std::int64_t> amountOf(const std::string* text, bool& bad)
{
    if (!text || text->empty())
        return std::nullopt;
    const std::optional<std::int64_t> value = wholeNumber(*text);
    // The flag is only raised, never cleared, so one test after several calls sees a failure in
    // any of them.
    bad = bad || !value;
    return value;
}

// Null when the member is missing or null; `bad` when it is there but not a text.
const std::string* textMember(const json& item, const char* name, bool& bad)
{
    const auto it = item.find(name);
    if (it == item.end() || it->is_null())
        return nullptr;
    if (!it->is_string()) {
        bad = true;
        return nullptr;
    }
    // Points into the JSON document, so it holds only while that document lives unchanged.
    return it->get_ptr<const std::string*>();
}

// "2024-07-09" or "2024-07-09(二)": the date, and the weekday named (-1 when none or unknown).
bool splitDate(const std::string& text, std::string_view& date, int& weekday)
{
    // "2024-07-09(二)" gives its first ten bytes as the date and leaves "(二)", five bytes, as the
    // character takes three in UTF-8. The date's own form is not judged here, and an unknown name
    // in the parentheses passes with weekday -1.
    date = std::string_view(text).substr(0, 10);
    weekday = -1;
    std::string_view rest = std::string_view(text).substr(date.size());
    if (rest.empty())
        return true;
    if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')')
        return false;
    rest = rest.substr(1, rest.size() - 2);
    for (int i = 0; i < 7; ++i)
        if (rest == weekdayNames[i])
            weekday = i;
    if (rest == "天")
        weekday = 0;
    return true;
}

// The code and date against the calendar, once both are known to be well-formed.
const char* checkCalendar(const CStoredDraw& draw, int namedWeekday, std::int64_t now)
{
    const std::int32_t day = draw.winner[record::winnerOpenDay];
    if (!isDrawWeekday(weekdayOfDay(day)))
        return "date is not a Tuesday, Thursday or Sunday";
    if (namedWeekday >= 0 && namedWeekday != weekdayOfDay(day))
        return "the weekday given with the date is not the date's";
    if (beijingDrawTime(day) > now)
        return "date lies in the future";
    // Only too high a count is refused: on a year's third draw day a count of 4 fails, while 2
    // passes.
    if (issueCount(draw.numbers[record::drawIssue]) > drawDaysOfYearUpTo(day))
        return "code contradicts the date: its year has fewer draw days up to that date";
    return nullptr;
}

// The grade 1 result of a draw, when published; the other grades are checked, not stored.
const char* readGrades(const json& item, CStoredDraw& draw, std::vector<std::string>& warnings)
{
    auto it = item.find("prizegrades");
    if (it == item.end())
        it = item.find("prizeGrades");
    if (it == item.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        return "prizegrades is not a list";
    // The loop goes on past grade 1, so a malformed later grade rejects the draw as well.
    for (const json& grade : *it) {
        if (!grade.is_object())
            return "a prize grade is not an object";
        const auto type = grade.find("type");
        const std::optional<std::int64_t> number = type == grade.end() ? std::nullopt : integerOf(*type);
        if (!number)
            return "a prize grade has no whole-number type";
        // Types outside 1 to 6 are passed over before their amounts are read, so those amounts
        // cannot reject the draw.
        if (*number < 1 || *number > 6)
            continue;
        bool bad = false;
        const std::optional<std::int64_t> count = amountOf(textMember(grade, "typenum", bad), bad);
        const std::optional<std::int64_t> money = amountOf(textMember(grade, "typemoney", bad), bad);
        if (bad)
            return "typenum or typemoney of a prize grade is not a whole number";
        // Both amounts are needed; with either left empty, readJackpot is not called and the draw
        // can still pass.
        if (*number == 1 && count && money)
            if (const char* problem = readJackpot(*count, *money, draw, warnings))
                return problem;
    }
    return nullptr;
}

// Fills `draw` and `pool` from one item; null means it passed. The order matters: the pointers are
// tested before they are used, and readDrawTexts comes before checkCalendar, which reads the issue
// and day from `draw`. A rejected item may leave its outputs half filled, so the caller must drop
// them.
const char* checkDraw(const json& item, std::int64_t now, CStoredDraw& draw,
                      std::optional<std::int64_t>& pool, std::vector<std::string>& warnings)
{
    if (!item.is_object())
        return "a draw is not an object";
    bool bad = false;
    const std::string* code = textMember(item, "code", bad);
    const std::string* date = textMember(item, "date", bad);
    const std::string* red = textMember(item, "red", bad);
    const std::string* blue = textMember(item, "blue", bad);
    const std::string* poolText = textMember(item, "poolmoney", bad);
    if (bad || !code || !date || !red || !blue)
        return "code, date, red and blue must be texts (and poolmoney a text when given)";
    std::string_view day;
    int weekday = -1;
    if (!splitDate(*date, day, weekday))
        return "date is not yyyy-mm-dd, with the weekday in parentheses or not";
    draw.source = DrawSource::numbersOnly;
    if (const char* problem = readDrawTexts(*code, day, *red, *blue, draw, warnings))
        return problem;
    if (const char* problem = checkCalendar(draw, weekday, now))
        return problem;
    // `bad` is still false here, as the test above returned otherwise, so it now speaks for the
    // pool alone.
    pool = amountOf(poolText, bad);
    if (bad)
        return "poolmoney is not a whole number of yuan";
    return readGrades(item, draw, warnings);
}

// The body as JSON, or why it is none.
std::optional<json> parseBody(std::string_view body, std::string& error)
{
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        error = "the answer is empty";
        return std::nullopt;
    }
    // No JSON text starts with "<", so a web page is told apart before the parser could only call
    // it malformed.
    if (body[first] == '<') {
        error = "the answer is not JSON but a web page (an error page or a captcha?)";
        return std::nullopt;
    }
    try {
        // The callback runs while the parser descends, so a body nested too deeply is stopped
        // before its whole tree is built. Returning true keeps the value.
        return json::parse(body, [](int depth, json::parse_event_t, json&) {
            if (depth > maxDepth)
                throw std::runtime_error("nested too deeply");
            return true;
        });
    } catch (const json::parse_error& failure) {
        // parse_error also derives from std::exception, so its handler has to stand first to
        // report the byte.
        error =
            "the answer is not JSON (cut short or malformed at byte " + std::to_string(failure.byte) + ")";
    } catch (const std::exception&) {
        error = "the answer is not a results notice (nested too deeply)";
    }
    return std::nullopt;
}

// The service's own message (valid UTF-8, the parser made sure) without control characters,
// which could steer the operator's terminal, and cut short.
std::string messageOf(const json& document)
{
    const auto it = document.find("message");
    if (it == document.end() || !it->is_string())
        return {};
    const std::string& text = it->get_ref<const std::string&>();
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Cuts only before a byte that starts a character, so the limit can be passed by a few
        // bytes: a three-byte character begun at 119 bytes is finished at 122, and the cut comes
        // after it.
        if (out.size() >= 120 && (c & 0xC0) != 0x80)
            return out + "...";
        // The controls U+0080 to U+009F take two bytes in UTF-8, 0xC2 and then 0x80 to 0x9F. The
        // pair becomes one space, which is why i skips one byte more.
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (c < 0x20 || c == 0x7f || c1) {
            out += ' ';
            i += c1 ? 1 : 0;
        } else
            out += text[i];
    }
    return out;
}

// The `state` member: 0 means success; a number given as text counts too.
std::optional<std::int64_t> stateOf(const json& document)
{
    const auto it = document.find("state");
    return it == document.end() ? std::nullopt : integerOf(*it);
}

// The state is judged before the list, so a refusal by the service is reported with its own
// message even when no list came with it. The pointer returned points into `document`.
const json* resultList(const json& document, std::string& error)
{
    if (!document.is_object()) {
        error = "the answer is not a results notice (not a JSON object)";
        return nullptr;
    }
    const std::optional<std::int64_t> state = stateOf(document);
    if (!state) {
        error = "the answer is not a results notice (no state)";
        return nullptr;
    }
    if (*state != 0) {
        error = "the source answered state " + std::to_string(*state) + ": " + messageOf(document);
        return nullptr;
    }
    const auto result = document.find("result");
    if (result == document.end() || !result->is_array()) {
        error = "the answer is not a results notice (no result list)";
        return nullptr;
    }
    return &*result;
}

// The code as given, for the operator, when it is short printable text.
std::string codeLabel(const json& item)
{
    const auto it = item.is_object() ? item.find("code") : item.end();
    if (it == item.end() || !it->is_string())
        return {};
    const std::string& code = it->get_ref<const std::string&>();
    // Bytes of 0x80 and up fail whether char is signed or not: they compare below the space or
    // above "~".
    const bool printable = code.size() <= 12 &&
                           std::all_of(code.begin(), code.end(), [](char c) { return c > ' ' && c <= '~'; });
    return printable && !code.empty() ? code + ": " : std::string();
}

void takeDraw(CHistoryFile& file, std::map<std::int32_t, int>& seen, int place, const CStoredDraw& draw,
              std::optional<std::int64_t> pool, const std::vector<std::string>& warnings,
              const std::string& label)
{
    // emplace leaves an existing entry alone, so the first draw with a code keeps it and later
    // ones are rejected, naming its place. Draws that failed checkDraw never come here and so
    // block no code.
    const auto [it, fresh] = seen.emplace(draw.numbers[record::drawIssue], place);
    if (!fresh) {
        file.rejected.push_back({place, label + "code already given by draw " + std::to_string(it->second)});
        return;
    }
    for (const std::string& warning : warnings)
        file.warnings.push_back({place, label + warning});
    file.rows.push_back({place, draw});
    const std::int32_t day = draw.winner[record::winnerOpenDay];
    // The pool of the newest day wins whatever the order of the list; on the same day the later
    // item replaces the earlier. A draw without a pool changes nothing.
    if (pool && (!file.pool || day >= file.pool->day))
        file.pool = CPoolReading{day, *pool};
}

} // namespace

CHistoryFile readResultsNotice(std::string_view body, std::int64_t now)
{
    CHistoryFile file;
    file.format = "results notice";
    const std::optional<json> document = parseBody(body, file.error);
    if (!document)
        return file;
    // `result` points into `*document`, which therefore has to live until the loop ends.
    const json* result = resultList(*document, file.error);
    if (!result)
        return file;
    std::map<std::int32_t, int> seen;
    int place = 0;
    for (const json& item : *result) {
        // Places count from 1 and include rejected items, so they match the list as received.
        ++place;
        // Made anew for each item, so that nothing of a rejected draw carries over into the next;
        // its warnings are dropped with it.
        CStoredDraw draw;
        std::optional<std::int64_t> pool;
        std::vector<std::string> warnings;
        if (const char* reason = checkDraw(item, now, draw, pool, warnings)) {
            file.rejected.push_back({place, codeLabel(item) + reason});
            continue;
        }
        takeDraw(file, seen, place, draw, pool, warnings, codeLabel(item));
    }
    return file;
}
