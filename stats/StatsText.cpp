/*
 * Turns the finished figures of the statistics window into its Chinese texts: how many draws are
 * covered, one line each for the hot and the cold numbers, and the tip for a single number. Heat,
 * chance ranges and absences arrive ready in CWindowFigures; here they are only picked out and
 * worded. The helpers in the unnamed namespace give the lines and the tip one number format.
 */
#include "stats/StatsText.h"

#include <cstdio>

namespace statsText {

namespace {

std::wstring twoDigits(int v)
{
    wchar_t buffer[8];
    std::swprintf(buffer, 8, L"%02d", v);
    return buffer;
}

std::wstring oneDecimal(double v)
{
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%.1f", v);
    return buffer;
}

// Each match brings its own leading space, so 5 and 12 give " 05 12", and an empty result means
// that no number has this heat.
template <typename Numbers>
std::wstring listed(const Numbers& numbers, EHeat heat)
{
    std::wstring out;
    for (const CNumberFigures& f : numbers)
        if (f.heat == heat)
            out += L" " + twoDigits(f.number);
    return out;
}

} // namespace

std::wstring usedDraws(int used, int wanted)
{
    if (used <= 0)
        return noData;
    if (used < wanted)
        return L"只载入了 " + std::to_wstring(used) + L" 期，按这 " + std::to_wstring(used) + L" 期统计";
    return L"按最近 " + std::to_wstring(used) + L" 期统计";
}

std::wstring heatLine(const CWindowFigures& figures, EHeat heat)
{
    const bool hot = heat == EHeat::hot;
    std::wstring line = hot ? L"热号（次数高于纯机会 90% 区间：红 >" : L"冷号（次数低于纯机会 90% 区间：红 <";
    line += std::to_wstring(hot ? figures.red.high : figures.red.low) + L"，蓝 " + (hot ? L">" : L"<") +
            std::to_wstring(hot ? figures.blue.high : figures.blue.low) + L"）：";
    const std::wstring reds = listed(figures.reds, heat);
    const std::wstring blues = listed(figures.blues, heat);
    if (reds.empty() && blues.empty())
        return line + L"无";
    if (!reds.empty())
        line += L"红" + reds;
    // The wide space parts the two groups, so it is left out when no reds come before the blues.
    if (!blues.empty())
        line += (reds.empty() ? L"蓝" : L"　蓝") + blues;
    return line;
}

std::wstring tip(const CWindowFigures& figures, bool red, int number)
{
    // Number n is read at index n - 1, so the figures must lie in number order. A number of 0 or
    // beyond the size gives an empty text.
    const std::size_t size = red ? figures.reds.size() : figures.blues.size();
    if (number < 1 || static_cast<std::size_t>(number) > size)
        return {};
    const CNumberFigures& f = (red ? figures.reds.data() : figures.blues.data())[number - 1];
    const CChanceRange& range = red ? figures.red : figures.blue;
    return std::wstring(red ? L"红 " : L"蓝 ") + twoDigits(number) + L"：" +
           std::to_wstring(figures.drawsUsed) + L" 期出现 " + std::to_wstring(f.count) + L" 次（机会 " +
           oneDecimal(range.mean) + L"），遗漏 " + (f.neverSeen ? L"≥ " : L"") + std::to_wstring(f.absence) + L"，最长 " +
           std::to_wstring(f.longestAbsence);
}

} // namespace statsText
