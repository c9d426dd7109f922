/*
 * Reads one zip entry whole into memory through libzip, leaving bytes empty on failure.
 */
#include "platform/dui/internal/ResourceArchive.h"

#include <zip.h>

namespace {
constexpr zip_uint64_t maxResourceBytes = 16u * 1024u * 1024u;
}

bool readArchiveEntry(const std::string& archivePath, const std::string& name, std::string& bytes)
{
    bytes.clear();
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return false;
    bool ok = false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size is checked before the buffer is allocated; an entry without a known size or above
    // 16 MiB is refused.
    if (zip_stat(archive, name.c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
        stat.size <= maxResourceBytes) {
        if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0)) {
            bytes.resize(static_cast<std::size_t>(stat.size));
            const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
            // A short read counts as failure.
            ok = read >= 0 && static_cast<zip_uint64_t>(read) == stat.size;
            zip_fclose(file);
        }
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    if (!ok)
        bytes.clear();
    return ok;
}
