// Turning response bytes into wide text with glibc's iconv (UTF-8 of wide text: core/WideText.h).
#pragma once

#include <optional>
#include <string>

// The character set named in response headers: the run of letters, digits, '-' and '_' after
// the first "charset=" (any case; one opening double quote is allowed). Empty when none.
std::string charsetFromHeaders(const std::string& headers);

// The body as wide text. A label beginning with "utf-8" (any case) means UTF-8; another label
// is decoded in that character set (GB2312 read as its superset GBK); a missing or unknown label
// falls back to the character set of the calling thread's locale (ASCII in the "C" locale).
// Bytes that are not valid in the character set become U+FFFD, one per byte that starts no valid
// sequence, so everything readable is kept. A NUL becomes U+001A (SUB), so that it costs only
// the value it stands in, not the rest of the text. Empty only when no character set can be opened.
std::wstring decodeBody(const std::string& bytes, const std::string& charset);
