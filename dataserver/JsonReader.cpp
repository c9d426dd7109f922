/*
 * Turns a JSON text into a tree of CJsonValue by recursive descent, or into one message with a
 * line number. parseJson runs a single-use parser whose Document reads one value and insists that
 * nothing but space follows it. Value picks a reader by the first character, and Object and Array
 * call Value again for what they hold. The readers share one cursor: each starts at its
 * construct's first character and, on success, leaves the cursor just past the last. A false
 * return travels straight up, and the half-built tree is dropped.
 */
#include "dataserver/JsonReader.h"

namespace {

// Bounds the recursion, so hostile or broken input cannot exhaust the stack. The outermost value
// has depth 0, so 65 arrays may nest (depths 0 to 64) and any value inside the innermost is
// refused.
constexpr int maxDepth = 64;

class CJsonParser {
public:
    explicit CJsonParser(std::string_view text) : text(text) {}

    bool Document(CJsonValue& value)
    {
        SkipSpace();
        if (!Value(value, 0))
            return false;
        SkipSpace();
        return at == text.size() || Fail("text after the value");
    }

    std::string Problem() const { return "line " + std::to_string(line) + ": " + problem; }

private:
    // Keeps only the first reason, which comes from the innermost reader. Callers can therefore
    // add their own Fail on the way up without hiding it: a bad escape in a member name is still
    // reported as that, not as "member name expected".
    bool Fail(const char* reason)
    {
        if (problem.empty())
            problem = reason;
        return false;
    }

    void SkipSpace()
    {
        while (at < text.size()) {
            const char c = text[at];
            // Newlines are counted here alone. That is enough, since a raw newline inside a string
            // is refused and no number or word can contain one.
            if (c == '\n')
                ++line;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++at;
        }
    }

    bool Literal(std::string_view word)
    {
        // substr shortens itself at the end of the text, so a cut-off "tru" simply compares
        // unequal.
        if (text.substr(at, word.size()) != word)
            return Fail("unknown word");
        at += word.size();
        return true;
    }

    bool Value(CJsonValue& value, int depth)
    {
        if (depth > maxDepth)
            return Fail("nested too deep");
        if (at >= text.size())
            return Fail("value expected");
        // Records where the value begins, before its reader moves past further lines.
        value.line = line;
        const char c = text[at];
        switch (c) {
        case '{':
            value.kind = CJsonValue::Kind::object;
            return Object(value, depth);
        case '[':
            value.kind = CJsonValue::Kind::array;
            return Array(value, depth);
        case '"':
            value.kind = CJsonValue::Kind::string;
            return String(value.text);
        case 't':
            value.kind = CJsonValue::Kind::boolean;
            value.flag = true;
            return Literal("true");
        case 'f':
            value.kind = CJsonValue::Kind::boolean;
            return Literal("false");
        case 'n':
            value.kind = CJsonValue::Kind::null;
            return Literal("null");
        // Anything unrecognised is tried as a number, so a stray character such as 'x' or ']' ends
        // as "value expected".
        default:
            value.kind = CJsonValue::Kind::number;
            return Number(value.text);
        }
    }

    bool Object(CJsonValue& value, int depth)
    {
        ++at;
        SkipSpace();
        // The empty object is settled before the loop, because inside it a name is required each
        // time round. That is how a trailing comma, as in {"a":1,}, gets refused.
        if (at < text.size() && text[at] == '}') {
            ++at;
            return true;
        }
        while (true) {
            SkipSpace();
            std::string name;
            if (at >= text.size() || text[at] != '"' || !String(name))
                return Fail("member name expected");
            // Checked before the new member is added, or the name would find itself.
            if (value.Member(name))
                return Fail("member name repeated");
            SkipSpace();
            if (at >= text.size() || text[at] != ':')
                return Fail("':' expected");
            ++at;
            SkipSpace();
            // The member is built in place and filled through back(). The reference stays good
            // during the recursion, which grows only the child's own lists, never this one.
            value.members.push_back({std::move(name), CJsonValue{}});
            if (!Value(value.members.back().value, depth + 1))
                return false;
            SkipSpace();
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == '}') {
                ++at;
                return true;
            }
            return Fail("',' or '}' expected");
        }
    }

