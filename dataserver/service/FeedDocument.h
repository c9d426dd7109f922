// The feed document the program reads at start-up: the server's clock, the prize pool (only
// when it is the pool after the newest draw), `<sample>1</sample>` while the draws are the
// generated sample history, the draws newest first with their jackpot results in the same order
// (without `winners` and `bonus` where they are not known), the predictions of one installation
// oldest first, and the notices.
#pragma once

#include "dataserver/store/DrawStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The whole document as UTF-8. Texts are escaped for XML; characters XML cannot carry
// (control characters, broken UTF-8) become U+FFFD. Numbers beyond 32 bits are clamped,
// since the program reads 32-bit values.
std::string writeFeedDocument(const CFeedSnapshot& feed, std::int64_t serverTime,
                              const std::vector<CNotice>& extraNotices = {});

// The feed in two parts: what every uid gets (pool, draws, notices), rendered once and reused,
// and the predictions of one uid, put in between when the document is assembled. Together they
// give exactly writeFeedDocument's document.
struct CSharedFeed {
    std::string lottery; // the pool, the jackpot results and the draws
    std::string advert;  // the notices
    std::string tail;    // everything after the predictions: feedTail(advert)
    bool sample = false;
};
CSharedFeed renderSharedFeed(const CFeedSnapshot& feed, const std::vector<CNotice>& extraNotices = {});
std::string assembleFeed(const CSharedFeed& shared, std::int64_t serverTime,
                         const std::vector<PredictionRecord>& predictions);

// The document in the order it is sent, for an answer made of pieces that are not copied into
// one: feedHead(time), shared.lottery, renderPredictions(predictions), shared.tail.
std::string feedHead(std::int64_t serverTime); // up to the draws
std::string renderPredictions(const std::vector<PredictionRecord>& predictions);
std::string feedTail(std::string_view advert); // the end of the draws, the notices, the end
