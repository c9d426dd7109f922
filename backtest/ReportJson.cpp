/*
 * Writes a backtest report as JSON and reads it back with its figures checked. For writing, small
 * helpers build one object per part of the report, and the target draws are appended as text so
 * that each takes one line. For reading, parseReport goes through the document in a fixed order,
 * because the range and the ticket total read early serve as limits for later figures. The reading
 * helpers throw at the first figure that does not fit, and reportFromJson turns that into an empty
 * result and a message. Key names stand on both sides and must change together.
 */
#include "backtest/ReportJson.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// A report larger than this holds more draws than any history has.
constexpr std::size_t maxDraws = 100000;
// Bytes, not characters, for each string read; the message in text() spells the number out and has
// to follow a change here.
constexpr std::size_t maxTextBytes = 4000;

std::uint64_t redMask(const CBacktestTicket& ticket);

Json intervalJson(const CInterval& interval)
{
    return {{"value", interval.value}, {"low", interval.low}, {"high", interval.high}};
}

// When no test was done the object holds nothing but done; fit() on the reading side stops there
// as well and keeps the defaults.
Json fitJson(const CFitTest& fit)
{
    Json out = {{"done", fit.done}};
    if (fit.done) {
        out["test"] = "Pearson chi-square, p-value from simulated null runs";
        out["statistic"] = fit.statistic;
        out["degreesOfFreedom"] = fit.degrees;
        out["pooledFrom"] = fit.pooledFrom;
        out["pValue"] = fit.pValue;
        out["simulations"] = fit.simulations;
    }
    return out;
}

Json nullRangeJson(const CNullRange& range)
{
    return {{"low", range.low}, {"median", range.median}, {"high", range.high}};
}

Json testsJson(const CNullTests& tests)
{
    return {{"test", "one-sided, p-values from simulated null runs, red and blue Holm-corrected"},
            {"simulations", tests.simulations},
            {"redPValue", tests.redPValue},
            {"bluePValue", tests.bluePValue},
            {"redAdjusted", tests.redAdjusted},
            {"blueAdjusted", tests.blueAdjusted},
            {"fairReturnPValue", tests.fairReturnPValue},
            {"prizePValues", tests.prizePValues},
            {"redMeanSpread", tests.redMeanSpread},
            {"fairReturn", nullRangeJson(tests.fairReturn)}};
}

Json pickerJson(const CPickerFigures& picker)
{
    Json top = Json::array();
    // An unknown amount is written as null, not left out and not as 0: the reader insists on the
    // key and keeps null apart from a real 0 yuan.
    for (const CTopPrize& prize : picker.topPrizes)
        top.push_back({{"issue", prize.issue},
                       {"level", prize.level},
                       {"yuan", prize.yuan ? Json(*prize.yuan) : Json(nullptr)}});
    return {{"meanRedHits", intervalJson(picker.meanRedHits)},
            {"blueHitRate", intervalJson(picker.blueHitRate)},
            {"redHits", picker.redHits},
            {"fit", fitJson(picker.fit)},
            {"tests", testsJson(picker.tests)},
            {"prizes", picker.prizes},
            {"topPrizes", top},
            {"spentYuan", picker.spentYuan},
            {"wonYuan", picker.wonYuan},
            {"fairWonYuan", picker.fairWonYuan},
            {"unknownAmountWins", picker.unknownAmountWins},
            {"returnPerYuan", picker.returnPerYuan},
            {"fairReturnPerYuan", picker.fairReturnPerYuan},
            {"cumulativeReturn", picker.cumulativeReturn}};
}

Json exactJson(const CExactBaseline& exact)
{
    return {{"redHitProbabilities", exact.redHitProbabilities},
            {"meanRedHits", exact.meanRedHits},
            {"blueHitRate", exact.blueHitRate},
            {"prizeProbabilities", exact.prizeProbabilities},
            {"returnPerYuan", exact.returnPerYuan},
            {"fairReturnPerYuan", exact.fairReturnPerYuan}};
}

// The blue follows the reds in one flat list, so reds 1 to 6 with blue 9 give [1,2,3,4,5,6,9];
// ticketOf goes by these positions.
Json ticketJson(const CBacktestTicket& ticket)
{
    Json out = ticket.reds;
    out.push_back(ticket.blue);
    return out;
}

