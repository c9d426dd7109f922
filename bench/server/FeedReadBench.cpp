// What the program does with a large feed's bytes, decoding them and reading them into AppState,
// against a bare pugixml parse of the same UTF-8 bytes, with the call the reader makes (in place,
// on a copy of the body made outside the timing, as the reader takes its body over from the
// transfer) and pugixml's default options. The feed holds 3,000 draws with their
// jackpot results (the newest of the real history when it is there, else made up) and 200
// predictions. The ratio comes from rounds that alternate the two sides on warm memory.
#include "core/AppState.h"
#include "core/WideText.h"
#include "server/FeedReader.h"
#include "server/TextDecoding.h"
#include "tests/support/FreshAppState.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iconv.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int drawCount = 3000;
// Must not exceed drawCount, since buildFeed takes a different draw for each prediction.
constexpr int predictionCount = 200;

struct CHistoryDraw {
    int issue = 0; // yy*1000+n
    // The six reds at 0 to 5, the blue at 6.
    int numbers[7] = {};
    int winners = 0;
    int bonus = 0;
    // yyyymmdd as one number, such as 20240709.
    int openDay = 0;
};

// Lines "issue date r1..r6 blue order1..6 sales pool p1count p1amount ...", oldest first.
std::vector<CHistoryDraw> realHistory()
{
    // A file that cannot be opened yields no lines, so the result is empty and buildFeed falls
    // back to made-up draws.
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
        // Steps over order1..6 and sales, seven numbers the feed has no use for.
        for (int i = 0; i < 7; ++i)
            fields >> skip;
        fields >> pool >> count >> amount;
        // A failed extraction leaves the stream failed, so this one test covers every field above.
        // The length test keeps the substr positions below inside the date.
        if (!fields || date.size() != 10)
            continue;
        // Joins two year digits and the last three digits: 20240000078 gives 24 * 1000 + 78 =
        // 24078. A number that long does not fit an int, hence the long long.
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
    // The fixed seed makes the same draws on every run, which keeps timings comparable.
    std::mt19937 random(14022);
    std::vector<CHistoryDraw> draws(drawCount);
    for (int i = 0; i < drawCount; ++i) {
        CHistoryDraw& d = draws[i];
        // Counts straight down from 24078 to 21079, with no regard for where a year would end.
        d.issue = 24078 - i;
        // Each red is picked on its own, so a number can occur twice in one draw.
        for (int k = 0; k < 6; ++k)
            d.numbers[k] = static_cast<int>(random() % 33 + 1);
        d.numbers[6] = static_cast<int>(random() % 16 + 1);
        d.winners = static_cast<int>(random() % 20);
        d.bonus = static_cast<int>(random() % 10000000);
        d.openDay = 20240709;
    }
    return draws;
}

// Nothing is escaped: the text is only digits and perhaps a minus sign, and the name must already
// be a valid element name.
std::wstring element(const wchar_t* name, int value)
{
    return std::wstring(L"<") + name + L">" + std::to_wstring(value) + L"</" + name + L">";
}

// Pads with a zero, so 7 is written as 07.
std::wstring twoDigits(const wchar_t* name, int value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%02d", value);
    return std::wstring(L"<") + name + L">" + text + L"</" + name + L">";
}

std::wstring buildFeed(bool& fromRealHistory)
{
    std::vector<CHistoryDraw> draws = realHistory();
    // The real history is used only if it can fill the whole feed; a shorter one is dropped
    // entirely, not topped up. The resize below then cuts off its oldest draws.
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
    // Same order as the winner elements above, so the n-th result and the n-th draw belong
    // together.
    for (const CHistoryDraw& d : draws) {
        feed += L"<data>" + element(L"draw", d.issue);
        for (int k = 0; k < 6; ++k)
            feed += twoDigits(reds[k], d.numbers[k]);
        feed += twoDigits(L"blueball", d.numbers[6]) + L"</data>\n";
    }
    for (int i = 0; i < predictionCount; ++i) {
        const CHistoryDraw& d = draws[predictionCount - 1 - i]; // oldest first
        feed += L"<export>" + element(L"predict_day", d.openDay) + element(L"draw", d.issue);
        // Shifts all six reds by the same amount within 1 to 33, so different reds stay different.
        // With i = 1, 32 becomes 1 and 33 becomes 2.
        for (int k = 0; k < 6; ++k)
            feed += twoDigits(reds[k], (d.numbers[k] + i) % 33 + 1);
        feed += twoDigits(L"blueball", d.numbers[6]) + L"</export>\n";
    }
    feed +=
        L"</lottodata><advert><poster><build>140301</build><msg>新版本</msg><url>http://example.org/</url>"
        L"</poster></advert></xml>\n";
    return feed;
}

// The feed as the server sends it: UTF-8 bytes.
const std::string& theFeed()
{
    static bool real = false;
    static const std::string feed = [] {
        std::string f = utf8FromWide(buildFeed(real));
        std::printf("feed: %d draws with jackpot results (%s), %d predictions, %zu bytes\n", drawCount,
                    real ? "real history" : "made up", predictionCount, f.size());
        return f;
    }();
    return feed;
}

