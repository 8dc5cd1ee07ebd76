// Picture regions from the main window: Bitmap > Région > Rectangle and
// Ovale dragged over a picture, a custom region made of a drawn rectangle,
// the region erased, undone with the keys, shown on screen and kept through
// a save and reopen; and the resampling commands with their prompt.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/shell/dialogs_kit_qt.h"
#include "app/testing/editing_window.h"
#include "app/testing/lettering.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_bmp_region.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// Drives region cutting and resampling through the window's own menu commands and mouse events, on
// a picture whose two halves differ in colour. Each test builds a RegionWindow, which writes a
// small PNG and opens it into the drawing; Choose then makes a tool current and Drag or Click
// applies it. Results are read back from the document's live elements, from the screen picture
// and, for clip masks, from a saved file opened in a second document. A cut piece is expected
// after its source in the element list, so the tests find it at index 1.
constexpr CommandId kRegionRectangle = 33140, kRegionOval = 33141, kRegionCustom = 33143, kRegionErase = 33225;
constexpr CommandId kInterpolateStandard = 33125, kInterpolateAverage = 33218, kReduceResolution = 33219;
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kSky = RGB(90, 160, 220);

// The colours meet at w / 2: with a width of 80, columns 0 to 39 are grey and 40 to 79 blue, so
// one pixel tells which side of the source a cut came from.
RasterImage TwoBlocks(int w, int h) {
  RasterImage img;
  img.SetResolution(20, 20);
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, x < w / 2 ? kGrey : kSky);
  return img;
}

// Elements flagged as erased can still be in the document's list, so they are filtered out here.
// The pointers belong to the document; fetch the list again after a cut or an undo.
std::vector<EBitmap*> Images(SDoc& doc) {
  std::vector<EBitmap*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
  return out;
}

CRect Bounds(SElem* e) {
  CRect b;
  e->GetBounds(&b, FALSE);
  return b;
}

// The constructor uses EXPECT checks because the fatal ASSERT macros return from the function,
// which a constructor does not allow. A failed opening therefore leaves image null, and each test
// must assert it before calling On.
struct RegionWindow : EditingWindow {
  explicit RegionWindow(const char* name) : EditingWindow(name) {
    const auto png = box.dir / "blocks.png";
    EXPECT_EQ(imaging::SaveImage(png, TwoBlocks(80, 40), imaging::ImageFormat::Png), imaging::CodecError::None);
    // A null result is the expected one: a picture goes into the drawing already open instead of
    // giving a new document.
    EXPECT_EQ(app.OpenDocumentFile(png), nullptr);
    auto images = Images(*doc);
    EXPECT_EQ(images.size(), 1u);
    image = images.empty() ? nullptr : images[0];
    view->RedrawAll();
    QApplication::processEvents();
  }
  // The client point at a fraction of the picture's width and height (from
  // its lower-left corner).
  QPoint On(double fx, double fy) const {
    // The bounds are read at each call, so the point follows the picture's present size. Fractions
    // outside 0 to 1 are useful too: On(0.5, 1.5) lies half a picture height above the top edge,
    // on bare paper.
    const CRect b = Bounds(image);
    const CPoint p = view->View().DocToDev(b.left + static_cast<int>((b.right - b.left) * fx),
                                           ElemBottom(b) + static_cast<int>((ElemTop(b) - ElemBottom(b)) * fy));
    return QPoint(p.x, p.y);
  }
  EBitmap* image = nullptr;
};

// A command without a menu action also reads as unchecked, so only a true result proves that the
// entry exists.
bool Checked(EditingWindow& d, CommandId id) {
  QAction* a = d.MenuAction(id);
  return a && a->isChecked();
}

}  // namespace

