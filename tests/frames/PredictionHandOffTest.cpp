// The text export and the betting-site hand-off with the save dialog and the browser answered.
#include "WindowTestSupport.h"

#include "core/Settings.h"
#include "frames/CMessageFrameWnd.h"
#include "frames/ModalWatch.h"
#include "frames/PredictionHandOff.h"
#include "frames/PredictionOutput.h"
#include "tests/support/ScopedEnvironment.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace frames_test;

namespace {

class HandOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        AppState.nextDraw = 14025;
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("quorvel-frames-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        CPaintManagerUI::SetResourceZip(programResources().c_str());
        // Each message window the export shows is read and closed with its OK button.
        setModalWindowWatcher([this](CWindowWnd& window, CPaintManagerUI& manager) {
            CControlUI* title = manager.FindControl(L"titlelbl");
            CControlUI* text = manager.FindControl(L"messagelbl");
            ASSERT_TRUE(title && text);
            messages.emplace_back(title->GetText().Str(), text->GetText().Str());
            ASSERT_TRUE(notifyFrom(static_cast<CMessageFrameWnd&>(window), manager, L"okbtn"));
        });
    }
    void TearDown() override
    {
        setModalWindowWatcher({});
        std::filesystem::remove_all(folder);
        resetAppState();
    }

    void Add(const PredictionRecord& p)
    {
        auto lock = lockPredictionList();
        AppState.predictions.push_back(p);
    }
    // Sets the answer for the dialogs that follow; a reset seams.answer stands for Cancel.
    void Choose(const std::filesystem::path& path) { seams.answer = CSaveDialogAnswer{path.wstring(), 0}; }
    // Binary mode keeps CR LF as written. A missing file reads as an empty string, so a test for
    // an empty file also has to check that it exists.
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
    CSeams seams;
    std::vector<std::pair<std::wstring, std::wstring>> messages; // title, text
};

} // namespace

// The address is capped at 25 entries, the file is not. Each entry holds one %23, so counting
// these counts the entries. First reds run from 1 to 27, which keeps the sixth at 32 or below.
TEST_F(HandOff, ThirtyPredictionsGive25InTheAddressAnd30InTheFile)
{
    for (int i = 0; i < 30; ++i) {
        Add(prediction(14025, 1 + i % 27));
    }
    openBettingSite(nullptr);
    ASSERT_EQ(seams.opened.size(), 1u);
    const std::wstring& url = seams.opened[0];
    std::size_t entries = 0;
    for (std::size_t at = url.find(L"%23"); at != std::wstring::npos; at = url.find(L"%23", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, 25u);
    EXPECT_EQ(url.rfind(std::wstring(settings::bettingSiteBaseUrl) +
                            L"/shuangseqiu/confirm.html?n=ssq&tid=875&multi=1"
                            L"&playcode=001-00-01|",
                        0),
              0u);

    Choose(folder / "all.txt");
    exportPredictionsText(nullptr);
    const std::string file = Read(folder / "all.txt");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 30);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\r'), 30) << "every line ends in CR LF";
    // Twenty characters and CR LF make 22; the oldest prediction comes first in the file.
    EXPECT_EQ(file.substr(0, 22), "01 02 03 04 05 06+02\r\n");
}

// The third record leads the address, which runs newest first, while the file keeps the order of
// the list. The record of draw 14024 appears in neither.
TEST_F(HandOff, TheTwoPredictionExampleGivesItsExactAddressAndLines)
{
    Add({20140220, 14025, 1, 2, 3, 4, 5, 6, 16});
    Add({20140221, 14024, 9, 10, 11, 12, 13, 14, 1}); // an older draw in between
    Add({20140222, 14025, 3, 7, 12, 19, 25, 31, 9});
    openBettingSite(nullptr);
    ASSERT_EQ(seams.opened.size(), 1u);
    EXPECT_EQ(seams.opened[0],
              std::wstring(settings::bettingSiteBaseUrl) +
                  L"/shuangseqiu/confirm.html?n=ssq&tid=875&multi=1"
                  L"&playcode=001-00-01|001-00-01"
                  L"&datalist=03%2C07%2C12%2C19%2C25%2C31%2309|01%2C02%2C03%2C04%2C05%2C06%2316");
    Choose(folder / "two.txt");
    exportPredictionsText(nullptr);
    EXPECT_EQ(Read(folder / "two.txt"), "01 02 03 04 05 06+16\r\n03 07 12 19 25 31+09\r\n");
}

