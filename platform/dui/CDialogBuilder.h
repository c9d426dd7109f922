// Builds a control tree from a layout file of the layout archive (format: platform/README.md).
#pragma once

#include "platform/dui/UIInterfaces.h"
#include "platform/win/WinTypes.h"

class CControlUI;
class CPaintManagerUI;

// A file name, or a resource number / type (unused here: layouts always come from the archive).
// Pass no type as 0, 0u or nullptr.
class STRINGorID {
public:
    STRINGorID(LPCTSTR text) : m_lpstr(text) {}
    STRINGorID(std::nullptr_t) : m_lpstr(nullptr) {}
    STRINGorID(unsigned int id) : m_lpstr(MAKEINTRESOURCE(id)) {}
    STRINGorID(int id) : m_lpstr(MAKEINTRESOURCE(id)) {}
    STRINGorID(long id) : m_lpstr(MAKEINTRESOURCE(id)) {}
    LPCTSTR m_lpstr;
};

class CDialogBuilder {
public:
    // Reads layout file xml from the archive and creates its controls: the classes the builder
    // knows itself (Control, Container, VerticalLayout, HorizontalLayout, Button, Label, Text,
    // Option), and for any other element name, only then, callback->CreateControl(name); an
    // element neither knows is left out with all it holds. The window element's size, caption,
    // round corner and fonts go to manager. With a parent container the root is added to it.
    // Returns the root control (owned by the caller, or by parent), or null when the file is
    // missing, not well-formed or holds no control.
    CControlUI* Create(STRINGorID xml, STRINGorID type = STRINGorID(0u),
                       IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                       CControlUI* parent = nullptr);
};
