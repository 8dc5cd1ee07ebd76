// Ruler scales taken off images and made the active scale; sound comments
// copied into the Media folder, attached and detached.
#include "raster/commands/image_notes.h"

#include <fstream>
#include <iterator>

#include "elements/display_settings.h"
#include "platform/file.h"
#include "elements/shapes/template.h"
#include "raster/raster_settings.h"
#include "raster/tools/tests/raster_tool_fixture.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace image_notes_test {

namespace fs = std::filesystem;

namespace {

constexpr COLORREF kGrey = RGB(200, 200, 200);

// Gives each test a scratch folder with the Media folder redirected into it, and clears the global
// ruler before and after, so that no test sees the files or the active scale of another.
class ImageNotes : public RasterToolFixture {
 protected:
  void SetUp() override {
    RasterToolFixture::SetUp();
    savedMedia = RasterMediaFolder();
    // The process number keeps test programs running side by side out of each other's folder. A
    // folder left behind under the same number is removed first.
    root = fs::temp_directory_path() / ("pavrino-notes-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "elsewhere");
    // The Media folder is only named here, not created. Tests that attach a sound without creating
    // it also show that the command copes with its absence.
    SetRasterMediaFolder(root / "Media");
    MagicRulerScale = 0.0;
    MagicRulerUnit = 0;
  }
  void TearDown() override {
    SetRasterMediaFolder(savedMedia);
    fs::remove_all(root);
    MagicRulerScale = 0.0;
    MagicRulerUnit = 0;
    RasterToolFixture::TearDown();
  }
  // Select is called on the image directly, so the document's record of selected kinds is rebuilt
  // afterwards.
  EBitmap* AddRuled(double scale, int unit, bool selected, int x = 0) {
    EBitmap* image = AddPlain(2, 2, kGrey, CRect(x, 0, x + 2000, 2000));
    image->m_pImage->m_rulerScale = scale;
    image->m_pImage->m_rulerUnit = unit;
    image->Select(selected);
    doc.RecomputeSelectionKinds(doc.m_elements);
    return image;
  }
  // A selected template that holds a ruled image.
  CTemplate* AddTemplateWith(double scale, int unit) {
    auto* t = new CTemplate(0, 0, 3000, 3000);
    auto* inner = new EBitmap();
    inner->m_pImage->m_bitmap.Create(2, 2, 24);
    inner->SetupAfterLoad();
    inner->SetPlacement(CRect(0, 0, 2000, 2000));
    inner->m_pImage->m_rulerScale = scale;
    inner->m_pImage->m_rulerUnit = unit;
    // The inner image hangs on the template and is not an element of the document, so Images()
    // does not list it.
    t->m_kind = CTemplate::kImage;
    t->m_content = inner;
    t->Select(TRUE);
    doc.AddElement(t, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    return t;
  }
  static std::string Read(const fs::path& p) {
    // Binary mode keeps the bytes as they are on every platform. A file that cannot be opened
    // reads as an empty string, which fails a comparison with real content.
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  fs::path Wave(const std::string& name, const std::string& content) {
    const fs::path p = root / "elsewhere" / name;
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before its path is handed out.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  // Lists the live images in document order. The tests call it again after Undo and do not go on
  // using the pointers they held before.
  std::vector<EBitmap*> Images() {
    std::vector<EBitmap*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
    return out;
  }

  fs::path savedMedia, root;
};

TEST_F(ImageNotes, RemovingRulersIsOneUndoStepForEverySelectedImage) {
  AddRuled(2.0, 2, true, 0);
  AddRuled(3.0, 1, true, 3000);
  AddRuled(4.0, 3, true, 6000);
  EBitmap* other = AddRuled(5.0, 2, false, 9000);
  AddRuled(0.0, 0, true, 12000);  // no ruler: passed over
  doc.SetModifiedFlag(FALSE);
  const int steps = doc.m_undoStep;
  RemoveMagicRulers(&doc, view.get());
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), static_cast<UINT>(kStrUndoRemoveRuler));
  // Taking rulers off records an undo step but leaves the document unmodified, whereas attaching
  // or removing a sound comment marks it modified.
  EXPECT_FALSE(doc.IsModified());
  for (EBitmap* image : Images())
    EXPECT_EQ(image->m_pImage->m_rulerScale, image == other ? 5.0 : 0.0);
  doc.Undo(view.get());
  std::vector<double> scales;
  for (EBitmap* image : Images()) scales.push_back(image->m_pImage->m_rulerScale);
  // The comparison covers the order too: undo has to put each image back at its old place in the
  // list, not just restore its scale.
  EXPECT_EQ(scales, (std::vector<double>{2.0, 3.0, 4.0, 5.0, 0.0}));
  // Nothing ruled among the selected images: no step.
  doc.m_elements.clear();
  AddRuled(0.0, 0, true);
  const int now = doc.m_undoStep;
  RemoveMagicRulers(&doc, view.get());
  EXPECT_EQ(doc.m_undoStep, now);
}

// The element added last lies on top. A plain image on top gives no ruler even with a ruled one
// below it, and a selected image goes before a template above it: the template's 7.0 counts only
// when it is alone.
TEST_F(ImageNotes, TheTopmostSelectedImageGivesTheActiveRuler) {
  struct Case {
    const char* what;
    std::function<void()> build;
    double scale;
    int unit;
  };
  const Case cases[] = {
      {"no image selected", [&] { AddRuled(2.0, 2, false); }, 0.0, 0},
      {"ruled image selected", [&] { AddRuled(2.5, 2, true); }, 2.5, 2},
      {"plain image above a ruled one", [&] { AddRuled(2.0, 2, true); AddRuled(0.0, 0, true); }, 0.0, 0},
      {"template above a plain image", [&] { AddRuled(0.0, 0, true); AddTemplateWith(7.0, 1); }, 0.0, 0},
      {"template alone", [&] { AddTemplateWith(7.0, 1); }, 7.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.m_elements.clear();
    // The nines match no expected result, so a case expecting 0 shows that the command cleared the
    // ruler and did not just leave it untouched.
    MagicRulerScale = 9.0;
    MagicRulerUnit = 9;
    c.build();
    TakeRulerOfSelectedImage(&doc);
    EXPECT_EQ(MagicRulerScale, c.scale);
    EXPECT_EQ(MagicRulerUnit, c.unit);
  }
}

TEST_F(ImageNotes, EachSelectedImageGetsItsOwnCopyUnderAFreeName) {
  fs::create_directories(root / "Media");
  // The name is already taken in the Media folder by other content. Both copies must therefore
  // find new names, and the older file must keep its bytes.
  std::ofstream(root / "Media" / "bell.wav", std::ios::binary) << "older";
  const fs::path source = Wave("bell.wav", "RIFF-new");
  EBitmap* a = AddRuled(0, 0, true, 0);
  EBitmap* b = AddRuled(0, 0, true, 3000);
  EBitmap* c = AddRuled(0, 0, false, 6000);
  doc.SetModifiedFlag(FALSE);
  const int steps = doc.m_undoStep;
  ASSERT_TRUE(AttachSoundComment(&doc, view.get(), CStringFromPath(source)));
  const fs::path pa = PathFromCString(a->m_pImage->m_commentFile), pb = PathFromCString(b->m_pImage->m_commentFile);
  EXPECT_EQ(pa.parent_path(), root / "Media");
  EXPECT_EQ(pb.parent_path(), root / "Media");
  EXPECT_NE(pa, pb);
  EXPECT_NE(pa.filename(), "bell.wav");
  EXPECT_EQ(Read(pa), "RIFF-new");
  EXPECT_EQ(Read(pb), "RIFF-new");
  EXPECT_EQ(Read(root / "Media" / "bell.wav"), "older");
  EXPECT_TRUE(c->m_pImage->m_commentFile.IsEmpty());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), static_cast<UINT>(kStrUndoJoinComment));
  doc.Undo(view.get());
  for (EBitmap* image : Images()) EXPECT_TRUE(image->m_pImage->m_commentFile.IsEmpty());
}

TEST_F(ImageNotes, OnlyWaveFilesAreTakenAndWithoutImagesAPlaceholderCarriesThem) {
  // A refused file must not leave a placeholder behind. The upper-case extension further down
  // shows that letter case does not matter.
  EXPECT_FALSE(AttachSoundComment(&doc, view.get(), CStringFromPath(Wave("song.mp3", "x"))));
  EXPECT_TRUE(doc.m_elements.empty());
  ASSERT_TRUE(AttachSoundComment(&doc, view.get(), CStringFromPath(Wave("Hello.WAV", "RIFF"))));
  ASSERT_EQ(Images().size(), 1u);
  EBitmap* placeholder = Images().front();
  const RasterImage& px = placeholder->m_pImage->m_bitmap;
  EXPECT_EQ(px.Width(), 150);
  EXPECT_EQ(px.Height(), 150);
  EXPECT_EQ(px.GetPixelColor(3, 3), RGB(210, 210, 210));
  // Black pixels are counted twice over: in the whole picture, and outside the middle square,
  // which runs from 35 to 115 in both directions.
  int dark = 0, darkOutsideMiddle = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 150; ++x)
      if (px.GetPixelColor(x, y) == RGB(0, 0, 0)) {
        ++dark;
        darkOutsideMiddle += std::abs(x - 75) > 40 || std::abs(y - 75) > 40;
      }
  EXPECT_GT(dark, 5);                 // the letter is drawn
  EXPECT_EQ(darkOutsideMiddle, 0);    // in the middle
  EXPECT_FALSE(placeholder->IsPrintable());
  EXPECT_EQ(Read(PathFromCString(placeholder->m_pImage->m_commentFile)), "RIFF");
  // A template without content does not count as an image: a placeholder again.
  auto* empty = new CTemplate(0, 0, 3000, 3000);
  empty->Select(TRUE);
  // Were the placeholder still selected, it would be an image able to take the second sound, and
  // no new one would be needed.
  placeholder->Select(FALSE);
  doc.AddElement(empty, false);
  ASSERT_TRUE(AttachSoundComment(&doc, view.get(), CStringFromPath(Wave("two.wav", "R2"))));
  EXPECT_EQ(Images().size(), 2u);
}

TEST_F(ImageNotes, RemovingCommentsKeepsTheFilesAndSkipsImagesWithoutOne) {
  const fs::path source = Wave("note.wav", "RIFF");
  EBitmap* a = AddRuled(0, 0, true, 0);
  ASSERT_TRUE(AttachSoundComment(&doc, view.get(), CStringFromPath(source)));
  const fs::path kept = PathFromCString(a->m_pImage->m_commentFile);
  AddRuled(0, 0, true, 3000);  // selected, no comment
  // The value serves both as the setting and as the expected number of new undo steps: one with
  // image undo on, none with it off. The comment goes and the document is modified either way.
  for (int undo : {1, 0}) {
    SCOPED_TRACE(undo);
    g_nbImageUndo = undo;
    // The first pass has emptied the comment, so it is set again to give the second pass something
    // to remove.
    a->m_pImage->m_commentFile = CStringFromPath(kept);
    doc.SetModifiedFlag(FALSE);
    const int steps = doc.m_undoStep;
    RemoveSoundComments(&doc, view.get());
    EXPECT_TRUE(a->m_pImage->m_commentFile.IsEmpty());
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_undoStep, steps + undo);
    if (undo) {
      EXPECT_EQ(doc.m_undoLabels.back(), static_cast<UINT>(kStrUndoRemoveComments));
    }
  }
  EXPECT_TRUE(ImageOrImageTemplateSelected(&doc));
  for (SElem* e : doc.m_elements) e->Select(FALSE);
  doc.RecomputeSelectionKinds(doc.m_elements);
  EXPECT_FALSE(ImageOrImageTemplateSelected(&doc));
  // The ruler of 0 plays no part here: a template counts as an image because of its content.
  AddTemplateWith(0.0, 0);
  EXPECT_TRUE(ImageOrImageTemplateSelected(&doc));
}

}  // namespace

}  // namespace image_notes_test
