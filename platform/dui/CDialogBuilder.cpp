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

#include <QString>
#include <cstring>
#include <pugixml.hpp>
#include <string>

namespace {

// Deeper elements are left out: a layout is a few levels deep, a runaway file is not one.
constexpr int maxDepth = 64;

std::wstring wideOf(const char* utf8)
{
    return QString::fromUtf8(utf8).toStdWString();
}

CControlUI* createKnown(const char* name)
{
    if (std::strcmp(name, "Control") == 0)
        return new CControlUI;
    if (std::strcmp(name, "Container") == 0)
        return new CContainerUI;
    if (std::strcmp(name, "VerticalLayout") == 0)
        return new CVerticalLayoutUI;
    if (std::strcmp(name, "HorizontalLayout") == 0)
        return new CHorizontalLayoutUI;
    if (std::strcmp(name, "Button") == 0)
        return new CButtonUI;
    if (std::strcmp(name, "Label") == 0)
        return new CLabelUI;
    if (std::strcmp(name, "Text") == 0)
        return new CTextUI;
    if (std::strcmp(name, "Option") == 0)
        return new COptionUI;
    return nullptr;
}

void readWindowElement(const pugi::xml_node& window, CPaintManagerUI* manager)
{
    if (manager == nullptr)
        return;
    for (const pugi::xml_attribute& a : window.attributes()) {
        const std::wstring value = wideOf(a.value());
        if (std::strcmp(a.name(), "size") == 0) {
            const SIZE size = dui::parseSize(value.c_str());
            manager->SetInitSize(size.cx, size.cy);
        } else if (std::strcmp(a.name(), "caption") == 0) {
            manager->SetCaptionRect(dui::parseRect(value.c_str()));
        } else if (std::strcmp(a.name(), "roundcorner") == 0) {
            const SIZE corner = dui::parseSize(value.c_str());
            manager->SetRoundCorner(corner.cx, corner.cy);
        }
    }
    int declared = 0;
    for (const pugi::xml_node& font : window.children("Font")) {
        const int id = font.attribute("id") ? font.attribute("id").as_int() : declared;
        ++declared;
        manager->AddFont(id, wideOf(font.attribute("name").value()).c_str(), font.attribute("size").as_int(12),
                         font.attribute("bold").as_bool(false));
    }
}

class CTreeBuilder {
public:
    CTreeBuilder(IDialogBuilderCallback* callback, CPaintManagerUI* manager) : m_callback(callback), m_manager(manager)
    {
    }

    // The control of element node with all it holds, or null when nobody knows its class.
    CControlUI* Build(const pugi::xml_node& node, CControlUI* parent, int depth)
    {
        if (depth > maxDepth)
            return nullptr;
        CControlUI* control = createKnown(node.name());
        if (control == nullptr && m_callback != nullptr)
            control = m_callback->CreateControl(wideOf(node.name()).c_str());
        if (control == nullptr)
            return nullptr;
        control->SetManager(m_manager, parent);
        for (const pugi::xml_attribute& a : node.attributes())
            control->SetAttribute(wideOf(a.name()).c_str(), wideOf(a.value()).c_str());
        auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
        if (container != nullptr) {
            for (const pugi::xml_node& child : node.children()) {
                if (child.type() != pugi::node_element)
                    continue;
                if (CControlUI* item = Build(child, container, depth + 1))
                    container->Add(item);
            }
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
    if (xml.m_lpstr == nullptr || IS_INTRESOURCE(xml.m_lpstr) || !CPaintManagerUI::ReadResourceFile(xml.m_lpstr, bytes))
        return nullptr;
    pugi::xml_document document;
    if (!document.load_buffer(bytes.data(), bytes.size()))
        return nullptr;
    pugi::xml_node top = document.document_element();
    CTreeBuilder builder(callback, manager);
    auto* container = parent != nullptr ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
    CControlUI* root = nullptr;
    if (std::strcmp(top.name(), "Window") == 0) {
        readWindowElement(top, manager);
        for (const pugi::xml_node& child : top.children()) {
            if (child.type() != pugi::node_element || std::strcmp(child.name(), "Font") == 0)
                continue;
            root = builder.Build(child, container, 1);
            if (root != nullptr)
                break;
        }
    } else {
        root = builder.Build(top, container, 1);
    }
    if (root != nullptr && container != nullptr)
        container->Add(root);
    return root;
}
