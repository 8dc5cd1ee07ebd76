// A block of bytes written to a file, or a file copied, whole or not at all.
#pragma once

#include <cstddef>
#include <filesystem>

#include "platform/file.h"

// Writes the bytes to the target through a temporary file in the same
// folder that is renamed over it once all is written (AtomicFileWriter of
// file.h); a block of any size goes in pieces the file layer takes. Throws
// CFileException; after a failure the target is as it was and no temporary
// file is left. SyncToDisk::kNo for files that are only a cache: the same
// rename, without waiting for the disk.
void WriteBytesAtomically(const std::filesystem::path& target, const void* data, std::size_t size,
                          SyncToDisk sync = SyncToDisk::kYes);

// Copies the file `from` over `to` through the same writer: whole or not at
// all. False when the source is no file or the copy failed (the target is
// then as it was, and no temporary is left).
bool CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// The same, only when `to` does not exist yet: false when it does.
bool CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to);
