// One libpq connection, held by a RAII holder, and the results of its statements. Every value
// goes to the server as a bound parameter of a prepared statement: no outside text ever becomes
// part of the SQL itself. Every failure throws CPgError; the store catches it at its edge.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

class CPgError : public std::runtime_error {
public:
    CPgError(const std::string& message, std::string state)
        : std::runtime_error(message), state(std::move(state))
    {
    }
    // The SQLSTATE code ("40001"), empty when the server sent none (a lost connection).
    const std::string state;
};

class CPgResult {
public:
    explicit CPgResult(pg_result* result) : result(result) {}
    ~CPgResult();
    CPgResult(CPgResult&& other) noexcept : result(other.result) { other.result = nullptr; }
    CPgResult(const CPgResult&) = delete;
    CPgResult& operator=(const CPgResult&) = delete;

    int Rows() const;
    bool IsNull(int row, int column) const;
    std::int64_t Int(int row, int column) const; // 0 for NULL
    std::int32_t Int32(int row, int column) const;
    std::string Text(int row, int column) const;
    std::int64_t Affected() const; // rows changed by INSERT, UPDATE or DELETE

private:
    pg_result* result;
};

// The parameters of one statement, as text (libpq's text format).
class CPgParams {
public:
    CPgParams& Add(std::int64_t value)
    {
        values.push_back(std::to_string(value));
        return *this;
    }
    CPgParams& Add(std::string text)
    {
        values.push_back(std::move(text));
        return *this;
    }
    const std::vector<std::string>& Values() const { return values; }

private:
    std::vector<std::string> values;
};

class CPgConnection {
public:
    // Every connection's deadlines, unless its connection string sets its own: connecting, one
    // statement, and waiting for a lock.
    static constexpr int connectSeconds = 3;
    static constexpr int statementMs = 5000;
    static constexpr int lockMs = 5000;

    // Connects with a libpq connection URI; the password may also come from PGPASSWORD, the
    // password file or the service file as libpq reads them. Nothing when it fails (the
    // reason in `problem`, which never holds the password).
    static std::unique_ptr<CPgConnection> Connect(const std::string& uri, std::string* problem);
    ~CPgConnection();
    CPgConnection(const CPgConnection&) = delete;
    CPgConnection& operator=(const CPgConnection&) = delete;

    // Runs one statement, prepared once per connection and kept by its text.
    CPgResult Run(const std::string& sql, const CPgParams& params = {});
    // Runs SQL without values (schema, transaction control); may hold several statements.
    void Script(const char* sql);
    // Whether the connection is lost and must not be used again.
    bool Broken() const;

private:
    explicit CPgConnection(pg_conn* conn) : conn(conn) {}
    [[noreturn]] void Raise(const char* what, pg_result* result);

    pg_conn* conn;
    std::map<std::string, std::string> prepared; // SQL text -> statement name
};
