// The data server's command line: options, the command and its arguments, the default
// database place and the help text.
#pragma once

#include <string>
#include <vector>

struct CCommandLine {
    std::string listen = "127.0.0.1";
    int port = 8614;
    std::string database;        // empty: the default place
    std::string publicUrl;       // empty: http://<listen>:<port>
    bool publicUrlGiven = false; // --public-url was on the command line
    int threads = 8;
    // Bounds against floods; 0 turns a limit off.
    int maxConnections = -1; // -1: from the limit of open files
    int connectionsPerAddress = 64;
    int uploadsPerUid = 10;     // per minute
    int uploadsPerAddress = 60; // per minute
    bool limitLoopback = false; // loopback clients under the per-address limits too
    int predictionsPerUid = 1000;
    int feedCacheMb = 64; // the installations' predictions held ready for their feeds; 0: none
    int connections = 16; // database connections per process (PostgreSQL)
    std::string command = "serve";
    std::vector<std::string> arguments;
    bool help = false;    // --help or -h came first of it and --version
    bool version = false; // --version came first
    std::string error; // set when the command line cannot be used
};

CCommandLine parseCommandLine(int argc, const char* const* argv);

std::string usageText();

// $XDG_DATA_HOME/quorvel/dataserver.sqlite3, else ~/.local/share/quorvel/dataserver.sqlite3;
// empty when no home folder is known.
std::string defaultDatabasePath();

// Creates the missing folders above `path`, readable by the user only.
bool createParentFolders(const std::string& path, std::string* problem);
