// Text made safe for XML and HTML alike.
#pragma once

#include <string>
#include <string_view>

// What the text goes into. html: the pages and charts, bytes passed through as they are.
// feedXml: the program's feed, which must stay byte for byte what its readers know; the text is
// first made valid UTF-8, since an XML parser refuses the whole document otherwise.
enum class MarkupFlavour { html, feedXml };

// & < > " as character references, and ' as &#39; (html) or &apos; (feedXml); every other byte
// as it is. feedXml also: each byte that begins no UTF-8 character, each control character XML
// 1.0 cannot carry (below U+0020 except tab and line feed) and U+FFFE and U+FFFF as U+FFFD, and
// a carriage return as &#13; (a raw one would be folded into the line end).
std::string markupEscape(std::string_view text, MarkupFlavour flavour = MarkupFlavour::html);
