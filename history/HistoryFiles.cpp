/*
 * Reads a file of past draws, as text rows or as JSON, into checked rows plus lists of rejected
 * lines and warnings. readHistory() picks the format; both readers then pass each draw through
 * readDrawFields(), so the same rules for issue, date and numbers hold for both. The checks return
 * a null pointer for success or the reason for refusal, and one bad row does not stop the rest.
 * takeRow() comes last and lets each issue in once. Only text rows carry prizes and the pool.
 */
#include "history/HistoryFiles.h"

#include "core/AsciiText.h"
#include "core/IssueNumbers.h"
#include "core/LotteryRules.h"
#include "history/JsonReader.h"

#include <algorithm>
#include <limits>
#include <map>

namespace {

// A jackpot per winner above this looks like a total rather than a prize (promotions paid up
// to 15 million).
constexpr std::int64_t implausibleJackpot = 20000000;

// Up to `width` digits and nothing else, as a number.
std::optional<std::int64_t> digitsOf(std::string_view text, std::size_t width)
{
    return parseDigits(text, std::numeric_limits<std::int64_t>::max(), width);
}

// "2024078" gives the year and the issue within it; false when it is not seven digits.
bool parseIssue(std::string_view text, int& year, int& n)
{
    // The length is tested first because digitsOf() also accepts fewer digits than its width.
    const std::optional<std::int64_t> issue = text.size() == 7 ? digitsOf(text, 7) : std::nullopt;
    if (!issue)
        return false;
    year = issueYear(static_cast<std::int32_t>(*issue));
    n = issueCount(static_cast<std::int32_t>(*issue));
    return year >= lottery::firstRealYear && n >= 1;
}

// "2024-07-09" as yyyymmdd, or 0.
std::int32_t parseDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return 0;
    const auto y = digitsOf(text.substr(0, 4), 4), m = digitsOf(text.substr(5, 2), 2),
               d = digitsOf(text.substr(8, 2), 2);
    if (!y || !m || !d)
        return 0;
    // "2024-07-09" becomes 2024 * 10000 + 7 * 100 + 9 = 20240709. isRealDay() then decides whether
    // that day exists.
    const auto day = static_cast<std::int32_t>(*y * 10000 + *m * 100 + *d);
    return isRealDay(day) ? day : 0;
}

// Two-digit numbers separated by commas: "01,04,16".
bool parseNumberList(std::string_view text, std::int32_t* out, std::size_t count)
{
    // Six numbers need five commas between them. The test for zero comes first because count - 1
    // is unsigned and would wrap to a huge length.
    return count > 0 && parseTwoDigitFields(text, std::string(count - 1, ','), out);
}

} // namespace

// Checks one draw's basic fields and fills `draw` only when all of them pass; on a refusal `draw`
// is untouched. Unsorted reds and an unusual weekday only add warnings. `reds` is a copy, so
// sorting it here does not change the caller's array.
const char* readDrawFields(std::string_view issue, std::string_view date, RedNumbers reds, std::int32_t blue,
                           CStoredDraw& draw, std::vector<std::string>& warnings)
{
    int year = 0, n = 0;
    if (!parseIssue(issue, year, n))
        return "issue is not yyyynnn";
    const std::int32_t day = parseDate(date);
    if (day == 0)
        return "date is not a real yyyy-mm-dd";
    // 20240709 / 10000 is 2024, which must equal the year in the issue.
    if (day / 10000 != year)
        return "date lies in another year than the issue";
    if (const char* problem = numbersProblem(reds, blue))
        return problem;
    if (!std::is_sorted(reds.begin(), reds.end())) {
        warnings.push_back("red numbers not in ascending order; stored sorted");
        std::sort(reds.begin(), reds.end());
    }
    if (!isDrawWeekday(weekdayOfDay(day)))
        warnings.push_back("date is not a Tuesday, Thursday or Sunday; taken as published");
    const std::int32_t feed = shortIssue(year, n);
    draw.numbers = {feed, reds[0], reds[1], reds[2], reds[3], reds[4], reds[5], blue};
    // Winner count and amount start at 0 and are overwritten here, so readJackpot() has to run
    // after this function, not before.
    draw.winner = {feed, 0, 0, day};
    return nullptr;
}

const char* readDrawTexts(std::string_view issue, std::string_view date, std::string_view red,
                          std::string_view blue, CStoredDraw& draw, std::vector<std::string>& warnings)
{
    RedNumbers reds{};
    std::int32_t blueNumber = 0;
    if (!parseNumberList(red, reds.data(), reds.size()))
        return "red is not six two-digit numbers";
    if (!parseNumberList(blue, &blueNumber, 1))
        return "blue is not a two-digit number";
    return readDrawFields(issue, date, reds, blueNumber, draw, warnings);
}

