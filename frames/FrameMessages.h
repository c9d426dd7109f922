// The message handling the program's frameless windows share: the caption band that drags them,
// the rounded region and the frame messages answered by hand.
#pragma once

#include "platform/dui/DirectUI.h"

#include <string_view>

// HTCAPTION when the screen point in lParam lies in the layout's caption band and over a control
// that does not take presses (keepsPress false for its class), else HTCLIENT.
LRESULT captionHitTest(HWND hwnd, CPaintManagerUI& manager, LPARAM lParam,
                       bool (*keepsPress)(std::wstring_view controlClass));

// Gives the window the rounded shape of the layout's corner size, unless it is minimised or the
// layout has no round corner.
void applyRoundedRegion(HWND hwnd, CPaintManagerUI& manager);

// WM_NCACTIVATE on a frameless window: passed on (false) while minimised; otherwise answered with
// TRUE for deactivation and FALSE for activation.
bool answerNcActivate(HWND hwnd, WPARAM wParam, LRESULT& result);

// Clears the system caption and clips children and siblings, as both windows do on creation.
void dropSystemCaption(HWND hwnd);
