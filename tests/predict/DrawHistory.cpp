/*
 * Supplies lottery draws from a JSON file or from a seeded generator. The reader scans the text
 * for quoted values instead of parsing JSON, and gives up the whole history if one draw is
 * malformed. The newest draws come from the file when it holds enough of them and are generated
 * otherwise.
 */
#include "DrawHistory.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <sstream>

namespace {

// The quoted value after `"key": "` from `pos` on; advances `pos` past it.
bool nextQuoted(const std::string& text, const std::string& key, std::size_t& pos, std::string& value)
{
    // The match is literal: one space after the colon and a quoted value.
    const std::string marker = "\"" + key + "\": \"";
    const std::size_t at = text.find(marker, pos);
    if (at == std::string::npos)
        return false;
    const std::size_t begin = at + marker.size();
    const std::size_t end = text.find('"', begin);
    if (end == std::string::npos)
        return false;
    value = text.substr(begin, end - begin);
    pos = end + 1;
    return true;
}

bool parseDraw(const std::string& code, const std::string& reds, const std::string& blue, DrawRecord& draw)
{
    draw = {};
    // "2026096" -> 26096
    if (code.size() != 7)
        return false;
    // The two-digit year gives 26 * 1000 and the rest "096" gives 96.
    draw[record::drawIssue] = std::stoi(code.substr(2, 2)) * 1000 + std::stoi(code.substr(4));
    std::istringstream in(reds);
    std::string part;
    int i = 0;
    // Stops at six numbers; fewer make the draw invalid. Text that is no number makes stoi throw,
    // which the reader catches.
    while (i < 6 && std::getline(in, part, ','))
        draw[record::drawFirstRed + i++] = std::stoi(part);
    draw[record::drawBlue] = std::stoi(blue);
    return i == 6;
}

} // namespace

std::vector<DrawRecord> readRealDrawHistory(const std::string& folder)
{
    std::ifstream file(folder + "/ssq-history-2003-2026.json");
    if (!file)
        return {};
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<DrawRecord> draws;
    std::size_t pos = 0;
    std::string code, reds, blue;
    try {
        // The search position moves forward through all three calls, so each draw must list its
        // code, reds and blue in this order.
        while (nextQuoted(text, "code", pos, code) && nextQuoted(text, "red", pos, reds) &&
               nextQuoted(text, "blue", pos, blue)) {
            DrawRecord draw;
            if (!parseDraw(code, reds, blue, draw))
                return {};
            draws.push_back(draw);
        }
    } catch (const std::exception&) {
        return {};
    }
    return draws;
}

std::vector<DrawRecord> generatedDrawHistory(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<DrawRecord> draws(count);
    std::array<int, 33> reds;
    std::iota(reds.begin(), reds.end(), 1);
    for (std::size_t i = 0; i < count; ++i) {
        DrawRecord& draw = draws[i];
        draw[record::drawIssue] = 24100 - static_cast<int>(i);
        // Shuffling only reorders the numbers 1 to 33, so the first six are distinct. Sorting them
        // stores the reds ascending.
        std::shuffle(reds.begin(), reds.end(), random);
        std::sort(reds.begin(), reds.begin() + 6);
        std::copy_n(reds.begin(), 6, draw.begin() + record::drawFirstRed);
        draw[record::drawBlue] = static_cast<int>(random() % 16) + 1;
    }
    return draws;
}

std::vector<DrawRecord> newestDraws(const std::string& folder, std::size_t count)
{
    std::vector<DrawRecord> draws = readRealDrawHistory(folder);
    // A missing file yields an empty history and so also ends up here.
    if (draws.size() < count)
        return generatedDrawHistory(count, 2026);
    // Cutting the end keeps the newest draws, since they come first.
    draws.resize(count);
    return draws;
}
