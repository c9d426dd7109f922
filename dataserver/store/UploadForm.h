// The prediction upload form: "day=%d&uid=%d&draw=%d&exports=" then one
// "NN,NN,NN,NN,NN,NN,NN|" entry (six reds, then the blue) per prediction.
#pragma once

#include "core/LotteryRules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Six reds in the order sent, then the blue.
using UploadEntry = std::array<std::int32_t, lottery::redsPerDraw + 1>;

struct CUploadForm {
    std::int32_t day = 0; // yyyymmdd on which the predictions were made
    std::int32_t uid = 0;
    std::int32_t draw = 0;            // issue number predicted
    std::vector<UploadEntry> entries; // six reds in the order sent, then the blue
};

// A request carries at most this many predictions; a body longer than this is refused unread.
inline constexpr std::size_t maxUploadEntries = 25;
inline constexpr std::size_t maxUploadBodyBytes = 4096;

// Reads a form body strictly: the four fields and an optional fifth, `secret` (32 to 128 hex
// digits), each once and in any order; day a real
// date; uid and draw signed 32-bit decimals; 1 to 25 entries of two-digit numbers, each entry
// closed by "|", with six distinct reds 1..33 and a blue 1..16. Values may be percent-encoded
// (a client that encodes "," and "|"); "+" is not a space here and fails like any stray
// character. On failure returns nothing and, when `problem` is given, a short reason in it.
// `secret`, when given, gets the owner secret (empty when the form has none, as from an older
// program).
std::optional<CUploadForm> parseUploadForm(std::string_view body, std::string* problem = nullptr,
                                           std::string* secret = nullptr);

// Whether `text` has the form of an owner secret: 32 to 128 hex digits.
bool isOwnerSecretText(std::string_view text);

// The hash under which a secret is kept: hex SHA-256 of its lowercase form, so that the secret
// itself is never stored. Empty for an empty secret.
std::string ownerSecretHash(std::string_view secret);

// Decodes %HH escapes; nothing when an escape is cut short or not hexadecimal.
std::optional<std::string> percentDecode(std::string_view text);

// The entries as the program sends them ("NN,NN,NN,NN,NN,NN,NN|" each, in order): one text that
// tells two uploads apart.
std::string uploadEntriesText(const CUploadForm& form);
