// Painting jobs of our own rasteriser, run at once or queued while a batch
// is open on a view's surface and then painted band by band on several
// threads, and the cache of the coverage they leave. Private to
// platform/gfx.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/scan_raster.h"

namespace gfx_detail {

// What a job's coverage depends on: its shape in device pixels (points,
// curves, mapping), pen and rules, and the surface's size. Two 64-bit
// digests of all of it.
struct MaskKey {
  std::uint64_t a = 0, b = 0;
  bool operator==(const MaskKey& o) const { return a == o.a && b == o.b; }
};

// A coverage as the cache keeps it: its tables in one block of the
// coverage store, which keeps emptied blocks for the next coverages (a
// cache emptied and refilled, as after a zoom, then neither asks the
// allocator for every table nor has fresh pages faulted in).
struct KeptMask : gfx_raster::MaskView {
  std::size_t size = 0;  // bytes of the block
  std::size_t covCount = 0;  // coverage bytes (at covs)
  std::size_t bytes() const { return size; }
};
using MaskPtr = std::shared_ptr<const KeptMask>;
// Where a coverage lies, kept beside it where it is looked up, so that
// queueing a job needs no read of the coverage itself.
struct MaskBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // columns [left, right), rows [top, bottom)
  bool empty = true;                              // covers nothing
};
inline MaskBox BoxOf(const KeptMask& m) { return MaskBox{m.left, m.top, m.right, m.bottom(), m.empty()}; }
// A copy of the coverage in the store.
MaskPtr KeepMask(const gfx_raster::CoverageMask& mask);
// Bytes of the store's blocks: holding coverages, and emptied ones kept.
std::size_t MaskStoreBytes();

// A path's own points, taken along by a queued job (copied into the
// queue's storage, which stays put until the queue is painted) and turned
// into an outline by the painting thread that traces the job.
struct TraceSource {
  const float* points = nullptr;  // x, y pairs
  const std::uint8_t* kinds = nullptr;
  std::size_t count = 0;
  double world[6] = {1, 0, 0, 1, 0, 0};
  double tolerance = 0;
  bool hairline = false;
  void (*build)(const TraceSource&, gfx_raster::Outline&) = nullptr;
};

// A pixel of a one-pixel trace, drawn in the pen's colour or, in a gap of
// a patterned pen, the background's.
struct StampPixel {
  int x, y;
  bool gap;
};

struct StampRun;

// A trace set straight into place, each pixel replaced by its colour: the
// thin outlines of small shapes (rings, handles) queued among the paths.
struct PixelStamp {
  // Kept by whoever queues it until the queue is painted; null for none.
  const std::vector<StampPixel>* pixels = nullptr;
  int dx = 0, dy = 0;  // added to every pixel
  std::uint32_t color = 0, gapColor = 0;
  gfx_raster::Clip box;  // of the placed pixels
  // Set for a pen that mixes with what lies below: each pixel becomes
  // mix(rop, its colour, the pixel), every pixel listed once.
  std::uint32_t (*mix)(int rop, std::uint32_t color, std::uint32_t below) = nullptr;
  int rop = 0;
  // Set instead of the pixels for many stamps in the colours above, set one
  // after the other; the box then holds every pixel of them that is set.
  const StampRun* run = nullptr;
};

// Stamps of a few kept traces placed one after the other (the rings of a
// view by the thousand), queued as one job: each band sets, in order, those
// that meet its rows.
struct StampRun {
  struct Placed {
    int dx, dy;
    std::uint32_t trace;  // index in traces
  };
  // Kept by whoever queues the run until the queue is painted.
  std::vector<const std::vector<StampPixel>*> traces;
  std::vector<gfx_raster::Clip> boxes;  // of each trace's pixels, not moved
  std::vector<Placed> placed;
  // The box of the pixels its stamps cover within the limit it is painted
  // under, gathered by the bands as they paint it (each band those stamps
  // whose first row within the limit is one of its own); right <= left
  // while none.
  mutable std::atomic<int> touchedLeft{INT_MAX}, touchedTop{INT_MAX}, touchedRight{INT_MIN}, touchedBottom{INT_MIN};
  void clear() {
    traces.clear();
    boxes.clear();
    placed.clear();
  }
};

