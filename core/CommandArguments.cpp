/*
 * Helpers for command-line tools: matching one option at a time while the caller walks argv,
 * wording refusals and the version, and building the set of stop signals.
 */
#include "core/CommandArguments.h"

#include "core/Settings.h"

bool optionValue(const std::string& name, int argc, const char* const* argv, int& i, std::string& value,
                 std::string& error)
{
    const std::string argument = argv[i];
    // The '=' belongs to the match, so "--port" does not claim "--portable=1"; "--port=" gives an
    // empty value.
    if (argument.rfind(name + "=", 0) == 0) {
        value = argument.substr(name.size() + 1);
        return true;
    }
    if (argument != name)
        return false;
    // A missing value still returns true, so the caller must look at error as well.
    if (i + 1 >= argc)
        error = name + " needs a value";
    else
        value = argv[++i];
    return true;
}

int refuseCommandLine(const std::string& tool, const std::string& problem, std::ostream& err)
{
    err << tool << ": " << problem << "\nTry " << tool << " --help\n";
    return 2;
}

std::string versionLine(const std::string& tool)
{
    return tool + " " + settings::programVersion + " (build " + std::to_string(settings::programBuild) + ")";
}

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
