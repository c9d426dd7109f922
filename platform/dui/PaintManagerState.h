// Inside CPaintManagerUI: what it keeps besides its plain members.
#pragma once

#include "platform/dui/CPaintManagerUI.h"

#include <QImage>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CPaintManagerUI::CState {
    std::map<int, TFontInfo> fonts;
    std::vector<INotifyUI*> notifiers;
    std::vector<IMessageFilterUI*> preFilters;
    std::map<std::wstring, std::unique_ptr<QImage>> images; // null: could not be read
    bool painting = false;
};
