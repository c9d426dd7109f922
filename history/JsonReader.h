// The strict JSON reading of the draw history file (nlohmann-json underneath): the grammar of RFC 8259 and
// nothing more (no comments, no trailing commas, no duplicate keys), nesting at most 64 deep, every value
// tagged with the line it starts on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CJsonMember;

struct CJsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    int line = 0;                     // 1-based line of the value's first character
    bool flag = false;                // a boolean's value
    std::string text;                 // a string's UTF-8 content, or a number as written
    std::vector<CJsonValue> items;    // an array's values
    std::vector<CJsonMember> members; // an object's members, in order

    // The member of that name, or null when this is no object or has none.
    const CJsonValue* Member(std::string_view name) const;
};

struct CJsonMember {
    std::string name;
    CJsonValue value;
};

// The document's one value; nothing when the text is not valid JSON (where and why in `problem`).
std::optional<CJsonValue> parseJson(std::string_view text, std::string* problem = nullptr);
