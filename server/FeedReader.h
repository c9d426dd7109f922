// The data feed: fetched once at start-up and read into AppState.
#pragma once

#include <atomic>
#include <string>

// The feed URL for this installation: dataServerBaseUrl + "/index.php/Index/list_data14/uid/<uid>".
std::wstring dataFeedUrl();

// The most the start-up fetch takes, all attempts together, whatever the server does.
inline constexpr long feedFetchLimitMs = 20000;

// GETs the feed and returns its body text; empty when no response arrived within
// feedFetchLimitMs, or once `*cancel` became true (the flag must outlive the call).
std::wstring fetchDataFeed(const std::atomic<bool>* cancel = nullptr);

// Parses the body and fills AppState. Never fails: an empty, truncated or hostile body leaves
// AppState at its initial values or with what could be read. Without a server time (no `servtime`
// text, or no document) the clock is the machine's. False when the body is empty or not a
// well-formed document.
bool readDataFeed(const std::wstring& body);