// One line per target: its draw, amounts, both pickers' tickets and what each hit.
std::string targetLine(const CTargetTickets& target)
{
    Json line = {{"issue", target.issue}, {"draw", ticketJson(target.draw)}, {"prizes", target.prizes}};
    const std::uint64_t drawn = redMask(target.draw);
    for (const auto& [name, tickets] :
         {std::pair{"predictor", &target.predictor}, {"random", &target.random}}) {
        Json list = Json::array(), hits = Json::array();
        for (const CBacktestTicket& ticket : *tickets) {
            list.push_back(ticketJson(ticket));
            // A red hit is a bit set in both masks: ticket 1 2 3 4 5 6 against a draw of 4 5 6 7 8
            // 9 shares bits 4, 5 and 6, so popcount gives 3. With the same blue on both, the pair
            // stored is [3, 1].
            hits.push_back({std::popcount(redMask(ticket) & drawn), ticket.blue == target.draw.blue ? 1 : 0});
        }
        line[name] = list;
        // targets() does not read this list back; it follows from the tickets and the draw.
        line[std::string(name) + "Hits"] = hits;
    }
    return line.dump();
}

Json seedsJson(const std::vector<CSeedFigures>& seeds)
{
    Json out = Json::array();
    for (const CSeedFigures& seed : seeds)
        out.push_back({{"seed", seed.seed},
                       {"meanRedHits", seed.meanRedHits},
                       {"blueHitRate", seed.blueHitRate},
                       {"fairReturnPerYuan", seed.fairReturnPerYuan},
                       {"redPValue", seed.redPValue}});
    return out;
}

// Red n sets bit n, so the order of the reds does not matter. Reds go up to 33, hence the 64-bit
// one being shifted: shifting a 32-bit one by 33 would be undefined.
std::uint64_t redMask(const CBacktestTicket& ticket)
{
    std::uint64_t mask = 0;
    for (std::int32_t red : ticket.reds)
        mask |= std::uint64_t{1} << red;
    return mask;
}

Json diversityJson(const CDiversity& diversity)
{
    return {{"blues", diversity.blues},
            {"reds", diversity.reds},
            {"distinctTickets", diversity.distinctTickets},
            {"drawsWithOneTicket", diversity.drawsWithOneTicket}};
}

// Reading: each accessor throws std::runtime_error naming the figure that is wrong.
const Json& member(const Json& object, const char* name)
{
    // The const operator[] must not be used with a missing key, so presence is settled first. The
    // reference returned points into the document, which has to outlive it.
    if (!object.is_object() || !object.contains(name))
        throw std::runtime_error(std::string("missing \"") + name + "\"");
    return object[name];
}

std::int64_t integer(const Json& object, const char* name, std::int64_t low, std::int64_t high)
{
    const Json& value = member(object, name);
    if (!value.is_number_integer())
        throw std::runtime_error(std::string("\"") + name + "\" is not a whole number");
    // A number above INT64_MAX is held unsigned, and converting it would wrap:
    // 18446744073709551615 would become -1 and could slip into a range that allows it. Such
    // numbers are refused whatever the limits are.
    const bool huge = value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX;
    const std::int64_t number = huge ? 0 : value.get<std::int64_t>();
    if (huge || number < low || number > high)
        throw std::runtime_error(std::string("\"") + name + "\" is out of range");
    return number;
}

double numberValue(const Json& value, const char* name, double low, double high)
{
    if (!value.is_number())
        throw std::runtime_error(std::string("\"") + name + "\" is not a number");
    const double number = value.get<double>();
    // NaN compares false with both limits and would pass them, hence the separate test. The limits
    // themselves are allowed.
    if (!std::isfinite(number) || number < low || number > high)
        throw std::runtime_error(std::string("\"") + name + "\" is out of range");
    return number;
}

double number(const Json& object, const char* name, double low, double high)
{
    return numberValue(member(object, name), name, low, high);
}

std::string text(const Json& object, const char* name)
{
    const Json& value = member(object, name);
    if (!value.is_string() || value.get_ref<const std::string&>().size() > maxTextBytes)
        throw std::runtime_error(std::string("\"") + name + "\" is not a text of at most 4000 bytes");
    return value.get<std::string>();
}

