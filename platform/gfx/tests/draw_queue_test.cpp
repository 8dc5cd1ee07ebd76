// The queue of painting jobs: while the caller goes on queueing, a painting
// thread traces the coverage of a full group; painting and forgetting the
// jobs wait for that thread, so no job is traced twice nor read after it
// is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "platform/gfx/dc.h"
#include "platform/gfx/draw_queue.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace draw_queue_test {

namespace {

using namespace std::chrono_literals;
using gfx_detail::DrawQueue;
using gfx_detail::RasterJob;

// One group of jobs, as the queue hands it to a painting thread.
constexpr int kJobs = 16;
constexpr int kWidth = kJobs * 8, kHeight = 8;
constexpr std::uint32_t kPaper = 0xFFFFFFFFu, kInk = 0xFF000000u;

std::array<std::atomic<int>, kJobs> g_builds;
std::atomic<bool> g_slowFirst{false};    // the first job's trace lingers once
std::atomic<bool> g_firstStarted{false};  // ... and has begun

// Builds job i's outline (its number travels in the point count): a
// square of 4 pixels at column 8 i, counting every build.
void buildSquare(const gfx_detail::TraceSource& src, gfx_raster::Outline& out) {
  const int i = static_cast<int>(src.count);
  g_builds[static_cast<std::size_t>(i)].fetch_add(1);
  if (i == 0 && g_slowFirst.exchange(false)) {
    g_firstStarted = true;
    std::this_thread::sleep_for(150ms);
  }
  const double l = 8.0 * i + 2, t = 2;
  out.moveTo({l, t});
  out.lineTo({l + 4, t});
  out.lineTo({l + 4, t + 4});
  out.lineTo({l, t + 4});
  out.close();
  out.finish();
}

RasterJob squareJob(int i, std::uint64_t salt) {
  RasterJob job;
  job.kind = RasterJob::Kind::Fill;
  job.trace.count = static_cast<std::size_t>(i);
  job.trace.build = buildSquare;
  job.paint.argb = kInk;
  job.paint.antialias = false;
  job.area = gfx_raster::Clip{0, 0, kWidth, kHeight};
  job.clip = job.area;
  job.key = gfx_detail::MaskKey{salt, static_cast<std::uint64_t>(i)};
  return job;
}

// Queues one group whose first trace lingers on a painting thread, and
// returns once that thread has begun it.
void queueGroupTracedAside(DrawQueue& queue, const gfx_raster::Target& target, std::uint64_t salt) {
  for (auto& b : g_builds) b = 0;
  g_firstStarted = false;
  g_slowFirst = true;
  for (int i = 0; i < kJobs; ++i) queue.push(squareJob(i, salt), target);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!g_firstStarted && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(g_firstStarted) << "no painting thread took the group";
}

class DrawQueueThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = DrawingThreads();
    SetDrawingThreads(4);
  }
  void TearDown() override {
    SetDrawingThreads(saved);
    g_slowFirst = false;
  }
  int saved = 1;
};

TEST_F(DrawQueueThreads, FlushWaitsForTheGroupAPaintingThreadTraces) {
  std::vector<std::uint32_t> pixels(kWidth * kHeight, kPaper);
  const gfx_raster::Target target{pixels.data(), kWidth, kWidth, kHeight};
  DrawQueue queue;
  queueGroupTracedAside(queue, target, 0x5eed0001);
  queue.flush();
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(g_builds[static_cast<std::size_t>(i)].load(), 1) << "job " << i;
  // Every square painted, nothing else.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = y >= 2 && y < 6 && x % 8 >= 2 && x % 8 < 6;
      ASSERT_EQ(pixels[static_cast<std::size_t>(y * kWidth + x)], inside ? kInk : kPaper) << x << ", " << y;
    }
  EXPECT_TRUE(queue.empty());
}

