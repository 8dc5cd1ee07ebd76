#include "platform/atomic_write.h"

#include <algorithm>
#include <system_error>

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

bool CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(from, ec) || fs::exists(to, ec)) return false;
  fs::path temp = to;
  temp += ".part";
  fs::remove(temp, ec);
  if (!fs::copy_file(from, temp, ec)) return false;
  fs::rename(temp, to, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}
