// Reading a large feed into AppState against a bare pugixml parse of the same text. The feed
// holds 3,000 draws with their jackpot results (the newest of the real history when it is
// there, else made up) and 200 predictions.
#include "core/AppState.h"
#include "server/FeedReader.h"
#include "tests/support/FreshAppState.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int drawCount = 3000;
constexpr int predictionCount = 200;

struct CHistoryDraw {
    int issue = 0; // yy*1000+n
    int numbers[7] = {};
    int winners = 0;
    int bonus = 0;
    int openDay = 0;
};

// Lines "issue date r1..r6 blue order1..6 sales pool p1count p1amount ...", oldest first.
std::vector<CHistoryDraw> realHistory()
{
    std::ifstream in(std::string(QUORVEL_SHARED_DATA_DIR) + "/ssq-history-2003-2024-with-prizes.txt");
    std::vector<CHistoryDraw> draws;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long long issue = 0, skip = 0, pool = 0, count = 0, amount = 0;
        std::string date;
        CHistoryDraw d;
        fields >> issue >> date;
        for (int& n : d.numbers)
            fields >> n;
        for (int i = 0; i < 7; ++i)
            fields >> skip;
        fields >> pool >> count >> amount;
        if (!fields || date.size() != 10)
            continue;
        d.issue = static_cast<int>(issue / 10000000 % 100 * 1000 + issue % 1000);
        d.winners = static_cast<int>(count);
        d.bonus = static_cast<int>(amount);
        d.openDay = std::stoi(date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2));
        draws.push_back(d);
    }
    return {draws.rbegin(), draws.rend()}; // newest first, as the feed lists them
}

std::vector<CHistoryDraw> madeUpHistory()
{
    std::mt19937 random(14022);
    std::vector<CHistoryDraw> draws(drawCount);
    for (int i = 0; i < drawCount; ++i) {
        CHistoryDraw& d = draws[i];
        d.issue = 24078 - i;
        for (int k = 0; k < 6; ++k)
            d.numbers[k] = static_cast<int>(random() % 33 + 1);
        d.numbers[6] = static_cast<int>(random() % 16 + 1);
        d.winners = static_cast<int>(random() % 20);
        d.bonus = static_cast<int>(random() % 10000000);
        d.openDay = 20240709;
    }
    return draws;
}

std::wstring element(const wchar_t* name, int value)
{
    return std::wstring(L"<") + name + L">" + std::to_wstring(value) + L"</" + name + L">";
}

std::wstring twoDigits(const wchar_t* name, int value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%02d", value);
    return std::wstring(L"<") + name + L">" + text + L"</" + name + L">";
}

std::wstring buildFeed(bool& fromRealHistory)
{
    std::vector<CHistoryDraw> draws = realHistory();
    fromRealHistory = draws.size() >= drawCount;
    if (!fromRealHistory)
        draws = madeUpHistory();
    draws.resize(drawCount);

    static const wchar_t* reds[] = {L"redball1", L"redball2", L"redball3",
                                    L"redball4", L"redball5", L"redball6"};
    std::wstring feed = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml><servinfo>" +
                        element(L"servtime", 1720540800) + L"</servinfo>\n<lottodata>" +
                        element(L"pool", 1234567890) + L"\n";
    for (const CHistoryDraw& d : draws)
        feed += L"<winner>" + element(L"draw", d.issue) + element(L"winners", d.winners) +
                element(L"bonus", d.bonus) + element(L"openday", d.openDay) + L"</winner>\n";
    for (const CHistoryDraw& d : draws) {
        feed += L"<data>" + element(L"draw", d.issue);
        for (int k = 0; k < 6; ++k)
            feed += twoDigits(reds[k], d.numbers[k]);
        feed += twoDigits(L"blueball", d.numbers[6]) + L"</data>\n";
    }
    for (int i = 0; i < predictionCount; ++i) {
        const CHistoryDraw& d = draws[predictionCount - 1 - i]; // oldest first
        feed += L"<export>" + element(L"predict_day", d.openDay) + element(L"draw", d.issue);
        for (int k = 0; k < 6; ++k)
            feed += twoDigits(reds[k], (d.numbers[k] + i) % 33 + 1);
        feed += twoDigits(L"blueball", d.numbers[6]) + L"</export>\n";
    }
    feed +=
        L"</lottodata><advert><poster><build>140301</build><msg>新版本</msg><url>http://example.org/</url>"
        L"</poster></advert></xml>\n";
    return feed;
}

const std::wstring& theFeed()
{
    static bool real = false;
    static const std::wstring feed = [] {
        std::wstring f = buildFeed(real);
        std::printf("feed: %d draws with jackpot results (%s), %d predictions, %zu characters\n", drawCount,
                    real ? "real history" : "made up", predictionCount, f.size());
        return f;
    }();
    return feed;
}

void BM_BarePugixmlParse(benchmark::State& state)
{
    const std::wstring& feed = theFeed();
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_buffer(feed.data(), feed.size() * sizeof(wchar_t),
                                                                   pugi::parse_default, pugi::encoding_wchar);
        benchmark::DoNotOptimize(parsed.status);
    }
}

void BM_ReadDataFeed(benchmark::State& state)
{
    const std::wstring& feed = theFeed();
    for (auto _ : state) {
        state.PauseTiming();
        resetAppState();
        state.ResumeTiming();
        readDataFeed(feed);
        benchmark::DoNotOptimize(AppState.draws.data());
    }
    state.counters["draws"] = static_cast<double>(AppState.draws.size());
    state.counters["predictions"] = static_cast<double>(AppState.predictions.size());
}

// The feed with one notice of 5 MB: it is read and cut to what the notice line shows, so what
// the window lays out at every turn of the notices stays a line long.
void BM_ReadDataFeedWithAHugeNotice(benchmark::State& state)
{
    static const std::wstring feed = [] {
        std::wstring f = theFeed();
        const std::size_t advert = f.rfind(L"</advert>");
        f.insert(advert, L"<poster><build>140302</build><msg>" + std::wstring(5u << 20, L'长') + L"</msg></poster>");
        return f;
    }();
    for (auto _ : state) {
        state.PauseTiming();
        resetAppState();
        state.ResumeTiming();
        readDataFeed(feed);
        benchmark::DoNotOptimize(AppState.posters.data());
    }
    state.counters["shown_characters"] = static_cast<double>(AppState.posters.back().msg.size());
}

BENCHMARK(BM_BarePugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDataFeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDataFeedWithAHugeNotice)->Unit(benchmark::kMillisecond);

// Prints the figures as usual and keeps each benchmark's time for the ratio.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> realTime;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                realTime[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    theFeed();
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.realTime["BM_BarePugixmlParse"];
    const double read = reporter.realTime["BM_ReadDataFeed"];
    if (bare > 0 && read > 0)
        std::printf("bare parse %.3f ms, reading the feed %.3f ms, ratio %.2f (goal: at most 1.5)\n", bare,
                    read, read / bare);
    benchmark::Shutdown();
    return 0;
}
