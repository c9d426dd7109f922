// Text from outside (a request line, a notice typed by the operator) on its way to a log or a
// terminal, where a control character could forge a line, move the cursor or reorder what the
// reader sees.
#pragma once

#include <string>
#include <string_view>

// For a log line: every byte outside printable ASCII, and the backslash, as \xHH.
std::string escapeForLog(std::string_view bytes);

// For a terminal: UTF-8 text kept as it is, except control characters (C0, DEL, C1),
// bidirectional controls and bytes that are not UTF-8: \xHH for a byte below 0x80 or one that is
// not UTF-8, \uHHHH for a character above, \\ for the backslash.
std::string escapeControlCharacters(std::string_view utf8);

// Whether the text holds a character that reorders the text around it (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069), or a control character (C0, DEL, C1); false for text
// that is not UTF-8 at those places.
bool hasBidiControls(std::string_view utf8);
bool hasControlCharacters(std::string_view utf8);
