/*
 * Wraps libpq so that the store deals in C++ values and exceptions. Connect builds a connection
 * with deadlines, Run prepares and executes one statement with its parameters, Script sends plain
 * SQL, and CPgResult frees the rows they came from when it is destroyed. Run and Script hand a
 * failed result to Raise, which frees it and throws CPgError with the SQLSTATE that the store uses
 * to decide on a retry.
 */
#include "dataserver/store/PgConnection.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <vector>

CPgResult::~CPgResult()
{
    // PQclear accepts null, which is what a moved-from result holds.
    PQclear(result);
}

int CPgResult::Rows() const
{
    return PQntuples(result);
}

bool CPgResult::IsNull(int row, int column) const
{
    return PQgetisnull(result, row, column) != 0;
}

std::int64_t CPgResult::Int(int row, int column) const
{
    // The text is parsed as decimal, which relies on Run asking for text results.
    return IsNull(row, column) ? 0 : std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

std::int32_t CPgResult::Int32(int row, int column) const
{
    return static_cast<std::int32_t>(Int(row, column));
}

std::string CPgResult::Text(int row, int column) const
{
    // The length is taken from libpq; a NULL reads as an empty string, so use IsNull where the two
    // must differ.
    return std::string(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

std::int64_t CPgResult::Affected() const
{
    // libpq gives an empty string for a command without a row count, which parses as 0.
    return std::strtoll(PQcmdTuples(result), nullptr, 10);
}

namespace {

// What the connection string itself sets for `keyword`, empty when nothing.
std::string givenOption(const std::string& uri, const char* keyword)
{
    std::string value;
    // A malformed string parses to null and counts as setting nothing; the connection attempt then
    // reports the error itself.
    if (PQconninfoOption* options = PQconninfoParse(uri.c_str(), nullptr)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::string(o->keyword) == keyword && o->val)
                value = o->val;
        PQconninfoFree(options);
    }
    return value;
}

} // namespace

std::unique_ptr<CPgConnection> CPgConnection::Connect(const std::string& uri, std::string* problem)
{
    // A server that does not answer costs a few seconds, not as long as TCP keeps trying; the
    // connection string's own settings win.
    const std::string timeout = givenOption(uri, "connect_timeout").empty() ? std::to_string(connectSeconds) : "";
    const std::string given = givenOption(uri, "options");
    std::string options;
    if (given.find("statement_timeout") == std::string::npos)
        options += " -c statement_timeout=" + std::to_string(statementMs);
    if (given.find("lock_timeout") == std::string::npos)
        options += " -c lock_timeout=" + std::to_string(lockMs);
    // A later keyword overrides what the URI says, so the URI's own options must be carried along
    // or they would be lost. With "-c lock_timeout=100" given, the result is "-c lock_timeout=100
    // -c statement_timeout=5000".
    options = given + options;
    // These vectors hold bare pointers into uri, timeout and options, which must stay unchanged
    // until the connect call returns.
    std::vector<const char*> keys{"dbname"}, values{uri.c_str()};
    if (!timeout.empty()) {
        keys.push_back("connect_timeout");
        values.push_back(timeout.c_str());
    }
    keys.push_back("options");
    values.push_back(options.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The last argument, 1, makes libpq expand the URI passed as dbname instead of taking it for a
    // plain database name.
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        if (problem)
            *problem = conn ? PQerrorMessage(conn) : "out of memory";
        while (problem && !problem->empty() && (problem->back() == '\n' || problem->back() == ' '))
            problem->pop_back();
        // A failed connection object still has to be finished, and only after its message was
        // copied, since libpq owns that text.
        PQfinish(conn);
        return nullptr;
    }
    // Notices (such as "relation already exists, skipping") are not for the operator's log.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return std::unique_ptr<CPgConnection>(new CPgConnection(conn));
}

CPgConnection::~CPgConnection()
{
    PQfinish(conn);
}

void CPgConnection::Raise(const char* what, PGresult* result)
{
    // The state points into the result, so it is copied into a string before PQclear. A null
    // result, as when libpq runs out of memory, leaves the code empty.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    std::string code = state ? state : "";
    PQclear(result);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    throw CPgError(std::string(what) + ": " + message, std::move(code));
}

CPgResult CPgConnection::Run(const std::string& sql, const CPgParams& params)
{
    auto found = prepared.find(sql);
    if (found == prepared.end()) {
        // A failed prepare adds nothing to the map, so its name is free for the next attempt.
        // Entries are never removed: SQL text with values built into it would add a statement for
        // each value.
        const std::string name = "q" + std::to_string(prepared.size() + 1);
        PGresult* made = PQprepare(conn, name.c_str(), sql.c_str(), 0, nullptr);
        if (PQresultStatus(made) != PGRES_COMMAND_OK)
            Raise("prepare", made);
        PQclear(made);
        found = prepared.emplace(sql, name).first;
    }
    // The pointers borrow from params, which outlives the call. No entry is null, so a parameter
    // cannot be sent as SQL NULL.
    std::vector<const char*> values;
    for (const std::string& value : params.Values())
        values.push_back(value.c_str());
    PGresult* result = PQexecPrepared(conn, found->second.c_str(), static_cast<int>(values.size()),
                                      values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Raise("statement", result);
    return CPgResult(result);
}

void CPgConnection::Script(const char* sql)
{
    // PQexec is used because a prepared statement can hold only one command. It stops at the first
    // failing command and returns the last result.
    PGresult* result = PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Raise("statement", result);
    PQclear(result);
}

bool CPgConnection::Broken() const
{
    // This reads libpq's local state without asking the server, so a dropped connection shows only
    // after a call on it has failed.
    return PQstatus(conn) != CONNECTION_OK;
}
