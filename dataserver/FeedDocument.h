// The feed document the program reads at start-up: the server's clock, the prize pool, the
// draws newest first with their jackpot results in the same order, the predictions of one
// installation oldest first, and the notices.
#pragma once

#include "dataserver/DrawStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The parts of the document that are the same for every user: from the pool to the draws, and
// from the end of the draw data to the end (the notices).
struct CSharedFeedParts {
    std::string draws;
    std::string notices;
};
CSharedFeedParts writeSharedFeedParts(const CFeedSnapshot& feed,
                                      const std::vector<CNotice>& extraNotices = {});

// The document of one user from the shared parts and that user's predictions.
std::string assembleFeedDocument(const CSharedFeedParts& shared,
                                 const std::vector<PredictionRecord>& predictions, std::int64_t serverTime);

// The whole document as UTF-8. Texts are escaped for XML; characters XML cannot carry
// (control characters, broken UTF-8) become U+FFFD. Numbers beyond 32 bits are clamped,
// since the program reads 32-bit values.
std::string writeFeedDocument(const CFeedSnapshot& feed, std::int64_t serverTime,
                              const std::vector<CNotice>& extraNotices = {});

// Text content or attribute value, escaped: & < > " ' and a carriage return as a reference.
std::string xmlEscape(std::string_view text);

// Valid UTF-8 stays as it is; every broken sequence becomes U+FFFD.
std::string repairUtf8(std::string_view text);
