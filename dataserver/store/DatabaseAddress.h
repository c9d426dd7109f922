// What the --database value names: a SQLite file, a PostgreSQL connection URI, or something the
// server does not speak. A value that begins with a scheme ("name:") is never taken for a file
// name; a file whose name holds a colon is written as a path ("./name:x").
#pragma once

#include <string>

struct CDatabaseAddress {
    enum class Kind { sqliteFile, postgres, refused };
    Kind kind = Kind::refused;
    std::string value;   // the file path or the URI as given (may hold a password)
    std::string problem; // why it was refused
};

CDatabaseAddress parseDatabaseAddress(const std::string& value);

// The address as it may be logged or shown: a URI's password (in its user part or as a
// `password` parameter) left out; a file path unchanged.
// Whatever libpq would read as a password (by its parsed keyword, however the name is spelt)
// is never shown.
std::string displayedDatabaseAddress(const std::string& value);

// The address with its user part's password and every query field that names the password
// left out (displayedDatabaseAddress checks the result with libpq).
std::string addressWithoutPassword(const std::string& value);
