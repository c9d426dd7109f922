/*
 * Turns a map of names and bytes into a zip archive in the temporary directory and returns its
 * path, even when the archive could not be opened, which is recorded as a test failure.
 */
#include "tests/platform/ZipFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

std::string writeZipFixture(const std::map<std::string, std::string>& files)
{
    static int serial = 0;
    // The process id separates test programs running side by side; the serial separates calls
    // within one.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("quorvel-platform-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".zip");
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    if (archive == nullptr)
        return path.string();
    for (const auto& [name, bytes] : files) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(archive), 0); // the buffers are read here, while files still holds them
    return path.string();
}
