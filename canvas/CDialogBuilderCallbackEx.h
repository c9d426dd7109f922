// The layout builder's callback for the classes it does not know itself: the canvas.
#pragma once

#include "platform/dui/UIInterfaces.h"

class CDialogBuilderCallbackEx : public IDialogBuilderCallback {
public:
    // A new CCanvasUI for exactly "Canvas" (case-sensitive, the whole name), owned by the
    // builder from then on; null for any other name, a null name included.
    CControlUI* CreateControl(LPCTSTR pstrClass) override;
};
