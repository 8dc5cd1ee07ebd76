#include "platform/gfx/draw_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/large_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace gfx_detail {

namespace {

void pauseOnce() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// A lock held for short stretches by every painting thread at once: a
// thread that finds it taken first spins a few microseconds (the holder is
// usually done by then) before it sleeps. An ordinary mutex puts the
// thread to sleep at once, and waking it again costs far more than the
// stretch it waited for.
class SpinThenWaitMutex {
 public:
  void lock() {
    for (int i = 0; i < kSpins; ++i) {
      int expected = 0;
      if (m_state.load(std::memory_order_relaxed) == 0 &&
          m_state.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        return;
      pauseOnce();
    }
    // 2: taken, and someone may sleep on it.
    while (m_state.exchange(2, std::memory_order_acquire) != 0) m_state.wait(2, std::memory_order_relaxed);
  }
  void unlock() {
    if (m_state.exchange(0, std::memory_order_release) == 2) m_state.notify_one();
  }

 private:
  static constexpr int kSpins = 200;
  std::atomic<int> m_state{0};  // 0 free, 1 taken, 2 taken with sleepers
};

}  // namespace

// ---- coverage store

namespace {

// Blocks of 1 MiB carved in order by each thread. A block counts the
// coverages still in it, plus one while a thread carves it; the last to
// leave hands it back, and emptied blocks are kept for reuse up to a
// share of the cache's budget. Tables over a quarter block get blocks of
// their own from the allocator.
constexpr std::size_t kStoreBlock = std::size_t(1) << 20;

struct StoreBlock {
  std::atomic<std::int64_t> refs{0};
  std::size_t used = 0;
  StoreBlock* next = nullptr;
  bool mapped = false;  // taken from the system with its pages in place
};

constexpr std::size_t round16(std::size_t n) { return (n + 15) & ~std::size_t(15); }
constexpr std::size_t kBlockHead = round16(sizeof(StoreBlock));

// Before every table: its block (null when it has none) and its size.
struct TableHead {
  StoreBlock* block;
  std::size_t size;
};
static_assert(sizeof(TableHead) == 16);

class MaskStore {
 public:
  void* allocate(std::size_t n) {
    const std::size_t total = sizeof(TableHead) + round16(n);
    char* raw;
    StoreBlock* b = nullptr;
    if (total > kStoreBlock / 4) {
      raw = static_cast<char*>(::operator new(total));
      m_bytes.fetch_add(total, std::memory_order_relaxed);
    } else {
      Carving& c = carving();
      b = c.block;
      if (!b || b->used + total > kStoreBlock) {
        if (b) drop(b);
        b = c.block = take();
      }
      raw = reinterpret_cast<char*>(b) + b->used;
      b->used += total;
      b->refs.fetch_add(1, std::memory_order_relaxed);
      // The room the thread's next table will take (most are of a size) is
      // asked for now, to be written: a block's lines were last written a
      // frame or more ago, and the copy into them would wait for each.
      const std::size_t ahead = std::min(total, kStoreBlock - b->used);
      for (std::size_t at = 0; at < ahead; at += 64) __builtin_prefetch(raw + total + at, 1, 3);
    }
    new (raw) TableHead{b, total};
    return raw + sizeof(TableHead);
  }
  void release(void* p) {
    char* raw = static_cast<char*>(p) - sizeof(TableHead);
    const TableHead head = *reinterpret_cast<TableHead*>(raw);
    if (head.block) {
      drop(head.block);
    } else {
      m_bytes.fetch_sub(head.size, std::memory_order_relaxed);
      ::operator delete(raw);
    }
  }
  // Emptied blocks kept: at most this many bytes.
  void keep(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keep = bytes / kStoreBlock;
    while (m_freeCount > m_keep) freeOne();
  }
  std::size_t bytes() const { return m_bytes.load(std::memory_order_relaxed); }

 private:
  // The block a thread carves.
  struct Carving {
    StoreBlock* block = nullptr;
    ~Carving();
  };
  static Carving& carving() {
    thread_local Carving c;
    return c;
  }
  StoreBlock* take() {
    StoreBlock* b = nullptr;
    bool kept = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_free) {
        b = m_free;
        m_free = b->next;
        --m_freeCount;
      }
      kept = m_keep > 0;
    }
    if (!b) {
      // Blocks are worth their pages in place when emptied ones are kept
      // for reuse; with none kept they come and go as the allocator's.
      b = kept ? new (freshBlock()) StoreBlock : new (::operator new(kStoreBlock)) StoreBlock;
      b->mapped = kept;
      m_bytes.fetch_add(kStoreBlock, std::memory_order_relaxed);
    }
    b->used = kBlockHead;
    b->next = nullptr;
    b->refs.store(1, std::memory_order_relaxed);  // the carving thread's
    return b;
  }
  void drop(StoreBlock* b) {
    if (b->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    b->next = m_free;
    m_free = b;
    ++m_freeCount;
    while (m_freeCount > m_keep) freeOne();
  }
  void freeOne() {
    StoreBlock* b = m_free;
    m_free = b->next;
    --m_freeCount;
    const bool mapped = b->mapped;
    b->~StoreBlock();
    if (mapped) releaseBlock(b);
    else ::operator delete(b);
    m_bytes.fetch_sub(kStoreBlock, std::memory_order_relaxed);
  }
  // A fresh block comes from the system with its pages already in place:
  // one call for the whole block, where writing the coverages into it
  // would fault once per page (the first frame after a start fills tens of
  // blocks at once, on every painting thread). Blocks are cut from larger
  // stretches asked for on large pages: the first frame writes tens of
  // megabytes of coverage, and even pages put in place beforehand cost a
  // trap each when first written on some systems (virtual machines), one
  // per 2 MiB instead of one per 4 KiB.
  void* freshBlock() {
#if defined(__linux__) && defined(MAP_POPULATE)
    void* p = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_stretchMutex);
      if (m_stretchAt == m_stretchEnd) newStretch();
      if (m_stretchAt != m_stretchEnd) {
        p = m_stretchAt;
        m_stretchAt += kStoreBlock;
      }
    }
    if (p) {
      if (platform::PrepareForWriting(p, kStoreBlock)) return p;
      // Where the system does not make them ready, written a byte per page
      // here (as the mapping below puts them in place).
      for (std::size_t i = 0; i < kStoreBlock; i += 4096) static_cast<volatile char*>(p)[i] = 0;
      return p;
    }
    p = mmap(nullptr, kStoreBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
#else
    return ::operator new(kStoreBlock);
#endif
  }
#if defined(__linux__) && defined(MAP_POPULATE)
  // A stretch of kStretch bytes on a 2 MiB boundary, on large pages where
  // the system gives them; none (the stretch left empty) when it refuses.
  // Its blocks are handed back one by one, each unmapped on its own.
  static constexpr std::size_t kLargePage = std::size_t(2) << 20;
  static constexpr std::size_t kStretch = 8 * kLargePage;
  void newStretch() {
    void* raw = mmap(nullptr, kStretch + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return;
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t from = (at + kLargePage - 1) & ~(kLargePage - 1);
    if (from > at) munmap(raw, from - at);
    if (at + kLargePage > from) munmap(reinterpret_cast<void*>(from + kStretch), at + kLargePage - from);
    platform::AdviseLargePages(reinterpret_cast<const void*>(from), kStretch);
    m_stretchAt = reinterpret_cast<char*>(from);
    m_stretchEnd = m_stretchAt + kStretch;
  }
#endif
  static void releaseBlock(void* p) {
#if defined(__linux__) && defined(MAP_POPULATE)
    munmap(p, kStoreBlock);
#else
    ::operator delete(p);
#endif
  }

  std::mutex m_mutex;
  // The stretch fresh blocks are cut from: [m_stretchAt, m_stretchEnd).
  std::mutex m_stretchMutex;
  char* m_stretchAt = nullptr;
  char* m_stretchEnd = nullptr;
  StoreBlock* m_free = nullptr;
  std::size_t m_freeCount = 0;
  std::size_t m_keep = 64;
  std::atomic<std::size_t> m_bytes{0};
};

MaskStore& store() {
  static MaskStore* s = new MaskStore;  // lives for the process
  return *s;
}

MaskStore::Carving::~Carving() {
  if (block) store().drop(block);
}

}  // namespace

