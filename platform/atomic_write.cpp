#include "platform/atomic_write.h"

#include <algorithm>

#include "platform/file.h"

void WriteBytesAtomically(const std::filesystem::path& target, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  WriteFileAtomically(target, [&](CFile& f) {
    std::size_t done = 0;
    while (done < size) {
      const UINT chunk = static_cast<UINT>(std::min<std::size_t>(size - done, 1u << 30));
      f.Write(bytes + done, chunk);
      done += chunk;
    }
  });
}
