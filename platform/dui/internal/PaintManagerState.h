// Inside CPaintManagerUI: what it keeps besides its plain members.
#pragma once

#include "platform/dui/CPaintManagerUI.h"
#include "platform/dui/internal/CListenerList.h"

#include <QFont>
#include <QImage>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CPaintManagerUI::CState {
    std::map<int, TFontInfo> fonts;
    std::map<int, QFont> qtFonts; // made from fonts on first use; cleared when fonts change
    CListenerList<INotifyUI> notifiers;
    CListenerList<IMessageFilterUI> preFilters;
    std::map<std::wstring, std::unique_ptr<QImage>> images; // null: could not be read
    bool painting = false;
};

namespace dui {
// The Qt font of a layout font: face, pixel size (12 when not positive), weight.
QFont qtFont(const TFontInfo& info);
} // namespace dui
