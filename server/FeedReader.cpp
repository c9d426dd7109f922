// The feed: <xml> with <servinfo><servtime>, <lottodata> holding <pool> and the repeated
// <winner>, <data> and <export> records, and <advert> holding repeated <poster> notices.
// Every value is found by name; only the order of records of one name matters (draws come
// newest first, predictions oldest first).
#include "server/FeedReader.h"

#include "core/AppState.h"
#include "core/LotteryRules.h"
#include "core/MachineClock.h"
#include "server/FeedValues.h"
#include "server/HttpExchange.h"
#include "server/ServerAddress.h"

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t historyWindow = lottery::historyWindow;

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
// the name after the last one matched, since the feed lists them in record order.
template <std::size_t N>
std::array<std::int32_t, N> recordOf(const pugi::xml_node& element, const std::array<const char*, N>& names)
{
    std::array<std::int32_t, N> record{};
    std::array<bool, N> found{};
    std::size_t missing = N;
    std::size_t next = 0;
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
        record[i] = leadingInteger32(textOf(child));
    }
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

void readPredictions(const pugi::xml_node& lottodata)
{
    forEachNamed(lottodata, "export", [](const pugi::xml_node& node) {
        const PredictionRecord record = recordOf(node, predictionFields);
        const auto lock = lockPredictionList();
        AppState.predictions.push_back(record);
        const std::size_t n = AppState.predictions.size();
        // The window shows the newest ten; it stays inside the 32-bit index the panel uses.
        AppState.historyEnd = static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
        AppState.historyFirst =
            n > historyWindow ? AppState.historyEnd - static_cast<std::int32_t>(historyWindow) : 0;
    });
}

void readPosters(const pugi::xml_node& advert)
{
    forEachNamed(advert, "poster", [](const pugi::xml_node& node) {
        PosterRecord poster;
        poster.build = integerOf(node, "build");
        if (poster.build <= AppState.build)
            return; // meant for this build or an older one
        poster.msg = pugi::as_wide(textOf(node.child("msg")));
        poster.url = pugi::as_wide(textOf(node.child("url")));
        AppState.posters.push_back(std::move(poster));
    });
}

} // namespace

std::wstring dataFeedUrl()
{
    return dataServerBaseUrl() + L"/index.php/Index/list_data14/uid/" + std::to_wstring(uid);
}

std::wstring fetchDataFeed(const std::atomic<bool>* cancel)
{
    HttpExchange exchange(dataFeedUrl());
    HttpExchange::TimeLimits limits; // the usual limits of each attempt
    limits.total = feedFetchLimitMs;
    exchange.SetTimeLimits(limits);
    exchange.SetCancelFlag(cancel);
    exchange.Send(L"GET");
    return exchange.BodyText();
}

bool readDataFeed(const std::wstring& body)
{
    pugi::xml_document document;
    if (body.empty() || !document.load_buffer(body.data(), body.size() * sizeof(wchar_t), pugi::parse_default,
                                              pugi::encoding_wchar)) {
        AppState.serverTime = machineTime(); // so the countdown does not count from 1970
        return false;
    }

    const pugi::xml_node xml = document.child("xml");
    const pugi::xml_node lottodata = xml.child("lottodata");

    const char* serverTime = textOf(xml.child("servinfo").child("servtime"));
    AppState.serverTime = *serverTime != '\0' ? leadingInteger64(serverTime) : machineTime();
    AppState.prizePool = valueOrUnknown(lottodata, "pool");
    forEachNamed(lottodata, "winner", [](const pugi::xml_node& node) {
        WinnerRecord winner = recordOf(node, winnerFields);
        markUnknownJackpot(node, winner);
        AppState.winnerRecords.push_back(winner);
    });
    forEachNamed(lottodata, "data",
                 [](const pugi::xml_node& node) { AppState.draws.push_back(recordOf(node, drawFields)); });
    computeNextDraw();
    readPredictions(lottodata);
    readPosters(xml.child("advert"));
    return true;
}
