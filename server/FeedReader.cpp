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
#include "server/OwnerSecret.h"
#include "server/ServerAddress.h"

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t historyWindow = lottery::historyWindow;
// Marks a jackpot result whose draw was left out; no issue is negative.
constexpr std::int32_t dropMark = -1;

// The content of the first text or CDATA child; empty for a missing element or one without.
const char* textOf(const pugi::xml_node& element)
{
    const char* embedded = element.value(); // the leading text, kept in the element itself
    return *embedded != '\0' ? embedded : element.text().get();
}

// The value of a field: true with the number when the text is one and nothing else (as
// wholeInteger32 reads it), else false with the number read leniently. A value of plain digits,
// the usual case, is read here. (Through a reference rather than an optional, which the caller
// would read back from memory just written in pieces, a stall per field.)
bool otherFieldValue(const char* text, std::int32_t& value)
{
    const std::optional<std::int32_t> whole = wholeInteger32(text);
    value = whole ? *whole : leadingInteger32(text);
    return whole.has_value();
}

inline bool fieldValue(const char* text, std::int32_t& value)
{
    std::int32_t plain = 0;
    const char* at = text;
    for (; at - text < 9 && *at >= '0' && *at <= '9'; ++at)
        plain = plain * 10 + (*at - '0');
    if (*at == '\0' && at != text) [[likely]] {
        value = plain;
        return true;
    }
    return otherFieldValue(text, value);
}

// The same as std::strcmp(a, b) == 0, without a call: the feed's names are short.
bool sameName(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == '\0')
            return true;
    return false;
}

std::int32_t integerOf(const pugi::xml_node& parent, const char* name)
{
    return leadingInteger32(textOf(parent.child(name)));
}

// A record of the integers of the named children, in the order given: for each name the first
// child of that name counts, and a missing child is 0. One pass over the children, trying first
// the name after the last one matched, since the feed lists them in record order. `whole` is
// false when a child is missing or its text is not a number and nothing else (see wholeInteger32);
// the value is then still read leniently. `textless`, when given, tells which fields are missing
// or have no text.
template <std::size_t N>
std::array<std::int32_t, N> recordOf(const pugi::xml_node& element, const std::array<const char*, N>& names,
                                     bool* whole = nullptr, std::array<bool, N>* textless = nullptr)
{
    std::array<std::int32_t, N> record{};
    std::array<bool, N> found{};
    std::size_t missing = N;
    std::size_t next = 0;
    bool allWhole = true;
    // Each call on a node is one into the library, so they are kept few: a node with a name is
    // one (the null node past the last child has none), and none is made past the last field.
    for (pugi::xml_node child = element.first_child(); missing > 0; child = child.next_sibling()) {
        const char* name = child.name(); // empty for text and past the last child
        if (*name == '\0') {
            if (!child)
                break;
            continue;
        }
        std::size_t i = next;
        bool named = false;
        for (std::size_t tried = 0; tried < N && !(named = sameName(name, names[i])); ++tried)
            i = i + 1 == N ? 0 : i + 1;
        if (!named)
            continue; // not a field of this record
        next = i + 1 == N ? 0 : i + 1;
        if (found[i])
            continue; // a later duplicate
        found[i] = true;
        --missing;
        const char* text = textOf(child);
        allWhole = fieldValue(text, record[i]) && allWhole;
        if (textless)
            (*textless)[i] = *text == '\0';
        if (missing == 0)
            break;
    }
    if (whole)
        *whole = allWhole && missing == 0;
    if (textless)
        for (std::size_t i = 0; i < N; ++i)
            (*textless)[i] = (*textless)[i] || !found[i];
    return record;
}

// The children of <lottodata> that are read, found in one pass over them: the first of each
// single value, every record in the order given.
struct CLottoChildren {
    pugi::xml_node pool;
    pugi::xml_node sample;
    std::vector<pugi::xml_node> winners;
    std::vector<pugi::xml_node> draws;
    std::vector<pugi::xml_node> predictions;
};

CLottoChildren childrenOf(const pugi::xml_node& lottodata)
{
    CLottoChildren found;
    for (pugi::xml_node node = lottodata.first_child();; node = node.next_sibling()) {
        const char* name = node.name(); // empty for text and past the last child
        if (*name == '\0') {
            if (!node)
                break;
            continue;
        }
        if (sameName(name, "data"))
            found.draws.push_back(node);
        else if (sameName(name, "winner"))
            found.winners.push_back(node);
        else if (sameName(name, "export"))
            found.predictions.push_back(node);
        else if (!found.pool && sameName(name, "pool"))
            found.pool = node;
        else if (!found.sample && sameName(name, "sample"))
            found.sample = node;
    }
    return found;
}

constexpr std::array<const char*, 4> winnerFields{"draw", "winners", "bonus", "openday"};
constexpr std::array<const char*, 8> drawFields{"draw",     "redball1", "redball2", "redball3",
                                                "redball4", "redball5", "redball6", "blueball"};