// Adds the jackpot result to a draw already filled by readDrawFields() and marks it as having
// prizes. Odd but possible values are stored with a warning; only values that do not fit are
// refused.
const char* readJackpot(std::int64_t winners, std::int64_t bonus, CStoredDraw& draw,
                        std::vector<std::string>& warnings)
{
    // 0x7fffffff is the largest 32-bit signed value, 2147483647. The test must precede the casts
    // below, which would otherwise change larger numbers.
    if (winners < 0 || bonus < 0 || winners > 0x7fffffff || bonus > 0x7fffffff)
        return "jackpot winners or amount too large";
    if (winners == 0 && bonus > 0)
        warnings.push_back("0 jackpot winners with a jackpot amount of " + std::to_string(bonus) +
                           "; taken as published");
    if (bonus > implausibleJackpot)
        warnings.push_back("jackpot of " + std::to_string(bonus) +
                           " per winner looks wrong (above 20000000); taken as published");
    draw.winner[record::winnerCount] = static_cast<std::int32_t>(winners);
    draw.winner[record::winnerBonus] = static_cast<std::int32_t>(bonus);
    draw.source = DrawSource::withPrizes;
    return nullptr;
}

namespace {

// Cuts a line at runs of spaces, tabs and carriage returns, so CR LF files need no special care
// and no empty field arises. The fields are views into the caller's text and are valid only as
// long as that text is.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
            ++at;
        if (at > start)
            fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

// The prize fields of a text row: jackpot result, pool, the amounts of prizes 1 to 6, and the
// warnings they call for.
const char* checkPrizes(const std::vector<std::string_view>& f, CStoredDraw& draw, std::int64_t& pool,
                        DrawPrizeAmounts& prizes, std::vector<std::string>& warnings)
{
    bool anyMoney = false;
    // Indexed by field number like `f`, so elements 0 to 14 stay unused. The caller must have made
    // sure there are 29 fields.
    std::array<std::int64_t, 29> money{};
    for (std::size_t i = 15; i < 29; ++i) {
        // Eighteen digits always fit in 64 bits, whose signed maximum has nineteen.
        const std::optional<std::int64_t> value = digitsOf(f[i], 18);
        if (!value)
            return "a money field is not a whole number";
        money[i] = *value;
        anyMoney = anyMoney || *value != 0;
    }
    const std::int64_t winners = money[17];
    const std::int64_t bonus = money[18];
    if (winners > 0x7fffffff || bonus > 0x7fffffff)
        return "jackpot winners or amount too large";
    pool = money[16];
    // With nothing but zeros the row is kept, but readJackpot() is skipped: draw.source stays as
    // it was, and the reader takes no pool from a row not marked withPrizes.
    if (!anyMoney) {
        warnings.push_back("no prize data (all money fields are 0); jackpot stored as unknown");
        return nullptr;
    }
    for (std::size_t level = 0; level < prizes.size(); ++level)
        prizes[level] = money[18 + 2 * level];
    return readJackpot(winners, bonus, draw, warnings);
}

// Checks a row of 29 fields: issue, date, six reds in 2 to 7, blue in 8, the same six reds again
// in 9 to 14, and money in 15 to 28. Warnings may be gathered before a later check refuses the
// row; the reader then drops them with it.
const char* checkTextRow(const std::vector<std::string_view>& f, CStoredDraw& draw, std::int64_t& pool,
                         DrawPrizeAmounts& prizes, std::vector<std::string>& warnings)
{
    if (f.size() != 29)
        return "expected 29 fields";
    RedNumbers reds{}, ordered{};
    for (std::size_t i = 0; i < reds.size(); ++i) {
        const auto red = digitsOf(f[2 + i], 2), inOrder = digitsOf(f[9 + i], 2);
        if (!red || !inOrder)
            return "a red number is not a number";
        reds[i] = static_cast<std::int32_t>(*red);
        ordered[i] = static_cast<std::int32_t>(*inOrder);
    }
    const std::optional<std::int64_t> blue = digitsOf(f[8], 2);
    if (!blue)
        return "the blue number is not a number";
    if (const char* problem =
            readDrawFields(f[0], f[1], reds, static_cast<std::int32_t>(*blue), draw, warnings))
        return problem;
    // Both copies are sorted so that only the numbers count, not their order: 07 03 12 matches 03
    // 07 12. readDrawFields() sorted its own copy, not this one.
    std::sort(reds.begin(), reds.end());
    std::sort(ordered.begin(), ordered.end());
    if (reds != ordered)
        return "reds in draw order do not match the sorted reds";
    return checkPrizes(f, draw, pool, prizes, warnings);
}

// Takes a checked row unless its issue came earlier in the file.
void takeRow(CHistoryFile& file, std::map<std::int32_t, int>& seen, int line, const CStoredDraw& draw,
             const std::vector<std::string>& warnings, const DrawPrizeAmounts& prizes = {})
{
    // emplace() leaves an existing entry alone, so the first accepted line wins and is the one
    // named in the message. Rows refused earlier never get here, so they do not block a later good
    // row of the same issue.
    const auto [it, fresh] = seen.emplace(draw.numbers[record::drawIssue], line);
    if (!fresh) {
        file.rejected.push_back({line, "issue already given on line " + std::to_string(it->second)});
        return;
    }
    for (const std::string& warning : warnings)
        file.warnings.push_back({line, warning});
    file.rows.push_back({line, draw, prizes});
}

// Gives a pointer into `item`, or null when the member is missing or is not a text; a number is
// not converted. The pointer must not outlive the parsed document.
const std::string* stringMember(const CJsonValue& item, const char* name)
{
    const CJsonValue* value = item.Member(name);
    return value && value->kind == CJsonValue::Kind::string ? &value->text : nullptr;
}

const char* checkJsonRow(const CJsonValue& item, CStoredDraw& draw, std::vector<std::string>& warnings)
{
    if (item.kind != CJsonValue::Kind::object)
        return "a draw is not an object";
    const std::string* code = stringMember(item, "code");
    const std::string* red = stringMember(item, "red");
    const std::string* blue = stringMember(item, "blue");
    const std::string* date = stringMember(item, "date");
    if (!code || !red || !blue || !date)
        return "code, red, blue and date must be texts";
    draw.source = DrawSource::numbersOnly;
    return readDrawTexts(*code, *date, *red, *blue, draw, warnings);
}

} // namespace

