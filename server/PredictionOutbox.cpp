#include "server/PredictionOutbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* suffix = ".form";
// A body is a short form; anything much larger in the folder is not one of ours.
constexpr std::uintmax_t maxBodyBytes = 4096;

std::atomic<unsigned> fileSerial{0};

// Makes the folder (and its parents) with mode 0700 where they do not exist yet.
bool makePrivateFolder(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return true;
    if (!folder.has_parent_path() || !makePrivateFolder(folder.parent_path()))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || fs::is_directory(folder, error);
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A name that sorts by the time it was made and never repeats within a machine.
std::string uniqueName()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    return "upload-" + std::to_string(micros) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(fileSerial.fetch_add(1));
}

} // namespace

fs::path outboxFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return fs::path(state) / "quorvel" / "outbox";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return fs::path(home) / ".local" / "state" / "quorvel" / "outbox";
    return {};
}

bool keepInOutbox(const std::string& body)
{
    const fs::path folder = outboxFolder();
    if (folder.empty() || !makePrivateFolder(folder))
        return false;
    const std::string name = uniqueName();
    const fs::path temporary = folder / ("." + name + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, body) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), (folder / (name + suffix)).c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::vector<COutboxUpload> outboxUploads()
{
    std::vector<COutboxUpload> uploads;
    const fs::path folder = outboxFolder();
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return uploads;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const fs::path& file = entry.path();
        if (file.extension() != suffix || !entry.is_regular_file(error) ||
            entry.file_size(error) > maxBodyBytes)
            continue;
        std::ifstream in(file, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad() || body.empty())
            continue;
        uploads.push_back({file, std::move(body)});
    }
    std::sort(uploads.begin(), uploads.end(), [](const COutboxUpload& a, const COutboxUpload& b) {
        return a.file.filename() < b.file.filename();
    });
    return uploads;
}

bool outboxHoldsUploads()
{
    return !outboxUploads().empty();
}

void removeFromOutbox(const COutboxUpload& upload)
{
    std::error_code ignored;
    fs::remove(upload.file, ignored);
}