TEST(RegionsInTheWindow, RectangleAndOvalCutPiecesThatUndoAndKeepTheirRegion) {
  RegionWindow d("region_cut");
  ASSERT_NE(d.image, nullptr);
  for (CommandId id : {kRegionRectangle, kRegionOval, kRegionCustom, kRegionErase}) {
    QAction* button = d.BarButton(Bar::kBitmapTools, id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->icon().isNull()) << id;
    EXPECT_FALSE(button->toolTip().isEmpty()) << id;
  }
  // Nothing selected and no region: the custom and erase entries are greyed.
  d.doc->ClearSelection();
  EXPECT_FALSE(d.MenuAction(kRegionCustom)->isEnabled());
  EXPECT_FALSE(d.MenuAction(kRegionErase)->isEnabled());

  d.Choose(kRegionRectangle);
  EXPECT_EQ(GetCurrentToolId(), kToolBmpRegion);
  EXPECT_TRUE(Checked(d, kRegionRectangle));
  EXPECT_FALSE(Checked(d, kRegionOval));
  const auto before = d.doc->StoreToBytes();
  d.Drag(d.On(0.25, 0.25), d.On(0.75, 0.75));

  auto images = Images(*d.doc);
  ASSERT_EQ(images.size(), 2u);
  EBitmap* piece = images[1];
  EXPECT_EQ(piece->m_pImage->m_title, CString("Region"));
  EXPECT_TRUE(piece->IsSelected());
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  // The middle of the picture: half grey, half blue, each block 20 pixels.
  const RasterImage& cut = piece->m_pImage->m_bitmap;
  // From 0.25 to 0.75 of 80 x 40 pixels is 40 x 20; one pixel of slack covers the rounding between
  // client, document and picture coordinates.
  EXPECT_NEAR(cut.Width(), 40, 1);
  EXPECT_NEAR(cut.Height(), 20, 1);
  EXPECT_EQ(cut.GetPixelColor(0, 0), kGrey);
  EXPECT_EQ(cut.GetPixelColor(cut.Width() - 1, cut.Height() - 1), kSky);
  // The oval part below starts from a single picture, so this sequence has to end with the cut
  // undone.
  d.UndoRedoUndo(before, "rectangle cut");
  EXPECT_EQ(Images(*d.doc).size(), 1u);

  // The oval piece shows its outline on screen and keeps its region.
  g_rasterShowMaskOutline = true;
  d.Choose(kRegionOval);
  EXPECT_TRUE(Checked(d, kRegionOval));
  // Taken before the drag, so that dark pixels found later at the same spot can only come from the
  // new piece.
  const QImage without = d.Picture();
  d.Drag(d.On(0.1, 0.1), d.On(0.9, 0.9));
  images = Images(*d.doc);
  ASSERT_EQ(images.size(), 2u);
  piece = images[1];
  ASSERT_TRUE(piece->m_hasClipMask);
  ASSERT_EQ(piece->m_pClipMask->GetCount(), 1);
  d.doc->ClearSelection();  // no selection frame over the outline
  d.view->View().RemoveTracker();
  const QImage with = d.Picture();
  // On the ellipse at 45 degrees the dashed black outline shows.
  const CRect pb = Bounds(piece);
  const double cx = (pb.left + pb.right) / 2.0, cy = (ElemBottom(pb) + ElemTop(pb)) / 2.0;
  // 0.7071 is the cosine and the sine of 45 degrees, so scaling both half axes by it lands on the
  // ellipse: half axes of 100 and 50 give offsets of about 71 and 35.
  const CPoint onOutline = d.view->View().DocToDev(static_cast<int>(cx + (pb.right - cx) * 0.7071),
                                                   static_cast<int>(cy + (ElemTop(pb) - cy) * 0.7071));
  // Counts nearly black pixels in a 5 x 5 block, wide enough to absorb the rounding of the point
  // and a gap between dashes. The point lies in the blue half, whose red of 90 is above the limit
  // of 40, so the picture itself never counts.
  auto darkNear = [&](const QImage& img) {
    int dark = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QRgb c = img.pixel(onOutline.x + dx, onOutline.y + dy);
        if (qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40) ++dark;
      }
    return dark;
  };
  EXPECT_EQ(darkNear(without), 0);
  EXPECT_GT(darkNear(with), 0);

  const auto file = d.box.dir / "oval.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  auto back = Images(reopened);
  ASSERT_EQ(back.size(), 2u);
  ASSERT_TRUE(back[1]->m_hasClipMask);
  ASSERT_EQ(back[1]->m_pClipMask->GetCount(), 1);
  EXPECT_EQ(static_cast<EPath*>(back[1]->m_pClipMask->GetAt(0))->m_points,
            static_cast<EPath*>(piece->m_pClipMask->GetAt(0))->m_points);
}

