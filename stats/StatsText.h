// The texts of the statistics window, from its figures.
#pragma once

#include "stats/NumberFigures.h"

#include <string>

namespace statsText {

// Under the charts: draws are independent, so past counts change nothing.
inline constexpr const wchar_t* chanceLine =
    L"每期开奖相互独立，过去的出现次数不会改变下一期任何号码的机会。";
inline constexpr const wchar_t* noData = L"没有开奖数据";
inline constexpr const wchar_t* frequencyTitle = L"出现次数　横线：纯机会的平均次数（红 6/33×N，蓝 N/16）";
inline constexpr const wchar_t* absenceTitle =
    L"遗漏：柱为距今未出的期数（在全部载入的开奖中数，最新一期出现为 0），横线为窗口内最长遗漏";

// How many draws the figures cover, against how many were asked for.
std::wstring usedDraws(int used, int wanted);

// "热号（…）：红 05 12　蓝 07", or "…：无" when there are none.
std::wstring heatLine(const CWindowFigures& figures, EHeat heat);

// The exact figures of one number, for the tip over its bar.
std::wstring tip(const CWindowFigures& figures, bool red, int number);

} // namespace statsText
