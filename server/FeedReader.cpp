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
#include <bit>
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
    const char* embedded = element.value(); // the leading text, kept in the element itself
    return *embedded != '\0' ? embedded : element.text().get();
}

// The value of a field that is not plain digits: true with the number when the text is one and
// nothing else (as wholeInteger32 reads it), else false with the number read leniently. (Through
// a reference rather than an optional, which the caller would read back from memory just
// written in pieces, a stall per field.)
bool otherFieldValue(const char* text, std::int32_t& value)
{
    const std::optional<std::int32_t> whole = wholeInteger32(text);
    value = whole ? *whole : leadingInteger32(text);
    return whole.has_value();
}

// A value of one to nine digits and nothing else, the usual case, read without a call.
inline bool plainNumber(const char* text, std::int32_t& value)
{
    std::int32_t plain = 0;
    const char* at = text;
    for (; at - text < 9 && *at >= '0' && *at <= '9'; ++at)
        plain = plain * 10 + (*at - '0');
    if (*at != '\0' || at == text)
        return false;
    value = plain;
    return true;
}

// The value of a field: true with the number when the text is one and nothing else.
inline bool fieldValue(const char* text, std::int32_t& value)
{
    return plainNumber(text, value) || otherFieldValue(text, value);
}

// A name a record's field may have, held for comparing eight bytes at a time: its bytes and the
// NUL after them, padded with zeros, and a mask of the bytes that count.
struct CFieldName {
    const char* text;
    std::uint64_t words[2];
    std::uint64_t masks[2];

    static constexpr std::size_t longest = 2 * sizeof(std::uint64_t) - 1;

    consteval CFieldName(const char* name) : text(name), words{}, masks{}
    {
        std::size_t length = 0;
        while (name[length] != '\0')
            ++length;
        if (length > longest)
            throw "a field name longer than two words with its NUL";
        for (std::size_t i = 0; i <= length; ++i) {
            const std::size_t shift = 8 * (std::endian::native == std::endian::little ? i % 8 : 7 - i % 8);
            words[i / 8] |= std::uint64_t{static_cast<unsigned char>(name[i])} << shift;
            masks[i / 8] |= std::uint64_t{0xFF} << shift;
        }
    }
};

// The bytes the document was parsed from in place; its names and texts lie inside them.
struct CParsedBytes {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// The same as std::strcmp(a, b) == 0, without a call: the feed's names are short.
bool sameName(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == '\0')
            return true;
    return false;
}