TEST(RegionsInTheWindow, ACustomRegionMakesAHoleThatShowsIsSavedAndIsErasedUndoably) {
  RegionWindow d("region_custom");
  ASSERT_NE(d.image, nullptr);
  // Both points are fixed before anything changes: 0.3 falls inside the frame drawn from 0.2 to
  // 0.6 and in the grey half, 0.85 falls outside it in the blue half.
  const QPoint inHole = d.On(0.3, 0.5), outside = d.On(0.85, 0.5);
  const QImage plain = d.Picture();
  EXPECT_EQ(plain.pixel(inHole), qRgb(128, 128, 128));
  EPath* frame = d.DrawRectangle(d.On(0.2, 0.2), d.On(0.6, 0.8));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->IsSelected());

  d.Choose(kRegionCustom);
  EXPECT_TRUE(Checked(d, kRegionCustom));
  {
    // Yes puts the region on the picture itself, so the mask is then expected on d.image; the
    // lettering test answers No and gets a separate piece.
    ScopedMessageRecorder answers({IDYES});
    d.Click(d.On(0.9, 0.9));
    ASSERT_EQ(answers.Count(), 1u);
  }
  ASSERT_TRUE(d.image->m_hasClipMask);
  // One path is the picture's border and the other the drawn rectangle; a point inside both is cut
  // out.
  ASSERT_EQ(d.image->m_pClipMask->GetCount(), 2);
  // The rectangle path still lies over the hole: take it away to see it.
  d.doc->ClearSelection();
  frame->Select(TRUE);
  d.doc->AddSelectionKind(frame);
  d.doc->SaveSelectionForUndo(true, 0, true);
  d.view->View().RemoveTracker();
  const QImage holed = d.Picture();
  EXPECT_NE(holed.pixel(inHole), qRgb(128, 128, 128));
  EXPECT_EQ(holed.pixel(inHole), plain.pixel(d.On(0.5, 1.5)));  // the paper beside the picture
  EXPECT_EQ(holed.pixel(outside), qRgb(90, 160, 220));

  // Saved and reopened: the border and the hole.
  const auto file = d.box.dir / "holed.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  {
    SDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
    auto back = Images(reopened);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_TRUE(back[0]->m_hasClipMask);
    EXPECT_EQ(back[0]->m_pClipMask->GetCount(), 2);
  }

  // Effacer région: the outlines come back as paths, the picture is whole.
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(d.MenuAction(kRegionErase)->isEnabled());
  d.Choose(kRegionErase);
  const auto before = d.doc->StoreToBytes();
  const std::size_t pathsBefore = d.LivePaths().size();
  d.Click(d.On(0.9, 0.9));
  EXPECT_FALSE(d.image->m_hasClipMask);
  // Both mask outlines, border and rectangle, become live paths again, hence two more than before.
  EXPECT_EQ(d.LivePaths().size(), pathsBefore + 2);
  // Only the first 8 characters of the command's text are looked for, anywhere in the undo entry,
  // so words around them do not matter.
  EXPECT_GE(d.doc->GetUndoMenuText().Find(CString(LoadStringId(kStrUndoEraseRegion)).Left(8)), 0);
  d.doc->ClearSelection();
  d.view->View().RemoveTracker();
  EXPECT_EQ(d.Picture().pixel(inHole), qRgb(128, 128, 128));
  d.UndoRedoUndo(before, "erase region");
  EXPECT_EQ(d.LivePaths().size(), pathsBefore);
  // The picture is looked up again instead of through d.image, so the check holds whichever
  // element object the undo leaves live.
  ASSERT_EQ(Images(*d.doc).size(), 1u);
  EXPECT_TRUE(Images(*d.doc)[0]->m_hasClipMask);
}

