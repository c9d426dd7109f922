/*
 * Decides by plain arithmetic and class names whether a point can drag a window, with no window
 * calls.
 */
#include "frames/CaptionHitTest.h"

bool isInCaptionBand(const CCaptionBand& band, int x, int y)
{
    // With a client 800 wide from 0 and insets of 10 and 60, x from 10 to 739 is inside.
    return x >= band.clientLeft + band.captionLeft && x < band.clientRight - band.captionRight &&
           y >= band.captionTop && y < band.captionBottom;
}

bool mainWindowKeepsPress(std::wstring_view controlClass)
{
    return controlClass == L"ButtonUI" || controlClass == L"OptionUI" || controlClass == L"TextUI";
}

bool helpWindowKeepsPress(std::wstring_view controlClass)
{
    return controlClass == L"ButtonUI";
}
