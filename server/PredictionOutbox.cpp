#include "server/PredictionOutbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char* suffix = ".form";
constexpr const char* temporarySuffix = ".tmp";
constexpr const char* lockName = ".delivery.lock";
// A body is a short form; anything much larger in the folder is not one of ours.
constexpr std::size_t maxBodyBytes = 4096;
// A temporary file this old whose writer holds no lock on it was left by a crash.
constexpr auto staleTemporaryAge = std::chrono::minutes(10);

std::atomic<unsigned> fileSerial{0};
std::mutex deliveryMutex; // one delivery at a time within the process
std::mutex problemMutex;
std::string lastProblem;

void noteProblem(const std::string& problem)
{
    std::lock_guard<std::mutex> lock(problemMutex);
    lastProblem = problem;
}

std::string problemOf(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

// Closes a descriptor when it goes out of scope.
class CDescriptor {
public:
    explicit CDescriptor(int descriptor) : fd(descriptor) {}
    ~CDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return fd; }
    int Release() { return std::exchange(fd, -1); }

private:
    int fd;
};

// Locks on whole files are open-file-description locks: like flock, they belong to one open of
// the file (so two opens within one process keep each other out too) and go when it is closed,
// also when the process is killed; unlike flock, they can be looked at without being taken.
bool lockWhole(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool lockedByAnother(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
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
    // The time comes first and has 16 digits, so text order is time order; process id and serial
    // separate names made in the same microsecond.
    return "upload-" + std::to_string(micros) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(fileSerial.fetch_add(1));
}

bool isUploadCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '=' || c == '&' || c == ',' || c == '|' ||
           c == '-';
}

// The upload a file holds: the form as written, without a record cut short at its end.
// Nothing when it is no upload of ours.
std::optional<std::string> wholeUpload(std::string body)
{
    static const std::string exports = "&exports=";
    const std::size_t entries = body.find(exports);
    if (body.rfind("day=", 0) != 0 || entries == std::string::npos ||
        !std::all_of(body.begin(), body.end(), isUploadCharacter))
        return std::nullopt;
    const std::size_t lastBar = body.rfind('|');
    if (lastBar == std::string::npos || lastBar < entries)
        return std::nullopt; // not one whole record
    body.resize(lastBar + 1);
    return body;
}

// Reads a waiting upload: a regular file (a symlink is not followed), opened and locked so that
// nobody else sends it meanwhile. `busy` when its maker (or another delivery) holds it.
struct CReadUpload {
    int fd = -1; // locked; the caller closes it
    std::optional<std::string> body;
    bool busy = false;
    bool unreadable = false; // no upload of ours: moved aside
};

CReadUpload readUpload(const fs::path& file, bool lockForSending)
{
    CReadUpload read;
    CDescriptor fd(::open(file.c_str(), (lockForSending ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        read.unreadable = errno == ELOOP; // a symlink
        read.busy = !read.unreadable;     // gone meanwhile, or not ours to read: not now
        return read;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        read.unreadable = true;
        return read;
    }
    if (lockForSending ? !lockWhole(fd.Get(), F_WRLCK) : lockedByAnother(fd.Get())) {
        read.busy = true;
        return read;
    }
    if (static_cast<std::size_t>(info.st_size) > maxBodyBytes) {
        read.unreadable = true;
        return read;
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    read.body = wholeUpload(std::move(bytes));
    read.unreadable = !read.body;
    read.fd = fd.Release();
    return read;
}

// The upload files of the folder, by name (oldest first).
std::vector<fs::path> uploadFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const fs::path& file = entry.path();
        const bool link = entry.is_symlink(error);
        if (file.extension() != suffix || (!link && entry.is_directory(error)))
            continue;
        files.push_back(file);
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return files;
}

// Moves a file (never what a symlink points to) into the refused folder, under a name not taken.
void moveAside(const fs::path& file)
{
    const fs::path refused = refusedFolder();
    if (refused.empty() || !makePrivateFolder(refused))
        return;
    fs::path target = refused / file.filename();
    for (int n = 1; ::access(target.c_str(), F_OK) == 0 || errno != ENOENT; ++n) {
        if (n > 1000)
            return;
        target = refused / (file.filename().string() + "." + std::to_string(n));
    }
    ::rename(file.c_str(), target.c_str());
}

// Temporary files left by writers that died before renaming them: old and unlocked.
void cleanStaleTemporaries(const fs::path& folder)
{
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const fs::path& file = entry.path();
        if (file.extension() != temporarySuffix || !entry.is_regular_file(error))
            continue;
        const auto written = entry.last_write_time(error);
        if (error || now - written < staleTemporaryAge)
            continue;
        CDescriptor fd(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.Get() >= 0 && lockWhole(fd.Get(), F_WRLCK))
            ::unlink(file.c_str());
    }
}

} // namespace

// Makes the folder (and its parents) with mode 0700 where they do not exist yet.
bool makePrivateFolder(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return true;
    if (!folder.has_parent_path() || !makePrivateFolder(folder.parent_path()))
        return false;
    // A failed mkdir still counts as success when the folder now exists, as when another process
    // made it in between.
    return ::mkdir(folder.c_str(), 0700) == 0 || fs::is_directory(folder, error);
}