constexpr std::array<const char*, 9> predictionFields{"predict_day", "draw",     "redball1",
                                                      "redball2",    "redball3", "redball4",
                                                      "redball5",    "redball6", "blueball"};

// A value the feed leaves out (no element, or no text in it) is unknown, not 0: the pool of a
// feed without the newest draw's pool, the jackpot of a draw whose results are not known.
std::int64_t valueOrUnknown(const pugi::xml_node& value)
{
    const char* text = textOf(value);
    return *text == '\0' ? record::unknownValue : leadingInteger64(text);
}

WinnerRecord winnerOf(const pugi::xml_node& winner)
{
    std::array<bool, winnerFields.size()> textless{};
    WinnerRecord result = recordOf(winner, winnerFields, nullptr, &textless);
    for (const int position : {record::winnerCount, record::winnerBonus})
        if (textless[static_cast<std::size_t>(position)])
            result[static_cast<std::size_t>(position)] = record::unknownValue;
    return result;
}

void readPredictions(const std::vector<pugi::xml_node>& exports, int& leftOut)
{
    for (const pugi::xml_node& node : exports) {
        bool whole = false;
        const PredictionRecord record = recordOf(node, predictionFields, &whole);
        if (!whole || !isPlausiblePrediction(record)) {
            ++leftOut;
            continue;
        }
        const auto lock = lockPredictionList();
        AppState.predictions.push_back(record);
        const std::size_t n = AppState.predictions.size();
        // The window shows the newest ten; it stays inside the 32-bit index the panel uses.
        AppState.historyEnd = static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
        AppState.historyFirst =
            n > historyWindow ? AppState.historyEnd - static_cast<std::int32_t>(historyWindow) : 0;
    }
}

// A notice with a character that is no text is left out alone; the rest of the feed stands.
void readPosters(const pugi::xml_node& advert, int& leftOut)
{
    for (pugi::xml_node node = advert.child("poster"); node; node = node.next_sibling("poster")) {
        PosterRecord poster;
        poster.build = integerOf(node, "build");
        if (poster.build <= AppState.build)
            continue; // meant for this build or an older one
        std::optional<std::wstring> msg = shownNoticeText(pugi::as_wide(textOf(node.child("msg"))));
        std::optional<std::wstring> url = shownNoticeLink(pugi::as_wide(textOf(node.child("url"))));
        if (!msg || !url) {
            ++leftOut;
            continue;
        }
        poster.msg = std::move(*msg);
        poster.url = std::move(*url);
        AppState.posters.push_back(std::move(poster));
    }
}

// The draws and their jackpot results, which pair by position: a draw that is not believable
// goes together with the result in its place, so the pairs after it still match.
void readDraws(const CLottoChildren& lottodata, int& leftOut)
{
    std::vector<WinnerRecord> winners;
    winners.reserve(lottodata.winners.size());
    for (const pugi::xml_node& node : lottodata.winners)
        winners.push_back(winnerOf(node));
    AppState.draws.reserve(AppState.draws.size() + lottodata.draws.size());
    for (std::size_t at = 0; at < lottodata.draws.size(); ++at) {
        bool whole = false;
        const DrawRecord draw = recordOf(lottodata.draws[at], drawFields, &whole);
        if (!whole || !isPlausibleDraw(draw)) {
            ++leftOut;
            if (at < winners.size())
                winners[at][record::drawIssue] = dropMark;
            continue;
        }
        AppState.draws.push_back(draw);
    }
    AppState.winnerRecords.reserve(AppState.winnerRecords.size() + winners.size());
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
    const std::string secret = ownerSecret();
    const std::string query = secret.empty() ? "" : std::string("?") + ownerSecretField + "=" + secret;
    HttpExchange exchange(dataFeedUrl() + std::wstring(query.begin(), query.end())); // ASCII only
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
    // An element's leading text is kept in the element itself rather than in a node of its own:
    // half the nodes to make and to walk, and text() still finds the same first text or CDATA.
    if (body.empty() || !document.load_buffer_inplace(body.data(), body.size(),
                                                      pugi::parse_default | pugi::parse_embed_pcdata,
                                                      pugi::encoding_utf8)) {
        setServerClock(machineTime()); // so the countdown does not count from 1970
        return false;
    }

    const pugi::xml_node xml = document.child("xml");
    const CLottoChildren lottodata = childrenOf(xml.child("lottodata"));

    setServerClock(serverTimeOf(textOf(xml.child("servinfo").child("servtime"))));
    AppState.prizePool = valueOrUnknown(lottodata.pool);
    AppState.sampleDraws = leadingInteger32(textOf(lottodata.sample)) == 1;
    readDraws(lottodata, read.recordsLeftOut);
    computeNextDraw();
    readPredictions(lottodata.predictions, read.recordsLeftOut);
    readPosters(xml.child("advert"), read.recordsLeftOut);
    // Another document (an error page of a proxy or a server) is no feed.
    return xml;
}

bool readDataFeed(const std::wstring& body, CFeedReading* reading)
{
    return readDataFeed(pugi::as_utf8(body), reading);
}
