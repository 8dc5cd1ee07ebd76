// A block of bytes written to a file, or a file copied, whole or not at all.
#pragma once

#include <cstddef>
#include <filesystem>

// Writes the bytes to the target through a temporary file in the same
// folder that is renamed over it once all is written (AtomicFileWriter of
// file.h); a block of any size goes in pieces the file layer takes. Throws
// CFileException; after a failure the target is as it was and no temporary
// file is left.
void WriteBytesAtomically(const std::filesystem::path& target, const void* data, std::size_t size);

// Copies the file `from` to `to` when `to` does not exist yet, through the
// same writer: whole or not at all. False when the source is no file, the
// target exists or the copy failed (no temporary is left then).
bool CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to);