TEST_F(DrawQueueThreads, AQueueGoneUnpaintedWaitsForTheGroupAPaintingThreadTraces) {
  std::vector<std::uint32_t> pixels(kWidth * kHeight, kPaper);
  const gfx_raster::Target target{pixels.data(), kWidth, kWidth, kHeight};
  {
    DrawQueue queue;
    queueGroupTracedAside(queue, target, 0x5eed0002);
  }
  // Every job of the group was traced once before the queue went, and
  // nothing was painted.
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(g_builds[static_cast<std::size_t>(i)].load(), 1) << "job " << i;
  for (std::uint32_t p : pixels) ASSERT_EQ(p, kPaper);
}

// A group queued while the painting threads watch for work, just after
// they stopped watching, and long after they fell asleep is taken by one of
// them each time (the caller never waits for it before the flush).
TEST_F(DrawQueueThreads, AGroupQueuedWhileThePaintingThreadsWatchOrSleepIsTakenEveryTime) {
  std::vector<std::uint32_t> pixels(kWidth * kHeight, kPaper);
  const gfx_raster::Target target{pixels.data(), kWidth, kWidth, kHeight};
  const std::chrono::microseconds idleBefore[] = {0us, 40us, 200us, 5ms};
  std::uint64_t salt = 0x5eed0100;
  for (int round = 0; round < 3; ++round)
    for (const auto idle : idleBefore) {
      std::this_thread::sleep_for(idle);
      DrawQueue queue;
      queueGroupTracedAside(queue, target, ++salt);
      queue.flush();
      for (int i = 0; i < kJobs; ++i)
        ASSERT_EQ(g_builds[static_cast<std::size_t>(i)].load(), 1) << "job " << i << " after " << idle.count() << " us";
    }
}

