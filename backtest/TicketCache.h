// The tickets of earlier runs, so a run after a new draw computes only the new draw's passes.
//
// A ticket is kept under everything it depends on: the predictor's build and the network
// library's version (in the file's name), the seed, the target issue, the pass and a digest of
// the 37 draws the pass was given. Tickets are kept, not scores, so a corrected draw is scored
// again; a corrected draw among the 37 before a target changes the digest, so that target's
// tickets are computed again.
//
// One text file, read whole and written whole through a rename: a run that fails or is stopped
// leaves the cache as it was, and two runs writing at once lose at most the other's new lines.
#pragma once

#include "core/Records.h"
#include "predict/NumberSelection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CTicketCache {
public:
    // Reads the cache file of this predictor build in `folder`; an absent or unreadable file
    // is an empty cache, a bad line is left out.
    explicit CTicketCache(const std::string& folder);

    // $XDG_CACHE_HOME/quorvel, else $HOME/.cache/quorvel; empty when neither is set.
    static std::string DefaultFolder();

    std::optional<CSelectedNumbers> Find(std::uint64_t seed, std::int32_t issue, int pass,
                                         const std::vector<DrawRecord>& given) const;
    void Add(std::uint64_t seed, std::int32_t issue, int pass, const std::vector<DrawRecord>& given,
             const CSelectedNumbers& ticket);

    // Writes the file when something was added, creating the folder; false with a reason.
    bool Save(std::string& problem);

    const std::string& Path() const { return path; }
    std::size_t Size() const { return tickets.size(); }

private:
    static std::string Key(std::uint64_t seed, std::int32_t issue, int pass,
                           const std::vector<DrawRecord>& given);

    std::string folder;
    std::string path;
    std::unordered_map<std::string, CSelectedNumbers> tickets;
    bool changed = false;
};
