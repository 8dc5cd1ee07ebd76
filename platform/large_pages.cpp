#include "platform/large_pages.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

void KeepFreedMemoryForReuse() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void AdviseLargePages(const void* p, std::size_t bytes) {
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  if (p == nullptr || bytes < 4 * kLarge) return;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t from = (start + kLarge - 1) & ~(kLarge - 1);
  const std::uintptr_t to = (start + bytes) & ~(kLarge - 1);
  if (to <= from) return;
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

void* MapLargePageBlock() {
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  // Twice the room mapped, the 2 MiB-aligned part kept.
  void* raw = mmap(nullptr, 2 * kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t from = (at + kLarge - 1) & ~(kLarge - 1);
  if (from > at) munmap(raw, from - at);
  const std::uintptr_t end = at + 2 * kLarge;
  if (end > from + kLarge) munmap(reinterpret_cast<void*>(from + kLarge), end - from - kLarge);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(from), kLarge, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(from);
}

bool PrepareForWriting(const void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t kPage = 4096;
  if (p == nullptr || bytes < 2 * kPage) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t from = (start + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t to = (start + bytes) & ~(kPage - 1);
  return to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
  (void)p;
  (void)bytes;
  return false;
#endif
}

void ReserveHeapOnLargePages(std::size_t bytes, std::size_t readyBytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Blocks under the threshold past which a block gets pages of its own
  // (given back when freed), so that they come out of the heap itself.
  constexpr std::size_t kBlock = 24 * kMiB;
  if (bytes < 4 * kMiB) return;
  bytes = std::min(bytes, 192 * kMiB);
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
  std::vector<void*> blocks;
  for (std::size_t done = 0; done < bytes; done += kBlock) {
    void* p = std::malloc(kBlock);
    if (p == nullptr) break;
    blocks.push_back(p);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    spans.emplace_back(at, at + kBlock);
  }
  // Blocks that follow each other in the heap are advised as one span, so
  // that no large page is lost at their seams.
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> merged;
  for (const auto& s : spans) {
    if (!merged.empty() && s.first <= merged.back().second + 256)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  for (const auto& m : merged) AdviseLargePages(reinterpret_cast<const void*>(m.first), m.second - m.first);
  for (void* p : blocks) std::free(p);
#ifdef MADV_POPULATE_WRITE
  // The pages are faulted in from the start of the room, the order in which
  // allocations are carved out of it. Should the heap give the room back
  // meanwhile, the call only fails.
  if (readyBytes > 0 && !merged.empty()) {
    const std::uintptr_t from = merged.front().first;
    const std::size_t ready = std::min<std::size_t>(merged.front().second - from, readyBytes);
    std::thread([from, ready] { PrepareForWriting(reinterpret_cast<const void*>(from), ready); }).detach();
  }
#endif
}

}  // namespace platform
