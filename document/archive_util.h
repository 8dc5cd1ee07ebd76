// Archive helpers of the document's readers.
#pragma once

#include <cstdint>

#include "platform/archive.h"

namespace docarchive {

// Fails with the archive's end-of-file error when count items of at least
// bytesEach bytes cannot fit in what remains of the stream.
inline void CheckCount(CArchive& ar, std::uint64_t count, std::size_t bytesEach) {
  ar.CheckCount(static_cast<ULONGLONG>(count), bytesEach);
}

}  // namespace docarchive