template <std::size_t N>
std::array<std::int64_t, N> counts(const Json& object, const char* name, std::int64_t high)
{
    const Json& list = member(object, name);
    if (!list.is_array() || list.size() != N)
        throw std::runtime_error(std::string("\"") + name + "\" is not a list of " + std::to_string(N));
    std::array<std::int64_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        // The type is tested first because get would quietly cut a fraction. A number above
        // INT64_MAX turns negative in the conversion, so the test below zero refuses it too.
        if (!list[i].is_number_integer() || list[i].get<std::int64_t>() < 0 ||
            list[i].get<std::int64_t>() > high)
            throw std::runtime_error(std::string("\"") + name + "\" holds a bad count");
        out[i] = list[i].get<std::int64_t>();
    }
    return out;
}

template <std::size_t N>
std::array<double, N> probabilities(const Json& object, const char* name)
{
    const Json& list = member(object, name);
    if (!list.is_array() || list.size() != N)
        throw std::runtime_error(std::string("\"") + name + "\" is not a list of " + std::to_string(N));
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = numberValue(list[i], name, 0, 1);
    return out;
}

// The floor is 0 and the caller gives the ceiling: 6 for mean red hits, 1 for a share of tickets.
CInterval interval(const Json& object, const char* name, double high)
{
    const Json& value = member(object, name);
    CInterval out{number(value, "value", 0, high), number(value, "low", 0, high),
                  number(value, "high", 0, high)};
    // Equal values are accepted, since a figure without an interval has all three the same: low
    // 1.1, value 1.1, high 1.1 passes, but low 1.2 with value 1.1 does not.
    if (out.low > out.value || out.value > out.high)
        throw std::runtime_error(std::string("\"") + name + "\" has its bounds the wrong way round");
    return out;
}

CNullRange nullRangeOf(const Json& object, const char* name)
{
    const Json& value = member(object, name);
    CNullRange out{number(value, "low", 0, 1e12), number(value, "median", 0, 1e12),
                   number(value, "high", 0, 1e12)};
    if (out.low > out.median || out.median > out.high)
        throw std::runtime_error(std::string("\"") + name + "\" has its bounds the wrong way round");
    return out;
}

CNullTests tests(const Json& object)
{
    const Json& value = member(object, "tests");
    CNullTests out;
    // 0 is valid and means the tests were not run; the upper limit fits an int, so the cast loses
    // nothing.
    out.simulations = static_cast<int>(integer(value, "simulations", 0, 10000000));
    out.redPValue = number(value, "redPValue", 0, 1);
    out.bluePValue = number(value, "bluePValue", 0, 1);
    out.redAdjusted = number(value, "redAdjusted", 0, 1);
    out.blueAdjusted = number(value, "blueAdjusted", 0, 1);
    out.fairReturnPValue = number(value, "fairReturnPValue", 0, 1);
    const Json& levels = member(value, "prizePValues");
    if (!levels.is_array() || levels.size() != lottery::prizeLevels)
        throw std::runtime_error("\"prizePValues\" is not a list of 6");
    for (std::size_t i = 0; i < lottery::prizeLevels; ++i)
        out.prizePValues[i] = numberValue(levels[i], "prizePValues", 0, 1);
    out.redMeanSpread = number(value, "redMeanSpread", 0, lottery::redsPerDraw);
    out.fairReturn = nullRangeOf(value, "fairReturn");
    return out;
}

CFitTest fit(const Json& object)
{
    const Json& value = member(object, "fit");
    CFitTest out;
    const Json& done = member(value, "done");
    if (!done.is_boolean())
        throw std::runtime_error("\"done\" is not true or false");
    out.done = done.get<bool>();
    if (!out.done)
        return out;
    out.statistic = number(value, "statistic", 0, 1e300);
    // Seven red-hit bins at most give 6 degrees. With pooledFrom 4 the bins are 0, 1, 2, 3 and 4
    // or more: 5 bins, 4 degrees.
    out.degrees = static_cast<int>(integer(value, "degreesOfFreedom", 1, lottery::redsPerDraw));
    out.pooledFrom = static_cast<int>(integer(value, "pooledFrom", 1, lottery::redHitKinds));
    out.pValue = number(value, "pValue", 0, 1);
    // Unlike in tests(), 0 is refused: a test that was done has null runs behind its p-value.
    out.simulations = static_cast<int>(integer(value, "simulations", 1, 10000000));
    return out;
}

