#include "server/OwnerSecret.h"

#include "core/AsciiText.h"
#include "server/PredictionOutbox.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t secretBytes = 32;
std::atomic<unsigned> temporarySerial{0};

// Which file a path names and how it stands: another file in its place, or the same one written
// since, compares unequal.
struct CFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
};

CFileIdentity identityOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool operator==(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool operator==(const CFileIdentity& a, const CFileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified &&
           a.changed == b.changed;
}

struct CSecretRead {
    std::string text;        // the first line, at most a few hundred bytes
    CFileIdentity identity;  // of the file read, as it was while it was read
};

// Empty text when the file cannot be read (a symlink is not followed).
CSecretRead readSecretFile(const fs::path& file)
{
    CSecretRead read;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return read;
    struct stat info {};
    char buffer[256];
    const ssize_t got = ::fstat(fd, &info) == 0 ? ::read(fd, buffer, sizeof buffer) : -1;
    ::close(fd);
    if (got <= 0)
        return read;
    read.identity = identityOf(info);
    read.text.assign(buffer, static_cast<std::size_t>(got));
    read.text.erase(std::min(read.text.find('\n'), read.text.size()));
    return read;
}

std::string randomSecret()
{
    unsigned char bytes[secretBytes];
    std::size_t done = 0;
    while (done < sizeof bytes) {
        const ssize_t got = ::getrandom(bytes + done, sizeof bytes - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        done += static_cast<std::size_t>(got);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

// Writes `secret` whole to a temporary file, then puts it in place: by link, which fails when
// another process put its own there first, or by rename over a file that holds no secret.
bool keepSecret(const fs::path& file, const std::string& secret, bool replace)
{
    const fs::path temporary = file.parent_path() / (".owner-secret." + std::to_string(::getpid()) + "-" +
                                                     std::to_string(temporarySerial.fetch_add(1)) + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const std::string line = secret + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                         ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    const bool placed = written && closed &&
                        (replace ? ::rename(temporary.c_str(), file.c_str()) == 0
                                 : ::link(temporary.c_str(), file.c_str()) == 0);
    ::unlink(temporary.c_str());
    return placed;
}

// The secret this process took from its file, and that file as it was then. Guarded by keptMutex.
std::mutex keptMutex;
fs::path keptFile;
std::string keptSecret;
CFileIdentity keptIdentity;

// The secret in the file, kept for the next calls; empty when the file holds none.
std::string takeFromFile(const fs::path& file)
{
    const CSecretRead read = readSecretFile(file);
    if (!isOwnerSecret(read.text))
        return {};
    keptFile = file;
    keptSecret = read.text;
    keptIdentity = read.identity;
    return read.text;
}

// The kept secret while `file` is still the file it came from, unchanged; else empty.
std::string keptFor(const fs::path& file)
{
    struct stat info {};
    if (keptSecret.empty() || file != keptFile || ::lstat(file.c_str(), &info) != 0 ||
        !(identityOf(info) == keptIdentity))
        return {};
    return keptSecret;
}

} // namespace

bool isOwnerSecret(const std::string& text)
{
    if (text.size() != 2 * secretBytes)
        return false;
    for (char c : text)
        if (hexDigitValue(c) < 0)
            return false;
    return true;
}

fs::path ownerSecretFile()
{
    const fs::path outbox = outboxFolder();
    return outbox.empty() ? fs::path() : outbox.parent_path() / "owner-secret";
}

std::string ownerSecret()
{
    const fs::path file = ownerSecretFile();
    if (file.empty())
        return {};
    // Threads of this process ask one at a time. The file is read once and its secret kept:
    // later calls only look whether it is still that file, unchanged (one lstat, no read).
    std::lock_guard<std::mutex> lock(keptMutex);
    if (std::string kept = keptFor(file); !kept.empty())
        return kept;
    if (std::string kept = takeFromFile(file); !kept.empty())
        return kept;
    if (!makePrivateFolder(file.parent_path()))
        return {};
    const std::string made = randomSecret();
    if (made.empty())
        return {};
    // A file that appeared since the first read was made by another process: it is the secret,
    // never to be replaced.
    if (std::string kept = takeFromFile(file); !kept.empty())
        return kept;
    std::error_code error;
    const bool present = fs::exists(fs::symlink_status(file, error));
    keepSecret(file, made, present);
    // Whatever is in place now, ours or one another process put there at the same moment.
    return takeFromFile(file);
}
