// Stacks its children top to bottom: fixed heights first, the rest shared equally by the
// children without a fixed height; widths fill the inset rectangle unless fixed.
#pragma once

#include "platform/dui/CBoxLayoutUI.h"

class CVerticalLayoutUI : public CBoxLayoutUI {
public:
    CVerticalLayoutUI() : CBoxLayoutUI(Axis::vertical) {}
    LPCTSTR GetClass() const override;          // "VerticalLayoutUI"
    LPVOID GetInterface(LPCTSTR name) override; // also "VerticalLayout"
};