std::vector<CTopPrize> topPrizes(const Json& object)
{
    const Json& list = member(object, "topPrizes");
    if (!list.is_array() || list.size() > maxDraws * backtest::passesPerDraw)
        throw std::runtime_error("\"topPrizes\" is not a list");
    std::vector<CTopPrize> out;
    for (const Json& item : list) {
        CTopPrize prize;
        prize.issue = static_cast<std::int32_t>(integer(item, "issue", 1000001, 9999999));
        prize.level = static_cast<int>(integer(item, "level", 1, 2));
        if (!member(item, "yuan").is_null())
            prize.yuan = integer(item, "yuan", 0, INT64_MAX);
        out.push_back(prize);
    }
    return out;
}

// tickets and draws come from the range already read; they cap the counts and fix the length of
// cumulativeReturn.
CPickerFigures picker(const Json& object, const char* name, std::int64_t tickets, std::size_t draws)
{
    const Json& value = member(object, name);
    CPickerFigures out;
    out.meanRedHits = interval(value, "meanRedHits", lottery::redsPerDraw);
    out.blueHitRate = interval(value, "blueHitRate", 1);
    out.redHits = counts<lottery::redHitKinds>(value, "redHits", tickets);
    out.fit = fit(value);
    out.tests = tests(value);
    out.prizes = counts<lottery::prizeLevels>(value, "prizes", tickets);
    out.topPrizes = topPrizes(value);
    out.spentYuan = integer(value, "spentYuan", 0, INT64_MAX);
    out.wonYuan = integer(value, "wonYuan", 0, INT64_MAX);
    out.fairWonYuan = integer(value, "fairWonYuan", 0, out.wonYuan);
    out.unknownAmountWins = integer(value, "unknownAmountWins", 0, tickets);
    out.returnPerYuan = number(value, "returnPerYuan", 0, 1e12);
    // The fair figures are a part of the full ones, so the full ones are read first and serve as
    // limits, here as for the yuan above. Equality has to pass: it is what a run without top
    // prizes gives.
    out.fairReturnPerYuan = number(value, "fairReturnPerYuan", 0, out.returnPerYuan);
    const Json& cumulative = member(value, "cumulativeReturn");
    if (!cumulative.is_array() || cumulative.size() != draws)
        throw std::runtime_error("\"cumulativeReturn\" does not have one value per draw");
    for (const Json& point : cumulative)
        out.cumulativeReturn.push_back(numberValue(point, "cumulativeReturn", 0, 1e12));
    // A ticket has exactly one number of red hits, so the counts must add up to the tickets: 10
    // tickets may split into 3, 4, 2, 1, 0, 0, 0. Each count is already capped at the tickets, so
    // the sum cannot overflow.
    std::int64_t total = 0;
    for (std::int64_t count : out.redHits)
        total += count;
    if (total != tickets)
        throw std::runtime_error("\"redHits\" does not add up to the tickets");
    return out;
}

CBacktestTicket ticketOf(const Json& list, bool draw)
{
    if (!list.is_array() || list.size() != lottery::redsPerDraw + 1)
        throw std::runtime_error(std::string(draw ? "a draw" : "a ticket") + " is not 6 reds and a blue");
    CBacktestTicket ticket;
    // The range test inside numberValue comes before the cast and keeps it defined for huge
    // numbers. A fraction such as 7.5 is cut to 7 here and refused by the loop below.
    for (int i = 0; i < lottery::redsPerDraw; ++i)
        ticket.reds[i] = static_cast<std::int32_t>(numberValue(list[i], "reds", 0, lottery::redMax));
    ticket.blue =
        static_cast<std::int32_t>(numberValue(list[lottery::redsPerDraw], "blue", 0, lottery::blueMax));
    // The type of the JSON number counts, so 7.0 is refused as well as 7.5.
    for (const Json& value : list)
        if (!value.is_number_integer())
            throw std::runtime_error("a number of a ticket is not whole");
    if (const char* problem = numbersProblem(ticket.reds, ticket.blue))
        throw std::runtime_error(std::string("a ticket of the targets: ") + problem);
    return ticket;
}

