// Painting jobs of our own rasteriser, run at once or queued while a batch
// is open on a view's surface and then painted band by band on several
// threads. Private to platform/gfx.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/scan_raster.h"

namespace gfx_detail {

struct RasterJob {
  enum class Kind : std::uint8_t { Fill, Stroke, Hairline };
  Kind kind = Kind::Fill;
  gfx_raster::Outline outline;  // device pixels
  gfx_raster::StrokeStyle stroke;
  gfx_raster::Paint paint;
  gfx_raster::Clip clip;  // rows and columns the job may touch
};

// The polygons of a fill or stroke job (none for hairlines).
void BuildJobEdges(const RasterJob& job, gfx_raster::EdgeList& edges);
// Paints the job's rows within [bandTop, bandBottom) from its polygons.
void PaintJobRows(const RasterJob& job, const gfx_raster::EdgeList& edges, const gfx_raster::Target& target,
                  int bandTop, int bandBottom);

class DrawQueue {
 public:
  // Nesting of BeginBatch / EndBatch on the surface.
  int depth = 0;
  bool empty() const { return m_jobs.empty(); }
  void push(RasterJob&& job, const gfx_raster::Target& target);
  // Paints every queued job in order, then forgets them.
  void flush();

 private:
  std::vector<RasterJob> m_jobs;
  std::vector<gfx_raster::EdgeList> m_edges;
  gfx_raster::Target m_target;
  std::size_t m_points = 0;
};

// Threads used to paint a batch (1 paints on the calling thread).
void SetRasterThreads(int count);
int RasterThreads();
// Runs fn(0) ... fn(count - 1) on the painting threads and the caller.
void ParallelFor(int count, const std::function<void(int)>& fn);

}  // namespace gfx_detail