// Every index of a parallel loop runs once, on several threads, when the
// loop starts while the painting threads watch for work and when it starts
// after they fell asleep.
TEST_F(DrawQueueThreads, ALoopStartedWhileThePaintingThreadsWatchOrSleepRunsEveryIndexOnceOnSeveralThreads) {
  constexpr int kCount = 64;
  const std::chrono::microseconds idleBefore[] = {0us, 40us, 5ms};
  for (const auto idle : idleBefore) {
    for (int round = 0; round < 5; ++round) {
      std::this_thread::sleep_for(idle);
      std::array<std::atomic<int>, kCount> runs{};
      std::array<std::thread::id, kCount> by{};
      gfx_detail::ParallelFor(kCount, [&](int i) {
        runs[static_cast<std::size_t>(i)].fetch_add(1);
        by[static_cast<std::size_t>(i)] = std::this_thread::get_id();
        std::this_thread::sleep_for(200us);
      });
      for (int i = 0; i < kCount; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << i;
      std::vector<std::thread::id> threads(by.begin(), by.end());
      std::sort(threads.begin(), threads.end());
      threads.erase(std::unique(threads.begin(), threads.end()), threads.end());
      EXPECT_GT(threads.size(), 1u) << "after " << idle.count() << " us, round " << round;
    }
  }
}

// Job i of a crowded picture: a square of 3 to 9 pixels somewhere on a
// 200 x 120 picture.
void buildScattered(const gfx_detail::TraceSource& src, gfx_raster::Outline& out) {
  const int i = static_cast<int>(src.count);
  const double side = 3 + i % 7, l = (i * 37) % 190 + 0.25, t = (i * 23) % 110 + 0.5;
  out.moveTo({l, t});
  out.lineTo({l + side, t});
  out.lineTo({l + side * 0.5, t + side});
  out.close();
  out.finish();
}

// Many groups traced on several threads while a cache far too small for
// them is trimmed at every group they keep, and the caller paints shapes
// of its own at once in between (asking and filling the same cache): the
// bytes are those of one thread with a cache large enough.
TEST_F(DrawQueueThreads, ACacheTrimmedWhileThreadsFillItPaintsTheBytesOfOneThread) {
  constexpr int kW = 200, kH = 120, kQueued = 1500;
  struct Run {
    int threads;
    std::size_t budget;
  } runs[] = {{1, std::size_t(64) << 20}, {4, std::size_t(16) << 10}, {8, std::size_t(4) << 10}};
  std::vector<std::vector<std::uint32_t>> pictures;
  std::uint64_t salt = 0x5eed1000;
  for (const Run& r : runs) {
    SetDrawingThreads(r.threads);
    SetDrawingCacheBudget(r.budget);
    std::vector<std::uint32_t> pixels(kW * kH, kPaper);
    const gfx_raster::Target target{pixels.data(), kW, kW, kH};
    ++salt;
    {
      DrawQueue queue;
      for (int i = 0; i < kQueued; ++i) {
        RasterJob job;
        job.kind = RasterJob::Kind::Fill;
        job.trace.count = static_cast<std::size_t>(i);
        job.trace.build = buildScattered;
        job.paint.argb = 0xFF000000u | (static_cast<std::uint32_t>(i) * 2654435761u >> 8);
        job.paint.antialias = i % 2 == 0;
        job.area = gfx_raster::Clip{0, 0, kW, kH};
        job.clip = job.area;
        job.key = gfx_detail::MaskKey{salt, static_cast<std::uint64_t>(i)};
        queue.push(std::move(job), target);
        if (i % 50 == 49) {
          // A shape of the caller's own, traced and kept at once (again and
          // again: each one is asked of the cache the threads trim).
          RasterJob own;
          own.kind = RasterJob::Kind::Fill;
          own.trace.count = static_cast<std::size_t>(i / 50);
          own.area = gfx_raster::Clip{0, 0, kW, kH};
          own.key = gfx_detail::MaskKey{salt ^ 0xfeed, static_cast<std::uint64_t>(i / 50 % 5)};
          buildScattered(own.trace, own.outline);
          EXPECT_TRUE(gfx_detail::JobMask(own) != nullptr);
        }
      }
      queue.flush();
    }
    EXPECT_LE(gfx_detail::MaskCacheBytes(), r.budget) << r.threads << " threads";
    pictures.push_back(std::move(pixels));
  }
  SetDrawingCacheBudget(std::size_t(256) << 20);
  std::size_t inked = 0;
  for (std::uint32_t p : pictures[0]) inked += p != kPaper;
  EXPECT_GT(inked, std::size_t(kW * kH / 2));
  for (std::size_t k = 1; k < pictures.size(); ++k) EXPECT_TRUE(pictures[k] == pictures[0]) << "run " << k;
}

// Stamps queued as runs (many at a time, each band setting those that meet
// its rows) lay the bytes of queueing every stamp on its own, on one thread
// or several: runs between single stamps and filled shapes, a run handed to
// the painting threads as the queue fills, stamps half outside the picture
// and the clip, stamps with the gaps of a patterned pen, and a run of one.
TEST_F(DrawQueueThreads, StampRunsLayTheBytesOfTheirStampsQueuedOneByOne) {
  constexpr int kW = 300, kH = 230;
  // A ring of 10 and one of 6, each with a few gap pixels.
  auto ring = [](int size) {
    std::vector<gfx_detail::StampPixel> px;
    for (int i = 0; i < size; ++i) {
      px.push_back({i, 0, i % 4 == 3});
      px.push_back({i, size - 1, false});
      if (i > 0 && i < size - 1) {
        px.push_back({0, i, false});
        px.push_back({size - 1, i, i % 3 == 1});
      }
    }
    return px;
  };
  const std::vector<gfx_detail::StampPixel> traces[2] = {ring(10), ring(6)};
  const gfx_raster::Clip boxes[2] = {{0, 0, 10, 10}, {0, 0, 6, 6}};
  struct Placed {
    int x, y, trace;
  };
  std::mt19937 rng(41);
  std::uniform_int_distribution<int> px(-12, kW + 2), py(-12, kH + 2);
  std::vector<Placed> places(30000);
  for (std::size_t i = 0; i < places.size(); ++i) places[i] = {px(rng), py(rng), static_cast<int>(i % 2)};
  const gfx_raster::Clip whole{0, 0, kW, kH}, inner{7, 11, kW - 23, kH - 5};
  // What is queued, in order: 8,180 stamps one by one, then, for each size
  // listed, a few stamps, a filled square and that many stamps as a run or
  // one by one (the first run is among the 8,192 jobs the queue hands to
  // the painting threads while queueing goes on).
  constexpr std::size_t kSingles = 8180;
  const std::size_t runSizes[] = {5000, 1, 9000, 37, 4000, 2};
  auto draw = [&](std::vector<std::uint32_t>& pixels, bool asRuns) {
    const gfx_raster::Target target{pixels.data(), kW, kW, kH};
    DrawQueue queue;
    std::size_t at = 0;
    int squares = 0;
    auto stampAt = [&](const Placed& p, std::uint32_t color) {
      gfx_detail::PixelStamp st;
      st.pixels = &traces[p.trace];
      st.dx = p.x;
      st.dy = p.y;
      st.color = color;
      st.gapColor = 0xFF00C0C0u;
      const gfx_raster::Clip& b = boxes[p.trace];
      st.box = gfx_raster::Clip{b.left + p.x, b.top + p.y, b.right + p.x, b.bottom + p.y};
      return st;
    };
    for (; at < kSingles; ++at) queue.pushStamp(stampAt(places[at], 0xFF806040u), at % 2 ? whole : inner, target);
    for (std::size_t k = 0; k < std::size(runSizes); ++k) {
      const std::uint32_t color = k % 2 ? 0xFFC01020u : 0xFF2040E0u;
      const gfx_raster::Clip& clip = k % 3 == 1 ? inner : whole;
      // A few single stamps and a square first.
      for (int i = 0; i < 3 && at < places.size(); ++i, ++at) queue.pushStamp(stampAt(places[at], 0xFF10A010u), whole, target);
      RasterJob sq = squareJob(squares % kJobs, 0x5eed2000 + static_cast<std::uint64_t>(squares));
      sq.area = whole;
      sq.clip = whole;
      ++squares;
      queue.push(std::move(sq), target);
      const std::size_t end = std::min(places.size(), at + runSizes[k]);
      if (asRuns) {
        gfx_detail::StampRun run;
        gfx_detail::PixelStamp like = stampAt(places[at], color);
        for (int t = 0; t < 2; ++t) {
          run.traces.push_back(&traces[t]);
          run.boxes.push_back(boxes[t]);
        }
        for (std::size_t i = at; i < end; ++i) {
          const gfx_detail::PixelStamp st = stampAt(places[i], color);
          like.box.left = std::min(like.box.left, st.box.left);
          like.box.top = std::min(like.box.top, st.box.top);
          like.box.right = std::max(like.box.right, st.box.right);
          like.box.bottom = std::max(like.box.bottom, st.box.bottom);
          run.placed.push_back({places[i].x, places[i].y, static_cast<std::uint32_t>(places[i].trace)});
        }
        queue.pushStampRun(run, like, clip, target);
        EXPECT_TRUE(run.placed.empty() && run.traces.empty());
      } else {
        for (std::size_t i = at; i < end; ++i) queue.pushStamp(stampAt(places[i], color), clip, target);
      }
      at = end;
    }
    queue.flush();
  };
  std::vector<std::uint32_t> noise(kW * kH);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  SetDrawingThreads(1);
  std::vector<std::uint32_t> oneByOne = noise;
  draw(oneByOne, false);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < noise.size(); ++i) changed += oneByOne[i] != noise[i];
  EXPECT_GT(changed, noise.size() / 4) << "nothing was drawn";
  for (const int threads : {1, 2, 8}) {
    SetDrawingThreads(threads);
    std::vector<std::uint32_t> byRuns = noise, byEach = noise;
    draw(byRuns, true);
    draw(byEach, false);
    EXPECT_TRUE(byEach == oneByOne) << threads << " threads, one by one";
    EXPECT_TRUE(byRuns == oneByOne) << threads << " threads, as runs";
  }
}

