// Turning response bytes into wide text with glibc's iconv (UTF-8 of wide text: core/WideText.h).
#pragma once

#include <optional>
#include <string>

// The character set named in response headers: the run of letters, digits, '-' and '_' after
// the first "charset=" (any case; one opening double quote is allowed). Empty when none.
std::string charsetFromHeaders(const std::string& headers);

// The body as wide text. A label beginning with "utf-8" (any case) means UTF-8; another label
// is decoded in that character set (GB2312 read as its superset GBK); a missing or unknown label,
// or a failed decoding, falls back to the character set of the calling thread's locale
// (ASCII in the "C" locale). Empty when that fails too. The text ends at the first NUL.
std::wstring decodeBody(const std::string& bytes, const std::string& charset);
