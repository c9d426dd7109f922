// Which points of a frameless window drag it: the caption band, except over its controls that
// take clicks.
#pragma once

#include <string_view>

struct CCaptionBand {
    // Client rectangle, right and bottom exclusive.
    int clientLeft = 0;
    int clientTop = 0;
    int clientRight = 0;
    int clientBottom = 0;
    // The layout's caption: left and right are insets from the client's edges, top and bottom
    // distances from its top edge.
    int captionLeft = 0;
    int captionTop = 0;
    int captionRight = 0;
    int captionBottom = 0;
};

// True when client point (x, y) lies in the caption band:
// clientLeft + captionLeft <= x < clientRight - captionRight and captionTop <= y < captionBottom.
bool isInCaptionBand(const CCaptionBand& band, int x, int y);

// Control classes that keep a caption point from dragging the main window: they take the press.
bool mainWindowKeepsPress(std::wstring_view controlClass);

// The help window lets only buttons take presses in its caption band; its labels drag it.
bool helpWindowKeepsPress(std::wstring_view controlClass);
