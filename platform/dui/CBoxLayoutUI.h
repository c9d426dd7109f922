// Lines its children up along one axis: fixed lengths first, the rest shared equally by the
// children without a fixed length; across the axis each child fills the inset rectangle unless
// its size is fixed. CHorizontalLayoutUI and CVerticalLayoutUI only choose the axis.
#pragma once

#include "platform/dui/CContainerUI.h"

class CBoxLayoutUI : public CContainerUI {
public:
    enum class Axis { horizontal, vertical };

    void SetPos(RECT rc) override;

protected:
    explicit CBoxLayoutUI(Axis axis) : axis(axis) {}

private:
    Axis axis;
};
