// A document shown in a view without a window (10 document units a client
// pixel), with helpers that place small pictures whose pixels the tests set
// one by one, and restore the program-wide settings the tools read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "color/pen_defaults.h"
#include "document/doc.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/tools/raster_tool.h"
#include "tools/tool.h"
#include "view/tests/view_test_support.h"

class RasterToolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRasterToolsRegistered();
    savedUndo = g_nbImageUndo;
    savedBrush = CurrentBrush;
    g_nbImageUndo = 1;
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    rastertool::GetHooks() = rastertool::Hooks{};
  }
  void TearDown() override {
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    g_nbImageUndo = savedUndo;
    CurrentBrush = savedBrush;
    rastertool::GetHooks() = rastertool::Hooks{};
  }

  // A picture of the given rows (colours, top row first) placed on the
  // document rectangle (left, lower, right, upper), added to the document.
  EBitmap* AddImage(const std::vector<std::vector<COLORREF>>& rows, CRect place, int bpp = 24) {
    auto* image = new EBitmap();
    RasterImage& img = image->m_pImage->m_bitmap;
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    std::vector<RGBQUAD> palette;
    if (bpp == 8) {
      for (const auto& row : rows)
        for (COLORREF c : row) {
          RGBQUAD q{GetBValue(c), GetGValue(c), GetRValue(c), 0};
          bool known = false;
          for (const RGBQUAD& p : palette)
            known = known || (p.rgbRed == q.rgbRed && p.rgbGreen == q.rgbGreen && p.rgbBlue == q.rgbBlue);
          if (!known) palette.push_back(q);
        }
      palette.resize(256);
    }
    EXPECT_TRUE(img.Create(w, h, bpp, ColorOrder::BGR, VIEW_TOP_LEFT, palette.empty() ? nullptr : &palette));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, rows[y][x]);
    image->SetupAfterLoad();
    image->SetPlacement(place);
    doc.AddElement(image, false);
    return image;
  }
  // A uniform picture.
  EBitmap* AddPlain(int w, int h, COLORREF c, CRect place) {
    return AddImage(std::vector<std::vector<COLORREF>>(h, std::vector<COLORREF>(w, c)), place);
  }
  // A group holding one filled square, added to the document.
  EPicture* AddGroup(int x, int y, int side) {
    auto* group = new EPicture(1);
    EPath* square = MakeSquare(x, y, side);
    square->SetBrushStyle(BS_SOLID, 0);
    group->AddElement(square, nullptr);
    delete square;
    group->RecalcBounds(1);
    doc.AddElement(group, false);
    return group;
  }
  static std::vector<std::vector<COLORREF>> Pixels(EBitmap* image) {
    const RasterImage& img = image->m_pImage->m_bitmap;
    std::vector<std::vector<COLORREF>> rows(img.Height(), std::vector<COLORREF>(img.Width()));
    for (int y = 0; y < img.Height(); ++y)
      for (int x = 0; x < img.Width(); ++x) rows[y][x] = img.GetPixelColor(x, y);
    return rows;
  }
  // The client point at the document point.
  CPoint Dev(int x, int y) const { return view->DocToDev(x, y); }
  // A selected black filled rectangle without outline width, in the document.
  EPath* AddSelectedBlackBox(int left, int bottom, int width, int height) {
    EPath* p = MakePolyline({CPoint(left, bottom), CPoint(left + width, bottom), CPoint(left + width, bottom + height),
                             CPoint(left, bottom + height), CPoint(left, bottom)},
                            true);
    p->SetBrushStyle(BS_SOLID, 0);
    p->SetBrushColor(RGB(0, 0, 0), 0);
    p->SetPenColor(RGB(0, 0, 0), 0);
    p->SetPenWidth(0, 0);
    p->Select(TRUE);
    doc.AddElement(p, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    return p;
  }

  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  int savedUndo = 1;
  LOGBRUSH savedBrush{};
};