struct RasterJob {
  enum class Kind : std::uint8_t { Fill, Stroke, Hairline };
  Kind kind = Kind::Fill;
  gfx_raster::Outline outline;  // device pixels; not needed once the mask is known
  // When its build is set, builds the outline instead.
  TraceSource trace;
  gfx_raster::StrokeStyle stroke;
  gfx_raster::Paint paint;
  gfx_raster::Clip area;  // where the coverage is computed: the whole surface
  gfx_raster::Clip clip;  // where it is painted
  MaskKey key;
  MaskPtr mask;
  MaskBox maskBox;  // the mask's, set with it
  // Instead of a coverage, when its pixels are set: a trace stamped under
  // the clip.
  PixelStamp stamp;
};

// The coverage of a job (from the cache, or computed and kept there).
MaskPtr JobMask(RasterJob& job);
// Looks a coverage up; null when unknown. Gives its box too when asked.
MaskPtr CachedMask(const MaskKey& key, MaskBox* box = nullptr);
// Asks for the part of the cache a lookup of the key reads first, so that
// a lookup a little later does not wait for it.
void FetchCachedMask(const MaskKey& key);
// Forgets every kept coverage; the cache holds at most `bytes` (0: none).
void SetMaskCacheBudget(std::size_t bytes);
std::size_t MaskCacheBytes();

// Sets the stamp's pixels that lie inside the clip and the target.
void Stamp(const PixelStamp& stamp, const gfx_raster::Target& target, const gfx_raster::Clip& clip);

// Jobs waiting to be painted. While the caller goes on queueing, the
// painting threads already trace the coverage of the jobs queued so far;
// painting waits for the flush, which keeps the order of the jobs.
class DrawQueue {
 public:
  DrawQueue() = default;
  DrawQueue(const DrawQueue&) = delete;
  DrawQueue& operator=(const DrawQueue&) = delete;
  ~DrawQueue();
  // Nesting of BeginBatch / EndBatch on the surface.
  int depth = 0;
  // Nothing queued, no batch being painted, and no run painted whose area
  // is still to be gathered (a run painted behind is let go of at the next
  // flush, which takeTouched waits for).
  bool empty() const {
    return m_jobs.empty() && m_paintingRuns.empty() && m_bandTasks.load(std::memory_order_acquire) == 0;
  }
  // A copy of `bytes` bytes that stays where it is until the next flush.
  void* keep(const void* data, std::size_t bytes);
  // With `pixels`, the job is a stamp of them, kept until it is painted.
  void push(RasterJob&& job, const gfx_raster::Target& target, std::vector<StampPixel>* pixels = nullptr);
  // Queues a stamp of pixels kept elsewhere (they must outlive the flush),
  // painted under `clip`: what push does for such a job, without building
  // one. Rings and handles come by the thousand.
  void pushStamp(const PixelStamp& stamp, const gfx_raster::Clip& clip, const gfx_raster::Target& target);
  // Queues the run's stamps, in the stamp's colours, as one job painted
  // under `clip`; the run is taken over (left empty) and the stamp's box
  // must hold every pixel of them that the clip lets through. The queue is
  // painted behind when the painting threads are free.
  void pushStampRun(StampRun& run, const PixelStamp& stamp, const gfx_raster::Clip& clip,
                    const gfx_raster::Target& target);
  // Paints every queued job in order, then forgets them.
  void flush();
  // Gives `placed`, when empty, the storage of a run painted before.
  void lendPlaced(std::vector<StampRun::Placed>& placed) {
    if (placed.empty() && placed.capacity() < m_sparePlaced.capacity()) placed.swap(m_sparePlaced);
  }
  // The box of the pixels the runs painted since the last call touched
  // (their stamps' boxes within their limits); false when none.
  bool takeTouched(gfx_raster::Clip& area) {
    if (m_touched.empty()) return false;
    area = m_touched;
    m_touched = gfx_raster::Clip{};
    return true;
  }