fs::path outboxFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative path is ignored and HOME is tried next, so the outbox does not depend on the
    // working directory.
    if (state != nullptr && state[0] == '/')
        return fs::path(state) / "quorvel" / "outbox";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return fs::path(home) / ".local" / "state" / "quorvel" / "outbox";
    return {};
}

fs::path refusedFolder()
{
    const fs::path folder = outboxFolder();
    return folder.empty() ? folder : folder / "refused";
}

std::optional<COutboxFile> COutboxFile::Create(const std::string& body, std::string* problem)
{
    auto fail = [&](const std::string& why) -> std::optional<COutboxFile> {
        if (problem)
            *problem = why;
        noteProblem(why);
        return std::nullopt;
    };
    const fs::path folder = outboxFolder();
    if (folder.empty())
        return fail("no home folder");
    if (!makePrivateFolder(folder))
        return fail(problemOf(folder.c_str(), errno));
    const std::string name = uniqueName();
    const fs::path temporary = folder / ("." + name + temporarySuffix);
    CDescriptor fd(::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0)
        return fail(problemOf(folder.c_str(), errno));
    // Locked before it has its name, so no delivery ever sees it unlocked while it is made.
    const bool locked = lockWhole(fd.Get(), F_WRLCK);
    const bool written = locked && writeAll(fd.Get(), body) && ::fsync(fd.Get()) == 0;
    const int error = errno;
    const fs::path file = folder / (name + suffix);
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int renameError = written ? errno : error;
        ::unlink(temporary.c_str());
        return fail(problemOf(folder.c_str(), renameError));
    }
    noteProblem({});
    return COutboxFile(fd.Release(), file);
}

COutboxFile::COutboxFile(COutboxFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)), file(std::move(other.file))
{
}

COutboxFile& COutboxFile::operator=(COutboxFile&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = std::exchange(other.fd, -1);
        file = std::move(other.file);
    }
    return *this;
}

COutboxFile::~COutboxFile()
{
    if (fd >= 0)
        ::close(fd);
}

bool COutboxFile::Append(const std::string& text, std::string* problem)
{
    if (fd >= 0 && ::lseek(fd, 0, SEEK_END) >= 0 && writeAll(fd, text) && ::fsync(fd) == 0) {
        noteProblem({});
        return true;
    }
    const std::string why = problemOf(file.parent_path().c_str(), fd >= 0 ? errno : EBADF);
    if (problem)
        *problem = why;
    noteProblem(why);
    return false;
}

void COutboxFile::Remove()
{
    ::unlink(file.c_str()); // while still locked: nobody sends it once more
}

void COutboxFile::SetAside()
{
    moveAside(file);
}

bool keepInOutbox(const std::string& body)
{
    return COutboxFile::Create(body, nullptr).has_value();
}

namespace {

// The uploads that can be sent now, oldest first; with `firstOnly`, no more than the first.
std::vector<COutboxUpload> waitingUploads(bool firstOnly)
{
    std::vector<COutboxUpload> uploads;
    const fs::path folder = outboxFolder();
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return uploads;
    for (const fs::path& file : uploadFiles(folder)) {
        CReadUpload read = readUpload(file, false);
        if (read.fd >= 0)
            ::close(read.fd);
        if (read.body) {
            uploads.push_back({file, std::move(*read.body)});
            if (firstOnly)
                break;
        }
    }
    return uploads;
}

} // namespace

std::vector<COutboxUpload> outboxUploads()
{
    return waitingUploads(false);
}

bool outboxHoldsUploads()
{
    return !waitingUploads(true).empty();
}

void removeFromOutbox(const COutboxUpload& upload)
{
    std::error_code ignored;
    fs::remove(upload.file, ignored);
}

std::string outboxWriteProblem()
{
    std::lock_guard<std::mutex> lock(problemMutex);
    return lastProblem;
}

int deliverOutboxWith(UploadFate (*send)(const std::string& body))
{
    std::unique_lock<std::mutex> delivering(deliveryMutex, std::try_to_lock);
    const fs::path folder = outboxFolder();
    std::error_code error;
    if (!delivering.owns_lock() || folder.empty() || !fs::is_directory(folder, error))
        return 0;
    // One delivery over this outbox at a time, whichever process runs it.
    CDescriptor folderLock(::open((folder / lockName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (folderLock.Get() < 0 || !lockWhole(folderLock.Get(), F_WRLCK))
        return 0;
    cleanStaleTemporaries(folder);
    int taken = 0;
    for (const fs::path& file : uploadFiles(folder)) {
        CReadUpload read = readUpload(file, true);
        const CDescriptor fd(read.fd); // the file's lock lasts until it is dealt with
        if (read.busy)
            continue;
        if (read.unreadable) {
            moveAside(file);
            continue;
        }
        const UploadFate fate = send(*read.body);
        if (fate == UploadFate::later)
            break;
        if (fate == UploadFate::taken) {
            ::unlink(file.c_str());
            ++taken;
        } else {
            moveAside(file);
        }
    }
    return taken;
}
