#include "platform/dui/internal/ResourceArchive.h"

#include <mutex>
#include <sys/stat.h>
#include <zip.h>

namespace {
constexpr zip_uint64_t maxResourceBytes = 16u * 1024u * 1024u;

// The archive last read stays open for the next read, as long as the file at its path is still
// the same one (device, inode, size, modification time): a start-up reads several layouts and
// images from it, and each opening reads its whole directory again.
class COpenArchive {
public:
    ~COpenArchive() { Close(); }

    zip_t* For(const std::string& path)
    {
        struct stat now{};
        if (stat(path.c_str(), &now) != 0) {
            Close();
            return nullptr;
        }
        if (archive != nullptr && path == openPath && sameFile(now, opened))
            return archive;
        Close();
        int error = 0;
        archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
        if (archive != nullptr) {
            openPath = path;
            opened = now;
        }
        return archive;
    }

    void Close()
    {
        if (archive != nullptr)
            zip_discard(archive);
        archive = nullptr;
        openPath.clear();
    }

private:
    static bool sameFile(const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    }

    zip_t* archive = nullptr;
    std::string openPath;
    struct stat opened {};
};

std::mutex archiveMutex;
COpenArchive openArchive;
} // namespace

bool readArchiveEntry(const std::string& archivePath, const std::string& name, std::string& bytes)
{
    bytes.clear();
    const std::lock_guard<std::mutex> lock(archiveMutex);
    zip_t* archive = openArchive.For(archivePath);
    if (archive == nullptr)
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        stat.size > maxResourceBytes)
        return false; // no such entry, or too large
    bool ok = false;
    if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0)) {
        bytes.resize(static_cast<std::size_t>(stat.size));
        const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
        ok = read >= 0 && static_cast<zip_uint64_t>(read) == stat.size;
        zip_fclose(file);
    }
    if (!ok) {
        bytes.clear();
        openArchive.Close(); // a damaged archive is opened afresh next time
    }
    return ok;
}
