// Text over several lines: line breaks (CR LF counts as one) start new lines, long lines wrap at
// word boundaries; aligned top-left unless the layout says otherwise.
#pragma once

#include "platform/dui/CLabelUI.h"

class CTextUI : public CLabelUI {
public:
    CTextUI();
    LPCTSTR GetClass() const override;          // "TextUI"
    LPVOID GetInterface(LPCTSTR name) override; // also "Text"
};