namespace {

// Gives a shared pointer its block (the counts and the KeptMask) with the
// coverage's tables behind it, all in one piece of the store: a kept
// coverage costs one carving and no call to the allocator.
template <class T>
struct KeptAllocator {
  using value_type = T;
  std::size_t tables = 0;  // bytes asked for behind the pointer's block
  char** tablesAt = nullptr;  // told where they start
  KeptAllocator(std::size_t t, char** at) : tables(t), tablesAt(at) {}
  template <class U>
  KeptAllocator(const KeptAllocator<U>& o) : tables(o.tables), tablesAt(o.tablesAt) {}
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= 16);
    const std::size_t head = round16(n * sizeof(T));
    char* p = static_cast<char*>(store().allocate(head + tables));
    *tablesAt = p + head;
    return reinterpret_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { store().release(p); }
  template <class U>
  bool operator==(const KeptAllocator<U>&) const { return true; }
};

}  // namespace

MaskPtr KeepMask(const gfx_raster::CoverageMask& mask) {
  using Run = gfx_raster::CoverageMask::Run;
  static_assert(alignof(Run) <= 16);
  const std::size_t runsAt = round16(mask.rows.size() * sizeof(std::uint32_t));
  const std::size_t covsAt = runsAt + round16(mask.runs.size() * sizeof(Run));
  const std::size_t tables = covsAt + mask.covs.size();
  char* p = nullptr;
  auto k = std::allocate_shared<KeptMask>(KeptAllocator<KeptMask>(tables, &p));
  static_cast<gfx_raster::MaskView&>(*k) = mask.data();
  k->size = round16(sizeof(KeptMask)) + tables;
  k->covCount = mask.covs.size();
  if (!mask.rows.empty()) std::memcpy(p, mask.rows.data(), mask.rows.size() * sizeof(std::uint32_t));
  if (!mask.runs.empty()) std::memcpy(p + runsAt, mask.runs.data(), mask.runs.size() * sizeof(Run));
  if (!mask.covs.empty()) std::memcpy(p + covsAt, mask.covs.data(), mask.covs.size());
  k->rows = reinterpret_cast<const std::uint32_t*>(p);
  k->runs = reinterpret_cast<const Run*>(p + runsAt);
  k->covs = reinterpret_cast<const std::uint8_t*>(p + covsAt);
  return k;
}

std::size_t MaskStoreBytes() { return store().bytes(); }

// ---- coverage cache

namespace {

struct Entry {
  MaskKey key;
  MaskPtr mask;
  std::uint64_t used = 0;
  MaskBox box;
};

// Entries in a vector, found through an open-addressing table of their
// indices (the keys are digests already: their low bits spread well).
struct MaskCache {
  SpinThenWaitMutex mutex;
  // A slot holds a few bits of its entry's key beside its index: a probe
  // passes the slots of other keys without reading their entries, each a
  // read from memory far apart.
  struct Slot {
    std::uint32_t entry = 0;  // entry index + 1, 0 for none
    std::uint32_t tag = 0;
  };
  static std::uint32_t tagOf(const MaskKey& k) { return static_cast<std::uint32_t>(k.b); }
  static constexpr std::size_t kEntriesAtOnce = std::size_t(1) << 16;
  std::vector<Entry> entries;
  std::vector<Slot> slotTable;
  // Where the table lies and its size less one, for fetching a key's slot
  // ahead of the lookup without the lock (a stale pair only fetches a line
  // for nothing); on a line of their own, away from what every lookup
  // writes.
  alignas(64) std::atomic<const Slot*> slotsAt{nullptr};
  std::atomic<std::size_t> slotMask{0};
  alignas(64) std::size_t bytes = 0;
  std::size_t budget = std::size_t(256) << 20;
  std::uint64_t clock = 0;

