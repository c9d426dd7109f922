/*
 * Works out the history folder from the program's own location and lists the known files that
 * exist there, in their fixed order.
 */
#include "dataserver/PublishedHistory.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* historyFileNames[] = {"ssq-history-2003-2024-with-prizes.txt", "ssq-history-2003-2026.json"};

} // namespace

std::string publishedHistoryFolder(const std::string& programPath)
{
    // Collects errors instead of throwing. If the link cannot be read, the program path is empty,
    // the build folder test is skipped and the installed location, then relative, is used.
    std::error_code error;
    const std::filesystem::path program =
        programPath.empty() ? std::filesystem::read_symlink("/proc/self/exe", error) : std::filesystem::path(programPath);
    const std::filesystem::path folder = program.parent_path();
    // A server run from the build folder it was built in reads the repository's own history.
    if (!folder.empty() && std::filesystem::equivalent(folder, QUORVEL_BUILD_BIN_DIR, error))
        return QUORVEL_SOURCE_HISTORY_DIR;
    return (folder / QUORVEL_INSTALLED_HISTORY_DIR).lexically_normal().string();
}

std::vector<std::string> publishedHistoryFiles(const std::string& programPath)
{
    const std::filesystem::path folder = publishedHistoryFolder(programPath);
    std::vector<std::string> files;
    std::error_code error;
    // A missing or unreadable file is skipped without stopping the others.
    for (const char* name : historyFileNames)
        if (std::filesystem::is_regular_file(folder / name, error))
            files.push_back((folder / name).string());
    return files;
}
