/*
 * Turns an upload's form body into checked predictions, and predictions back into one uniform
 * text. The body is split into fields first, then each value is decoded and handed to the parser
 * for its field; the first problem ends the whole parse with a short reason. Nothing half read
 * reaches the caller, as the form and the secret are handed over only once the required fields
 * have all been seen.
 */
#include "dataserver/store/UploadForm.h"

#include "core/AsciiText.h"
#include "core/LotteryRules.h"
#include "core/Sha256.h"

#include <cstdio>
#include <iterator>
#include <limits>

namespace {

std::optional<std::int32_t> parseDay(std::string_view text)
{
    if (text.size() != 8)
        return std::nullopt;
    const std::optional<std::int32_t> day = parseInt32(text);
    if (!day || !isRealDay(*day))
        return std::nullopt;
    return day;
}

// "NN,NN,NN,NN,NN,NN,NN": exactly 20 characters.
bool parseEntry(std::string_view text, UploadEntry& entry, std::string& problem)
{
    if (!parseTwoDigitFields(text, ",,,,,,", entry.data())) {
        problem = "an entry is not seven two-digit numbers";
        return false;
    }
    const RedNumbers reds{entry[0], entry[1], entry[2], entry[3], entry[4], entry[5]};
    if (const char* reason = numbersProblem(reds, entry[lottery::redsPerDraw])) {
        problem = reason;
        return false;
    }
    return true;
}

bool parseExports(std::string_view text, CUploadForm& form, std::string& problem)
{
    // The closing bar is checked first because the loop relies on it: each find below then hits,
    // and bar + 1 never runs past the end. "A|B|" gives A, then B, then an empty rest that ends
    // the loop.
    if (text.empty() || text.back() != '|') {
        problem = "exports must hold entries each closed by \"|\"";
        return false;
    }
    while (!text.empty()) {
        const std::size_t bar = text.find('|');
        // Stands before the parse, so a 26th entry is refused whatever it holds.
        if (form.entries.size() == maxUploadEntries) {
            problem = "more than 25 entries";
            return false;
        }
        UploadEntry entry{};
        if (!parseEntry(text.substr(0, bar), entry, problem))
            return false;
        form.entries.push_back(entry);
        text.remove_prefix(bar + 1);
    }
    return true;
}

bool fail(std::string* problem, std::string reason)
{
    if (problem)
        *problem = std::move(reason);
    return false;
}

// Relies on the caller having matched the name: whatever is not day, uid, draw or secret is taken
// as exports. A number that fails leaves 0 in the form, but the false returned keeps that form
// from being used.
bool parseField(std::string_view name, const std::string& value, CUploadForm& form, std::string& secret,
                std::string& problem)
{
    std::optional<std::int32_t> number;
    if (name == "day") {
        number = parseDay(value);
        form.day = number.value_or(0);
    } else if (name == "uid") {
        number = parseInt32(value);
        form.uid = number.value_or(0);
    } else if (name == "draw") {
        number = parseInt32(value);
        form.draw = number.value_or(0);
    } else if (name == "secret") {
        if (!isOwnerSecretText(value)) {
            problem = "secret is not 32 to 128 hex digits";
            return false;
        }
        secret = value;
        return true;
    } else {
        return parseExports(value, form, problem);
    }
    if (!number)
        problem =
            std::string(name) + (name == "day" ? " is not a real date yyyymmdd" : " is not a 32-bit integer");
    return number.has_value();
}

} // namespace

bool isOwnerSecretText(std::string_view text)
{
    if (text.size() < 32 || text.size() > 128)
        return false;
    for (char c : text)
        if (hexDigitValue(c) < 0)
            return false;
    return true;
}

std::string ownerSecretHash(std::string_view secret)
{
    if (secret.empty())
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Lowercased first, so the same digits in capitals hash alike. Each byte gives its high half,
    // then its low: 0xA7 becomes "a7", and the 32 bytes become 64 digits.
    for (std::uint8_t b : sha256(asciiLower(std::string(secret)))) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2 and fails at i = 0, while "%41"
        // passes and gives 4 * 16 + 1 = 65, the letter "A".
        if (i + 2 >= text.size())
            return std::nullopt;
        const int hi = hexDigitValue(text[i + 1]);
        const int lo = hexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::optional<CUploadForm> parseUploadForm(std::string_view body, std::string* problem, std::string* secret)
{
    if (body.size() > maxUploadBodyBytes) {
        fail(problem, "body too large");
        return std::nullopt;
    }
    // The required names stand first and `seen` uses the same indexes, so the check after the loop
    // covers just indexes 0 to 3.
    static constexpr std::string_view names[] = {"day", "uid", "draw", "exports", "secret"};
    constexpr std::size_t required = 4; // the secret is left out by an older program
    bool seen[5] = {false, false, false, false, false};
    CUploadForm form;
    std::string reason, secretGiven;
    while (true) {
        const std::size_t amp = body.find('&');
        const std::string_view field = body.substr(0, amp);
        const std::size_t eq = field.find('=');
        const std::string_view name = field.substr(0, eq);
        std::size_t which = 0;
        while (which < std::size(names) && names[which] != name)
            ++which;
        // An empty body, a doubled "&" or one at the end leaves a field without "=" and also ends
        // here.
        if (eq == std::string_view::npos || which == std::size(names)) {
            fail(problem, "unexpected field");
            return std::nullopt;
        }
        if (seen[which]) {
            fail(problem, std::string(name) + " given twice");
            return std::nullopt;
        }
        seen[which] = true;
        // Decoding after the split keeps an encoded "&" or "=" inside its value. Names are
        // compared undecoded.
        const std::optional<std::string> value = percentDecode(field.substr(eq + 1));
        if (!value) {
            fail(problem, "bad percent escape");
            return std::nullopt;
        }
        if (!parseField(name, *value, form, secretGiven, reason)) {
            fail(problem, reason);
            return std::nullopt;
        }
        if (amp == std::string_view::npos)
            break;
        body.remove_prefix(amp + 1);
    }
    for (std::size_t i = 0; i < required; ++i)
        if (!seen[i]) {
            fail(problem, std::string(names[i]) + " missing");
            return std::nullopt;
        }
    // Written only on success; after a failure the caller's string is as it was.
    if (secret)
        *secret = std::move(secretGiven);
    return form;
}

std::string uploadEntriesText(const CUploadForm& form)
{
    std::string text;
    char entry[8];
    for (const auto& numbers : form.entries) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            // Padding to two digits makes a last red of 7 "07," and a blue of 16 "16|". However
            // the client encoded its separators, equal entries in equal order give equal text.
            std::snprintf(entry, sizeof entry, "%02d%c", static_cast<int>(numbers[i]),
                          i + 1 < numbers.size() ? ',' : '|');
            text += entry;
        }
    }
    return text;
}