  std::size_t slotOf(const MaskKey& k) const {
    const std::size_t m = slotTable.size() - 1;
    const std::uint32_t tag = tagOf(k);
    std::size_t i = static_cast<std::size_t>(k.a) & m;
    while (slotTable[i].entry != 0 && !(slotTable[i].tag == tag && entries[slotTable[i].entry - 1].key == k)) i = (i + 1) & m;
    return i;
  }
  void published() {
    slotsAt.store(slotTable.empty() ? nullptr : slotTable.data(), std::memory_order_relaxed);
    slotMask.store(slotTable.empty() ? 0 : slotTable.size() - 1, std::memory_order_relaxed);
  }
  // Asks for the line of the key's first slot.
  void fetch(const MaskKey& k) const {
    const Slot* table = slotsAt.load(std::memory_order_relaxed);
    if (table) __builtin_prefetch(table + (static_cast<std::size_t>(k.a) & slotMask.load(std::memory_order_relaxed)));
  }
  Entry* find(const MaskKey& k) {
    if (slotTable.empty()) return nullptr;
    const std::uint32_t e = slotTable[slotOf(k)].entry;
    return e ? &entries[e - 1] : nullptr;
  }
  void rebuild(std::size_t capacity) {
    std::size_t n = 1024;
    while (n < capacity * 2) n *= 2;
    slotTable.assign(n, Slot{});
    published();
    for (std::size_t i = 0; i < entries.size(); ++i)
      slotTable[slotOf(entries[i].key)] = Slot{static_cast<std::uint32_t>(i + 1), tagOf(entries[i].key)};
  }
  // Coverages a trim drops go to `dropped`, to be let go of once the lock
  // is released.
  void insert(const MaskKey& k, MaskPtr mask, std::vector<MaskPtr>& dropped) {
    if (Entry* e = find(k)) {
      e->used = ++clock;
      return;
    }
    if ((entries.size() + 1) * 2 > slotTable.size()) rebuild(entries.size() + 1);
    // Room for a drawing's worth of entries at once: a cache filled by
    // the first frame is not copied at every doubling, each copy writing
    // fresh pages while every painting thread waits at the lock. Pages of
    // the room left unused are never touched.
    if (entries.capacity() == entries.size() && entries.size() < kEntriesAtOnce) entries.reserve(kEntriesAtOnce);
    bytes += mask->bytes();
    const MaskBox box = BoxOf(*mask);
    entries.push_back(Entry{k, std::move(mask), ++clock, box});
    slotTable[slotOf(k)] = Slot{static_cast<std::uint32_t>(entries.size()), tagOf(k)};
    trim(dropped);
  }
  // With `keepTable`, the table keeps its size: a cache refilled at once
  // (the first frame after a zoom) is not rebuilt at every doubling, each
  // rebuild holding every painting thread at the lock.
  void clear(bool keepTable) {
    entries.clear();
    if (keepTable) std::fill(slotTable.begin(), slotTable.end(), Slot{});
    else std::vector<Slot>().swap(slotTable);
    published();
    bytes = 0;
  }
  // Drops the longest unused entries until a quarter of the budget is free.
  // Every use takes a new tick of the clock, so the entries last used up to
  // some tick are exactly those to drop. That tick is found among small
  // copies of the entries' ticks and sizes, partly ordered a slice at a
  // time (the oldest first, each slice sized from the mean entry), instead
  // of sorting every entry while every thread waits for the lock.
  void trim(std::vector<MaskPtr>& dropped) {
    if (bytes <= budget || entries.empty()) return;
    const std::size_t excess = bytes - (budget - budget / 4);
    struct Age {
      std::uint64_t used;
      std::size_t bytes;
    };
    thread_local std::vector<Age> ages;
    ages.clear();
    ages.reserve(entries.size());
    for (const Entry& e : entries) ages.push_back(Age{e.used, e.mask->bytes()});
    const auto older = [](const Age& x, const Age& y) { return x.used < y.used; };
    const std::size_t mean = std::max<std::size_t>(1, bytes / entries.size());
    std::size_t freed = 0, from = 0;
    std::uint64_t last = 0;  // the last tick dropped
    while (freed < excess && from < ages.size()) {
      const std::size_t want = std::max<std::size_t>(1, (excess - freed + mean - 1) / mean);
      const std::size_t k = std::min(ages.size() - from, want);
      const auto first = ages.begin() + static_cast<std::ptrdiff_t>(from);
      const auto end = first + static_cast<std::ptrdiff_t>(k);
      std::nth_element(first, end - 1, ages.end(), older);
      std::sort(first, end, older);
      for (auto a = first; a != end && freed < excess; ++a) {
        freed += a->bytes;
        last = a->used;
      }
      from += k;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].used <= last) {
        bytes -= entries[i].mask->bytes();
        dropped.push_back(std::move(entries[i].mask));
      } else {
        if (kept != i) entries[kept] = std::move(entries[i]);
        ++kept;
      }
    }
    entries.resize(kept);
    rebuild(entries.size());
  }
};

MaskCache& cache() {
  static MaskCache* c = new MaskCache;  // lives for the process
  return *c;
}

}  // namespace

void FetchCachedMask(const MaskKey& key) { cache().fetch(key); }

MaskPtr CachedMask(const MaskKey& key, MaskBox* box) {
  MaskCache& c = cache();
  std::lock_guard<SpinThenWaitMutex> lock(c.mutex);
  Entry* e = c.find(key);
  if (!e) return nullptr;
  e->used = ++c.clock;
  if (box) *box = e->box;
  return e->mask;
}

namespace {

// Traces the job's coverage and keeps it in the store (not yet in the
// cache).
void traceJob(RasterJob& job) {
  // Traced in storage the thread keeps, then kept at its exact size: one
  // allocation per table instead of one per growth step.
  thread_local gfx_raster::CoverageMask traced;
  const gfx_raster::Outline* outline = &job.outline;
  if (job.trace.build) {
    // The outline a builder is given is as a new one, whatever the thread
    // built before: a builder leaves the settings it has no use for as
    // they come.
    thread_local gfx_raster::Outline built;
    built.reset();
    job.trace.build(job.trace, built);
    outline = &built;
  }
  if (job.kind == RasterJob::Kind::Hairline) {
    gfx_raster::CoverHairlines(*outline, job.paint.antialias, job.stroke.endCap != gfx_raster::Cap::Flat, job.area,
                               traced);
  } else if (job.kind == RasterJob::Kind::Stroke && !job.paint.antialias &&
             gfx_raster::CoverThinPlainStroke(*outline, job.stroke, job.area, traced)) {
    // A thin plain pen: its pixels set piece by piece, no outline built.
  } else {
    thread_local gfx_raster::EdgeList edges;
    edges.clear();
    if (job.kind == RasterJob::Kind::Fill) gfx_raster::AppendFillEdges(*outline, edges);
    else gfx_raster::AppendStrokeEdges(*outline, job.stroke, edges);
    gfx_raster::CoverEdges(edges, job.paint.antialias, job.paint.evenOdd, job.area, traced);
  }
  job.mask = KeepMask(traced);
  job.maskBox = BoxOf(*job.mask);
}

// Keeps the jobs' coverages in the cache, under one lock.
void cacheJobs(RasterJob* const* jobs, int count) {
  MaskCache& c = cache();
  thread_local std::vector<MaskPtr> dropped;
  // The keys' slots are fetched together before the lock is taken: each is
  // a read far from the last, waited for one after the other under the
  // lock otherwise.
  for (int i = 0; i < count; ++i) c.fetch(jobs[i]->key);
  {
    std::lock_guard<SpinThenWaitMutex> lock(c.mutex);
    if (c.budget == 0) return;
    for (int i = 0; i < count; ++i) c.insert(jobs[i]->key, jobs[i]->mask, dropped);
    // The entries the next group will write, asked for now (written one
    // after the other, by whichever thread traced them).
    if (c.entries.capacity() >= c.entries.size() + static_cast<std::size_t>(2 * count)) {
      const char* next = reinterpret_cast<const char*>(c.entries.data() + c.entries.size());
      const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(Entry);
      for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(next + at, 1, 3);
    }
  }
  dropped.clear();
}

}  // namespace

