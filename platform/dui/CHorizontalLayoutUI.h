// Lines its children up left to right: fixed widths first, the rest shared equally by the
// children without a fixed width; heights fill the inset rectangle unless fixed.
#pragma once

#include "platform/dui/CBoxLayoutUI.h"

class CHorizontalLayoutUI : public CBoxLayoutUI {
public:
    CHorizontalLayoutUI() : CBoxLayoutUI(Axis::horizontal) {}
    LPCTSTR GetClass() const override;          // "HorizontalLayoutUI"
    LPVOID GetInterface(LPCTSTR name) override; // also "HorizontalLayout"
};
