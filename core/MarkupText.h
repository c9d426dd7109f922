// Text made safe for XML and HTML alike.
#pragma once

#include <string>
#include <string_view>

// & < > " ' as character references; every other byte as it is.
std::string markupEscape(std::string_view text);