// The same feed in GBK, as a server labelling it GB2312 sends it.
const std::string& theGbkFeed()
{
    static const std::string feed = [] {
        const std::string& utf8 = theFeed();
        std::string gbk(utf8.size(), '\0');
        iconv_t cd = iconv_open("GBK", "UTF-8");
        char* in = const_cast<char*>(utf8.data());
        char* out = gbk.data();
        std::size_t inLeft = utf8.size(), outLeft = gbk.size();
        iconv(cd, &in, &inLeft, &out, &outLeft);
        iconv_close(cd);
        gbk.resize(gbk.size() - outLeft);
        return gbk;
    }();
    return feed;
}

// The same call the reader makes, on a body of its own: parsed in place, then dropped with the
// document; only the options are pugixml's defaults.
bool bareParse(std::string body)
{
    pugi::xml_document document;
    return document.load_buffer_inplace(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8);
}

// The program's own steps from the response body on: decode, then read.
bool decodeAndRead(std::string body, const char* charset)
{
    return readDataFeed(decodeBodyToUtf8(std::move(body), charset));
}

// The body is copied outside the timing on both sides: the program takes it over from the
// transfer.
void BM_BarePugixmlParse(benchmark::State& state)
{
    const std::string& feed = theFeed();
    for (auto _ : state) {
        state.PauseTiming();
        std::string body = feed;
        state.ResumeTiming();
        benchmark::DoNotOptimize(bareParse(std::move(body)));
    }
}

void decodeAndReadLoop(benchmark::State& state, const std::string& feed, const char* charset)
{
    for (auto _ : state) {
        state.PauseTiming();
        resetAppState();
        std::string body = feed;
        state.ResumeTiming();
        decodeAndRead(std::move(body), charset);
        benchmark::DoNotOptimize(AppState.draws.data());
    }
    state.counters["draws"] = static_cast<double>(AppState.draws.size());
    state.counters["predictions"] = static_cast<double>(AppState.predictions.size());
}

void BM_DecodeAndReadDataFeed(benchmark::State& state)
{
    decodeAndReadLoop(state, theFeed(), "utf-8");
}

void BM_DecodeAndReadGbkDataFeed(benchmark::State& state)
{
    decodeAndReadLoop(state, theGbkFeed(), "gb2312");
}

// The feed with one notice of 5 MB: it is read and cut to what the notice line shows, so what
// the window lays out at every turn of the notices stays a line long.
void BM_ReadDataFeedWithAHugeNotice(benchmark::State& state)
{
    static const std::string feed = [] {
        std::string f = theFeed();
        const std::size_t advert = f.rfind("</advert>");
        std::string msg;
        for (int i = 0; i < (5 << 20) / 3; ++i)
            msg += "\xE9\x95\xBF"; // 长
        f.insert(advert, "<poster><build>140302</build><msg>" + msg + "</msg></poster>");
        return f;
    }();
    decodeAndReadLoop(state, feed, "utf-8");
    state.counters["shown_characters"] = static_cast<double>(AppState.posters.back().msg.size());
}

BENCHMARK(BM_BarePugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndReadDataFeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndReadGbkDataFeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDataFeedWithAHugeNotice)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Rounds of alternating runs, a bare parse then the program's decode and read, each timed alone
// with its own copy of the body made beforehand (and AppState reset); each round's ratio is of
// the two medians.
void printAlternatingRatio(int rounds, int runsPerRound)
{
    using clock = std::chrono::steady_clock;
    const std::string& feed = theFeed();
    for (int i = 0; i < 5; ++i) { // warm the caches and the allocator
        bareParse(feed);
        resetAppState();
        decodeAndRead(feed, "utf-8");
    }
    std::vector<double> ratios, bareTimes, readTimes;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> bare, read;
        for (int run = 0; run < runsPerRound; ++run) {
            std::string body = feed;
            auto start = clock::now();
            benchmark::DoNotOptimize(bareParse(std::move(body)));
            bare.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
            resetAppState();
            body = feed;
            start = clock::now();
            benchmark::DoNotOptimize(decodeAndRead(std::move(body), "utf-8"));
            read.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
        }
        bareTimes.push_back(median(bare));
        readTimes.push_back(median(read));
        ratios.push_back(readTimes.back() / bareTimes.back());
    }
    std::printf("alternating rounds: %d of %d runs each side; bare parse median %.3f ms, decode and read "
                "median %.3f ms\n",
                rounds, runsPerRound, median(bareTimes), median(readTimes));
    std::printf("decode and read / bare pugixml parse in place of the UTF-8 bytes: min %.2f median %.2f max %.2f "
                "(goal: at most 1.5)\n",
                *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                *std::max_element(ratios.begin(), ratios.end()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    theFeed();
    benchmark::RunSpecifiedBenchmarks();
    printAlternatingRatio(15, 20);
    benchmark::Shutdown();
    return 0;
}