TEST_F(HandOff, OnePredictionHasNoSeparator)
{
    Add({20140220, 14025, 3, 7, 12, 19, 25, 31, 9});
    openBettingSite(nullptr);
    ASSERT_EQ(seams.opened.size(), 1u);
    const std::wstring& url = seams.opened[0];
    EXPECT_EQ(url.substr(url.find(L"&playcode=")),
              L"&playcode=001-00-01&datalist=03%2C07%2C12%2C19%2C25%2C31%2309");
}

// An empty list opens no dialog, while a list that holds only predictions of another draw does
// open it and writes an empty file. The betting site stays closed in both cases.
TEST_F(HandOff, NothingToHandOverDoesNothing)
{
    openBettingSite(nullptr);
    exportPredictionsText(nullptr);
    EXPECT_TRUE(seams.opened.empty());
    EXPECT_TRUE(seams.dialogs.empty()) << "no dialog without predictions";

    Add(prediction(14024, 5)); // none of the coming draw
    openBettingSite(nullptr);
    EXPECT_TRUE(seams.opened.empty());
    Choose(folder / "empty.txt");
    exportPredictionsText(nullptr);
    EXPECT_EQ(seams.dialogs.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "empty.txt"));
    EXPECT_EQ(Read(folder / "empty.txt"), "");
}

TEST_F(HandOff, CancelWritesNothingAndOverwriteReplaces)
{
    Add(prediction(14025, 3));
    seams.answer.reset();
    exportPredictionsText(nullptr);
    EXPECT_EQ(seams.dialogs.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    const auto path = folder / "14025.txt";
    // The temporary stream closes the file at the end of this statement, before the export. The
    // old text is longer than the new line, so a write without truncation would leave a tail.
    std::ofstream(path, std::ios::binary) << "a much longer file that was there before the export\r\n";
    Choose(path);
    exportPredictionsText(nullptr);
    EXPECT_EQ(Read(path), "03 04 05 06 07 08+04\r\n");
}

TEST_F(HandOff, AWrittenFileIsConfirmedByName)
{
    Add(prediction(14025, 3));
    Add(prediction(14025, 7));
    const auto path = folder / "14025.txt";
    Choose(path);
    exportPredictionsText(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, L"导出完成");
    EXPECT_EQ(messages[0].second, L"已将 2 注预测保存到：\r\n" + path.wstring());

    seams.answer.reset(); // cancelled: nothing written, nothing to confirm
    exportPredictionsText(nullptr);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(HandOff, AnUnwritableFileIsReportedWithTheReason)
{
    Add(prediction(14025, 3));
    // The folder exists (the dialog insists on that), but the name is taken by a folder ...
    const auto taken = folder / "14025.txt";
    std::filesystem::create_directory(taken);
    Choose(taken);
    exportPredictionsText(nullptr);
    // ... or the folder takes no new files, even from root (/sys).
    Choose("/sys/14025.txt");
    exportPredictionsText(nullptr);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].first, L"导出失败");
    EXPECT_EQ(messages[0].second, exportFailureText(taken.wstring(), EISDIR));
    EXPECT_NE(messages[0].second.find(L"这个名称是一个文件夹。"), std::wstring::npos);
    EXPECT_EQ(messages[1].second, exportFailureText(L"/sys/14025.txt", EACCES));
    EXPECT_NE(messages[1].second.find(L"没有写入这个位置的权限。"), std::wstring::npos);
    EXPECT_TRUE(std::filesystem::is_directory(taken));
}

// The dialog starts in the user's documents folder, or at home when there is none.
TEST_F(HandOff, DefaultNameIsInTheDocumentsFolder)
{
    const CEnvironment home("HOME", folder.string());
    const CEnvironment config("XDG_CONFIG_HOME", (folder / "config").string()); // no user-dirs.dirs
    Add(prediction(14025, 3));
    std::filesystem::create_directory(folder / "Documents");
    exportPredictionsText(nullptr);
    std::filesystem::remove(folder / "Documents");
    exportPredictionsText(nullptr);
    ASSERT_EQ(seams.dialogs.size(), 2u);
    EXPECT_EQ(seams.dialogs[0].defaultName, (folder / "Documents" / "14025.txt").wstring());
    EXPECT_EQ(seams.dialogs[1].defaultName, (folder / "14025.txt").wstring());
}
