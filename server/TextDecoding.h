// Turning response bytes into text: UTF-8 for what is read as a whole (the feed), wide text
// (core/WideText.h) for what the program keeps.
#pragma once

#include <string>

// The character set named in response headers: the run of letters, digits, '-' and '_' after
// the first "charset=" (any case; one opening double quote is allowed). Empty when none.
std::string charsetFromHeaders(const std::string& headers);

// The body as UTF-8. A label beginning with "utf-8" (any case) means UTF-8; another label is
// decoded in that character set (GB2312 read as its superset GBK, with glibc's iconv); a missing
// or unknown label falls back to the character set of the calling thread's locale (ASCII in the
// "C" locale). Bytes that are not valid in the character set become U+FFFD, one per byte that
// starts no valid sequence (in UTF-8: one per broken sequence, core/Utf8Text.h), so everything
// readable is kept. A NUL becomes U+001A (SUB), so that it costs only the value it stands in, not
// the rest of the text. Well-formed UTF-8 without a NUL comes back as it is, without a copy.
// Empty only when no character set can be opened.
std::string decodeBodyToUtf8(std::string bytes, const std::string& charset);

// The same as wide text.
std::wstring decodeBody(const std::string& bytes, const std::string& charset);
