// What the paint benchmarks share: a back buffer to paint into with a paint manager for the
// fonts, and rounds that alternate a batch of two paints so that both see the same machine load.
#pragma once

#include "platform/dui/CPaintManagerUI.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <vector>

// A back buffer of w x h and a paint manager whose font n is WenQuanYi Micro Hei at the n-th
// pixel size given.
struct CPaintTarget {
    CPaintTarget(int w, int h, std::initializer_list<int> fontSizes)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        SelectObject(dc, bitmap);
        int id = 0;
        for (int size : fontSizes)
            manager.AddFont(id++, L"WenQuanYi Micro Hei", size, false);
    }
    ~CPaintTarget()
    {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    CPaintTarget(const CPaintTarget&) = delete;
    CPaintTarget& operator=(const CPaintTarget&) = delete;

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    CPaintManagerUI manager;
};

struct CSpread {
    double median, low, high;
};

inline CSpread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.front(), values.back()};
}

template <typename Paint>
double microsecondsPerPaint(int paints, Paint paint)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < paints; ++i)
        paint();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
           paints;
}

// Microseconds per paint of each round's batch of `first` and of `second`, and their ratio.
struct CInterleavedRounds {
    std::vector<double> first, second, ratio;
};

template <typename First, typename Second>
CInterleavedRounds interleavedRounds(int rounds, int paintsPerBatch, First first, Second second)
{
    CInterleavedRounds result;
    for (int r = 0; r < rounds; ++r) {
        const double a = microsecondsPerPaint(paintsPerBatch, first);
        const double b = microsecondsPerPaint(paintsPerBatch, second);
        result.first.push_back(a);
        result.second.push_back(b);
        result.ratio.push_back(a / b);
    }
    return result;
}
