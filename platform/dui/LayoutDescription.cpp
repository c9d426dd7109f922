/*
 * Parses layout XML with pugixml into plain structures. readLayout looks at the root: a Window
 * goes to readWindow, which splits its child elements into fonts and controls, and another root
 * becomes the single control. elementOf copies each control with its descendants recursively.
 */
#include "platform/dui/LayoutDescription.h"

#include <cstring>
#include <pugixml.hpp>

namespace dui {
namespace {

CLayoutAttributes attributesOf(const pugi::xml_node& node)
{
    CLayoutAttributes result;
    for (const pugi::xml_attribute& a : node.attributes())
        result.emplace_back(a.name(), a.value());
    return result;
}

// Element node and what it holds, down to maxLayoutDepth.
CLayoutElement elementOf(const pugi::xml_node& node, int depth)
{
    CLayoutElement element;
    element.className = node.name();
    element.attributes = attributesOf(node);
    // An element at depth 64 is kept with its attributes but loses its children, which bounds the
    // recursion.
    if (depth >= maxLayoutDepth)
        return element;
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_element)
            element.children.push_back(elementOf(child, depth + 1));
    return element;
}

void readWindow(const pugi::xml_node& window, CLayoutDescription& layout)
{
    layout.hasWindow = true;
    layout.window = attributesOf(window);
    int declared = 0;
    for (const pugi::xml_node& child : window.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::strcmp(child.name(), "Font") != 0) {
            layout.controls.push_back(elementOf(child, 1));
            continue;
        }
        CLayoutFont font;
        // declared counts Font elements with or without an id: for no id, id 7, no id the results
        // are 0, 7, 2.
        font.id = child.attribute("id") ? child.attribute("id").as_int() : declared;
        font.name = child.attribute("name").value();
        font.size = child.attribute("size").as_int(12);
        font.bold = child.attribute("bold").as_bool(false);
        layout.fonts.push_back(std::move(font));
        ++declared;
    }
}

} // namespace

bool readLayout(const std::string& bytes, CLayoutDescription& layout)
{
    // Clears what an earlier read left, so a failed read gives back an empty layout.
    layout = CLayoutDescription{};
    pugi::xml_document document;
    if (!document.load_buffer(bytes.data(), bytes.size()))
        return false;
    const pugi::xml_node top = document.document_element();
    if (!top)
        return false;
    if (std::strcmp(top.name(), "Window") == 0)
        readWindow(top, layout);
    else
        layout.controls.push_back(elementOf(top, 1));
    return true;
}

} // namespace dui
