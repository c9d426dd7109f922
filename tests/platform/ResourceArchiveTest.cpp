#include "platform/dui/DirectUI.h"
#include "tests/platform/ZipFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::wstring wide(const std::string& path)
{
    return std::wstring(path.begin(), path.end());
}

std::string entry(const wchar_t* name)
{
    std::string bytes;
    if (!CPaintManagerUI::ReadResourceFile(name, bytes))
        return "(none)";
    return bytes;
}

// The archive is kept open between reads, yet every read sees the file that is at the path now.
TEST(ResourceArchive, ReadsSeeTheArchiveNowAtThePath)
{
    const std::string first = writeZipFixture({{"a.xml", "one"}, {"b.xml", "bee"}});
    CPaintManagerUI::SetResourceZip(wide(first).c_str());
    EXPECT_EQ(entry(L"a.xml"), "one");
    EXPECT_EQ(entry(L"missing.xml"), "(none)");
    EXPECT_EQ(entry(L"b.xml"), "bee");

    // Replaced by another archive under the same name, as an upgrade does.
    const std::string second = writeZipFixture({{"a.xml", "second"}});
    std::filesystem::rename(second, first);
    EXPECT_EQ(entry(L"a.xml"), "second");
    EXPECT_EQ(entry(L"b.xml"), "(none)");

    // Gone, then another archive chosen.
    std::filesystem::remove(first);
    EXPECT_EQ(entry(L"a.xml"), "(none)");
    const std::string third = writeZipFixture({{"a.xml", "three"}});
    CPaintManagerUI::SetResourceZip(wide(third).c_str());
    EXPECT_EQ(entry(L"a.xml"), "three");
    std::filesystem::remove(third);
}

} // namespace
