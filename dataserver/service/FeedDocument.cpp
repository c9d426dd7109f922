/*
 * Renders the XML feed by appending to one string. renderSharedFeed builds the part that does not
 * depend on the uid, and the predictions go between it and the tail. assembleFeed joins everything
 * into one string, while feedHead, renderPredictions and feedTail give the same pieces singly.
 * Nothing here keeps state between calls, so the output depends on the arguments alone.
 */
#include "dataserver/service/FeedDocument.h"

#include "core/LotteryRules.h"
#include "core/MarkupText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <limits>

namespace {

// Clamping keeps the sign and order of large values: 3000000000 becomes 2147483647, where a plain
// cast would give a negative number.
std::int32_t clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// <name>value</name>; `pad` writes a one-digit value with a leading 0, as the balls are.
void element(std::string& out, std::string_view name, std::int64_t value, bool pad = false)
{
    // The longest 32-bit value, -2147483648, has 11 characters, so to_chars cannot run out of
    // room.
    char text[16];
    const std::int32_t number = clamp32(value);
    char* end = std::to_chars(text, text + sizeof text, number).ptr;
    out += '<';
    out += name;
    out += '>';
    // With `pad`, 7 is written as 07 and 12 stays 12; a negative number gets no zero before its
    // sign.
    if (pad && number >= 0 && number < 10)
        out += '0';
    out.append(text, end);
    out += "</";
    out += name;
    out += '>';
}

void textElement(std::string& out, const char* name, std::string_view text)
{
    out += '<';
    out += name;
    out += '>';
    out += markupEscape(text, MarkupFlavour::feedXml);
    out += "</";
    out += name;
    out += '>';
}

// `numbers` must point at seven consecutive values, the six reds and then the blue; callers pass
// the address of the first red inside a longer record.
void balls(std::string& out, const std::int32_t* numbers)
{
    static constexpr const char* names[] = {"redball1", "redball2", "redball3", "redball4",
                                            "redball5", "redball6", "blueball"};
    static_assert(std::size(names) == lottery::redsPerDraw + 1, "six reds, then the blue");
    for (std::size_t i = 0; i < std::size(names); ++i)
        element(out, names[i], numbers[i], true);
}

// A draw whose jackpot results are not known (numbers and date only) has no winners and bonus:
// the program shows them as unknown, not as 0.
void winners(std::string& out, const std::vector<CStoredDraw>& draws)
{
    for (const CStoredDraw& draw : draws) {
        out += "<winner>";
        element(out, "draw", draw.winner[0]);
        if (draw.source != DrawSource::numbersOnly) {
            element(out, "winners", draw.winner[record::winnerCount]);
            element(out, "bonus", draw.winner[record::winnerBonus]);
        }
        element(out, "openday", draw.winner[record::winnerOpenDay]);
        out += "</winner>\n";
    }
}

void drawData(std::string& out, const std::vector<CStoredDraw>& draws)
{
    for (const CStoredDraw& draw : draws) {
        out += "<data>";
        element(out, "draw", draw.numbers[record::drawIssue]);
        balls(out, &draw.numbers[record::drawFirstRed]);
        out += "</data>\n";
    }
}

void exports(std::string& out, const std::vector<PredictionRecord>& predictions)
{
    for (const PredictionRecord& prediction : predictions) {
        out += "<export>";
        element(out, "predict_day", prediction[record::predictionDay]);
        element(out, "draw", prediction[record::predictionDraw]);
        balls(out, &prediction[record::predictionFirstRed]);
        out += "</export>\n";
    }
}

void posters(std::string& out, const std::vector<CNotice>& notices)
{
    for (const CNotice& notice : notices) {
        out += "<poster>";
        element(out, "build", notice.build);
        textElement(out, "msg", notice.msg);
        textElement(out, "url", notice.url);
        out += "</poster>\n";
    }
}

} // namespace

CSharedFeed renderSharedFeed(const CFeedSnapshot& feed, const std::vector<CNotice>& extraNotices)
{
    CSharedFeed shared;
    // An estimate that only saves regrowing the string: 10 draws reserve 3364 bytes, and longer
    // text still fits.
    shared.lottery.reserve(64 + feed.draws.size() * 330);
    // The pool only with its draw: one of an older draw than the newest is not today's pool.
    const bool poolOfNewest =
        !feed.draws.empty() &&
        poolGoesWithNewestDraw(feed.prizePoolDay, feed.draws.front().winner[record::winnerOpenDay]);
    if (poolOfNewest) {
        textElement(shared.lottery, "pool", std::to_string(feed.prizePool)); // in full: real pools pass 32 bits
        shared.lottery += '\n';
    }
    // The generated sample history says so, and the program shows it where the numbers are.
    if (feed.sample)
        shared.lottery += "<sample>1</sample>\n";
    winners(shared.lottery, feed.draws);
    drawData(shared.lottery, feed.draws);
    // The extra notices come before the stored ones. Both must be written before feedTail copies
    // `advert` into the tail.
    posters(shared.advert, extraNotices);
    posters(shared.advert, feed.notices);
    shared.tail = feedTail(shared.advert);
    shared.sample = feed.sample;
    return shared;
}

std::string feedHead(std::int64_t serverTime)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml>\n<servinfo><servtime>";
    char time[24];
    // Written as a full 64-bit number, unlike the values that go through element; the longest
    // takes 20 characters, so 24 bytes are enough.
    out.append(time, std::to_chars(time, time + sizeof time, static_cast<long long>(serverTime)).ptr);
    out += "</servtime></servinfo>\n<lottodata>\n";
    return out;
}

std::string renderPredictions(const std::vector<PredictionRecord>& predictions)
{
    std::string out;
    out.reserve(predictions.size() * 250);
    exports(out, predictions);
    return out;
}

std::string feedTail(std::string_view advert)
{
    std::string out = "</lottodata>\n<advert>\n";
    out += advert;
    out += "</advert>\n</xml>\n";
    return out;
}

std::string assembleFeed(const CSharedFeed& shared, std::int64_t serverTime,
                         const std::vector<PredictionRecord>& predictions)
{
    std::string out = feedHead(serverTime);
    // Reserved once for the whole document, so that appending the large shared part seldom moves
    // the text. 160 covers the head and the closing tags.
    out.reserve(160 + shared.lottery.size() + shared.advert.size() + predictions.size() * 250);
    out += shared.lottery;
    exports(out, predictions);
    // Built from `advert` rather than taken from shared.tail; for a CSharedFeed made by
    // renderSharedFeed the two are equal.
    out += feedTail(shared.advert);
    return out;
}

std::string writeFeedDocument(const CFeedSnapshot& feed, std::int64_t serverTime,
                              const std::vector<CNotice>& extraNotices)
{
    return assembleFeed(renderSharedFeed(feed, extraNotices), serverTime, feed.predictions);
}