    bool Array(CJsonValue& value, int depth)
    {
        ++at;
        SkipSpace();
        if (at < text.size() && text[at] == ']') {
            ++at;
            return true;
        }
        while (true) {
            SkipSpace();
            // After a comma a value must follow, so [1,] fails here: Value meets ']' and reports
            // "value expected".
            if (!Value(value.items.emplace_back(), depth + 1))
                return false;
            SkipSpace();
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == ']') {
                ++at;
                return true;
            }
            return Fail("',' or ']' expected");
        }
    }

    bool Digits()
    {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > start;
    }

    bool Number(std::string& out)
    {
        const std::size_t start = at;
        if (at < text.size() && text[at] == '-')
            ++at;
        // A leading zero stands alone: for 01 the number read is "0", and the caller then fails on
        // the '1' left over.
        if (at < text.size() && text[at] == '0')
            ++at; // no leading zeros
        else if (!Digits())
            return Fail("value expected");
        if (at < text.size() && text[at] == '.') {
            ++at;
            if (!Digits())
                return Fail("digits expected after '.'");
        }
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            ++at;
            if (at < text.size() && (text[at] == '+' || text[at] == '-'))
                ++at;
            if (!Digits())
                return Fail("digits expected in the exponent");
        }
        // The number is kept as its spelling, neither converted nor range-checked, so 1e999 passes
        // and no digits are lost here.
        out.assign(text.substr(start, at - start));
        return true;
    }

    bool Hex4(unsigned& code)
    {
        if (at + 4 > text.size())
            return Fail("short \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[at++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        return true;
    }

    // Splits the code into six-bit groups behind a lead byte that tells the length; 0xE9 becomes
    // C3 A9.
    static void AppendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Escape(std::string& out)
    {
        if (at >= text.size())
            return Fail("string not closed");
        const char c = text[at++];
        switch (c) {
        case '"':
            out += '"';
            return true;
        case '\\':
            out += '\\';
            return true;
        case '/':
            out += '/';
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return Fail("unknown escape");
        }
        unsigned code = 0;
        if (!Hex4(code))
            return false;
        // The low half of a pair means nothing without a high half before it.
        if (code >= 0xDC00 && code <= 0xDFFF)
            return Fail("lone surrogate");
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (text.substr(at, 2) != "\\u" || (at += 2, !Hex4(low)) || low < 0xDC00 || low > 0xDFFF)
                return Fail("lone surrogate");
            // Each half carries ten bits above 0x10000: D83D and DE00 give 0x10000 + 0xF400 +
            // 0x200 = 0x1F600, written as F0 9F 98 80.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, code);
        return true;
    }

    bool String(std::string& out)
    {
        ++at; // the opening quote
        while (at < text.size()) {
            const char c = text[at++];
            if (c == '"')
                return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("control character in a string");
            if (c == '\\') {
                if (!Escape(out))
                    return false;
            } else
                out += c;
        }
        return Fail("string not closed");
    }

    std::string_view text;
    std::size_t at = 0;
    int line = 1;
    std::string problem;
};

} // namespace

const CJsonValue* CJsonValue::Member(std::string_view name) const
{
    for (const CJsonMember& member : members)
        if (member.name == name)
            return &member.value;
    return nullptr;
}

// On failure the problem is stored if the caller passed a string for it; on success that string is
// left untouched.
std::optional<CJsonValue> parseJson(std::string_view text, std::string* problem)
{
    CJsonParser parser(text);
    CJsonValue value;
    if (!parser.Document(value)) {
        if (problem)
            *problem = parser.Problem();
        return std::nullopt;
    }
    return value;
}
