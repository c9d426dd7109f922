// The data feed: fetched once at start-up and read into AppState.
#pragma once

#include <atomic>
#include <string>

// The feed URL for this installation: dataServerBaseUrl + "/index.php/Index/list_data14/uid/<uid>".
std::wstring dataFeedUrl();

// The most the start-up fetch takes, all attempts together, whatever the server does.
inline constexpr long feedFetchLimitMs = 20000;

// GETs the feed and returns its body decoded to UTF-8 (server/TextDecoding.h); empty when no
// response arrived within feedFetchLimitMs, when the answer's status is not 2xx (whatever its
// body), or once `*cancel` became true (the flag must outlive the call).
std::string fetchDataFeedUtf8(const std::atomic<bool>* cancel = nullptr);
// The same as wide text.
std::wstring fetchDataFeed(const std::atomic<bool>* cancel = nullptr);

// What reading a feed left out.
struct CFeedReading {
    // Draws and stored predictions that are not believable (a number missing or not a number,
    // a ball outside its range, repeated reds, an implausible issue or day), and notices with a
    // character that is no text. None of them is shown or used.
    int recordsLeftOut = 0;
};

// Parses the body and fills AppState. Never fails: an empty, truncated or hostile body leaves
// AppState at its initial values or with what could be read. Only believable records are kept
// (core/RecordChecks.h); a jackpot result goes with the draw in its place. Notices are shown cut
// and without bidirectional controls (server/FeedValues.h). Without a plausible server time (no
// `servtime`, not a number, outside this game's years, or no document) the clock is the
// machine's. False when the body is empty, not a well-formed document or has no `xml` element.
// The body is UTF-8 as decodeBodyToUtf8 leaves it (server/TextDecoding.h); it is parsed in
// place, and only the values kept as wide text (the notices) are converted.
bool readDataFeed(std::string body, CFeedReading* reading = nullptr);
// The same for a body held as wide text.
bool readDataFeed(const std::wstring& body, CFeedReading* reading = nullptr);
