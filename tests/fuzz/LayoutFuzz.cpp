// Feeds arbitrary bytes to the layout reader, as if they were a layout file of the archive.
#include "platform/dui/LayoutDescription.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The deepest level under element (element itself at depth); traps past the limit.
int deepest(const dui::CLayoutElement& element, int depth)
{
    if (depth > dui::maxLayoutDepth)
        __builtin_trap();
    int result = depth;
    for (const dui::CLayoutElement& child : element.children) {
        const int d = deepest(child, depth + 1);
        result = d > result ? d : result;
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    dui::CLayoutDescription layout;
    if (!dui::readLayout(bytes, layout)) {
        if (layout.hasWindow || !layout.controls.empty() || !layout.fonts.empty())
            __builtin_trap(); // a refused file leaves nothing behind
        return 0;
    }
    if (!layout.hasWindow && (layout.controls.size() != 1 || !layout.fonts.empty() || !layout.window.empty()))
        __builtin_trap();
    for (const dui::CLayoutElement& control : layout.controls)
        deepest(control, 1);
    return 0;
}
