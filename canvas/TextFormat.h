// The two number formats of the canvas texts, "%d" and "%02d", as wide text.
#pragma once

#include <cstdint>
#include <cwchar>
#include <string>

namespace canvasText {

inline std::wstring decimal(std::int64_t value)
{
    return std::to_wstring(value);
}

// At least two digits, zero-padded; wider and negative values print in full, as "%02d" does.
inline std::wstring twoDigits(std::int32_t value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%02d", static_cast<int>(value));
    return text;
}

// "2026-08-20" for yyyymmdd, as the draw table writes its dates.
inline std::wstring dayText(std::int32_t day)
{
    return decimal(day / 10000) + L"-" + twoDigits(day / 100 % 100) + L"-" + twoDigits(day % 100);
}

} // namespace canvasText