// The same as std::strcmp(name, field.text) == 0. A name the parse left in the bytes with two
// words of them after its start is compared a word at a time (past its NUL the bytes are the
// rest of the body, which the mask leaves out); any other byte by byte.
inline bool isNamed(const char* name, const CFieldName& field, const CParsedBytes& bytes)
{
    const auto at = reinterpret_cast<std::uintptr_t>(name);
    if (at < bytes.begin || at >= bytes.end || bytes.end - at < sizeof field.words) [[unlikely]]
        return sameName(name, field.text);
    std::uint64_t words[2];
    std::memcpy(words, name, sizeof words);
    return ((words[0] & field.masks[0]) == field.words[0]) & ((words[1] & field.masks[1]) == field.words[1]);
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
std::array<std::int32_t, N>
recordInAnyOrder(const pugi::xml_node& element, const std::array<CFieldName, N>& names,
                 const CParsedBytes& bytes, bool* whole = nullptr, std::array<bool, N>* textless = nullptr)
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
        for (std::size_t tried = 0; tried < N && !(named = isNamed(name, names[i], bytes)); ++tried)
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

// The usual record: its first children are its fields in the order given, each with a plain
// number (see fieldValue) as its text. recordInAnyOrder would read it the same, with more to do
// for every field. False as soon as the record is not one of those; `record` is then of no use.
template <std::size_t N>
bool readInOrder(const pugi::xml_node& element, const std::array<CFieldName, N>& names,
                 const CParsedBytes& bytes, std::array<std::int32_t, N>& record)
{
    pugi::xml_node child = element.first_child();
    for (std::size_t i = 0;; child = child.next_sibling()) {
        if (!isNamed(child.name(), names[i], bytes) || !plainNumber(textOf(child), record[i]))
            return false;
        if (++i == N)
            return true; // what follows is not read, as recordInAnyOrder reads nothing more
    }
}

template <std::size_t N>
std::array<std::int32_t, N> recordOf(const pugi::xml_node& element, const std::array<CFieldName, N>& names,
                                     const CParsedBytes& bytes, bool* whole = nullptr,
                                     std::array<bool, N>* textless = nullptr)
{
    std::array<std::int32_t, N> record;
    if (readInOrder(element, names, bytes, record)) [[likely]] {
        if (whole)
            *whole = true;
        if (textless)
            textless->fill(false);
        return record;
    }
    return recordInAnyOrder(element, names, bytes, whole, textless);
}

constexpr std::array<CFieldName, 4> winnerFields{"draw", "winners", "bonus", "openday"};
constexpr std::array<CFieldName, 8> drawFields{"draw",     "redball1", "redball2", "redball3",
                                               "redball4", "redball5", "redball6", "blueball"};
constexpr std::array<CFieldName, 9> predictionFields{"predict_day", "draw",     "redball1",
                                                     "redball2",    "redball3", "redball4",
                                                     "redball5",    "redball6", "blueball"};

// A value the feed leaves out (no element, or no text in it) is unknown, not 0: the pool of a
// feed without the newest draw's pool, the jackpot of a draw whose results are not known.
std::int64_t valueOrUnknown(const pugi::xml_node& value)
{
    const char* text = textOf(value);
    return *text == '\0' ? record::unknownValue : leadingInteger64(text);
}

WinnerRecord winnerOf(const pugi::xml_node& winner, const CParsedBytes& bytes)
{
    std::array<bool, winnerFields.size()> textless{};
    WinnerRecord result = recordOf(winner, winnerFields, bytes, nullptr, &textless);
    for (const int position : {record::winnerCount, record::winnerBonus})
        if (textless[static_cast<std::size_t>(position)])
            result[static_cast<std::size_t>(position)] = record::unknownValue;
    return result;
}

// What <lottodata> holds, read in one pass over its children: the first of each single value,
// and every record in the order given. Draws and jackpot results pair by position: a draw that
// is not believable takes the result in its place with it, so the pairs after it still match.
struct CLottoData {
    pugi::xml_node pool;
    pugi::xml_node sample;
    std::vector<DrawRecord> draws;
    std::vector<WinnerRecord> winners;
    std::vector<std::size_t> droppedDraws; // positions among the <data> records
    std::vector<PredictionRecord> predictions;
};

CLottoData lottoDataOf(const pugi::xml_node& lottodata, const CParsedBytes& bytes, int& leftOut)
{
    CLottoData read;
    std::size_t drawAt = 0;
    for (pugi::xml_node node = lottodata.first_child();; node = node.next_sibling()) {
        const char* name = node.name(); // empty for text and past the last child
        if (*name == '\0') {
            if (!node)
                break;
            continue;
        }
        if (sameName(name, "data")) {
            bool whole = false;
            const DrawRecord draw = recordOf(node, drawFields, bytes, &whole);
            if (whole && isPlausibleDraw(draw)) {
                read.draws.push_back(draw);
            } else {
                ++leftOut;
                read.droppedDraws.push_back(drawAt);
            }
            ++drawAt;
        } else if (sameName(name, "winner")) {
            read.winners.push_back(winnerOf(node, bytes));
        } else if (sameName(name, "export")) {
            bool whole = false;
            const PredictionRecord prediction = recordOf(node, predictionFields, bytes, &whole);
            if (whole && isPlausiblePrediction(prediction))
                read.predictions.push_back(prediction);
            else
                ++leftOut;
        } else if (!read.pool && sameName(name, "pool")) {
            read.pool = node;
        } else if (!read.sample && sameName(name, "sample")) {
            read.sample = node;
        }
    }
    return read;
}

void storeDraws(CLottoData& lottodata)
{
    std::vector<WinnerRecord>& winners = lottodata.winners;
    for (const std::size_t at : lottodata.droppedDraws)
        if (at < winners.size())
            winners[at][record::drawIssue] = dropMark;
    if (AppState.draws.empty())
        AppState.draws = std::move(lottodata.draws);
    else
        AppState.draws.insert(AppState.draws.end(), lottodata.draws.begin(), lottodata.draws.end());
    AppState.winnerRecords.reserve(AppState.winnerRecords.size() + winners.size());
    for (const WinnerRecord& winner : winners)
        if (winner[record::drawIssue] != dropMark)
            AppState.winnerRecords.push_back(winner);
}

void storePredictions(const std::vector<PredictionRecord>& predictions)
{
    for (const PredictionRecord& record : predictions) {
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
    const CParsedBytes bytes{reinterpret_cast<std::uintptr_t>(body.data()),
                             reinterpret_cast<std::uintptr_t>(body.data() + body.size())};
    CLottoData lottodata = lottoDataOf(xml.child("lottodata"), bytes, read.recordsLeftOut);

    setServerClock(serverTimeOf(textOf(xml.child("servinfo").child("servtime"))));
    AppState.prizePool = valueOrUnknown(lottodata.pool);
    AppState.sampleDraws = leadingInteger32(textOf(lottodata.sample)) == 1;
    storeDraws(lottodata);
    computeNextDraw();
    storePredictions(lottodata.predictions);
    readPosters(xml.child("advert"), read.recordsLeftOut);
    // Another document (an error page of a proxy or a server) is no feed.
    return xml;
}

bool readDataFeed(const std::wstring& body, CFeedReading* reading)
{
    return readDataFeed(pugi::as_utf8(body), reading);
}