MaskPtr JobMask(RasterJob& job) {
  if (job.mask) return job.mask;
  if (auto m = CachedMask(job.key, &job.maskBox)) return job.mask = m;
  traceJob(job);
  RasterJob* one = &job;
  cacheJobs(&one, 1);
  return job.mask;
}

void SetMaskCacheBudget(std::size_t bytes) {
  MaskCache& c = cache();
  std::vector<MaskPtr> dropped;
  {
    std::lock_guard<SpinThenWaitMutex> lock(c.mutex);
    dropped.reserve(c.entries.size());
    for (Entry& e : c.entries) dropped.push_back(std::move(e.mask));
    c.clear(bytes > 0);
    c.budget = bytes;
  }
  // Forgetting a full cache (every path's coverage) lets go of tens of
  // thousands of coverages, each a read far from the last: spread over the
  // painting threads, outside the lock (a painting thread may need it to
  // finish what it has in hand).
  constexpr std::size_t kDropSlice = 2048;
  ParallelFor(static_cast<int>((dropped.size() + kDropSlice - 1) / kDropSlice), [&](int k) {
    const std::size_t first = static_cast<std::size_t>(k) * kDropSlice;
    const std::size_t last = std::min(dropped.size(), first + kDropSlice);
    for (std::size_t i = first; i < last; ++i) dropped[i].reset();
  });
  store().keep(bytes / 4);
}

std::size_t MaskCacheBytes() {
  MaskCache& c = cache();
  std::lock_guard<SpinThenWaitMutex> lock(c.mutex);
  return c.bytes;
}

// ---- threads

namespace {

class Pool;
// The pool a painting thread belongs to (null on other threads).
thread_local Pool* t_pool = nullptr;

class Pool {
 public:
  explicit Pool(int workers) {
    for (int i = 0; i < workers; ++i) m_threads.emplace_back([this] { work(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop.store(true, std::memory_order_relaxed);
    }
    wake(true);
    for (std::thread& t : m_threads) t.join();
  }
  int workers() const { return static_cast<int>(m_threads.size()); }

  // A piece of work taken by the first thread free, the caller going on.
  struct Task {
    void (*fn)(void*, std::size_t, std::size_t);
    void* context;
    std::size_t first, last;
  };
  void post(const Task& t) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_tasks.push_back(t);
      m_queued.store(m_tasks.size(), std::memory_order_relaxed);
    }
    wake(false);
  }
  // Runs one posted task of `context` on the caller; false when none waits.
  bool runOne(void* context) {
    Task t;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [&](const Task& k) { return k.context == context; });
      if (it == m_tasks.end()) return false;
      t = *it;
      m_tasks.erase(it);
      m_queued.store(m_tasks.size(), std::memory_order_relaxed);
    }
    t.fn(t.context, t.first, t.last);
    return true;
  }

  void run(int count, const std::function<void(int)>& fn) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_fn = &fn;
      m_count = count;
      m_next.store(0);
      m_busy = static_cast<int>(m_threads.size());
      m_generation.store(m_generation.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    wake(true);
    drain();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_busy == 0; });
    m_fn = nullptr;
  }

 private:
  void drain() {
    for (;;) {
      const int i = m_next.fetch_add(1);
      if (i >= m_count) return;
      (*m_fn)(i);
    }
  }
  void work() {
    t_pool = this;
    std::uint64_t seen = 0;
    for (;;) {
      awaitWork(seen);
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!(m_stop || m_generation != seen || !m_tasks.empty())) {
          // Sleeps until the count of news moves past what it was while
          // the lock showed nothing to do.
          const std::uint32_t news = m_news.load(std::memory_order_relaxed);
          lock.unlock();
          m_sleepers.fetch_add(1);
          m_news.wait(news);
          m_sleepers.fetch_sub(1);
          lock.lock();
        }
        if (m_generation == seen) {
          // Posted work first goes out even when stopping: its owner waits for it.
          if (m_tasks.empty()) return;
          const Task t = m_tasks.front();
          m_tasks.pop_front();
          m_queued.store(m_tasks.size(), std::memory_order_relaxed);
          lock.unlock();
          t.fn(t.context, t.first, t.last);
          continue;
        }
        seen = m_generation;
      }
      drain();
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_busy;
      }
      m_done.notify_one();
    }
  }

  // Tells the threads that something changed under the lock: wakes one
  // sleeping thread (all), and makes any thread about to sleep look again.
  // Waking goes through a counter rather than a condition variable: a
  // condition variable's signal can itself wait for threads still on their
  // way out of an earlier wait, and the caller posts a group every few
  // dozen paths.
  void wake(bool all) {
    m_news.fetch_add(1);
    if (m_sleepers.load() == 0) return;
    if (all) m_news.notify_all();
    else m_news.notify_one();
  }

  // A thread out of work watches for more for a few tens of microseconds
  // before it sleeps: while the caller queues, the next group comes that
  // soon, and a thread put to sleep and woken for every group costs both
  // sides far more (the caller's wake-up call is in the way of queueing).
  void awaitWork(std::uint64_t seen) const {
    const auto idle = [&] {
      return m_queued.load(std::memory_order_relaxed) == 0 && m_generation.load(std::memory_order_relaxed) == seen &&
             !m_stop.load(std::memory_order_relaxed);
    };
    if (!idle()) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kIdleSpinMicroseconds);
    for (;;) {
      for (int i = 0; i < 32; ++i) {
        if (!idle()) return;
        pauseOnce();
      }
      if (std::chrono::steady_clock::now() >= until) return;
    }
  }
  static constexpr int kIdleSpinMicroseconds = 30;

  std::vector<std::thread> m_threads;
  std::deque<Task> m_tasks;
  std::mutex m_mutex;
  std::condition_variable m_done;
  std::atomic<std::uint32_t> m_news{0};  // moves on with every change the threads wait for
  std::atomic<int> m_sleepers{0};
  const std::function<void(int)>* m_fn = nullptr;
  std::atomic<int> m_next{0};
  int m_count = 0;
  int m_busy = 0;
  // Changed under the lock; read without it only by a thread watching for
  // work.
  std::atomic<std::size_t> m_queued{0};  // tasks waiting
  std::atomic<std::uint64_t> m_generation{0};
  std::atomic<bool> m_stop{false};
};

int defaultThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(n == 0 ? 1u : n, 1u, 8u));
}

std::mutex g_poolMutex;
int g_threads = 0;  // 0: not chosen yet
std::unique_ptr<Pool> g_pool;

}  // namespace

void SetRasterThreads(int count) {
  std::lock_guard<std::mutex> lock(g_poolMutex);
  g_threads = std::clamp(count, 1, 64);
  if (g_pool && g_pool->workers() != g_threads - 1) g_pool.reset();
}

int RasterThreads() {
  std::lock_guard<std::mutex> lock(g_poolMutex);
  if (g_threads == 0) g_threads = defaultThreads();
  return g_threads;
}

namespace {
// Set on the caller while its ParallelFor runs: a ParallelFor started from
// within one (or from a painting thread) runs on its own thread, since the
// pool is already taken and waits for this very thread.
thread_local bool t_inParallelFor = false;
}  // namespace

void ParallelFor(int count, const std::function<void(int)>& fn) {
  if (t_pool != nullptr || t_inParallelFor || count <= 1 || RasterThreads() <= 1) {
    for (int i = 0; i < count; ++i) fn(i);
    return;
  }
  std::lock_guard<std::mutex> lock(g_poolMutex);
  if (!g_pool) g_pool = std::make_unique<Pool>(g_threads - 1);
  t_inParallelFor = true;
  struct Reset {
    ~Reset() { t_inParallelFor = false; }
  } reset;
  g_pool->run(count, fn);
}

namespace {

// Hands fn(context, first, last) to the painting threads; false when the
// caller paints alone.
bool Post(void (*fn)(void*, std::size_t, std::size_t), void* context, std::size_t first, std::size_t last) {
  std::lock_guard<std::mutex> lock(g_poolMutex);
  if (g_threads == 0) g_threads = defaultThreads();
  if (g_threads <= 1) return false;
  if (!g_pool) g_pool = std::make_unique<Pool>(g_threads - 1);
  g_pool->post(Pool::Task{fn, context, first, last});
  return true;
}

// Hands work on from a task: straight to the painting thread's own pool
// (the caller may hold the pool's lock in ParallelFor, waiting for this
// thread), else as Post does.
bool PostFromTask(void (*fn)(void*, std::size_t, std::size_t), void* context, std::size_t first, std::size_t last) {
  if (t_pool) {
    t_pool->post(Pool::Task{fn, context, first, last});
    return true;
  }
  return Post(fn, context, first, last);
}

// Runs on the caller a task of `context` no thread has taken yet.
bool RunPosted(void* context) {
  Pool* pool;
  {
    std::lock_guard<std::mutex> lock(g_poolMutex);
    pool = g_pool.get();
  }
  return pool && pool->runOne(context);
}

}  // namespace

// ---- queue

namespace {
constexpr int kBandRows = 32;
// Jobs handed to a painting thread at a time while the queue fills.
constexpr std::size_t kTraceGroup = 16;
constexpr std::size_t kStorageBlock = std::size_t(1) << 20;
}  // namespace

DrawQueue::~DrawQueue() {
  waitForTraces();
  waitForPaint();
}

void* DrawQueue::keep(const void* data, std::size_t bytes) {
  const std::size_t need = (bytes + 15) & ~std::size_t(15);
  while (m_storageAt < m_storage.size() && m_storage[m_storageAt].used + need > m_storage[m_storageAt].size) {
    ++m_storageAt;
  }
  if (m_storageAt == m_storage.size()) {
    Storage s;
    s.size = std::max(kStorageBlock, need);
    s.bytes.reset(new unsigned char[s.size]);
    m_storage.push_back(std::move(s));
  }
  Storage& s = m_storage[m_storageAt];
  unsigned char* at = s.bytes.get() + s.used;
  s.used += need;
  if (bytes) std::memcpy(at, data, bytes);
  return at;
}

void DrawQueue::traceFrom(std::size_t first, std::size_t last) {
  RasterJob* traced[kTraceGroup];
  int count = 0;
  for (std::size_t i = first; i < last; ++i) {
    RasterJob& job = m_shapes[i];
    if (job.mask) continue;  // traced by a group already
    // The jobs after this one, queued long before (their lines far from
    // the processor by now), are asked for while this one is traced: the
    // one after next, the parts tracing reads first and the coverage it
    // sets last; the next one (asked for so the last time round), the
    // points it is traced from.
    if (i + 2 < last) {
      const RasterJob& later = m_shapes[i + 2];
      __builtin_prefetch(&later.kind);
      __builtin_prefetch(&later.trace);
      __builtin_prefetch(reinterpret_cast<const char*>(&later.trace) + 64);
      __builtin_prefetch(&later.stroke);
      __builtin_prefetch(&later.mask, 1);
    }
    if (i + 1 < last) {
      const TraceSource& next = m_shapes[i + 1].trace;
      if (next.build) {
        const char* points = reinterpret_cast<const char*>(next.points);
        const std::size_t bytes = std::min<std::size_t>(next.count * 2 * sizeof(float), 1024);
        for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(points + at);
        __builtin_prefetch(next.kinds);
      }
    }
    traceJob(job);
    traced[count++] = &job;
    if (count == static_cast<int>(kTraceGroup)) {
      cacheJobs(traced, count);
      count = 0;
    }
  }
  if (count > 0) cacheJobs(traced, count);
}

void DrawQueue::waitForTraces() {
  while (RunPosted(this)) {
  }
  for (int left = m_tracing.load(std::memory_order_acquire); left != 0; left = m_tracing.load(std::memory_order_acquire))
    m_tracing.wait(left, std::memory_order_acquire);
}

