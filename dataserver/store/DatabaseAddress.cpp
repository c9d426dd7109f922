/*
 * Sorts the --database value into a SQLite path, a PostgreSQL URI or a refusal, and renders
 * addresses for logs without their password. Both jobs hang on schemeOf: a value without a leading
 * scheme is a file path and is shown unchanged. Hiding takes two steps: addressWithoutPassword
 * cuts the text, then displayedDatabaseAddress has libpq parse what is left and withholds the
 * address if a password is still found. The refusal message takes the same route, because a URI of
 * another database may hold a password too.
 */
#include "dataserver/store/DatabaseAddress.h"

#include "dataserver/store/UploadForm.h"

#include <libpq-fe.h>

#include <cctype>

namespace {

// The scheme at the start of `value` ("postgresql" of "postgresql://..."), or empty.
std::string schemeOf(const std::string& value)
{
    if (value.empty() || !std::isalpha(static_cast<unsigned char>(value[0])))
        return {};
    for (std::size_t i = 1; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == ':')
            return value.substr(0, i);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    // No colon was met, as in "draws.db". "./a:b" and "dir/a:b" have no scheme either: '.' cannot
    // start one and '/' cannot stand in one.
    return {};
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Drops every "password=..." field of a URI's query.
std::string withoutPasswordParameter(const std::string& query)
{
    std::string out;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string field = query.substr(start, end - start);
        // libpq decodes the name first: "%70assword" is the password too.
        const std::string name = percentDecode(field.substr(0, field.find('='))).value_or("password");
        // A name that cannot be decoded counts as "password", so its field is dropped rather than
        // shown. "a=1&%70assword=x&b=2" comes out as "a=1&b=2".
        if (!field.empty() && lower(name) != "password") {
            out += out.empty() ? "" : "&";
            out += field;
        }
        start = end + 1;
    }
    return out;
}

} // namespace

CDatabaseAddress parseDatabaseAddress(const std::string& value)
{
    CDatabaseAddress address;
    address.value = value;
    if (value.empty()) {
        address.problem = "--database needs a file or a postgresql:// address";
        return address;
    }
    const std::string scheme = lower(schemeOf(value));
    if (scheme.empty()) {
        address.kind = CDatabaseAddress::Kind::sqliteFile;
        return address;
    }
    // The scheme's length is also the index of its colon in `value`, so the comparison starts
    // there; "postgres:x" fails it and is refused.
    if ((scheme == "postgresql" || scheme == "postgres") && value.compare(scheme.size(), 3, "://") == 0) {
        address.kind = CDatabaseAddress::Kind::postgres;
        return address;
    }
    address.problem = "--database " + displayedDatabaseAddress(value) +
                      ": not a database this server speaks (a file path, or postgresql://USER@HOST:PORT/DB; "
                      "write a file name with a colon as ./NAME)";
    return address;
}

namespace {

// Whether libpq reads a password out of `value`.
bool holdsPassword(const std::string& value)
{
    // Null when libpq cannot parse the text; otherwise an array that ends at a null keyword and
    // has to be freed here.
    PQconninfoOption* options = PQconninfoParse(value.c_str(), nullptr);
    if (!options)
        return false;
    bool found = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && o->val[0] != '\0')
            found = true;
    PQconninfoFree(options);
    return found;
}

} // namespace

std::string displayedDatabaseAddress(const std::string& value)
{
    const std::string shown = addressWithoutPassword(value);
    // Whatever spelling the password took, libpq's own reading of what is left has none.
    if (!schemeOf(value).empty() && holdsPassword(shown))
        return schemeOf(value) + "://(an address with a password, not shown)";
    return shown;
}

std::string addressWithoutPassword(const std::string& value)
{
    const std::size_t start = value.find("://");
    if (schemeOf(value).empty() || start == std::string::npos)
        return value;
    const std::size_t authority = start + 3;
    std::size_t end = value.find_first_of("/?#", authority);
    if (end == std::string::npos)
        end = value.size();
    std::string host = value.substr(authority, end - authority);
    // The user part ends at the last '@' of the authority; its password follows the first ':'.
    const std::size_t at = host.rfind('@');
    if (at != std::string::npos) {
        const std::size_t colon = host.find(':');
        // "u:p@h:5432" becomes "u@h:5432". In "u@h:5432" the first colon comes after the '@' and
        // belongs to the port, so nothing is erased; without any colon npos fails the test as
        // well.
        if (colon < at)
            host.erase(colon, at - colon);
    }
    std::string rest = value.substr(end);
    const std::size_t question = rest.find('?');
    if (question != std::string::npos) {
        const std::size_t hash = rest.find('#', question);
        const std::string query =
            rest.substr(question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1);
        const std::string kept = withoutPasswordParameter(query);
        // The '?' goes too when no field is left. A fragment after the query is not carried over.
        rest = rest.substr(0, question) + (kept.empty() ? "" : "?" + kept);
    }
    return value.substr(0, authority) + host + rest;
}