CHistoryFile readTextHistory(std::string_view text)
{
    CHistoryFile file;
    file.format = "text";
    std::map<std::int32_t, int> seen;
    std::int32_t poolDay = 0;
    int line = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        const std::vector<std::string_view> fields = splitFields(text.substr(0, end));
        // Without a final line feed, `end` is npos and npos + 1 would wrap to 0, removing nothing
        // and looping forever; so the whole rest is removed instead.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (fields.empty())
            continue; // blank lines carry nothing
        CStoredDraw draw;
        std::int64_t pool = 0;
        DrawPrizeAmounts prizes{};
        std::vector<std::string> warnings;
        if (const char* problem = checkTextRow(fields, draw, pool, prizes, warnings)) {
            file.rejected.push_back({line, problem});
            continue;
        }
        const std::size_t before = file.rows.size();
        takeRow(file, seen, line, draw, warnings, prizes);
        const std::int32_t day = draw.winner[record::winnerOpenDay];
        // The row count tells whether takeRow() accepted the row. The pool comes from the newest
        // day, whatever the file order: after 20240709 and 20240711, a row of 20240707 changes
        // nothing. On equal days the later line wins.
        if (file.rows.size() > before && draw.source == DrawSource::withPrizes && day >= poolDay) {
            poolDay = day;
            file.pool = CPoolReading{day, pool};
        }
    }
    return file;
}

CHistoryFile readJsonHistory(std::string_view text)
{
    CHistoryFile file;
    file.format = "JSON";
    std::string problem;
    const std::optional<CJsonValue> document = parseJson(text, &problem);
    // A broken document or a missing list fails the whole file through `error`, with no rows,
    // unlike a bad draw, which is only rejected.
    if (!document) {
        file.error = "not valid JSON: " + problem;
        return file;
    }
    const CJsonValue* draws = document->Member("draws");
    if (!draws || draws->kind != CJsonValue::Kind::array) {
        file.error = "no \"draws\" list";
        return file;
    }
    std::map<std::int32_t, int> seen;
    for (const CJsonValue& item : draws->items) {
        CStoredDraw draw;
        std::vector<std::string> warnings;
        if (const char* reason = checkJsonRow(item, draw, warnings)) {
            file.rejected.push_back({item.line, reason});
            continue;
        }
        takeRow(file, seen, item.line, draw, warnings);
    }
    return file;
}

CHistoryFile readHistory(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3); // a byte order mark some editors write
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // A first visible character of { selects JSON. Anything else, an empty file included, is read
    // as text, where an empty file gives no rows and no error.
    if (first != std::string_view::npos && text[first] == '{')
        return readJsonHistory(text);
    return readTextHistory(text);
}
