#include "server/OwnerSecret.h"

#include "core/AsciiText.h"
#include "server/PredictionOutbox.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t secretBytes = 32;
std::atomic<unsigned> temporarySerial{0};

// The first line of the file, at most a few hundred bytes; empty when it cannot be read.
std::string readSecretFile(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    char buffer[256];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    std::string text(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    return text.substr(0, text.find('\n'));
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
    if (std::string kept = readSecretFile(file); isOwnerSecret(kept))
        return kept;
    if (!makePrivateFolder(file.parent_path()))
        return {};
    const std::string made = randomSecret();
    if (made.empty())
        return {};
    // Threads of this process make it one at a time; and a file that appeared since the first read
    // was made by another process: it is the secret, never to be replaced.
    static std::mutex making;
    std::lock_guard<std::mutex> lock(making);
    if (std::string kept = readSecretFile(file); isOwnerSecret(kept))
        return kept;
    std::error_code error;
    const bool present = fs::exists(fs::symlink_status(file, error));
    keepSecret(file, made, present);
    // Whatever is in place now, ours or one another process put there at the same moment.
    const std::string placed = readSecretFile(file);
    return isOwnerSecret(placed) ? placed : std::string();
}
