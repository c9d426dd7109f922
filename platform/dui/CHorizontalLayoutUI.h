// Lines its children up left to right: fixed widths first, the rest shared equally by the
// children without a fixed width; heights fill the inset rectangle unless fixed.
#pragma once

#include "platform/dui/CContainerUI.h"

class CHorizontalLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;          // "HorizontalLayoutUI"
    LPVOID GetInterface(LPCTSTR name) override; // also "HorizontalLayout"
    void SetPos(RECT rc) override;
};