std::vector<CTargetTickets> targets(const Json& document, const CBacktestReport& report)
{
    const Json& list = member(document, "targets");
    // draws is at least 1, so a list that passes is not empty and front() and back() can be used
    // after the loop.
    if (!list.is_array() || list.size() != static_cast<std::size_t>(report.draws))
        throw std::runtime_error("\"targets\" does not have one entry per target draw");
    std::vector<CTargetTickets> out;
    for (const Json& item : list) {
        CTargetTickets target;
        target.issue = static_cast<std::int32_t>(integer(item, "issue", report.firstIssue, report.lastIssue));
        // Strictly ascending, so the same issue twice is refused too.
        if (!out.empty() && target.issue <= out.back().issue)
            throw std::runtime_error("\"targets\" are not in draw order");
        target.draw = ticketOf(member(item, "draw"), true);
        target.prizes = counts<lottery::prizeLevels>(item, "prizes", INT64_MAX);
        // The pairs point at the arrays inside target, so both pickers go through the same checks
        // and are filled in place.
        for (const auto& [name, tickets] :
             {std::pair{"predictor", &target.predictor}, {"random", &target.random}}) {
            const Json& given = member(item, name);
            if (!given.is_array() || given.size() != backtest::passesPerDraw)
                throw std::runtime_error(std::string("\"") + name + "\" of a target is not 5 tickets");
            for (std::size_t p = 0; p < backtest::passesPerDraw; ++p)
                (*tickets)[p] = ticketOf(given[p], false);
        }
        out.push_back(target);
    }
    // The issues are ascending by now, so matching both ends ties the list to the range. Gaps
    // between issue numbers, as at a change of year, are allowed.
    if (out.front().issue != report.firstIssue || out.back().issue != report.lastIssue)
        throw std::runtime_error("\"targets\" do not span the range");
    return out;
}

CBacktestReport parseReport(const Json& document, bool withTargets)
{
    if (text(document, "tool") != "quorvel-backtest")
        throw std::runtime_error("not a report of quorvel-backtest");
    CBacktestReport report;
    report.version = text(document, "version");
    report.seed = static_cast<std::uint64_t>(integer(document, "seed", 0, INT64_MAX));
    report.command = text(document, "command");
    const Json& range = member(document, "range");
    // Limits lean on figures read before: the last issue is not before the first, the history
    // holds at least the target draws, and draws with top amounts are among those with any.
    // Reading one of them too early would compare it with a default of 0.
    report.firstIssue = static_cast<std::int32_t>(integer(range, "from", 1000001, 9999999));
    report.lastIssue = static_cast<std::int32_t>(integer(range, "to", report.firstIssue, 9999999));
    report.draws = integer(range, "draws", 1, maxDraws);
    report.tickets = integer(range, "tickets", 1, maxDraws * backtest::passesPerDraw);
    report.historyDraws = integer(range, "historyDraws", report.draws, INT32_MAX);
    report.drawsWithPrizeAmounts = integer(range, "drawsWithPrizeAmounts", 0, report.draws);
    report.drawsWithTopAmounts = integer(range, "drawsWithTopAmounts", 0, report.drawsWithPrizeAmounts);
    // Without this key shard stays 0, which marks a whole report. The number of shards is read
    // first because it limits shard.
    if (document.contains("part")) {
        const Json& part = member(document, "part");
        report.part.shards = static_cast<int>(integer(part, "of", 1, maxDraws));
        report.part.shard = static_cast<int>(integer(part, "shard", 1, report.part.shards));
        // The whole range must enclose this part: for a part from 2020001 to 2020050, wholeFrom is
        // 2020001 or earlier and wholeTo 2020050 or later.
        report.part.wholeFirstIssue =
            static_cast<std::int32_t>(integer(part, "wholeFrom", 1000001, report.firstIssue));
        report.part.wholeLastIssue =
            static_cast<std::int32_t>(integer(part, "wholeTo", report.lastIssue, 9999999));
        report.part.wholeDraws = integer(part, "wholeDraws", report.draws, maxDraws);
    }
    const Json& exact = member(document, "exact");
    report.exact.redHitProbabilities = probabilities<lottery::redHitKinds>(exact, "redHitProbabilities");
    report.exact.meanRedHits = number(exact, "meanRedHits", 0, lottery::redsPerDraw);
    report.exact.blueHitRate = number(exact, "blueHitRate", 0, 1);
    report.exact.prizeProbabilities = probabilities<lottery::prizeLevels>(exact, "prizeProbabilities");
    report.exact.returnPerYuan = number(exact, "returnPerYuan", 0, 1e12);
    report.exact.fairReturnPerYuan = number(exact, "fairReturnPerYuan", 0, report.exact.returnPerYuan);
    const auto draws = static_cast<std::size_t>(report.draws);
    report.predictor = picker(document, "predictor", report.tickets, draws);
    report.random = picker(document, "random", report.tickets, draws);
    const Json& diversity = member(document, "diversity");
    // A ticket holds one blue and a given red at most once, so no count can exceed the tickets.
    report.diversity.blues = counts<lottery::blueMax>(diversity, "blues", report.tickets);
    report.diversity.reds = counts<lottery::redMax>(diversity, "reds", report.tickets);
    report.diversity.distinctTickets = integer(diversity, "distinctTickets", 1, report.tickets);
    report.diversity.drawsWithOneTicket = integer(diversity, "drawsWithOneTicket", 0, report.draws);
    // reportToJson leaves the key out when there are no seeds, so its absence is normal and gives
    // an empty list.
    if (document.contains("seeds")) {
        const Json& seeds = member(document, "seeds");
        if (!seeds.is_array() || seeds.size() > 1000)
            throw std::runtime_error("\"seeds\" is not a list of at most 1000");
        for (const Json& item : seeds)
            report.seeds.push_back(
                {static_cast<std::uint64_t>(integer(item, "seed", 0, INT64_MAX)),
                 number(item, "meanRedHits", 0, lottery::redsPerDraw), number(item, "blueHitRate", 0, 1),
                 number(item, "fairReturnPerYuan", 0, 1e12), number(item, "redPValue", 0, 1)});
    }
    // Comes after the range because targets() checks against its draws and its first and last
    // issue. A file without the key is still read, with targets left empty; when only the figures
    // are wanted, the tickets are not checked.
    if (withTargets && document.contains("targets"))
        report.targets = targets(document, report);
    return report;
}

} // namespace

