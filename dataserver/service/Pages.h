// The web pages a local run needs besides the feed: the betting site's order confirmation
// (filled from the address the program hands to the browser), the donation page and a status
// page. UTF-8 HTML without scripts; every value from outside is escaped.
#pragma once

#include "core/LotteryRules.h"
#include "dataserver/store/DrawStore.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One ticket of the order page's "datalist": "RR,RR,RR,RR,RR,RR#BB" after URL decoding.
struct CTicket {
    RedNumbers reds{};
    std::int32_t blue = 0;
};
std::optional<CTicket> parseTicket(std::string_view entry);

// The order page for decoded "playcode" and "datalist" values (entries joined by "|") and the
// "multi" value; malformed entries are listed as rejected, never echoed.
std::string confirmPage(std::string_view playcodes, std::string_view datalist, std::string_view multi);

std::string donationPage();

// What the server holds, how fresh it is at `now`, and how an operator brings in real results.
std::string statusPage(const CStoreStatus& status, std::int64_t now);

// & < > " ' as character references.
std::string htmlEscape(std::string_view text);
