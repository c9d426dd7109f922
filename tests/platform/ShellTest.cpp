// Only web addresses reach the browser; the save dialog's answer lands in the caller's buffer.
#include "platform/win/Application.h"
#include "platform/win/Shell.h"
#include "platform/win/SaveDialog.h"
#include "tests/support/NoticeLinkCases.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <gtest/gtest.h>

namespace {

// Checks which addresses ShellExecute passes on, how a failing opener is reported, and how
// GetSaveFileName turns an answer into the caller's buffer. The URL opener, the failure listener
// and the dialog answerer are global hooks: a test puts in its own, which refers to its local
// state, and it must be taken out before that state ends. The failure test starts a real child
// process and has to pump Qt's events to hear of its end. The SaveDialog fixture holds the request
// structure and its buffer, and Answer stands in for the person at the dialog.
TEST(Shell, OnlyHttpAndHttpsAddressesReachTheOpener)
{
    std::vector<std::wstring> opened;
    UrlOpener previous = setUrlOpener([&](const std::wstring& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        LPCWSTR url;
        bool opens;
    };
    const Case cases[] = {
        {L"http://127.0.0.1:8614/donate.html", true},
        {L"https://example.org/a?b=1&playcode=001-00-01|001-00-01&datalist=03%2C07%2309", true},
        {L"HTTPS://EXAMPLE.ORG/", true},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"ftp://example.org/", false},
        {L"/usr/bin/xterm", false},
        {L"example.org", false},
        {L"http://", false},
        {L"http:///path", false},
        {L"http://exa mple.org/", false},
        {L"http://example.org/\n--help", false},
        {L"", false},
    };
    for (const Case& k : cases) {
        opened.clear();
        // ShellExecute returns a handle that is really a number: above 32 means success, as on
        // Windows.
        const auto result =
            reinterpret_cast<INT_PTR>(ShellExecute(nullptr, L"open", k.url, nullptr, nullptr, SW_SHOWNORMAL));
        EXPECT_EQ(result > 32, k.opens) << std::wstring(k.url).size();
        EXPECT_EQ(opened.size(), k.opens ? 1u : 0u);
        if (k.opens) {
            EXPECT_EQ(opened[0], k.url);
        }
    }
    // The same links the data server's add-notice takes or refuses.
    for (const CNoticeLinkCase& k : noticeLinkCases) {
        const std::string narrow = k.url;
        const std::wstring url(narrow.begin(), narrow.end());
        EXPECT_EQ(isOpenableWebAddress(url), k.accepted) << narrow;
    }
    opened.clear();
    // Another verb than "open", or no address at all, must not reach the opener either.
    ShellExecute(nullptr, L"edit", L"https://example.org/", nullptr, nullptr, SW_SHOWNORMAL);
    ShellExecute(nullptr, L"open", nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_TRUE(opened.empty());
    setUrlOpener(previous);
}

// The desktop's opener, started for an address: the listener hears when it ended with an error
// (it found no browser), and only then. A stand-in xdg-open on the PATH says how it ends.
TEST(Shell, AnOpenerThatEndsWithAnErrorIsReported)
{
    ensureApplication();
    CTempFolder folder;
    const std::string bin = folder.File("bin");
    std::filesystem::create_directories(bin);
    const std::string marker = folder.File("ran");
    const char* oldPath = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer that getenv gave.
    const std::string previousPath = oldPath ? oldPath : "";
    setenv("PATH", (bin + ":" + previousPath).c_str(), 1); // the stand-in comes first
    std::vector<std::wstring> failed;
    OpenFailureListener previous = setOpenFailureListener([&](const std::wstring& url) { failed.push_back(url); });
    // The failing round comes first, then the one that succeeds and must stay unreported.
    for (const int exitCode : {4, 0}) {
        SCOPED_TRACE(exitCode);
        failed.clear();
        // A marker left by the first round would end the second round's wait before its script had
        // run.
        std::filesystem::remove(marker);
        {
            // The inner block closes the file, so the script is written out in full before it is
            // started. It records its first argument in the marker and ends with this round's exit
            // code.
            std::ofstream script(bin + "/xdg-open");
            script << "#!/bin/sh\necho \"$1\" > '" << marker << "'\nexit " << exitCode << "\n";
        }
        // A file made by ofstream has no execute permission.
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecute(nullptr, L"open", L"https://example.org/a?b=1", nullptr, nullptr, SW_SHOWNORMAL));
        EXPECT_GT(result, 32) << "the opener started";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // With exit code 4 the wait ends when the listener is called, with 0 when the marker
        // appears, and otherwise after ten seconds. The marker is written before the script exits,
        // so it does not yet prove that no report will follow.
        while (std::chrono::steady_clock::now() < end && failed.empty() &&
               !(exitCode == 0 && std::filesystem::exists(marker)))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Time for a report that should not come: the opener has ended well within it.
        const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < settle) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream ran(marker);
        std::string argument;
        std::getline(ran, argument);
        EXPECT_EQ(argument, "https://example.org/a?b=1");
        EXPECT_EQ(failed, exitCode == 0 ? std::vector<std::wstring>{}
                                        : std::vector<std::wstring>{L"https://example.org/a?b=1"});
    }
    // The listener refers to the local `failed`, so it must not outlast this test.
    setOpenFailureListener(previous);
    setenv("PATH", previousPath.c_str(), 1);
}

class SaveDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path().wstring();
        std::wstring name = folder + L"/14025.txt";
        name.copy(buffer, name.size());
        // copy() writes no terminator of its own.
        buffer[name.size()] = 0;
        ofn.lStructSize = sizeof(ofn);
        // Label and pattern alternate, each ended by a null, and an empty string ends the list;
        // the literal's own terminator supplies that last null.
        ofn.lpstrFilter = L"文本文件 (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer;
        // The length of `buffer` in characters. The buffer carries the proposed name in and the
        // chosen path out.
        ofn.nMaxFile = 520;
        ofn.lpstrDefExt = L"txt";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    }
    void TearDown() override { setSaveDialogAnswerer({}); }
    // No path plays the person cancelling. The lambda copies `path`, since it runs after Answer
    // has returned, and keeps the request for the test to look at.
    void Answer(std::optional<std::wstring> path)
    {
        setSaveDialogAnswerer([this, path](const CSaveDialogRequest& r) -> std::optional<CSaveDialogAnswer> {
            request = r;
            if (!path)
                return std::nullopt;
            // The answer counts filters from 0 while nFilterIndex counts from 1, so this 1 comes
            // back to the caller as 2.
            return CSaveDialogAnswer{*path, 1};
        });
    }

    std::wstring folder;
    wchar_t buffer[520] = {};
    OPENFILENAME ofn{};
    CSaveDialogRequest request;
};

TEST_F(SaveDialog, RequestCarriesFiltersNameAndOverwritePrompt)
{
    Answer(std::nullopt);
    EXPECT_FALSE(GetSaveFileName(&ofn));
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].first, L"文本文件 (*.txt)");
    EXPECT_EQ(request.filters[0].second, L"*.txt");
    EXPECT_EQ(request.filters[1].second, L"*.*");
    // The same shift the other way: SetUp's nFilterIndex of 1 becomes 0 in the request.
    EXPECT_EQ(request.selectedFilter, 0);
    EXPECT_EQ(request.defaultName, folder + L"/14025.txt");
    EXPECT_EQ(request.defaultExtension, L"txt");
    EXPECT_TRUE(request.overwritePrompt);
    EXPECT_EQ(std::wstring(buffer), folder + L"/14025.txt"); // cancelled: the buffer is unchanged
}

TEST_F(SaveDialog, DefaultExtensionIsAddedToANameWithoutOne)
{
    struct Case {
        std::wstring answer, result;
    };
    // The default extension goes only to a name that has none: "picks" becomes "picks.txt", while
    // "picks.csv" stays although it differs from the default.
    const Case cases[] = {
        {folder + L"/picks", folder + L"/picks.txt"},
        {folder + L"/picks.txt", folder + L"/picks.txt"},
        {folder + L"/picks.csv", folder + L"/picks.csv"},
    };
    for (const Case& k : cases) {
        Answer(k.answer);
        ASSERT_TRUE(GetSaveFileName(&ofn));
        EXPECT_EQ(std::wstring(buffer), k.result);
        EXPECT_EQ(ofn.nFilterIndex, 2u);
        // nFileOffset must point just past the last slash, so that what follows is the bare file
        // name.
        EXPECT_EQ(std::wstring(buffer + ofn.nFileOffset).find(L'/'), std::wstring::npos);
    }
}

// The dialog's own buttons and labels speak the user's language through Qt's translations
// (qt6-translations-l10n); a language without them leaves Qt's English.
TEST(SaveDialogLanguage, QtsOwnTextsComeInTheChosenLanguage)
{
    ASSERT_TRUE(useQtTranslations(L"zh_CN")) << "qt6-translations-l10n is missing";
    const QString save = QCoreApplication::translate("QFileDialog", "&Save");
    EXPECT_NE(save, QStringLiteral("&Save"));
    EXPECT_TRUE(save.contains(QStringLiteral("保存"))) << save.toStdString();
    // The failed choice must also drop the Chinese texts loaded above, so that the source text
    // comes back.
    EXPECT_FALSE(useQtTranslations(L"C"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Save"), QStringLiteral("&Save"));
}

TEST_F(SaveDialog, AnswersThatDoNotFitOrLackTheirFolderAreRefused)
{
    // The folder exists, so length alone is the reason here: over 600 characters do not fit into
    // 520.
    Answer(folder + L"/" + std::wstring(600, L'a') + L".txt");
    EXPECT_FALSE(GetSaveFileName(&ofn));
    // Short enough for the buffer, but its folder does not exist.
    Answer(folder + L"/no-such-folder-here/x.txt");
    EXPECT_FALSE(GetSaveFileName(&ofn));
}

} // namespace
