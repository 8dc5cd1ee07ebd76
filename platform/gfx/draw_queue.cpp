#include "platform/gfx/draw_queue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace gfx_detail {

void BuildJobEdges(const RasterJob& job, gfx_raster::EdgeList& edges) {
  if (job.kind == RasterJob::Kind::Fill) gfx_raster::AppendFillEdges(job.outline, edges);
  else if (job.kind == RasterJob::Kind::Stroke) gfx_raster::AppendStrokeEdges(job.outline, job.stroke, edges);
  // Bounds are computed now, before several threads read them.
  (void)edges.top();
}

void PaintJobRows(const RasterJob& job, const gfx_raster::EdgeList& edges, const gfx_raster::Target& target,
                  int bandTop, int bandBottom) {
  gfx_raster::Clip clip = job.clip;
  clip.top = std::max(clip.top, bandTop);
  clip.bottom = std::min(clip.bottom, bandBottom);
  if (clip.empty()) return;
  if (job.kind == RasterJob::Kind::Hairline) {
    gfx_raster::DrawHairlines(job.outline, job.paint, target, clip, job.stroke.endCap != gfx_raster::Cap::Flat);
    return;
  }
  gfx_raster::FillEdges(edges, job.paint, target, clip);
}

// ---- threads

namespace {

class Pool {
 public:
  explicit Pool(int workers) {
    for (int i = 0; i < workers; ++i) m_threads.emplace_back([this] { work(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
  }
  int workers() const { return static_cast<int>(m_threads.size()); }

  void run(int count, const std::function<void(int)>& fn) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_fn = &fn;
      m_count = count;
      m_next.store(0);
      m_busy = static_cast<int>(m_threads.size());
      ++m_generation;
    }
    m_wake.notify_all();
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
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
        if (m_stop) return;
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

  std::vector<std::thread> m_threads;
  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  const std::function<void(int)>* m_fn = nullptr;
  std::atomic<int> m_next{0};
  int m_count = 0;
  int m_busy = 0;
  std::uint64_t m_generation = 0;
  bool m_stop = false;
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

void ParallelFor(int count, const std::function<void(int)>& fn) {
  const int threads = RasterThreads();
  if (threads <= 1 || count <= 1) {
    for (int i = 0; i < count; ++i) fn(i);
    return;
  }
  std::lock_guard<std::mutex> lock(g_poolMutex);
  if (!g_pool) g_pool = std::make_unique<Pool>(g_threads - 1);
  g_pool->run(count, fn);
}

// ---- queue

namespace {
constexpr int kBandRows = 32;
}  // namespace

void DrawQueue::push(RasterJob&& job, const gfx_raster::Target& target) {
  if (!m_jobs.empty() && (target.bits != m_target.bits || target.stride != m_target.stride)) flush();
  m_target = target;
  m_points += job.outline.points().size();
  m_jobs.push_back(std::move(job));
  // Polygons of a batch are kept until it is painted; a bounded batch keeps
  // that memory small.
  if (m_jobs.size() >= 4096 || m_points >= (1u << 16)) flush();
}

void DrawQueue::flush() {
  if (m_jobs.empty()) return;
  const int n = static_cast<int>(m_jobs.size());
  m_edges.resize(m_jobs.size());
  for (auto& e : m_edges) e.clear();
  // The polygons of each job, built once, jobs spread over the threads.
  const int chunk = 64;
  ParallelFor((n + chunk - 1) / chunk, [&](int c) {
    for (int i = c * chunk; i < std::min(n, (c + 1) * chunk); ++i)
      BuildJobEdges(m_jobs[static_cast<std::size_t>(i)], m_edges[static_cast<std::size_t>(i)]);
  });
  // Then the rows, band by band: each band paints every job in order, so
  // the bytes are those of painting the jobs one after the other. Bands are
  // short even on one thread: the rows of a band stay in the processor's
  // cache while every job crossing it is painted.
  int top = m_jobs.front().clip.top, bottom = m_jobs.front().clip.bottom;
  for (const RasterJob& j : m_jobs) {
    top = std::min(top, j.clip.top);
    bottom = std::max(bottom, j.clip.bottom);
  }
  const int rows = bottom - top;
  const int bands = std::max(1, rows / kBandRows);
  const gfx_raster::Target target = m_target;
  ParallelFor(bands, [&](int b) {
    const int y0 = top + static_cast<int>(static_cast<long long>(rows) * b / bands);
    const int y1 = top + static_cast<int>(static_cast<long long>(rows) * (b + 1) / bands);
    for (int i = 0; i < n; ++i) {
      const RasterJob& job = m_jobs[static_cast<std::size_t>(i)];
      if (job.clip.bottom <= y0 || job.clip.top >= y1) continue;
      PaintJobRows(job, m_edges[static_cast<std::size_t>(i)], target, y0, y1);
    }
  });
  m_jobs.clear();
  m_points = 0;
}

}  // namespace gfx_detail
