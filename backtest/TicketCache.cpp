/*
 * Keeps finished tickets in a map under text keys, backed by one file per predictor build and
 * library version. The constructor loads the file, Find and Add touch only the map, and Save
 * writes it all back once Add has marked a change. Nothing here locks, so an Add must not overlap
 * another call.
 */
#include "backtest/TicketCache.h"

#include "core/LotteryRules.h"
#include "core/Sha256.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

// Compared whole on reading: a file with any other first line counts as empty, and the next Save
// that writes replaces it.
constexpr const char* header = "quorvel-backtest tickets 1";

std::string digestOf(const std::vector<DrawRecord>& given)
{
    std::string text;
    // The comma after each number keeps 1,12 apart from 11,2.
    for (const DrawRecord& draw : given)
        for (std::int32_t value : draw)
            text += std::to_string(value) + ",";
    const Sha256Digest digest = sha256(text);
    std::string hex;
    char pair[3];
    // 12 bytes of the digest make 24 hex digits of the key.
    for (int i = 0; i < 12; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool validTicket(const CSelectedNumbers& ticket)
{
    return numbersProblem(ticket.reds, ticket.blue) == nullptr;
}

} // namespace

CTicketCache::CTicketCache(const std::string& folderPath) : folder(folderPath)
{
    path = folder + "/backtest-tickets-" + QUORVEL_PREDICTOR_BUILD + "-fann-" + QUORVEL_FANN_VERSION + ".txt";
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != header)
        return;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        CSelectedNumbers ticket;
        fields >> key;
        for (std::int32_t& red : ticket.reds)
            fields >> red;
        fields >> ticket.blue;
        // A missing or non-numeric field fails the stream, which drops the line. For a repeated
        // key the last line wins.
        if (fields && validTicket(ticket))
            tickets[key] = ticket;
    }
}

std::string CTicketCache::DefaultFolder()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative path is passed over and HOME is tried instead.
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/quorvel";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.cache/quorvel";
    return {};
}

std::string CTicketCache::Key(std::uint64_t seed, std::int32_t issue, int pass,
                              const std::vector<DrawRecord>& given)
{
    return std::to_string(seed) + ":" + std::to_string(issue) + ":" + std::to_string(pass) + ":" +
           digestOf(given);
}

std::optional<CSelectedNumbers> CTicketCache::Find(std::uint64_t seed, std::int32_t issue, int pass,
                                                   const std::vector<DrawRecord>& given) const
{
    const auto found = tickets.find(Key(seed, issue, pass, given));
    if (found == tickets.end())
        return std::nullopt;
    return found->second;
}

void CTicketCache::Add(std::uint64_t seed, std::int32_t issue, int pass, const std::vector<DrawRecord>& given,
                       const CSelectedNumbers& ticket)
{
    tickets[Key(seed, issue, pass, given)] = ticket;
    changed = true;
}

bool CTicketCache::Save(std::string& problem)
{
    if (!changed)
        return true;
    std::error_code error;
    // The error is not looked at: without the folder the write below fails and reports it.
    std::filesystem::create_directories(folder, error);
    // Sorted, so the same tickets make the same file.
    const std::map<std::string, CSelectedNumbers> sorted(tickets.begin(), tickets.end());
    // In the same folder, so the rename replaces the file in one step; the process id keeps the
    // partial files of two runs apart.
    const std::string partial = path + ".partial." + std::to_string(::getpid());
    {
        std::ofstream out(partial, std::ios::trunc);
        out << header << '\n';
        for (const auto& [key, ticket] : sorted) {
            out << key;
            for (std::int32_t red : ticket.reds)
                out << ' ' << red;
            out << ' ' << ticket.blue << '\n';
        }
        // Stream errors stick, so this also catches a failed open or an earlier failed write.
        if (!out.flush()) {
            std::remove(partial.c_str());
            problem = "cannot write the ticket cache " + path;
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        problem = "cannot write the ticket cache " + path;
        return false;
    }
    // Cleared only after the rename, so a failed Save can be tried again.
    changed = false;
    return true;
}
