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
#include <thread>
#include <vector>

#include "platform/gfx/dc.h"
#include "platform/gfx/draw_queue.h"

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

}  // namespace
