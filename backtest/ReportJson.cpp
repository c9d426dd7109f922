#include "backtest/ReportJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// A report larger than this holds more draws than any history has.
constexpr std::size_t maxDraws = 100000;
constexpr std::size_t maxTextBytes = 4000;

Json intervalJson(const CInterval& interval)
{
    return {{"value", interval.value}, {"low", interval.low}, {"high", interval.high}};
}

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

Json pickerJson(const CPickerFigures& picker)
{
    Json top = Json::array();
    for (const CTopPrize& prize : picker.topPrizes)
        top.push_back({{"issue", prize.issue},
                       {"level", prize.level},
                       {"yuan", prize.yuan ? Json(*prize.yuan) : Json(nullptr)}});
    return {{"meanRedHits", intervalJson(picker.meanRedHits)},
            {"blueHitRate", intervalJson(picker.blueHitRate)},
            {"redHits", picker.redHits},
            {"fit", fitJson(picker.fit)},
            {"prizes", picker.prizes},
            {"topPrizes", top},
            {"spentYuan", picker.spentYuan},
            {"wonYuan", picker.wonYuan},
            {"unknownAmountWins", picker.unknownAmountWins},
            {"returnPerYuan", intervalJson(picker.returnPerYuan)},
            {"cumulativeReturn", picker.cumulativeReturn}};
}

Json exactJson(const CExactBaseline& exact)
{
    return {{"redHitProbabilities", exact.redHitProbabilities},
            {"meanRedHits", exact.meanRedHits},
            {"blueHitRate", exact.blueHitRate},
            {"prizeProbabilities", exact.prizeProbabilities},
            {"returnPerYuan", exact.returnPerYuan}};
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
    if (!object.is_object() || !object.contains(name))
        throw std::runtime_error(std::string("missing \"") + name + "\"");
    return object[name];
}

std::int64_t integer(const Json& object, const char* name, std::int64_t low, std::int64_t high)
{
    const Json& value = member(object, name);
    if (!value.is_number_integer())
        throw std::runtime_error(std::string("\"") + name + "\" is not a whole number");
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

CInterval interval(const Json& object, const char* name, double high)
{
    const Json& value = member(object, name);
    CInterval out{number(value, "value", -high, high), number(value, "low", -high, high),
                  number(value, "high", -high, high)};
    if (out.low > out.value || out.value > out.high)
        throw std::runtime_error(std::string("\"") + name + "\" has its bounds the wrong way round");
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
    out.degrees = static_cast<int>(integer(value, "degreesOfFreedom", 1, lottery::redsPerDraw));
    out.pooledFrom = static_cast<int>(integer(value, "pooledFrom", 1, lottery::redHitKinds));
    out.pValue = number(value, "pValue", 0, 1);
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

CPickerFigures picker(const Json& object, const char* name, std::int64_t tickets, std::size_t draws)
{
    const Json& value = member(object, name);
    CPickerFigures out;
    out.meanRedHits = interval(value, "meanRedHits", lottery::redsPerDraw);
    out.blueHitRate = interval(value, "blueHitRate", 1);
    out.redHits = counts<lottery::redHitKinds>(value, "redHits", tickets);
    out.fit = fit(value);
    out.prizes = counts<lottery::prizeLevels>(value, "prizes", tickets);
    out.topPrizes = topPrizes(value);
    out.spentYuan = integer(value, "spentYuan", 0, INT64_MAX);
    out.wonYuan = integer(value, "wonYuan", 0, INT64_MAX);
    out.unknownAmountWins = integer(value, "unknownAmountWins", 0, tickets);
    out.returnPerYuan = interval(value, "returnPerYuan", 1e12);
    const Json& cumulative = member(value, "cumulativeReturn");
    if (!cumulative.is_array() || cumulative.size() != draws)
        throw std::runtime_error("\"cumulativeReturn\" does not have one value per draw");
    for (const Json& point : cumulative)
        out.cumulativeReturn.push_back(numberValue(point, "cumulativeReturn", 0, 1e12));
    std::int64_t total = 0;
    for (std::int64_t count : out.redHits)
        total += count;
    if (total != tickets)
        throw std::runtime_error("\"redHits\" does not add up to the tickets");
    return out;
}

CBacktestReport parseReport(const Json& document)
{
    if (text(document, "tool") != "quorvel-backtest")
        throw std::runtime_error("not a report of quorvel-backtest");
    CBacktestReport report;
    report.version = text(document, "version");
    report.seed = static_cast<std::uint64_t>(integer(document, "seed", 0, INT64_MAX));
    report.command = text(document, "command");
    const Json& range = member(document, "range");
    report.firstIssue = static_cast<std::int32_t>(integer(range, "from", 1000001, 9999999));
    report.lastIssue = static_cast<std::int32_t>(integer(range, "to", report.firstIssue, 9999999));
    report.draws = integer(range, "draws", 1, maxDraws);
    report.tickets = integer(range, "tickets", 1, maxDraws * backtest::passesPerDraw);
    report.historyDraws = integer(range, "historyDraws", report.draws, INT32_MAX);
    report.drawsWithPrizeAmounts = integer(range, "drawsWithPrizeAmounts", 0, report.draws);
    const Json& exact = member(document, "exact");
    report.exact.redHitProbabilities = probabilities<lottery::redHitKinds>(exact, "redHitProbabilities");
    report.exact.meanRedHits = number(exact, "meanRedHits", 0, lottery::redsPerDraw);
    report.exact.blueHitRate = number(exact, "blueHitRate", 0, 1);
    report.exact.prizeProbabilities = probabilities<lottery::prizeLevels>(exact, "prizeProbabilities");
    report.exact.returnPerYuan = number(exact, "returnPerYuan", 0, 1e12);
    const auto draws = static_cast<std::size_t>(report.draws);
    report.predictor = picker(document, "predictor", report.tickets, draws);
    report.random = picker(document, "random", report.tickets, draws);
    const Json& diversity = member(document, "diversity");
    report.diversity.blues = counts<lottery::blueMax>(diversity, "blues", report.tickets);
    report.diversity.reds = counts<lottery::redMax>(diversity, "reds", report.tickets);
    report.diversity.distinctTickets = integer(diversity, "distinctTickets", 1, report.tickets);
    report.diversity.drawsWithOneTicket = integer(diversity, "drawsWithOneTicket", 0, report.draws);
    return report;
}

} // namespace

std::string reportToJson(const CBacktestReport& report)
{
    const Json document = {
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
          {"drawsWithPrizeAmounts", report.drawsWithPrizeAmounts}}},
        {"exact", exactJson(report.exact)},
        {"predictor", pickerJson(report.predictor)},
        {"random", pickerJson(report.random)},
        {"diversity", diversityJson(report.diversity)},
    };
    return document.dump(1) + "\n";
}

std::optional<CBacktestReport> reportFromJson(std::string_view text, std::string* problem)
{
    const Json document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) {
        if (problem)
            *problem = "not valid JSON";
        return std::nullopt;
    }
    try {
        return parseReport(document);
    } catch (const std::exception& error) {
        if (problem)
            *problem = error.what();
        return std::nullopt;
    }
}
