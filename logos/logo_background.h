#pragma once
// A logo's presentation background painted from its definition: values 2 to
// 15 of the definition are the painter's fourteen parameters, in order; value
// 1 says whether the logo has a background at all.

#include "color/background_paint.h"
#include "logos/logo_media.h"
#include "platform/gfx/gdi.h"

namespace logos {

inline bool HasBackground(const Def_BackGround& d) { return d.v[0] != 0; }

inline BackgroundParams BackgroundParamsOf(const Def_BackGround& d) {
  BackgroundParams p;
  p.pattern = d.v[1];
  p.baseColor = static_cast<COLORREF>(d.v[2]);
  p.secondColor = static_cast<COLORREF>(d.v[3]);
  p.steps = d.v[4];
  p.effect = d.v[5];
  p.grain = d.v[6];
  p.effectParam = d.v[7];
  p.pass = d.v[8];
  p.passes = d.v[9];
  p.keyFlag = d.v[10];
  p.keyColor = static_cast<COLORREF>(d.v[11]);
  p.wandWidth = d.v[12];
  p.wandColor = static_cast<COLORREF>(d.v[13]);
  p.rop = static_cast<DWORD>(d.v[14]);
  return p;
}

// Paints the background into the rectangle when the definition has one;
// false (nothing painted) otherwise.
inline bool PaintLogoBackground(CDC* dc, const CRect& rect, const Def_BackGround& d) {
  if (!dc || !HasBackground(d)) return false;
  PaintBackground(dc, rect, BackgroundParamsOf(d));
  return true;
}

}  // namespace logos