TEST(RegionsInTheWindow, LetteringGivesItsClosedCharacterOutlines) {
  RegionWindow d("region_text");
  ASSERT_NE(d.image, nullptr);
  UseDejaVuSansLettering(1.0);
  d.Choose(33077);  // the text tool
  d.Click(d.On(0.3, 0.3));
  // The checks below depend on a letter with exactly two closed contours; a C, for instance, would
  // give only one.
  QTest::keyClicks(d.view, "O");
  QApplication::processEvents();
  SElem* text = nullptr;
  for (SElem* e : d.Live())
    if (e->IsTextLine()) text = e;
  ASSERT_NE(text, nullptr);
  d.doc->ClearSelection();
  text->Select(TRUE);
  d.doc->AddSelectionKind(text);
  d.Choose(kRegionCustom);
  // Choosing the tool must not drop the selection, because the region is made from the selected
  // elements.
  ASSERT_TRUE(text->IsSelected());
  {
    ScopedMessageRecorder answers({IDNO});
    d.Click(d.On(0.9, 0.9));
    ASSERT_EQ(answers.Count(), 1u);
  }
  auto images = Images(*d.doc);
  ASSERT_EQ(images.size(), 2u);
  EBitmap* piece = images[1];
  // The outer ring and the counter of the O, each one closed polygon.
  ASSERT_TRUE(piece->m_hasClipMask);
  ASSERT_EQ(piece->m_pClipMask->GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    auto* ring = static_cast<EPath*>(piece->m_pClipMask->GetAt(i));
    EXPECT_EQ(ring->m_points.front(), ring->m_points.back());
  }
  // Even-odd: the counter is a hole, the ring is the picture.
  const CRect counter = Bounds(piece->m_pClipMask->GetAt(1)), outer = Bounds(piece->m_pClipMask->GetAt(0));
  const CPoint middle = d.view->View().DocToDev((counter.left + counter.right) / 2, (counter.top + counter.bottom) / 2);
  // Halfway between the left edges of the outer ring and the counter, at the counter's mid height,
  // so on the left stroke: edges at 0 and 20 give 10. It lies inside one outline and hits, while
  // the middle lies inside two and misses.
  const CPoint onRing = d.view->View().DocToDev((outer.left + counter.left) / 2, (counter.top + counter.bottom) / 2);
  EXPECT_FALSE(piece->HitTest(&d.view->View(), middle.x, middle.y, 0));
  EXPECT_TRUE(piece->HitTest(&d.view->View(), onRing.x, onRing.y, 0));
}

TEST(RegionsInTheWindow, ResamplingCommandsAskTheFactor) {
  RegionWindow d("region_resample");
  ASSERT_NE(d.image, nullptr);
  d.doc->ClearSelection();
  // The selection was changed from code, so the menu states are brought up to date before they are
  // read.
  d.frame->Commands().UpdateAll();
  for (CommandId id : {kInterpolateStandard, kInterpolateAverage, kReduceResolution})
    EXPECT_FALSE(d.MenuAction(id)->isEnabled()) << id;
  d.image->Select(TRUE);
  d.doc->AddSelectionKind(d.image);
  const CRect start = Bounds(d.image);

  // The cases run on one document and build on each other: images is the total after the case, not
  // the number added.
  struct Case {
    CommandId id;
    const char* factor;
    std::size_t images;
    CSize pixels;  // of the last picture
  };
  // Reducing 80 x 40 by 2 adds a 40 x 20 copy, and averaging by 3 adds one of 240 x 120. The
  // standard command adds none, so the last picture stays 240 x 120. It must come last, since it
  // enlarges the source that the other factors are reckoned from.
  const Case cases[] = {
      {kReduceResolution, "2", 2, CSize(40, 20)},
      {kInterpolateAverage, "0.5", 2, CSize(40, 20)},  // below 1: nothing
      {kInterpolateAverage, "3", 3, CSize(240, 120)},
      {kInterpolateStandard, "2", 3, CSize(240, 120)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The handler is set up before Choose, because the command opens a modal prompt and waits for
    // it. The prompt offers 2 each time, even after 0.5 or 3 was typed.
    WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
      EXPECT_EQ(dlg->Edit()->text().toDouble(), 2.0);
      dlg->Edit()->setText(c.factor);
      dlg->accept();
    });
    d.Choose(c.id);
    auto images = Images(*d.doc);
    ASSERT_EQ(images.size(), c.images);
    EXPECT_EQ(CSize(images.back()->m_pImage->m_bitmap.Width(), images.back()->m_pImage->m_bitmap.Height()), c.pixels);
  }
  // The standard interpolation grew the selected source in place.
  EXPECT_EQ(d.image->m_pImage->m_bitmap.Width(), 160);
  const CRect now = Bounds(d.image);
  EXPECT_EQ(now.left, start.left);
  EXPECT_EQ(ElemBottom(now), ElemBottom(start));
  // Twice the pixels also means twice the drawn width; with the lower-left corner held, the
  // picture grows to the right and upward.
  EXPECT_NEAR(now.right - now.left, 2 * (start.right - start.left), 2);
  // The copies lie on the source's lower-left corner.
  for (EBitmap* e : Images(*d.doc)) {
    // The loop takes in the enlarged source as well as the two copies.
    EXPECT_EQ(Bounds(e).left, start.left);
    EXPECT_EQ(ElemBottom(Bounds(e)), ElemBottom(start));
  }
}