namespace {

// Sets the run's stamps that meet the clip's rows, in order.
void StampEach(const PixelStamp& like, const StampRun& run, const gfx_raster::Target& target,
               const gfx_raster::Clip& clip) {
  const int top = std::max({clip.top, like.box.top, 0}), bottom = std::min({clip.bottom, like.box.bottom, target.height});
  if (top >= bottom) return;
  PixelStamp one = like;
  one.run = nullptr;
  const gfx_raster::Clip* boxes = run.boxes.data();
  // What the stamps whose first row within the limit lies in this band
  // touch: the limit is the box the run was queued with, within the clip's
  // columns.
  const int limitTop = like.box.top, limitBottom = like.box.bottom;
  int tl = INT_MAX, tt = INT_MAX, tr = INT_MIN, tb = INT_MIN;
  for (const StampRun::Placed& p : run.placed) {
    const gfx_raster::Clip& b = boxes[p.trace];
    if (p.dy + b.bottom <= top || p.dy + b.top >= bottom) continue;
    one.pixels = run.traces[p.trace];
    one.dx = p.dx;
    one.dy = p.dy;
    one.box = gfx_raster::Clip{b.left + p.dx, b.top + p.dy, b.right + p.dx, b.bottom + p.dy};
    Stamp(one, target, clip);
    const int l = std::max(one.box.left, clip.left), r = std::min(one.box.right, clip.right);
    const int t = std::max(one.box.top, limitTop), bt = std::min(one.box.bottom, limitBottom);
    if (l < r && t < bt && t >= clip.top && t < clip.bottom) {
      tl = std::min(tl, l), tt = std::min(tt, t);
      tr = std::max(tr, r), tb = std::max(tb, bt);
    }
  }
  if (tr <= tl) return;
  auto lower = [](std::atomic<int>& a, int v) {
    for (int now = a.load(std::memory_order_relaxed); v < now && !a.compare_exchange_weak(now, v, std::memory_order_relaxed);) {
    }
  };
  auto raise = [](std::atomic<int>& a, int v) {
    for (int now = a.load(std::memory_order_relaxed); v > now && !a.compare_exchange_weak(now, v, std::memory_order_relaxed);) {
    }
  };
  lower(run.touchedLeft, tl);
  lower(run.touchedTop, tt);
  raise(run.touchedRight, tr);
  raise(run.touchedBottom, tb);
}

}  // namespace

void Stamp(const PixelStamp& stamp, const gfx_raster::Target& target, const gfx_raster::Clip& clip) {
  if (stamp.run) return StampEach(stamp, *stamp.run, target, clip);
  if (!stamp.pixels) return;
  const int l = std::max({clip.left, stamp.box.left, 0}), r = std::min({clip.right, stamp.box.right, target.width});
  const int t = std::max({clip.top, stamp.box.top, 0}), b = std::min({clip.bottom, stamp.box.bottom, target.height});
  if (l >= r || t >= b) return;
  if (stamp.mix) {
    for (const StampPixel& p : *stamp.pixels) {
      const int x = p.x + stamp.dx, y = p.y + stamp.dy;
      if (x < l || x >= r || y < t || y >= b) continue;
      std::uint32_t& dst = target.bits[static_cast<std::ptrdiff_t>(y) * target.stride + x];
      dst = stamp.mix(stamp.rop, p.gap ? stamp.gapColor : stamp.color, dst);
    }
    return;
  }
  for (const StampPixel& p : *stamp.pixels) {
    const int x = p.x + stamp.dx, y = p.y + stamp.dy;
    if (x < l || x >= r || y < t || y >= b) continue;
    target.bits[static_cast<std::ptrdiff_t>(y) * target.stride + x] = p.gap ? stamp.gapColor : stamp.color;
  }
}

[[gnu::always_inline]] inline DrawQueue::Queued& DrawQueue::startJob(const gfx_raster::Target& target) {
  if (!m_jobs.empty() && (target.bits != m_target.bits || target.stride != m_target.stride)) flush();
  m_target = target;
  // Traced where it stands while the queue fills: room for every job is
  // made at once, so none moves.
  if (m_jobs.capacity() < kMaxJobs) m_jobs.reserve(kMaxJobs);
  if (m_shapes.capacity() < kMaxJobs) m_shapes.reserve(kMaxJobs);
  return m_jobs.emplace_back();
}

[[gnu::always_inline]] inline void DrawQueue::endJob(std::size_t jobs) {
  // Outlines are kept until the batch is traced; a bounded batch keeps
  // that memory small. Short of that, the queue is painted behind only
  // when the painting threads are done with the last batch: the caller
  // does not wait for them.
  if (m_jobs.size() >= kMaxJobs || m_points >= (1u << 20) ||
      (m_jobs.size() >= jobs && m_bandTasks.load(std::memory_order_relaxed) == 0))
    paintBehind();
}

void DrawQueue::push(RasterJob&& job, const gfx_raster::Target& target, std::vector<StampPixel>* pixels) {
  Queued& queued = startJob(target);
  if (pixels) {
    m_pixels.push_back(std::move(*pixels));
    job.stamp.pixels = &m_pixels.back();
  }
  m_points += job.outline.points().size() + (job.trace.build ? 64 : 0);
  queued.clip = job.clip;
  queued.paint = job.paint;
  queued.maskBox = job.maskBox;
  queued.stamp = job.stamp;
  if (job.mask || job.stamp.pixels) {
    queued.mask = std::move(job.mask);
  } else {
    m_shapes.push_back(std::move(job));
    queued.shape = static_cast<std::uint32_t>(m_shapes.size());
  }
  if (m_shapes.size() - m_handedOut >= kTraceGroup) {
    auto run = [](void* q, std::size_t first, std::size_t last) {
      auto* queue = static_cast<DrawQueue*>(q);
      queue->traceFrom(first, last);
      if (queue->m_tracing.fetch_sub(1, std::memory_order_acq_rel) == 1) queue->m_tracing.notify_all();
    };
    m_tracing.fetch_add(1, std::memory_order_relaxed);
    if (!Post(run, this, m_handedOut, m_shapes.size())) {
      m_tracing.fetch_sub(1, std::memory_order_relaxed);
      m_refusedFrom = std::min(m_refusedFrom, m_handedOut);
    }
    m_handedOut = m_shapes.size();
  }
  // Shapes are painted behind in smaller batches: the painting threads,
  // mostly idle while the caller queues, paint the last of them while the
  // caller goes on with what follows the shapes (marks, rings), and the
  // flush is left little more than that.
  endJob(kPaintBehindJobs);
}

void DrawQueue::pushStamp(const PixelStamp& stamp, const gfx_raster::Clip& clip, const gfx_raster::Target& target) {
  Queued& queued = startJob(target);
  queued.clip = clip;
  queued.stamp = stamp;
  endJob(kMaxJobs);
}

