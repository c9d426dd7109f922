/*
 * Reads a layout file from the archive, parses it completely, hands the window settings to the
 * manager and then builds the controls depth first. A file that cannot be read or parsed is given
 * up before the manager or any control is touched. Fonts and window settings reach the manager
 * before the first control is created.
 */
#include "platform/dui/CDialogBuilder.h"

#include "platform/dui/AttributeValues.h"
#include "platform/dui/CButtonUI.h"
#include "platform/dui/CContainerUI.h"
#include "platform/dui/CHorizontalLayoutUI.h"
#include "platform/dui/CLabelUI.h"
#include "platform/dui/COptionUI.h"
#include "platform/dui/CPaintManagerUI.h"
#include "platform/dui/CTextUI.h"
#include "platform/dui/CVerticalLayoutUI.h"

#include "platform/dui/LayoutDescription.h"

#include <QString>
#include <string>

namespace {

std::wstring wideOf(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdWString();
}

// Names are compared exactly, case included. Null is no error here: it tells Build to ask the
// callback.
CControlUI* createKnown(const std::string& name)
{
    if (name == "Control")
        return new CControlUI;
    if (name == "Container")
        return new CContainerUI;
    if (name == "VerticalLayout")
        return new CVerticalLayoutUI;
    if (name == "HorizontalLayout")
        return new CHorizontalLayoutUI;
    if (name == "Button")
        return new CButtonUI;
    if (name == "Label")
        return new CLabelUI;
    if (name == "Text")
        return new CTextUI;
    if (name == "Option")
        return new COptionUI;
    return nullptr;
}

void applyWindow(const dui::CLayoutDescription& layout, CPaintManagerUI* manager)
{
    // Fonts hang on the window element as well: without one, none are added and the manager keeps
    // what it had.
    if (manager == nullptr || !layout.hasWindow)
        return;
    for (const auto& [name, text] : layout.window) {
        const std::wstring value = wideOf(text);
        if (name == "size") {
            const SIZE size = dui::parseSize(value.c_str());
            manager->SetInitSize(size.cx, size.cy);
        } else if (name == "caption") {
            manager->SetCaptionRect(dui::parseRect(value.c_str()));
        } else if (name == "roundcorner") {
            const SIZE corner = dui::parseSize(value.c_str());
            manager->SetRoundCorner(corner.cx, corner.cy);
        }
    }
    for (const dui::CLayoutFont& font : layout.fonts)
        manager->AddFont(font.id, wideOf(font.name).c_str(), font.size, font.bold);
}

class CTreeBuilder {
public:
    CTreeBuilder(IDialogBuilderCallback* callback, CPaintManagerUI* manager)
        : m_callback(callback), m_manager(manager)
    {
    }

    // The control of element with all it holds, or null when nobody knows its class.
    CControlUI* Build(const dui::CLayoutElement& element, CControlUI* parent)
    {
        CControlUI* control = createKnown(element.className);
        // The callback is asked second, so it cannot replace a class the builder knows.
        if (control == nullptr && m_callback != nullptr)
            control = m_callback->CreateControl(wideOf(element.className).c_str());
        if (control == nullptr)
            return nullptr;
        // Comes before the attributes, because setters may call Invalidate, which works through
        // the manager.
        control->SetManager(m_manager, parent);
        for (const auto& [name, value] : element.attributes)
            control->SetAttribute(wideOf(name).c_str(), wideOf(value).c_str());
        // Null for a control that cannot hold others; child elements under it are then skipped.
        auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
        if (container != nullptr) {
            for (const dui::CLayoutElement& child : element.children)
                if (CControlUI* item = Build(child, container))
                    container->Add(item);
        }
        return control;
    }

private:
    IDialogBuilderCallback* m_callback;
    CPaintManagerUI* m_manager;
};

} // namespace

CControlUI* CDialogBuilder::Create(STRINGorID xml, STRINGorID, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent)
{
    std::string bytes;
    // The resource number test must come before the read, since such a value is a number in
    // pointer form and must not be followed as text.
    if (xml.m_lpstr == nullptr || IS_INTRESOURCE(xml.m_lpstr) ||
        !CPaintManagerUI::ReadResourceFile(xml.m_lpstr, bytes))
        return nullptr;
    dui::CLayoutDescription layout;
    if (!dui::readLayout(bytes, layout))
        return nullptr;
    applyWindow(layout, manager);
    CTreeBuilder builder(callback, manager);
    // A parent that is no container counts as none: the root gets no parent and stays with the
    // caller.
    auto* container =
        parent != nullptr ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
    CControlUI* root = nullptr;
    // The first element that yields a control becomes the root. With an unknown element, a
    // VerticalLayout and a Button, the VerticalLayout is returned and the Button is never built.
    for (const dui::CLayoutElement& candidate : layout.controls) {
        root = builder.Build(candidate, container);
        if (root != nullptr)
            break;
    }
    if (root != nullptr && container != nullptr)
        container->Add(root);
    return root;
}
