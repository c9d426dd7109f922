// A PostgreSQL 15 server of the test process's own: initdb and pg_ctl in a temporary folder,
// listening on 127.0.0.1 on a free port and on a unix socket in that folder, stopped and removed
// when the process ends (a watchdog stops it should the process die first). The server refuses
// to run as root, so under root it runs as the system user `nobody`. Local connections need no
// password; TCP ones need the superuser's password, Password().
#pragma once

#include "tests/support/FreePort.h"
#include "tests/support/TempFolder.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <stdexcept>
#include <string>

class CLocalPostgres {
public:
    static constexpr const char* binDir = "/usr/lib/postgresql/15/bin";

    // Whether the server binaries are installed.
    static bool Available() { return access((std::string(binDir) + "/initdb").c_str(), X_OK) == 0; }
    static std::string Missing()
    {
        return std::string("PostgreSQL 15 server binaries not found in ") + binDir +
               " (scripts/install-deps test installs postgresql-15)";
    }

    // The one server of this process, started on first use. Throws std::runtime_error when it
    // cannot be started.
    static CLocalPostgres& Shared()
    {
        static CLocalPostgres server;
        return server;
    }

    // A new, empty database; its name.
    std::string NewDatabase()
    {
        const std::string name = "test" + std::to_string(++databases);
        Admin("CREATE DATABASE " + name);
        return name;
    }
    // The connection URI of a database over the unix socket.
    std::string Uri(const std::string& database) const
    {
        return "postgresql://" + std::string(user) + "@:" + std::to_string(port) + "/" + database +
               "?host=" + Dir();
    }
    // The same database over TCP, with no password in the address.
    std::string TcpUri(const std::string& database) const
    {
        return "postgresql://" + std::string(user) + "@127.0.0.1:" + std::to_string(port) + "/" + database;
    }
    static const char* Password() { return "pg-test-secret-8127"; }

    // Runs SQL as the superuser in the database `postgres`; throws when it fails.
    void Admin(const std::string& sql) const
    {
        PGconn* conn = PQconnectdb(Uri("postgres").c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            const std::string error = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error("cannot connect to the test server: " + error);
        }
        PGresult* result = PQexec(conn, sql.c_str());
        const bool ok =
            PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        const std::string error = PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
        if (!ok)
            throw std::runtime_error(sql + ": " + error);
    }

    // Stops (SIGSTOP) or continues (SIGCONT) every process of the server, as a hung database
    // host or a network partition without resets would leave it; the number signalled.
    int SignalAll(int signal) const
    {
        std::ifstream file(folder.File("data") + "/postmaster.pid");
        pid_t postmaster = 0;
        file >> postmaster;
        if (postmaster <= 0)
            return 0;
        int signalled = ::kill(postmaster, signal) == 0 ? 1 : 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
                continue;
            std::istringstream rest(line.substr(line.rfind(')') + 2));
            char state = 0;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == postmaster)
                signalled += ::kill(std::stoi(entry.path().filename().string()), signal) == 0 ? 1 : 0;
        }
        return signalled;
    }

    ~CLocalPostgres() { Run("pg_ctl -D " + folder.File("data") + " -m immediate -w stop"); }
    CLocalPostgres(const CLocalPostgres&) = delete;
    CLocalPostgres& operator=(const CLocalPostgres&) = delete;

private:
    static constexpr const char* user = "quorvel";

    CLocalPostgres()
    {
        if (!Available())
            throw std::runtime_error(Missing());
        if (getuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || chown(Dir().c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                throw std::runtime_error("cannot hand the PostgreSQL folder to the user nobody");
        }
        std::ofstream(folder.File("password")) << Password() << '\n';
        if (Run("initdb -D " + folder.File("data") + " -U " + user + " -E UTF8 --locale=C --no-sync " +
                "--auth-local=trust --auth-host=scram-sha-256 --pwfile=" + folder.File("password")) != 0)
            throw std::runtime_error("initdb failed");
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = freeClosedPort();
            if (Run("pg_ctl -D " + folder.File("data") + " -w -t 120 -l " + folder.File("log") +
                    " -o '-c listen_addresses=127.0.0.1 -p " + std::to_string(port) + " -k " + Dir() +
                    " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300' "
                    "start") == 0) {
                Watchdog();
                return;
            }
        }
        throw std::runtime_error("pg_ctl could not start the server; see its log in " + folder.File("log"));
    }

    // Runs one of the server's programs, as `nobody` under root; its exit status.
    int Run(const std::string& command) const
    {
        const std::string as = getuid() == 0 ? "runuser -u nobody -- " : "";
        return std::system(
            (as + binDir + "/" + command + " </dev/null >>" + folder.File("commands.log") + " 2>&1").c_str());
    }

    // Stops the server and removes the folder once this process is gone, however it ended.
    void Watchdog() const
    {
        const std::string as = getuid() == 0 ? "runuser -u nobody -- " : "";
        const std::string command = "(while kill -0 " + std::to_string(getpid()) +
                                    " 2>/dev/null; do sleep 1; done; " + as + binDir + "/pg_ctl -D " +
                                    folder.File("data") + " -m immediate -w stop; rm -rf " + Dir() +
                                    ") </dev/null >/dev/null 2>&1 &";
        std::system(command.c_str());
    }

    std::string Dir() const
    {
        const std::string path = folder.File("x");
        return path.substr(0, path.size() - 2);
    }

    CTempFolder folder;
    int port = 0;
    std::atomic<int> databases{0};
};