void DrawQueue::pushStampRun(StampRun& run, const PixelStamp& stamp, const gfx_raster::Clip& clip,
                             const gfx_raster::Target& target) {
  // Another target first paints what is queued for the last (the run kept
  // here must not go with it).
  if (!m_jobs.empty() && (target.bits != m_target.bits || target.stride != m_target.stride)) flush();
  m_runs.emplace_back().placed.swap(run.placed);
  StampRun& kept = m_runs.back();
  kept.traces.swap(run.traces);
  kept.boxes.swap(run.boxes);
  run.clear();
  PixelStamp st = stamp;
  st.pixels = nullptr;
  st.run = &kept;
  pushStamp(st, clip, target);
  // A run comes by the thousand stamps: painted while the caller goes on
  // (with the next run, say), not after it.
  if (m_bandTasks.load(std::memory_order_relaxed) == 0) paintBehind();
}

void DrawQueue::place() {
  waitForTraces();
  // The coverage of each shape not traced yet (each was looked up in the
  // cache when it was queued; the last few queued, and every group queued
  // while the caller painted alone), a group at a time spread over the
  // threads, as the painting threads trace while the queue fills.
  const std::size_t shapes = m_shapes.size(), from = untracedFrom();
  ParallelFor(static_cast<int>((shapes - from + kTraceGroup - 1) / kTraceGroup), [&](int g) {
    const std::size_t first = from + static_cast<std::size_t>(g) * kTraceGroup;
    traceFrom(first, std::min(shapes, first + kTraceGroup));
  });
  handOver();
  layOut();
}

void DrawQueue::handOver() {
  // Every shape is traced: its job takes its coverage, and what it was
  // traced from is let go of.
  if (!m_shapes.empty()) {
    for (Queued& q : m_jobs) {
      if (!q.shape) continue;
      RasterJob& traced = m_shapes[q.shape - 1];
      q.mask = std::move(traced.mask);
      q.maskBox = traced.maskBox;
    }
    m_shapes.clear();
  }
  // The jobs keep their coverages alive until their bands are painted; the
  // emptied queue (room made for every job) takes the place of theirs.
  m_painting.swap(m_jobs);
  m_paintingPixels.swap(m_pixels);
  m_paintingRuns.swap(m_runs);
  m_paintTarget = m_target;
  m_points = 0;
  m_handedOut = 0;
  m_refusedFrom = static_cast<std::size_t>(-1);
  // What the jobs were traced from is no longer read: the storage is kept
  // for the next batch, up to a few blocks.
  std::size_t kept = 0, blocks = 0;
  while (blocks < m_storage.size() && kept + m_storage[blocks].size <= 8 * kStorageBlock) kept += m_storage[blocks++].size;
  m_storage.resize(blocks);
  for (Storage& st : m_storage) st.used = 0;
  m_storageAt = 0;
}

void DrawQueue::layOut() {
  // The rows every job may paint.
  int top = m_painting.front().clip.top, bottom = m_painting.front().clip.bottom;
  for (const Queued& job : m_painting) {
    top = std::min(top, job.clip.top);
    bottom = std::max(bottom, job.clip.bottom);
  }
  // Then the rows, band by band: each band paints every job in order, so
  // the bytes are those of painting the jobs one after the other. Bands are
  // short even on one thread: the rows of a band stay in the processor's
  // cache while every job crossing it is painted.
  m_top = top;
  m_rows = bottom - top;
  m_bands = std::max(1, m_rows / kBandRows);
  // The jobs of each band, in order (a job is listed in every band its
  // painted rows meet).
  auto bandOf = [&](int y) {
    int b = static_cast<int>(static_cast<long long>(y - m_top) * m_bands / m_rows);
    while (b > 0 && bandTop(b) > y) --b;
    while (b + 1 < m_bands && bandTop(b + 1) <= y) ++b;
    return b;
  };
  // What painting needs of each job is copied into the list of every band
  // its painted rows meet: a band reads its own list straight through
  // instead of jobs, each far larger, scattered over the queue.
  // Each job with rows to paint, read once: its item and its bands.
  struct Placed {
    Item item;
    int firstBand, lastBand;
  };
  thread_local std::vector<Placed> placed;
  placed.clear();
  m_count.assign(static_cast<std::size_t>(m_bands) + 1, 0);
  for (const Queued& job : m_painting) {
    const bool stamped = job.stamp.pixels != nullptr || job.stamp.run != nullptr;
    if (!stamped && !job.mask) continue;  // nothing known to paint
    const int y0 = std::max(job.clip.top, stamped ? job.stamp.box.top : job.maskBox.top);
    const int y1 = std::min(job.clip.bottom, stamped ? job.stamp.box.bottom : job.maskBox.bottom);
    if ((stamped ? job.stamp.box.empty() : job.maskBox.empty) || y0 >= y1) continue;
    placed.push_back(Placed{Item{job.clip, stamped ? nullptr : job.mask.get(), job.paint, job.stamp}, bandOf(y0),
                            bandOf(y1 - 1)});
    for (int b = placed.back().firstBand; b <= placed.back().lastBand; ++b) ++m_count[static_cast<std::size_t>(b) + 1];
  }
  for (int b = 0; b < m_bands; ++b) m_count[static_cast<std::size_t>(b) + 1] += m_count[static_cast<std::size_t>(b)];
  m_list.resize(m_count.back());
  thread_local std::vector<std::uint32_t> at;
  at.assign(m_count.begin(), m_count.end() - 1);
  for (const Placed& p : placed)
    for (int b = p.firstBand; b <= p.lastBand; ++b) m_list[at[static_cast<std::size_t>(b)]++] = p.item;
}