std::string reportToJson(const CBacktestReport& report, bool withTargets)
{
    // The library makes an object of a list of name and value pairs, and ordered_json keeps the
    // keys in the order they are added.
    Json document = {
        {"tool", "quorvel-backtest"},
        {"version", report.version},
        {"seed", report.seed},
        {"command", report.command},
        {"range",
         {{"from", report.firstIssue},
          {"to", report.lastIssue},
          {"draws", report.draws},
          {"passesPerDraw", backtest::passesPerDraw},
          {"tickets", report.tickets},
          {"historyDraws", report.historyDraws},
          {"drawsWithPrizeAmounts", report.drawsWithPrizeAmounts},
          {"drawsWithTopAmounts", report.drawsWithTopAmounts}}},
    };
    Json& out = document;
    if (report.part.shard > 0)
        out["part"] = {{"shard", report.part.shard},
                       {"of", report.part.shards},
                       {"wholeFrom", report.part.wholeFirstIssue},
                       {"wholeTo", report.part.wholeLastIssue},
                       {"wholeDraws", report.part.wholeDraws}};
    out["exact"] = exactJson(report.exact);
    out["predictor"] = pickerJson(report.predictor);
    out["random"] = pickerJson(report.random);
    out["diversity"] = diversityJson(report.diversity);
    if (!report.seeds.empty())
        out["seeds"] = seedsJson(report.seeds);
    std::string text = document.dump(1);
    if (report.targets.empty() || !withTargets)
        return text + "\n";
    // The tickets one line per target, so the figures above stay readable.
    text.pop_back(); // the closing brace
    // The text now ends in the line break before the brace, so the comma starts a line of its own.
    // It is valid because the object has members before it.
    text += ",\n \"targets\": [";
    // The comma goes before each line but the first, so none trails after the last target, which
    // JSON forbids.
    for (std::size_t t = 0; t < report.targets.size(); ++t)
        text += (t ? ",\n  " : "\n  ") + targetLine(report.targets[t]);
    return text + "\n ]\n}\n";
}

std::optional<CBacktestReport> reportFromJson(std::string_view text, std::string* problem, bool withTargets)
{
    // No callback and no exceptions: broken JSON gives a discarded value, so it gets its own
    // message, apart from wrong figures.
    const Json document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) {
        if (problem)
            *problem = "not valid JSON";
        return std::nullopt;
    }
    // Catches the library's own exceptions along with the errors thrown by the helpers, as both
    // derive from std::exception. problem may be null and is left as it was on success.
    try {
        return parseReport(document, withTargets);
    } catch (const std::exception& error) {
        if (problem)
            *problem = error.what();
        return std::nullopt;
    }
}
