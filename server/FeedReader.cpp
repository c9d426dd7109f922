// The feed: <xml> with <servinfo><servtime>, <lottodata> holding <pool> and the repeated
// <winner>, <data> and <export> records, and <advert> holding repeated <poster> notices.
// Every value is found by name; only the order of records of one name matters (draws come
// newest first, predictions oldest first).
#include "server/FeedReader.h"

#include "core/AppState.h"
#include "core/LotteryRules.h"
#include "core/MachineClock.h"
#include "core/RecordChecks.h"
#include "core/WideText.h"
#include "server/FeedValues.h"
#include "server/HttpExchange.h"
#include "server/ServerAddress.h"

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t historyWindow = lottery::historyWindow;
// Marks a jackpot result whose draw was left out; no issue is negative.
constexpr std::int32_t dropMark = -1;

// The content of the first text or CDATA child; empty for a missing element or one without.
const char* textOf(const pugi::xml_node& element)
{
    return element.text().get();
}

std::int32_t integerOf(const pugi::xml_node& parent, const char* name)
{
    return leadingInteger32(textOf(parent.child(name)));
}

// A record of the integers of the named children, in the order given: for each name the first
// child of that name counts, and a missing child is 0. One pass over the children, trying first
// the name after the last one matched, since the feed lists them in record order. `whole` is
// false when a child is missing or its text is not a number and nothing else (see wholeInteger32);
// the value is then still read leniently.
template <std::size_t N>
std::array<std::int32_t, N> recordOf(const pugi::xml_node& element, const std::array<const char*, N>& names,
                                     bool* whole = nullptr)
{
    std::array<std::int32_t, N> record{};
    std::array<bool, N> found{};
    std::size_t missing = N;
    std::size_t next = 0;
    bool allWhole = true;
    for (pugi::xml_node child = element.first_child(); child && missing > 0; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        std::size_t i = next;
        for (std::size_t tried = 0; tried < N && std::strcmp(name, names[i]) != 0; ++tried)
            i = (i + 1) % N;
        if (std::strcmp(name, names[i]) != 0)
            continue; // not a field of this record
        next = (i + 1) % N;
        if (found[i])
            continue; // a later duplicate
        found[i] = true;
        --missing;
        const char* text = textOf(child);
        const std::optional<std::int32_t> value = wholeInteger32(text);
        allWhole = allWhole && value.has_value();
        record[i] = value ? *value : leadingInteger32(text);
    }
    if (whole)
        *whole = allWhole && missing == 0;
    return record;
}

// Calls `visit` for the first child called `name` and each following sibling of that name.
template <typename Visit>
void forEachNamed(const pugi::xml_node& parent, const char* name, Visit visit)
{
    for (pugi::xml_node node = parent.child(name); node; node = node.next_sibling(name))
        visit(node);
}

constexpr std::array<const char*, 4> winnerFields{"draw", "winners", "bonus", "openday"};
constexpr std::array<const char*, 8> drawFields{"draw",     "redball1", "redball2", "redball3",
                                                "redball4", "redball5", "redball6", "blueball"};
constexpr std::array<const char*, 9> predictionFields{"predict_day", "draw",     "redball1",
                                                      "redball2",    "redball3", "redball4",
                                                      "redball5",    "redball6", "blueball"};

// A value the feed leaves out (no element, or no text in it) is unknown, not 0: the pool of a
// feed without the newest draw's pool, the jackpot of a draw whose results are not known.
std::int64_t valueOrUnknown(const pugi::xml_node& parent, const char* name)
{
    const char* text = textOf(parent.child(name));
    return *text == '\0' ? record::unknownValue : leadingInteger64(text);
}

void markUnknownJackpot(const pugi::xml_node& winner, WinnerRecord& result)
{
    for (const int position : {record::winnerCount, record::winnerBonus})
        if (*textOf(winner.child(winnerFields[static_cast<std::size_t>(position)])) == '\0')
            result[static_cast<std::size_t>(position)] = record::unknownValue;
}

void readPredictions(const pugi::xml_node& lottodata, int& leftOut)
{
    forEachNamed(lottodata, "export", [&leftOut](const pugi::xml_node& node) {
        bool whole = false;
        const PredictionRecord record = recordOf(node, predictionFields, &whole);
        if (!whole || !isPlausiblePrediction(record)) {
            ++leftOut;
            return;
        }
        const auto lock = lockPredictionList();
        AppState.predictions.push_back(record);
        const std::size_t n = AppState.predictions.size();
        // The window shows the newest ten; it stays inside the 32-bit index the panel uses.
        AppState.historyEnd = static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
        AppState.historyFirst =
            n > historyWindow ? AppState.historyEnd - static_cast<std::int32_t>(historyWindow) : 0;
    });
}