void DrawQueue::paintBand(int band, bool fetchOwn, bool fetchNext) const {
  const int y0 = bandTop(band), y1 = bandTop(band + 1);
  const std::uint32_t first = m_count[static_cast<std::size_t>(band)], last = m_count[static_cast<std::size_t>(band) + 1];
  const Item* all = m_list.data();
  // The band's pixels are asked for before its jobs paint them: the jobs of
  // a batch lie all over the picture, and each line of the band would
  // otherwise be read from far memory where a job first paints it, the job
  // waiting. A thread that goes on to the next band fetches that one's
  // pixels while it paints this one, a share with each job; the first
  // band it paints, it fetches at once.
  const std::size_t rowBytes = static_cast<std::size_t>(m_paintTarget.stride) * sizeof(std::uint32_t);
  // (Addresses as numbers: stepping a pointer past the picture's end is
  // not allowed even where nothing is read there.)
  auto linesOf = [&](int b, std::uintptr_t& at) -> std::size_t {
    const int a = std::max(bandTop(b), 0), e = std::min(bandTop(b + 1), m_paintTarget.height);
    if (!m_paintTarget.bits || e <= a) return 0;
    at = reinterpret_cast<std::uintptr_t>(m_paintTarget.bits + static_cast<std::ptrdiff_t>(a) * m_paintTarget.stride);
    return (static_cast<std::size_t>(e - a) * rowBytes + 63) / 64;
  };
  if (fetchOwn && last > first) {
    std::uintptr_t at = 0;
    for (std::size_t n = linesOf(band, at); n > 0; --n, at += 64) __builtin_prefetch(reinterpret_cast<const void*>(at), 1, 3);
  }
  std::uintptr_t ahead = 0;
  std::size_t aheadLeft = 0, aheadStep = 0;
  if (fetchNext && band + 1 < m_bands && last > first) {
    aheadLeft = linesOf(band + 1, ahead);
    aheadStep = aheadLeft / (last - first) + 1;
  }
  for (std::uint32_t k = first; k < last; ++k) {
    for (std::size_t i = 0; i < aheadStep && aheadLeft > 0; ++i, --aheadLeft, ahead += 64)
      __builtin_prefetch(reinterpret_cast<const void*>(ahead), 1, 3);
    // A coverage's head is fetched four items ahead; two items ahead, the
    // parts of its tables that the band's rows read (those of its runs
    // taken where the band's first row would lie were they spread evenly:
    // the tables of one coverage are one stretch of memory, and the
    // processor fetches on from there).
    if (k + 4 < last && all[k + 4].mask) __builtin_prefetch(all[k + 4].mask);
    if (k + 2 < last && all[k + 2].mask) {
      const KeptMask* m = all[k + 2].mask;
      if (m->rowCount > 0 && m->runCount > 0) {
        const int r = std::clamp(y0 - m->top, 0, m->rowCount - 1);
        __builtin_prefetch(m->rows + r);
        const std::size_t run = static_cast<std::size_t>(m->runCount) * static_cast<std::size_t>(r) /
                                static_cast<std::size_t>(m->rowCount);
        __builtin_prefetch(m->runs + run);
        __builtin_prefetch(m->runs + std::min<std::size_t>(run + 5, m->runCount - 1));
        // And the coverage bytes of the band's rows, taken as spread evenly
        // too (a few lines: a small shape's whole table).
        if (m->covCount > 0) {
          const std::size_t cov = m->covCount * static_cast<std::size_t>(r) / static_cast<std::size_t>(m->rowCount);
          const std::size_t end = std::min(m->covCount, cov + 256);
          for (std::size_t at = cov & ~std::size_t(63); at < end; at += 64) __builtin_prefetch(m->covs + at);
        }
      }
    }
    const Item& item = all[k];
    gfx_raster::Clip c = item.clip;
    c.top = std::max(c.top, y0);
    c.bottom = std::min(c.bottom, y1);
    if (item.mask) gfx_raster::PaintMask(*item.mask, item.paint, m_paintTarget, c);
    else Stamp(item.stamp, m_paintTarget, c);
  }
}

void DrawQueue::paintBehind() {
  waitForPaint();
  if (m_jobs.empty()) return;
  if (RasterThreads() <= 1) {
    flush();
    return;
  }
  // Every group handed out is traced by now; the few shapes queued since
  // (and any group no thread could take) are traced here.
  waitForTraces();
  traceFrom(untracedFrom(), m_shapes.size());
  handOver();
  // A painting thread lays the jobs out, then hands out the bands in
  // groups of a few, taken by the threads as they come free; the caller
  // paints whatever is left when it next waits.
  m_bandTasks.fetch_add(1, std::memory_order_relaxed);
  if (!Post(layOutTask, this, 0, 0)) layOutTask(this, 0, 0);
}

void DrawQueue::paintTask(void* q, std::size_t first, std::size_t last) {
  auto* queue = static_cast<DrawQueue*>(q);
  for (std::size_t b = first; b < last; ++b) queue->paintBand(static_cast<int>(b), b == first, b + 1 < last);
  if (queue->m_bandTasks.fetch_sub(1, std::memory_order_acq_rel) == 1) queue->m_bandTasks.notify_all();
}

void DrawQueue::layOutTask(void* q, std::size_t, std::size_t) {
  auto* queue = static_cast<DrawQueue*>(q);
  queue->layOut();
  constexpr int kBandsPerTask = 2;
  for (int b = 0; b < queue->m_bands; b += kBandsPerTask) {
    const int e = std::min(queue->m_bands, b + kBandsPerTask);
    queue->m_bandTasks.fetch_add(1, std::memory_order_relaxed);
    if (!PostFromTask(paintTask, q, static_cast<std::size_t>(b), static_cast<std::size_t>(e)))
      paintTask(q, static_cast<std::size_t>(b), static_cast<std::size_t>(e));
  }
  if (queue->m_bandTasks.fetch_sub(1, std::memory_order_acq_rel) == 1) queue->m_bandTasks.notify_all();
}

void DrawQueue::waitForPaint() {
  // Groups of this queue that no thread has taken yet run here, those
  // handed out meanwhile too.
  for (int left = m_bandTasks.load(std::memory_order_acquire); left != 0;
       left = m_bandTasks.load(std::memory_order_acquire)) {
    if (!RunPosted(this)) m_bandTasks.wait(left, std::memory_order_acquire);
  }
  forgetPainted();
}

void DrawQueue::forgetPainted() {
  for (StampRun& run : m_paintingRuns) {
    if (run.placed.capacity() > m_sparePlaced.capacity()) {
      m_sparePlaced.swap(run.placed);
      m_sparePlaced.clear();
    }
    const gfx_raster::Clip r{run.touchedLeft.load(std::memory_order_relaxed), run.touchedTop.load(std::memory_order_relaxed),
                             run.touchedRight.load(std::memory_order_relaxed),
                             run.touchedBottom.load(std::memory_order_relaxed)};
    if (r.empty()) continue;
    if (m_touched.empty()) {
      m_touched = r;
    } else {
      m_touched = gfx_raster::Clip{std::min(m_touched.left, r.left), std::min(m_touched.top, r.top),
                                   std::max(m_touched.right, r.right), std::max(m_touched.bottom, r.bottom)};
    }
  }
  m_painting.clear();
  m_paintingPixels.clear();
  m_paintingRuns.clear();
}

void DrawQueue::flush() {
  waitForPaint();
  if (m_jobs.empty()) return;
  place();
  // Two bands at a time: the second one's pixels fetched while the first
  // is painted.
  ParallelFor((m_bands + 1) / 2, [&](int g) {
    const int b = 2 * g;
    paintBand(b, true, b + 1 < m_bands);
    if (b + 1 < m_bands) paintBand(b + 1, false, false);
  });
  forgetPainted();
}

}  // namespace gfx_detail
