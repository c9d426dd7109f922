// Our own reader rather than CLI11: the help is one page that lists every command with its
// arguments and an example, and each command checks its own arguments (the store commands, sync,
// status). CLI11 would print its own "Subcommands:"/"OPTIONS:" layout with one help page per
// command and add a second place where a command's arguments are described.
#include "dataserver/CommandLine.h"

#include "core/AsciiText.h"
#include "core/CommandArguments.h"
#include "core/Settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Up to six digits, no sign.
bool parseNumber(const std::string& text, int low, int high, int& value)
{
    // The upper bound goes to parseDigits; the lower one is compared here.
    const std::optional<std::int64_t> number = parseDigits(text, high, 6);
    if (number && *number < low)
        return false;
    // Written on success only, so a refused number leaves the default in the field.
    if (number)
        value = static_cast<int>(*number);
    return number.has_value();
}

// The numeric limits: "--name N" with N from low to high.
struct CLimitOption {
    const char* name;
    int low, high;
    // A pointer to member, so that one loop can fill a different field for each row.
    int CCommandLine::*field;
};
// A row is enough for an option to be read, checked and named in its error message; its help is
// written separately in usageText. The lower bound decides whether 0 can be given:
// --predictions-per-uid 0 is refused, --feed-cache-mb 0 is taken.
constexpr CLimitOption limitOptions[] = {
    {"--max-connections", 0, 1000000, &CCommandLine::maxConnections},
    {"--connections-per-address", 0, 1000000, &CCommandLine::connectionsPerAddress},
    {"--uploads-per-uid", 0, 1000000, &CCommandLine::uploadsPerUid},
    {"--uploads-per-address", 0, 1000000, &CCommandLine::uploadsPerAddress},
    {"--predictions-per-uid", 1, 1000000, &CCommandLine::predictionsPerUid},
    {"--feed-cache-mb", 0, 1000000, &CCommandLine::feedCacheMb},
};

// Tries the argument at `i` against the table. True means that it was one of these options, not
// that its value was good: the caller has to look at line.error. `i` is a reference so that
// optionValue can step over the value.
bool limitOption(int argc, const char* const* argv, int& i, CCommandLine& line)
{
    for (const CLimitOption& option : limitOptions) {
        std::string value;
        if (!optionValue(option.name, argc, argv, i, value, line.error))
            continue;
        // An error that optionValue has already set is kept; the range message does not replace
        // it.
        if (line.error.empty() && !parseNumber(value, option.low, option.high, line.*option.field))
            line.error = std::string(option.name) + " needs a number from " + std::to_string(option.low) +
                         " to " + std::to_string(option.high);
        // True after an error too, or the caller would go on to its later branches and treat the
        // option as unknown.
        return true;
    }
    return false;
}

} // namespace

