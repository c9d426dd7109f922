// A folder of its own under the system's temporary folder, removed with everything in it.
// The constructor throws std::filesystem::filesystem_error when the folder cannot be made.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class CTempFolder {
public:
    CTempFolder()
    {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("quorvel-test-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    std::string File(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};