 private:
  static constexpr std::size_t kMaxJobs = 8192;
  // Queued shapes painted behind at a time.
  static constexpr std::size_t kPaintBehindJobs = 2048;
  // Traces m_shapes [first, last) and keeps their coverages.
  void traceFrom(std::size_t first, std::size_t last);
  void waitForTraces();
  // Traces what is left and lays the queued jobs out band by band; the
  // jobs go to m_painting, which keeps their coverages until painted.
  void place();
  // Moves the queued jobs to m_painting and empties the queue.
  void handOver();
  // Lays m_painting out band by band (m_list, m_count).
  void layOut();
  // fetchOwn: the band's pixels are fetched first; fetchNext: the next
  // band's while this one is painted (the same thread paints it next).
  void paintBand(int band, bool fetchOwn, bool fetchNext) const;
  int bandTop(int band) const {
    return m_top + static_cast<int>(static_cast<long long>(m_rows) * band / m_bands);
  }
  // A full queue is painted by the painting threads while the caller goes
  // on queueing; the next flush waits for it first.
  void paintBehind();
  static void layOutTask(void* queue, std::size_t, std::size_t);
  static void paintTask(void* queue, std::size_t firstBand, std::size_t lastBand);
  void waitForPaint();
  // What every job queued starts and ends with: a job for another target
  // first paints what is queued; a queue of `jobs` jobs is painted behind
  // once the last batch is painted, a full one at once.
  struct Queued;
  Queued& startJob(const gfx_raster::Target& target);
  void endJob(std::size_t jobs);
  // Lets go of the painted jobs, their stamps and runs, keeping what the
  // runs touched.
  void forgetPainted();

  // What painting needs of a job, in the list of every band its painted
  // rows meet, in order.
  struct Item {
    gfx_raster::Clip clip;
    const KeptMask* mask;  // null: the stamp
    gfx_raster::Paint paint;
    PixelStamp stamp;
  };
  // A queued job as painting needs it. The shape of a job whose coverage
  // is not known yet waits in m_shapes until traced: the queue itself stays
  // a short list, written once per job.
  struct Queued {
    gfx_raster::Clip clip;
    gfx_raster::Paint paint;
    MaskPtr mask;
    MaskBox maskBox;
    PixelStamp stamp;
    std::uint32_t shape = 0;  // index in m_shapes + 1; 0: none
  };
  std::vector<Queued> m_painting;  // the jobs of the bands laid out
  std::deque<std::vector<StampPixel>> m_pixels, m_paintingPixels;  // of the queued / painted stamps
  std::deque<StampRun> m_runs, m_paintingRuns;                      // of the queued / painted runs
  gfx_raster::Clip m_touched;  // by the painted runs, for takeTouched
  std::vector<StampRun::Placed> m_sparePlaced;  // the storage of a painted run, for lendPlaced
  std::vector<Item> m_list;
  std::vector<std::uint32_t> m_count;  // band b's items: [m_count[b], m_count[b + 1])
  int m_top = 0, m_rows = 0, m_bands = 0;
  gfx_raster::Target m_paintTarget;
  // What the painting threads change while the caller queues, each on a
  // line of its own, away from what the caller changes with every job.
  alignas(64) std::atomic<int> m_bandTasks{0};  // groups of bands handed out, not painted yet

  alignas(64) std::vector<Queued> m_jobs;
  // Never grows past kMaxJobs: traced in place while the queue fills.
  std::vector<RasterJob> m_shapes;
  gfx_raster::Target m_target;
  std::size_t m_points = 0;
  std::size_t m_handedOut = 0;  // shapes before this one are handed out (or refused)
  // The first shape of the first group no thread could take (none: past
  // every shape). Every shape before it and before m_handedOut is traced
  // once the groups handed out are done, so what is left to trace at a
  // flush starts at the lower of the two.
  std::size_t m_refusedFrom = static_cast<std::size_t>(-1);
  std::size_t untracedFrom() const { return std::min({m_refusedFrom, m_handedOut, m_shapes.size()}); }
  alignas(64) std::atomic<int> m_tracing{0};  // groups of jobs handed to the painting threads, not done yet
  struct Storage {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0, used = 0;
  };
  alignas(64) std::vector<Storage> m_storage;
  std::size_t m_storageAt = 0;
};

// Threads used to paint a batch (1 paints on the calling thread).
void SetRasterThreads(int count);
int RasterThreads();
// Runs fn(0) ... fn(count - 1) on the painting threads and the caller.
void ParallelFor(int count, const std::function<void(int)>& fn);

}  // namespace gfx_detail
