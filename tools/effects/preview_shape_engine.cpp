/*
 * Turns preview outlines in space by way of DoubleChemin. RotateOutline converts an outline to
 * that type, lets Rotate3d turn it, and appends what comes back to the picture; the two projection
 * methods append the outline unchanged. InstallPreviewShapeEngine registers the one engine object.
 */
#include "tools/effects/preview_shape_engine.h"

#include "offset/double_chemin.h"
#include "raster/picture_double.h"

namespace {

DoubleChemin ToChemin(const PreviewOutline& in) {
  DoubleChemin c;
  c.vertices.reserve(in.vertices.size());
  for (const PreviewOutline::Vertex& v : in.vertices) {
    CSuperAray a;
    a.x = v.x;
    a.y = v.y;
    c.vertices.push_back(a);
  }
  return c;
}

// ToChemin hands over only x and y, so the flags have to be taken from the outline the turn
// started with.
PreviewOutline FromChemin(const DoubleChemin& c, const PreviewOutline& flags) {
  PreviewOutline out;
  out.vertices.reserve(c.vertices.size());
  for (const CSuperAray& a : c.vertices) out.vertices.push_back({a.x, a.y});
  out.projectionFlag = flags.projectionFlag;
  out.directionFlag = flags.directionFlag;
  out.open = flags.open;
  return out;
}

class OffsetPreviewEngine : public PreviewShapeEngine {
 public:
  // The perspective tool builds its faces from its own outlines; through the
  // preview shapes the outlines pass as they are, as without an engine.
  void ProjectFirst(const PreviewOutline& in, int, int, double, PictureDouble& out) override {
    out.m_outlines.push_back(in);
  }
  bool ProjectSecond(const PreviewOutline& in, int, int, double, PictureDouble& out) override {
    out.m_outlines.push_back(in);
    return false;
  }
  void RotateOutline(const PreviewOutline& in, PictureDouble& out, int cx, int cy, double alpha, double beta,
                     double gamma, double distance) override {
    std::vector<DoubleChemin> turned;
    ToChemin(in).Rotate3d(turned, cx, cy, alpha, beta, gamma, distance);
    // One outline may come back as several, and each gets the flags of the original.
    for (const DoubleChemin& c : turned) out.m_outlines.push_back(FromChemin(c, in));
  }
};

}  // namespace

void InstallPreviewShapeEngine() {
  // Static, so the registered pointer stays valid after this function returns.
  static OffsetPreviewEngine engine;
  if (GetPreviewShapeEngine() != &engine) SetPreviewShapeEngine(&engine);
}
