#include "dataserver/store/PgConnection.h"

#include <libpq-fe.h>

#include <cstdlib>

CPgResult::~CPgResult()
{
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
    return IsNull(row, column) ? 0 : std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

std::int32_t CPgResult::Int32(int row, int column) const
{
    return static_cast<std::int32_t>(Int(row, column));
}

std::string CPgResult::Text(int row, int column) const
{
    return std::string(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

std::int64_t CPgResult::Affected() const
{
    return std::strtoll(PQcmdTuples(result), nullptr, 10);
}

std::unique_ptr<CPgConnection> CPgConnection::Connect(const std::string& uri, std::string* problem)
{
    PGconn* conn = PQconnectdb(uri.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        if (problem)
            *problem = conn ? PQerrorMessage(conn) : "out of memory";
        while (problem && !problem->empty() && (problem->back() == '\n' || problem->back() == ' '))
            problem->pop_back();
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
        const std::string name = "q" + std::to_string(prepared.size() + 1);
        PGresult* made = PQprepare(conn, name.c_str(), sql.c_str(), 0, nullptr);
        if (PQresultStatus(made) != PGRES_COMMAND_OK)
            Raise("prepare", made);
        PQclear(made);
        found = prepared.emplace(sql, name).first;
    }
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
    PGresult* result = PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Raise("statement", result);
    PQclear(result);
}

bool CPgConnection::Broken() const
{
    return PQstatus(conn) != CONNECTION_OK;
}
