// Which database a --database value names, and that a password never shows.
#include "TestDataServer.h"

#include "dataserver/store/DatabaseAddress.h"
#include "tests/support/CommandOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using Kind = CDatabaseAddress::Kind;

// A scheme is matched whatever its case and needs its // to count as PostgreSQL, so postgresql:/q
// is refused. Another scheme before a colon is refused too, instead of becoming a file name, while
// ./postgresql:x stays a path because a folder part comes before the colon. An empty value names
// no database.
TEST(DatabaseAddress, SchemesTheServerSpeaksAndFilePaths)
{
    const struct {
        const char* value;
        Kind kind;
    } cases[] = {
        {"postgresql://quorvel@db.example.org:5432/quorvel", Kind::postgres},
        {"postgres://u:p@127.0.0.1/q", Kind::postgres},
        {"PostgreSQL://u@h/q", Kind::postgres},
        {"postgresql:///q?host=/run/postgresql", Kind::postgres},
        {"data.sqlite3", Kind::sqliteFile},
        {"/var/lib/quorvel/data.sqlite3", Kind::sqliteFile},
        {"./postgresql:x", Kind::sqliteFile},
        {"my data/2024.db", Kind::sqliteFile},
        {"postgresql:", Kind::refused}, // once taken for a file name in the working folder
        {"postgresql:/q", Kind::refused},
        {"mysql://u@h/q", Kind::refused},
        {"file:data.sqlite3", Kind::refused},
        {"sqlite:///data.sqlite3", Kind::refused},
        {"https://example.org/db", Kind::refused},
        {"", Kind::refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDatabaseAddress(c.value).kind, c.kind) << c.value;
    // The refusal text is shown to the operator, so it must leave out the password even for a
    // scheme the server does not speak.
    EXPECT_EQ(parseDatabaseAddress("mysql://u:secret@h/q").problem.find("secret"), std::string::npos);
}

// The user part ends at the last @ of the authority: in quorvel:p@ss@word@db the password is
// p@ss@word and the host db. Without an @, a colon belongs to the port or to an IPv6 host, so
// nothing is cut. A password parameter goes whatever its case or percent-encoding (%70 is p, %77
// is w), and the remaining parameters keep a correct ? and & between them.
TEST(DatabaseAddress, ShownWithoutItsPassword)
{
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {
        {"postgresql://quorvel:s3cret@db:5432/q", "postgresql://quorvel@db:5432/q"},
        {"postgresql://quorvel:p@ss@word@db/q", "postgresql://quorvel@db/q"},
        {"postgresql://quorvel@db/q?password=s3cret&sslmode=require",
         "postgresql://quorvel@db/q?sslmode=require"},
        {"postgres://u@h/q?sslmode=require&PASSWORD=x", "postgres://u@h/q?sslmode=require"},
        {"postgresql://:s3cret@db/q", "postgresql://@db/q"},
        // libpq decodes a parameter's name: this is its password too.
        {"postgresql://u@h/q?%70assword=SECRET&sslmode=require", "postgresql://u@h/q?sslmode=require"},
        {"postgresql://u@h/q?sslmode=require&pass%77ord=SECRET", "postgresql://u@h/q?sslmode=require"},
        {"postgresql://db:5432/q", "postgresql://db:5432/q"},
        {"postgresql://[::1]:5432/q", "postgresql://[::1]:5432/q"},
        {"/var/lib/quorvel/a:b.sqlite3", "/var/lib/quorvel/a:b.sqlite3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayedDatabaseAddress(c.value), c.shown) << c.value;
}

// Runs the data server's command line in `folder`; its output, then "exit=N".
std::string runServer(const CTempFolder& folder, const std::string& arguments,
                      const std::string& environment = "")
{
    // Working inside the folder makes a relative file name land where the test can look for it.
    // The variables set through env hold for this one command, and the semicolon lets the exit
    // status be printed after a failure as well. The shell splits the arguments, so callers quote
    // values with special characters.
    return commandOutput("cd " + folder.File("") + " && env " + environment +
                         " " QUORVEL_BIN_DIR "/quorvel-dataserver " + arguments + " 2>&1; echo exit=$?");
}

TEST(DatabaseAddress, UnknownSchemeIsRefusedAndMakesNoFile)
{
    CTempFolder folder;
    for (const char* value : {"postgresql:", "mysql://u@h/q", "file:x.sqlite3"}) {
        const std::string output = runServer(folder, std::string("--database '") + value + "' status");
        EXPECT_NE(output.find("not a database this server speaks"), std::string::npos) << output;
        EXPECT_NE(output.find("exit=2"), std::string::npos) << output;
    }
    // SQLite would create a missing file on opening it, so an empty folder shows that none of the
    // values was taken for a file name.
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("")));
}

// A suite of its own, so that its tests can be instantiated for PostgreSQL alone; they need a
// server that asks for a password.
class PostgresAddress : public CBothStores {};
INSTANTIATE_TEST_SUITE_P(Stores, PostgresAddress, ::testing::Values(StoreKind::postgres), storeKindName);

TEST_P(PostgresAddress, PasswordFromTheEnvironmentOrFileAndNeverShown)
{
    CLocalPostgres& server = CLocalPostgres::Shared();
    const std::string tcp = server.TcpUri(server.NewDatabase());
    const std::string secret = CLocalPostgres::Password();
    CTempFolder folder;

    // The address carries no password here, so libpq has to take it from PGPASSWORD. The database
    // is new, hence no draws.
    std::string output = runServer(folder, "--database " + tcp + " status", "PGPASSWORD=" + secret);
    EXPECT_NE(output.find("database: " + tcp + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("draws: 0"), std::string::npos) << output;
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;

    const std::string passFile = folder.File("pgpass");
    std::ofstream(passFile) << "127.0.0.1:*:*:quorvel:" << secret << '\n';
    // libpq ignores a password file that group or others can access, so without this mode the
    // login would fail. The file is already written and closed, as the temporary stream ended with
    // the statement above.
    chmod(passFile.c_str(), 0600);
    output = runServer(folder, "--database " + tcp + " status", "PGPASSFILE=" + passFile);
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;

    // In the address itself it works too, and is shown without it; a wrong one is not echoed.
    const std::string withPassword = "postgresql://quorvel:" + secret + tcp.substr(tcp.find('@'));
    // A password file that does not exist keeps one in the home folder from standing in for the
    // password in the address.
    output = runServer(folder, "--database " + withPassword + " status", "PGPASSFILE=/nonexistent");
    EXPECT_NE(output.find("database: " + tcp + "\n"), std::string::npos) << output;
    EXPECT_EQ(output.find(secret), std::string::npos) << output;
    // From the @ on, the address stays the same, so only the password differs from the run that
    // succeeded.
    const std::string wrong = "postgresql://quorvel:wrong-7f3a" + tcp.substr(tcp.find('@'));
    output = runServer(folder, "--database " + wrong + " status", "PGPASSFILE=/nonexistent");
    // A failed connection ends with 1, unlike the 2 of a refused address.
    EXPECT_NE(output.find("exit=1"), std::string::npos) << output;
    EXPECT_NE(output.find("cannot open " + tcp + ":"), std::string::npos) << output;
    // The search covers standard error too, so the reason given after the address may not repeat
    // the password either.
    EXPECT_EQ(output.find("wrong-7f3a"), std::string::npos) << output;
}

} // namespace