// Reads the arguments from left to right and stops at the first error. The order of the branches
// matters: options known here are taken before and after the command, and what is left after it
// goes to the command unchecked. So "sync --source URL --port 9000" gives the command sync, the
// arguments --source and URL, and port 9000.
CCommandLine parseCommandLine(int argc, const char* const* argv)
{
    CCommandLine line;
    bool commandSeen = false;
    for (int i = 1; i < argc && line.error.empty(); ++i) {
        const std::string argument = argv[i];
        std::string value;
        // After the command, a word without two dashes is an argument at once, so -h there does
        // not ask for help.
        if (commandSeen && argument.rfind("--", 0) != 0) {
            line.arguments.push_back(argument);
        } else if (argument == "--help" || argument == "-h" || argument == "--version") {
            if (!line.help && !line.version) // the first of them decides
                (argument == "--version" ? line.version : line.help) = true;
        } else if (optionValue("--listen", argc, argv, i, value, line.error)) {
            line.listen = value;
        } else if (optionValue("--port", argc, argv, i, value, line.error)) {
            // 0 is a valid port here: it asks for a free one.
            if (line.error.empty() && !parseNumber(value, 0, 65535, line.port))
                line.error = "--port needs a number from 0 to 65535";
        } else if (optionValue("--database", argc, argv, i, value, line.error)) {
            line.database = value;
        } else if (optionValue("--public-url", argc, argv, i, value, line.error)) {
            line.publicUrl = value;
            // Kept apart because publicUrl is filled in below when empty, and then no longer tells
            // whether it was given.
            line.publicUrlGiven = true;
        } else if (optionValue("--threads", argc, argv, i, value, line.error)) {
            if (line.error.empty() && !parseNumber(value, 1, 1024, line.threads))
                line.error = "--threads needs a number from 1 to 1024";
        } else if (optionValue("--db-connections", argc, argv, i, value, line.error)) {
            if (line.error.empty() && !parseNumber(value, 1, 1000, line.connections))
                line.error = "--db-connections needs a number from 1 to 1000";
        } else if (argument == "--limit-loopback") {
            line.limitLoopback = true;
        } else if (limitOption(argc, argv, i, line)) {
        } else if (argument == "--") {
            // Ends the search for a command: if none came before, `command` keeps its default,
            // serve. The dashes themselves are not passed on.
            commandSeen = true;
        } else if (argument.rfind("-", 0) == 0 && argument.size() > 1 && !commandSeen) {
            // Only before the command is an unknown option an error. A single "-" is too short for
            // this test and counts as a plain word.
            line.error = "unknown option " + argument;
        } else if (!commandSeen) {
            line.command = argument;
            commandSeen = true;
        } else {
            // Reached by words with two dashes that no branch above knows, such as --check of
            // status; the command judges them itself.
            line.arguments.push_back(argument);
        }
    }
    // Done after the loop because --listen and --port may come in either order. With port 0 the
    // address ends in ":0", since the port picked is not known yet.
    if (line.publicUrl.empty()) {
        // These two mean every interface and are no address a client can connect to, so the links
        // name this machine instead.
        const bool anyAddress = line.listen == "0.0.0.0" || line.listen == "::";
        const std::string host = anyAddress ? "127.0.0.1" : line.listen;
        const bool v6 = host.find(':') != std::string::npos;
        line.publicUrl = "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(line.port);
    }
    return line;
}

// The help page is fixed text except for the program's version and build. Defaults and ranges are
// written out in it, so a change to CCommandLine or to the limits in parseCommandLine has to be
// repeated here.
std::string usageText()
{
    // The raw text is interrupted for two values. The build is programBuild + 1 because a notice
    // is shown by builds below its own number: build 100 would show those of 101 and above.
    return R"(Usage: quorvel-dataserver [OPTIONS] [COMMAND [ARGUMENTS]]

A small data server for Quorvel: it serves the draw feed, stores uploaded predictions, and
serves the order confirmation page (/shuangseqiu/confirm.html) and the donation page
(/donate.html) for a local run. A database without real results gets the published draw
history (installed in share/quorvel/; the repository's data/ for a server in its build folder)
at start-up.

Commands:
  serve [--sync] [--sample]      run the server (the default); with --sync it also follows
                                 the results source stored by sync: once at start-up, then
                                 from 5 minutes after each draw time until the draw is in;
                                 a published backtest is then run again up to the new draw
                                 (SQLite stores, quorvel-backtest installed beside it);
                                 with --sample a database without draws gets a generated
                                 sample history instead, marked as such in the feed (for
                                 demonstrations and tests)
  sync [--source URL] [--count N] [--since ISSUE]
                                 fetch the newest published results (a results-notice JSON)
                                 and merge them; URL is stored for later syncs once a sync
                                 through it succeeded; N draws per request (default 30);
                                 --since backfills down to ISSUE
  import FILE...                 import draw history files (the 29-field text or the JSON
                                 format); importing a file again changes nothing
  add-draw ISSUE DATE R1 R2 R3 R4 R5 R6 BLUE [WINNERS JACKPOT]
                                 add or correct one draw, e.g.
                                 add-draw 2024079 2024-07-11 01 05 09 17 22 30 08 3 8000000
  set-pool YUAN                  set the prize pool
  add-notice BUILD MESSAGE URL   add a notice, with its link (http or https), that programs
                                 of a build below BUILD show: )" +
           versionLine("quorvel") + R"(
                                 shows those of )" +
           std::to_string(settings::programBuild + 1) + R"( and above
  remove-notice ID               remove a notice
  list-notices                   list the notices with their ids
  status [--check]               show what the database holds, how fresh it is and the
                                 program build whose notices count; with --check the exit
                                 status is 1 when the data is overdue
  migrate SQLITE-FILE            copy a SQLite database into the PostgreSQL database named by
                                 --database; running it again changes nothing
  unbind-uid UID                 forget the owner secret the uid is bound to (for an owner
                                 who lost it); the next upload with a secret binds it again
  publish-backtest FILE.json     publish a report of quorvel-backtest --json at /backtest.html
                                 (a file that is not a valid report is refused)