// A notice with a character that is no text is left out alone; the rest of the feed stands.
void readPosters(const pugi::xml_node& advert, int& leftOut)
{
    forEachNamed(advert, "poster", [&leftOut](const pugi::xml_node& node) {
        PosterRecord poster;
        poster.build = integerOf(node, "build");
        if (poster.build <= AppState.build)
            return; // meant for this build or an older one
        std::optional<std::wstring> msg = shownNoticeText(pugi::as_wide(textOf(node.child("msg"))));
        std::optional<std::wstring> url = shownNoticeLink(pugi::as_wide(textOf(node.child("url"))));
        if (!msg || !url) {
            ++leftOut;
            return;
        }
        poster.msg = std::move(*msg);
        poster.url = std::move(*url);
        AppState.posters.push_back(std::move(poster));
    });
}

// The draws and their jackpot results, which pair by position: a draw that is not believable
// goes together with the result in its place, so the pairs after it still match.
void readDraws(const pugi::xml_node& lottodata, int& leftOut)
{
    std::vector<WinnerRecord> winners;
    forEachNamed(lottodata, "winner", [&winners](const pugi::xml_node& node) {
        winners.push_back(recordOf(node, winnerFields));
        markUnknownJackpot(node, winners.back());
    });
    std::size_t position = 0;
    forEachNamed(lottodata, "data", [&](const pugi::xml_node& node) {
        bool whole = false;
        const DrawRecord draw = recordOf(node, drawFields, &whole);
        const std::size_t at = position++;
        if (!whole || !isPlausibleDraw(draw)) {
            ++leftOut;
            if (at < winners.size())
                winners[at][record::drawIssue] = dropMark;
            return;
        }
        AppState.draws.push_back(draw);
    });
    for (const WinnerRecord& winner : winners)
        if (winner[record::drawIssue] != dropMark)
            AppState.winnerRecords.push_back(winner);
}

// The server's clock when it is a time of this game's years; else the machine's stands in.
std::int64_t serverTimeOf(const char* text)
{
    const std::optional<std::int64_t> time = wholeInteger64(text);
    return time && isPlausibleServerTime(*time) ? *time : machineTime();
}

} // namespace

std::wstring dataFeedUrl()
{
    return dataServerBaseUrl() + L"/index.php/Index/list_data14/uid/" + std::to_wstring(uid);
}

std::string fetchDataFeedUtf8(const std::atomic<bool>* cancel)
{
    HttpExchange exchange(dataFeedUrl());
    HttpExchange::TimeLimits limits; // the usual limits of each attempt
    limits.total = feedFetchLimitMs;
    exchange.SetTimeLimits(limits);
    exchange.SetCancelFlag(cancel);
    // An error page is no feed, whatever it holds: a 500 may carry a stale or a made-up one.
    if (!exchange.Send(L"GET") || exchange.StatusCode() < 200 || exchange.StatusCode() >= 300)
        return {};
    return exchange.TakeBodyUtf8();
}

std::wstring fetchDataFeed(const std::atomic<bool>* cancel)
{
    return wideFromUtf8(fetchDataFeedUtf8(cancel));
}

bool readDataFeed(std::string body, CFeedReading* reading)
{
    CFeedReading unused;
    CFeedReading& read = reading != nullptr ? *reading : unused;
    read = CFeedReading{};
    pugi::xml_document document;
    if (body.empty() ||
        !document.load_buffer_inplace(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8)) {
        setServerClock(machineTime()); // so the countdown does not count from 1970
        return false;
    }

    const pugi::xml_node xml = document.child("xml");
    const pugi::xml_node lottodata = xml.child("lottodata");

    setServerClock(serverTimeOf(textOf(xml.child("servinfo").child("servtime"))));
    AppState.prizePool = valueOrUnknown(lottodata, "pool");
    AppState.sampleDraws = leadingInteger32(textOf(lottodata.child("sample"))) == 1;
    readDraws(lottodata, read.recordsLeftOut);
    computeNextDraw();
    readPredictions(lottodata, read.recordsLeftOut);
    readPosters(xml.child("advert"), read.recordsLeftOut);
    // Another document (an error page of a proxy or a server) is no feed.
    return xml;
}

bool readDataFeed(const std::wstring& body, CFeedReading* reading)
{
    return readDataFeed(pugi::as_utf8(body), reading);
}
