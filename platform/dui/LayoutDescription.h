// A layout file read into plain data, before any control exists: what CDialogBuilder builds from.
// Free of Qt and of the controls, so that it can be tested and fuzzed on its own. Texts stay UTF-8.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dui {

using CLayoutAttributes = std::vector<std::pair<std::string, std::string>>; // name, value; in file order

// A Font element of the window: id is the declaration's index when the element names none.
struct CLayoutFont {
    int id = 0;
    std::string name;
    int size = 12;
    bool bold = false;
};

// A control element: its class (the element name), attributes and child elements.
struct CLayoutElement {
    std::string className;
    CLayoutAttributes attributes;
    std::vector<CLayoutElement> children;
};

struct CLayoutDescription {
    bool hasWindow = false;   // the root element is Window
    CLayoutAttributes window; // the Window element's attributes
    std::vector<CLayoutFont> fonts;
    // The candidates for the root control, in order: the elements inside Window other than Font,
    // or the root element itself when it is not Window.
    std::vector<CLayoutElement> controls;
};

// Elements nested deeper than this (the root control is at depth 1) are left out with all they
// hold: a layout is a few levels deep, a runaway file is not one.
constexpr int maxLayoutDepth = 64;

// Reads the bytes of a layout file; false when they are not well-formed XML with a root element.
bool readLayout(const std::string& bytes, CLayoutDescription& layout);

} // namespace dui