Options:
  --listen ADDRESS     address to listen on (default 127.0.0.1)
  --port PORT          port to listen on (default 8614; 0 picks a free one)
  --database FILE|URI  SQLite database file, made when missing in a folder that must exist
                       (default $XDG_DATA_HOME/quorvel/dataserver.sqlite3, else
                       ~/.local/share/quorvel/dataserver.sqlite3, its folders made as
                       needed), or a PostgreSQL database: postgresql://USER@HOST:PORT/DB;
                       the password may come from PGPASSWORD or ~/.pgpass (PGPASSFILE)
                       instead of the address
  --db-connections N   PostgreSQL connections this process opens at most (default 16)
  --public-url URL     how clients reach this server, for links in notices
                       (default http://ADDRESS:PORT)
  --threads N          threads serving connections, each many at once (default 8)
  --max-connections N  connections open at once (default: what the limit of open files allows,
                       less 256, at most 65536); near it idle and slow connections are closed
                       to make room, and past it new ones are refused and logged
  --connections-per-address N
                       connections open at once from one address (default 64)
  --uploads-per-uid N  uploads per minute for one uid (default 10); more get 429
  --uploads-per-address N
                       uploads per minute from one address (default 60); more get 429
  --limit-loopback     apply the per-address limits to loopback clients too (by default they
                       are exempt: the local program, or a proxy in front with its own limits)
  --predictions-per-uid N
                       predictions kept for one uid, the oldest go first (default 1000); the
                       feed carries the newest 500
  --feed-cache-mb N    memory in MiB for the installations' predictions held ready for their
                       feeds (default 64), the least recently asked going first; 0 holds none
  -h, --help           show this help
      --version        show the version and the build number

A limit of 0 turns it off. A request must be whole within 10 s; an idle connection closes
after 5 s.

The server logs one line per request to standard error and stops on SIGINT or SIGTERM.
Started by systemd with a listening socket (quorvel-dataserver.socket), it serves on that
socket and --listen and --port do not apply.
)";
}

// Tries XDG_DATA_HOME, then HOME, then the user's entry in the password database, and takes only
// absolute paths. It just builds the name; the folders are made by createParentFolders.
std::string defaultDatabasePath()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        base = xdg; // a relative value is to be ignored
    else {
        const char* home = std::getenv("HOME");
        // Also true for a HOME that is set but empty, as its first character is then the
        // terminator.
        if (!home || home[0] != '/') {
            // The entry is null for a user id without an account. It lies in storage that a later
            // call may overwrite, so pw_dir is copied into `base` below before anything else asks.
            const passwd* entry = getpwuid(getuid());
            home = entry ? entry->pw_dir : nullptr;
        }
        // Checked again because the password entry may have given nothing, or a relative path.
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.local/share";
    }
    return base + "/quorvel/dataserver.sqlite3";
}

// Works from the top down, since mkdir makes one level at a time. For /home/u/data/x.sqlite3 it
// tries /home, /home/u and /home/u/data; the part after the last slash is the file and is not
// made.
bool createParentFolders(const std::string& path, std::string* problem)
{
    // The search starts at 1 to pass over the leading slash, which would give an empty folder
    // name.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        // Trying and accepting EEXIST needs no check beforehand, so another process making the
        // same folder meanwhile does no harm. Mode 0700 applies to new folders; existing ones keep
        // theirs.
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            if (problem)
                *problem = folder + ": " + std::strerror(errno);
            // Folders made before the failure stay.
            return false;
        }
    }
    // Also the result for a bare file name, where there is nothing to make.
    return true;
}