// ---- outlines built on a painting thread

// A shape whose coverage hangs on every setting an outline carries: a
// zigzag of steps a tenth of a pixel long (which a least step would thin
// out) and a curve (which a one-pixel pen's splitting, or keeping it whole,
// would cut otherwise). It sets none of them.
void buildFine(const gfx_detail::TraceSource&, gfx_raster::Outline& out) {
  out.moveTo({6.3, 20.2});
  for (int k = 1; k <= 120; ++k) out.lineTo({6.3 + 0.1 * k, 20.2 + (k % 2 ? 0.15 : 0.0) - 0.05 * k});
  out.cubicTo({30, 2}, {52, 40}, {40, 38.6}, 0.2);
  out.lineTo({8.7, 36.1});
  out.close();
  out.finish();
}

using OutlineSetting = void (*)(gfx_raster::Outline&);

// The thread's next outline comes with a setting changed, then the fine
// shape's settings are left as they come.
OutlineSetting g_setting = nullptr;
void buildWithSetting(const gfx_detail::TraceSource& src, gfx_raster::Outline& out) {
  g_setting(out);
  buildFine(src, out);
}

std::vector<std::uint32_t> paintedAlone(const gfx_detail::MaskPtr& mask, int w, int h) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), kPaper);
  gfx_raster::Paint paint;
  paint.argb = kInk;
  gfx_raster::PaintMask(*mask, paint, gfx_raster::Target{pixels.data(), w, w, h}, gfx_raster::Clip{0, 0, w, h});
  return pixels;
}

