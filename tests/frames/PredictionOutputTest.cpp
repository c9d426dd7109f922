#include "frames/PredictionOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {
// The fields run date, draw, six reds, blue; the date is fixed, as the tested output does not
// contain it.
PredictionRecord prediction(int draw, int r1, int r2, int r3, int r4, int r5, int r6, int blue)
{
    return {20140223, draw, r1, r2, r3, r4, r5, r6, blue};
}

// Prediction i of draw `draw` carries reds i..i+5 (mod 33) and blue i % 16 + 1, so every one is
// told apart in the address and the file.
PredictionRecord numbered(int draw, int i)
{
    // Past 33 the reds start again at 1: i = 28 gives 29, 30, 31, 32, 33, 1. The blue repeats
    // after 16, so i = 0 and i = 16 differ by their reds only.
    auto red = [i](int k) { return (i + k) % 33 + 1; };
    return prediction(draw, red(0), red(1), red(2), red(3), red(4), red(5), i % 16 + 1);
}

std::size_t count(const std::wstring& text, const std::wstring& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::wstring kBase = L"http://bet.example";
// Has to stay below kBase: these constants are initialised from top to bottom, and this one reads
// the other.
const std::wstring kPrefix = kBase + L"/shuangseqiu/confirm.html?n=ssq&tid=875&multi=1";
} // namespace

TEST(PredictionOutput, TwoPredictionsGiveTheExactAddressAndLines)
{
    const std::vector<PredictionRecord> list{prediction(14025, 1, 2, 3, 4, 5, 6, 16),
                                             prediction(14025, 3, 7, 12, 19, 25, 31, 9)};
    EXPECT_EQ(bettingSiteAddress(kBase, list, 14025),
              kPrefix + L"&playcode=001-00-01|001-00-01"
                        L"&datalist=03%2C07%2C12%2C19%2C25%2C31%2309|01%2C02%2C03%2C04%2C05%2C06%2316");
    EXPECT_EQ(predictionTextFile(list, 14025), "01 02 03 04 05 06+16\r\n03 07 12 19 25 31+09\r\n");
}

TEST(PredictionOutput, OnePredictionHasNoSeparator)
{
    const std::vector<PredictionRecord> list{prediction(14025, 3, 7, 12, 19, 25, 31, 9)};
    const std::wstring address = bettingSiteAddress(kBase, list, 14025);
    EXPECT_EQ(address, kPrefix + L"&playcode=001-00-01&datalist=03%2C07%2C12%2C19%2C25%2C31%2309");
    EXPECT_EQ(address.find(L'|'), std::wstring::npos);
}

TEST(PredictionOutput, ThirtyPredictionsGiveTheLast25NewestFirstAndAll30InTheFile)
{
    std::vector<PredictionRecord> list;
    for (int i = 0; i < 30; ++i) {
        list.push_back(numbered(14025, i));
    }
    const std::wstring address = bettingSiteAddress(kBase, list, 14025);
    EXPECT_EQ(count(address, L"001-00-01"), 25u);
    // 25 entries need 24 separators, and both playcode and datalist have them: 2 * 24 = 48.
    EXPECT_EQ(count(address, L"|"), 48u);
    EXPECT_NE(address.back(), L'|');
    std::wstring expected = L"&datalist=";
    // Index 29 is the newest and 5 the oldest that still fits, which makes 25; indexes 0 to 4
    // appear only in the file.
    for (int i = 29; i >= 5; --i) {
        expected += bettingSiteEntry(list[static_cast<std::size_t>(i)]) + (i > 5 ? L"|" : L"");
    }
    EXPECT_EQ(address.substr(address.find(L"&datalist=")), expected);

    const std::string file = predictionTextFile(list, 14025);
    std::string lines;
    for (const auto& p : list) {
        lines += predictionTextLine(p);
    }
    EXPECT_EQ(file, lines);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 30);
}

// Of the four, b and d belong to draw 14025. The address lists d before b, the file b before d.
TEST(PredictionOutput, OnlyTheComingDrawIsHandedOutInRelativeOrder)
{
    const auto a = prediction(14024, 1, 2, 3, 4, 5, 6, 1);
    const auto b = prediction(14025, 2, 4, 6, 8, 10, 12, 2);
    const auto c = prediction(14023, 1, 3, 5, 7, 9, 11, 3);
    const auto d = prediction(14025, 5, 10, 15, 20, 25, 30, 4);
    const std::vector<PredictionRecord> list{a, b, c, d};
    EXPECT_EQ(bettingSiteAddress(kBase, list, 14025), kPrefix + L"&playcode=001-00-01|001-00-01&datalist=" +
                                                          bettingSiteEntry(d) + L"|" + bettingSiteEntry(b));
    EXPECT_EQ(predictionTextFile(list, 14025), predictionTextLine(b) + predictionTextLine(d));
}

// Without a match the address is empty as a whole, not a link with empty parameters, so a caller
// can tell that there is nothing to open.
TEST(PredictionOutput, NothingOfTheComingDrawGivesNoAddressAndAnEmptyFile)
{
    const std::vector<PredictionRecord> list{prediction(14024, 1, 2, 3, 4, 5, 6, 1)};
    EXPECT_EQ(bettingSiteAddress(kBase, list, 14025), L"");
    EXPECT_EQ(bettingSiteAddress(kBase, {}, 14025), L"");
    EXPECT_EQ(predictionTextFile(list, 14025), "");
}

TEST(PredictionOutput, NumbersBelowTenCarryALeadingZero)
{
    const auto p = prediction(14025, 1, 2, 3, 4, 5, 9, 7);
    EXPECT_EQ(predictionTextLine(p), "01 02 03 04 05 09+07\r\n");
    EXPECT_EQ(bettingSiteEntry(p), L"01%2C02%2C03%2C04%2C05%2C09%2307");
}

TEST(PredictionOutput, DefaultPathIsInTheFolderGiven)
{
    struct Case {
        std::wstring folder;
        int draw;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"/home/li/文档", 14025, L"/home/li/文档/14025.txt"},
        {L"/home/li", 0, L"/home/li/0.txt"},
        {L"", 14025, L"14025.txt"},
        {L"/" + std::wstring(250, L'a'), 14025, L""}, // 261 characters: too long
        {std::wstring(249, L'b'), 14025, std::wstring(249, L'b') + L"/14025.txt"}, // 259
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defaultExportPath(c.folder, c.draw), c.expected) << c.folder.size();
    }
}

TEST(PredictionOutput, WritingReplacesAnExistingFileByteForByte)
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("quorvel-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The wide name is written as UTF-8; the folder is plain ASCII.
    const auto file = dir / std::string("14025 \xE9\xA2\x84\xE6\xB5\x8B.txt");
    const std::wstring wideFile = dir.wstring() + L"/14025 预测.txt";
    std::ofstream(file, std::ios::binary) << "an older and much longer content that must go\n";

    ASSERT_TRUE(writeExportFile(wideFile, "01 02 03 04 05 06+16\r\n"));
    EXPECT_EQ(readFile(file), "01 02 03 04 05 06+16\r\n");
    ASSERT_TRUE(writeExportFile(wideFile, ""));
    EXPECT_EQ(readFile(file), "");

    int error = 0;
    EXPECT_FALSE(writeExportFile((dir / "missing-folder" / "x.txt").wstring(), "x", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(writeFailureReason(error), L"文件夹不存在。");
    EXPECT_FALSE(writeExportFile(L"", "x"));
    std::filesystem::remove_all(dir);
}
