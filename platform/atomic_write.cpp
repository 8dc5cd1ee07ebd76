/*
 * Both ways of writing hand WriteFileAtomically a callback that produces the content, so replacing
 * the target is left to that one writer.
 */
#include "platform/atomic_write.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/exceptions.h"
#include "platform/file.h"

void WriteBytesAtomically(const std::filesystem::path& target, const void* data, std::size_t size, SyncToDisk sync) {
  const auto* bytes = static_cast<const BYTE*>(data);
  WriteFileAtomically(
      target,
      [&](CFile& f) {
        std::size_t done = 0;
        while (done < size) {
          // Write takes a UINT count, so a piece is at most 1 GiB: 2.5 GiB goes as 1, 1 and 0.5.
          // Size 0 skips the loop and gives an empty file.
          const UINT chunk = static_cast<UINT>(std::min<std::size_t>(size - done, 1u << 30));
          f.Write(bytes + done, chunk);
          done += chunk;
        }
      },
      sync);
}

bool CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  // With ec, a failed status query gives false instead of throwing.
  if (!std::filesystem::is_regular_file(from, ec)) return false;
  CFile in;
  if (!in.Open(from, CFile::modeRead)) return false;
  try {
    WriteFileAtomically(to, [&](CFile& out) {
      std::vector<BYTE> buffer(1u << 16);
      for (UINT n; (n = in.Read(buffer.data(), static_cast<UINT>(buffer.size()))) > 0;) out.Write(buffer.data(), n);
    });
  } catch (const CException&) {
    // Other exceptions, such as std::bad_alloc from the buffer, still reach the caller.
    return false;
  }
  return true;
}

bool CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  if (std::filesystem::exists(to, ec)) return false;
  return CopyFileAtomically(from, to);
}
