// Draw histories for the predictor's tests and benchmark: the real published history when it is
// there, or a generated one.
#pragma once

#include "core/Records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The draws of the history file "ssq-history-2003-2026.json" in `folder`, newest first, issue
// numbers as the feed writes them (yy * 1000 + n). Empty when the file is missing or unreadable.
std::vector<DrawRecord> readRealDrawHistory(const std::string& folder);

// `count` well-formed draws, newest first, the same for the same seed.
std::vector<DrawRecord> generatedDrawHistory(std::size_t count, std::uint32_t seed);

// The real history cut to its `count` newest draws, or a generated one of `count` draws when the
// real one is missing or shorter.
std::vector<DrawRecord> newestDraws(const std::string& folder, std::size_t count);
