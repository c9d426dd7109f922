// Reading one file out of the layout archive (a zip file, with libzip).
#pragma once

#include <string>

// The bytes of entry `name` (UTF-8) of the zip archive at `archivePath` (UTF-8). False, with
// `bytes` empty, when the archive cannot be opened, has no such entry, the entry is larger than
// 16 MiB or cannot be read whole.
bool readArchiveEntry(const std::string& archivePath, const std::string& name, std::string& bytes);