// A job's outline is built from the settings of a new outline, whatever
// the same thread built before: a shape traced after one whose builder
// changed a setting lays the bytes of the same shape traced on a thread of
// its own.
TEST(DrawQueue, AnOutlineIsBuiltFromNewSettingsWhateverTheThreadBuiltBefore) {
  constexpr int kW = 64, kH = 48;
  struct Case {
    const char* name;
    OutlineSetting set;
  } cases[] = {
      {"a least step", [](gfx_raster::Outline& o) { o.minStep = 0.25; }},
      {"curves split as one-pixel lines", [](gfx_raster::Outline& o) { o.hairlineCurves = true; }},
      {"curves kept whole", [](gfx_raster::Outline& o) { o.curvesKept = true; }},
  };
  std::uint64_t salt = 0x5eed5000;
  auto trace = [&](void (*build)(const gfx_detail::TraceSource&, gfx_raster::Outline&)) {
    RasterJob job;
    job.kind = RasterJob::Kind::Fill;
    job.trace.build = build;
    job.area = gfx_raster::Clip{0, 0, kW, kH};
    job.clip = job.area;
    job.key = gfx_detail::MaskKey{++salt, 1};
    return paintedAlone(gfx_detail::JobMask(job), kW, kH);
  };
  std::vector<std::uint32_t> fresh;
  std::thread([&] { fresh = trace(buildFine); }).join();
  EXPECT_GT(std::count(fresh.begin(), fresh.end(), kPaper), kW * kH / 4);
  EXPECT_LT(std::count(fresh.begin(), fresh.end(), kPaper), kW * kH * 3 / 4);
  for (const Case& c : cases) {
    g_setting = c.set;
    std::vector<std::uint32_t> withSetting, after;
    std::thread([&] {
      withSetting = trace(buildWithSetting);
      after = trace(buildFine);
    }).join();
    EXPECT_FALSE(withSetting == fresh) << c.name << " leaves the shape as it was: the case shows nothing";
    EXPECT_TRUE(after == fresh) << c.name;
  }
}

}  // namespace

}  // namespace draw_queue_test
