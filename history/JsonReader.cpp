// nlohmann-json reads and checks the text; its SAX interface lets us keep what its DOM does not:
// the line each value starts on (for the import's per-row messages), refusing repeated member
// names, and a limit on the nesting.
#include "history/JsonReader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>

namespace {

constexpr std::size_t maxDepth = 64;

// Walks the text for the parser and counts lines. The parser reads one character past a number
// before it reports the number, so `previousLine` (the line of the last character read) is the
// number's own line; for every other value nothing past its end has been read yet.
class CLineCountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CLineCountingIterator() = default;
    CLineCountingIterator(const char* at, int* line, int* previousLine)
        : at(at), line(line), previousLine(previousLine)
    {
    }

    reference operator*() const { return *at; }
    CLineCountingIterator& operator++()
    {
        *previousLine = *line;
        if (*at == '\n')
            ++*line;
        ++at;
        return *this;
    }
    CLineCountingIterator operator++(int)
    {
        CLineCountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CLineCountingIterator& other) const { return at == other.at; }
    bool operator!=(const CLineCountingIterator& other) const { return at != other.at; }

private:
    const char* at = nullptr;
    int* line = nullptr;
    int* previousLine = nullptr;
};

using Json = nlohmann::json;

// Builds the CJsonValue tree from the parser's events; false from a handler stops the parse.
class CValueBuilder : public nlohmann::json_sax<Json> {
public:
    CValueBuilder(const int& line, const int& previousLine) : line(line), previousLine(previousLine) {}

    bool null() override { return Scalar(CJsonValue{}, line); }
    bool boolean(bool flag) override
    {
        CJsonValue value;
        value.kind = CJsonValue::Kind::boolean;
        value.flag = flag;
        return Scalar(std::move(value), line);
    }
    bool number_integer(number_integer_t number) override { return Number(std::to_string(number)); }
    bool number_unsigned(number_unsigned_t number) override { return Number(std::to_string(number)); }
    bool number_float(number_float_t, const string_t& text) override { return Number(text); }
    bool string(string_t& text) override
    {
        CJsonValue value;
        value.kind = CJsonValue::Kind::string;
        value.text = std::move(text);
        return Scalar(std::move(value), line);
    }
    bool binary(binary_t&) override { return Fail("binary value"); }
    bool start_object(std::size_t) override { return Open(CJsonValue::Kind::object); }
    bool key(string_t& name) override
    {
        if (open.back().Member(name))
            return Fail("member name repeated");
        names.back() = std::move(name);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(CJsonValue::Kind::array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // "[json.exception.parse_error.101] parse error at line 3, column 6: syntax error ...":
        // the line is already ours, the reason is what follows the position.
        const std::string what = error.what();
        const std::size_t reason = what.find(": ");
        return Fail(reason == std::string::npos ? what : what.substr(reason + 2));
    }

    CJsonValue Result() { return std::move(document); }
    const std::string& Problem() const { return problem; }

private:
    bool Fail(const std::string& reason)
    {
        if (problem.empty())
            problem = "line " + std::to_string(line) + ": " + reason;
        return false;
    }

    bool Number(std::string text)
    {
        CJsonValue value;
        value.kind = CJsonValue::Kind::number;
        value.text = std::move(text);
        return Scalar(std::move(value), previousLine);
    }

    bool Scalar(CJsonValue value, int valueLine)
    {
        value.line = valueLine;
        return Place(std::move(value));
    }

    bool Open(CJsonValue::Kind kind)
    {
        if (open.size() >= maxDepth + 1)
            return Fail("nested too deep");
        CJsonValue value;
        value.kind = kind;
        value.line = line;
        open.push_back(std::move(value));
        names.emplace_back();
        return true;
    }

    bool Close()
    {
        CJsonValue value = std::move(open.back());
        open.pop_back();
        names.pop_back();
        return Place(std::move(value));
    }

    // Into the open array or object, or as the document itself.
    bool Place(CJsonValue value)
    {
        if (open.size() > maxDepth + 1)
            return Fail("nested too deep");
        if (open.empty()) {
            document = std::move(value);
            return true;
        }
        CJsonValue& parent = open.back();
        if (parent.kind == CJsonValue::Kind::array)
            parent.items.push_back(std::move(value));
        else
            parent.members.push_back(CJsonMember{std::move(names.back()), std::move(value)});
        return true;
    }

    const int& line;
    const int& previousLine;
    std::vector<CJsonValue> open;   // the arrays and objects not yet closed, outermost first
    std::vector<std::string> names; // the pending member name of each open object
    CJsonValue document;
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

std::optional<CJsonValue> parseJson(std::string_view text, std::string* problem)
{
    int line = 1;
    int previousLine = 1;
    CValueBuilder builder(line, previousLine);
    const CLineCountingIterator begin(text.data(), &line, &previousLine);
    const CLineCountingIterator end(text.data() + text.size(), &line, &previousLine);
    // Strict: the whole text is one value; comments are refused.
    const bool ok = Json::sax_parse(begin, end, &builder, Json::input_format_t::json, true, false);
    if (!ok) {
        if (problem)
            *problem = builder.Problem().empty() ? "line " + std::to_string(line) + ": not valid JSON"
                                                 : builder.Problem();
        return std::nullopt;
    }
    return builder.Result();
}
