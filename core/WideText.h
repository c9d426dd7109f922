// Wide text and UTF-8: the program keeps its texts wide and speaks UTF-8 to files and servers.
#pragma once

#include <string>
#include <string_view>

// UTF-8 of wide text; characters that cannot be encoded (lone surrogates, values past U+10FFFF)
// are left out.
std::string utf8FromWide(const std::wstring& text);

// Wide text of UTF-8; each broken sequence becomes one U+FFFD (core/Utf8Text.h).
std::wstring wideFromUtf8(std::string_view text);
