// A block of bytes written to a file whole or not at all.
#pragma once

#include <cstddef>
#include <filesystem>

// Writes the bytes to the target through a temporary file in the same
// folder that is renamed over it once all is written (AtomicFileWriter of
// file.h); a block of any size goes in pieces the file layer takes. Throws
// CFileException; after a failure the target is as it was and no temporary
// file is left.
void WriteBytesAtomically(const std::filesystem::path& target, const void* data, std::size_t size);
