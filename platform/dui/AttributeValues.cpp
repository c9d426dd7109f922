/*
 * Turns the text of layout attributes into numbers, colours, rectangles and flags. The rectangle,
 * size and integer readers share one comma-separated reader, so they treat missing, unreadable and
 * very large parts alike. Colours are read separately as hex digits, and null text gives zero or
 * false throughout.
 */
#include "platform/dui/AttributeValues.h"

#include <cwchar>

namespace dui {

namespace {

// Reads up to count comma-separated integers; parts that are missing or unreadable stay 0.
void parseInts(LPCTSTR value, long* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = 0;
    if (value == nullptr)
        return;
    const wchar_t* p = value;
    // Each pass uses up one part and its comma, so an unreadable part keeps its slot: "12,,x7,5"
    // gives 12, 0, 0, 5. Values are clamped to a million either way.
    for (int i = 0; i < count && *p != 0; ++i) {
        wchar_t* end = nullptr;
        const long n = std::wcstol(p, &end, 10);
        if (end != p)
            out[i] = n < -1000000 ? -1000000 : (n > 1000000 ? 1000000 : n);
        p = end != p ? end : p;
        while (*p != 0 && *p != L',')
            ++p;
        if (*p == L',')
            ++p;
    }
}

} // namespace

DWORD parseColor(LPCTSTR value)
{
    if (value == nullptr)
        return 0;
    while (*value == L' ')
        ++value;
    const wchar_t* digits = value;
    if (*digits == L'#')
        ++digits;
    else if (digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X'))
        digits += 2;
    else
        return 0;
    wchar_t* end = nullptr;
    const unsigned long long n = std::wcstoull(digits, &end, 16);
    const std::ptrdiff_t length = end - digits;
    // The number of digits read picks the form: #102030 becomes 0xFF102030, while #80102030 keeps
    // its own alpha of 0x80.
    if (length == 6)
        return 0xFF000000u | static_cast<DWORD>(n & 0xFFFFFF);
    if (length == 8)
        return static_cast<DWORD>(n & 0xFFFFFFFFu);
    return 0;
}

RECT parseRect(LPCTSTR value)
{
    long v[4];
    parseInts(value, v, 4);
    return {static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
            static_cast<LONG>(v[3])};
}

SIZE parseSize(LPCTSTR value)
{
    long v[2];
    parseInts(value, v, 2);
    return {static_cast<LONG>(v[0]), static_cast<LONG>(v[1])};
}

int parseInt(LPCTSTR value)
{
    long v[1];
    parseInts(value, v, 1);
    return static_cast<int>(v[0]);
}

bool parseBool(LPCTSTR value)
{
    return equals(value, L"true") || equals(value, L"1");
}

bool equals(LPCTSTR a, LPCTSTR b)
{
    return a != nullptr && b != nullptr && std::wcscmp(a, b) == 0;
}

} // namespace dui
