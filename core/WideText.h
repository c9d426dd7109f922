// Wide text and UTF-8: the program keeps its texts wide and speaks UTF-8 to files and servers.
#pragma once

#include <string>

// UTF-8 of wide text; characters that cannot be encoded (lone surrogates, values past U+10FFFF)
// are left out.
std::string utf8FromWide(const std::wstring& text);
