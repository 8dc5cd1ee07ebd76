// Shapes holding images and groups: an image frame filled through the
// insert-image dialog, its description, and drawings holding shadows of
// images and frames of images and groups saved and reopened unchanged.
#include <gtest/gtest.h>

#include <QDialog>
#include <cstring>
#include <memory>

#include "app/draw/shape_pictures.h"
#include "app/draw/shape_texts.h"
#include "app/draw/template_dialogs.h"
#include "app/text/text_commands.h"
#include "document/doc.h"
#include "elements/format_level.h"
#include "elements/services.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/drill_point.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/registre.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/superpath.h"
#include "elements/shapes/template.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"
#include "raster/widgets/insert_image_dialog.h"
#include "text/text_line.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shapes_pictures_test {

using namespace pavrino::app;

namespace {

RasterImage Picture(int w, int h, COLORREF colour, int dpi) {
  RasterImage img;
  EXPECT_TRUE(img.Create(w, h, 24));
  img.Fill(colour);
  img.SetResolution(dpi, dpi);
  return img;
}

// The picture service installed, the dialog runner and the level put back.
struct PictureScope {
  PictureScope() {
    pavrino::app::testing::App();
    InstallRasterServices();
    saved = GetElemPictureService();
    savedDialogs = GetElemTemplateDialogs();
    InstallShapePictureService();
    InstallTemplateDialogs();
  }
  ~PictureScope() {
    ImageDialogRunner() = nullptr;
    SetElemPictureService(saved);
    SetElemTemplateDialogs(savedDialogs);
    g_formatLevel = 107;
  }
  ElemPictureService* saved = nullptr;
  ElemTemplateDialogs* savedDialogs = nullptr;
};

CTemplate* ImageFrame(SDoc& doc) {
  auto* t = new CTemplate(1.0, 1.0, 3.0, 2.0);
  t->m_kind = CTemplate::kImage;
  doc.AddElement(t, false);
  return t;
}

TEST(ShapePictures, ImageFrameTakesThePictureOfTheInsertImageDialog) {
  PictureScope scope;
  SDoc doc;
  CTemplate* frame = ImageFrame(doc);
  ImageDialogRunner() = [](CDlgInsertImage& dlg) {
    dlg.Model().SetImage(Picture(40, 20, RGB(200, 0, 0), 100));
    return int(QDialog::Accepted);
  };
  doc.SetModified(false);
  ASSERT_TRUE(frame->ChooseImage(&doc, nullptr));
  ASSERT_NE(frame->m_content, nullptr);
  ASSERT_TRUE(frame->m_content->IsBitmap());
  const RasterImage& held = static_cast<EBitmap*>(frame->m_content)->m_pImage->m_bitmap;
  EXPECT_EQ(held.Width(), 40);
  EXPECT_EQ(held.Height(), 20);
  EXPECT_EQ(held.GetPixelColor(5, 5), RGB(200, 0, 0));
  EXPECT_TRUE(doc.IsModified());
  // The picture sits inside the frame.
  CRect fb, pb;
  frame->SElem::GetBounds(&fb, 0);
  frame->m_content->GetBounds(&pb, 0);
  fb.NormalizeRect();
  pb.NormalizeRect();
  EXPECT_GE(pb.left, fb.left);
  EXPECT_LE(pb.right, fb.right);
  EXPECT_GE(pb.top, fb.top);
  EXPECT_LE(pb.bottom, fb.bottom);
  // Its description names the picture's depth and resolution.
  std::vector<CString> lines;
  frame->Describe(nullptr, &lines);
  std::string all;
  for (const CString& l : lines) all += std::string(l.GetString()) + "\n";
  EXPECT_NE(all.find(" 24\n"), std::string::npos) << all;
  EXPECT_NE(all.find("100  Y: 100 Dpi"), std::string::npos) << all;

  // Cancel leaves the frame as it is; the dialog opens on the frame's picture.
  bool opened = false;
  ImageDialogRunner() = [&](CDlgInsertImage& dlg) {
    opened = dlg.Model().HasImage() && dlg.Model().Image().Width() == 40;
    return int(QDialog::Rejected);
  };
  SElem* before = frame->m_content;
  EXPECT_FALSE(frame->ChooseImage(&doc, nullptr));
  EXPECT_TRUE(opened);
  EXPECT_EQ(frame->m_content, before);
}

TEST(ShapePictures, ServiceAnswersForGroupsAndImagesOnly) {
  PictureScope scope;
  ElemPictureService* pictures = ShapePictureService();
  EPicture group(0, 0, 10000, 10000, 0);
  EEllipse source(0, 0, 2000, 1000), member(0, 0, 1000, 1000);
  group.AddElement(&member, nullptr);
  EXPECT_EQ(pictures->GetCount(&group), 1);
  EXPECT_FALSE(pictures->ContainsShadow(&group));
  CShadow shadow(&source, 300, -300, RGB(90, 90, 90));
  group.AddElement(&shadow, nullptr);
  EXPECT_EQ(pictures->GetCount(&group), 2);
  EXPECT_TRUE(pictures->ContainsShadow(&group));
  // Other elements are not groups or images.
  EXPECT_EQ(pictures->GetCount(&source), 0);
  EXPECT_EQ(pictures->BitmapBitsPerPixel(&source), 0);
  // A new image: bounds from its resolution; an empty image makes none.
  std::unique_ptr<SElem> made(pictures->MakeBitmap(Picture(30, 15, RGB(0, 0, 255), 150), nullptr));
  ASSERT_NE(made, nullptr);
  CRect b;
  made->GetBounds(&b, 0);
  b.NormalizeRect();
  EXPECT_EQ(b.Width(), 2000);
  EXPECT_EQ(b.Height(), 1000);
  EXPECT_EQ(pictures->BitmapResolution(made.get()), CSize(150, 150));
  EXPECT_EQ(pictures->MakeBitmap(RasterImage(), nullptr), nullptr);
}

std::vector<std::string> ClassNames(const SElemList& list) {
  std::vector<std::string> names;
  for (SElem* e : list) names.push_back(e->GetRuntimeClass()->m_lpszClassName);
  return names;
}

// Where two streams first differ.
std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  if (i == n && a.size() == b.size()) return "same";
  std::string context;
  for (std::size_t k = i > 40 ? i - 40 : 0; k < i; ++k) context += (a[k] >= 32 && a[k] < 127) ? char(a[k]) : '.';
  return "offset " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
         " after \"" + context + "\"";
}

std::vector<std::uint8_t> StoreAt(SDoc& doc, int level) {
  g_formatLevel = level;
  doc.SetElementSchemas();
  auto bytes = doc.StoreToBytes();
  g_formatLevel = 107;
  doc.SetElementSchemas();
  return bytes;
}

// A shadow of an image, an image frame and a drawing frame holding a group.
void FillWithPictures(SDoc& doc) {
  auto* image = new EBitmap;
  image->m_pImage->m_bitmap = Picture(16, 8, RGB(0, 128, 0), 100);
  image->SetupAfterLoad();
  doc.AddElement(new CShadow(image, 500, -500, RGB(60, 60, 60)), false);
  auto* frame = new CTemplate(3.0, 0.0, 4.0, 1.0);
  frame->m_kind = CTemplate::kImage;
  frame->CopyFrom(image);
  doc.AddElement(frame, false);
  delete image;
  EPicture group(0, 0, 4000, 2000, 0);
  EPath member;
  member.SetGeometry({kNodeMove, kNodeLine, kNodeLine}, {CPoint(0, 0), CPoint(4000, 0), CPoint(4000, 2000)});
  member.RecalcBounds(1);
  group.AddElement(&member, nullptr);
  auto* drawing = new CTemplate(5.0, 0.0, 7.0, 1.0);
  drawing->m_kind = CTemplate::kDrawing;
  drawing->CopyFrom(&group);
  doc.AddElement(drawing, false);
}

TEST(ShapePictures, ShadowsAndFramesOfImagesAndGroupsReopenUnchanged) {
  PictureScope scope;
  for (int level : {100, 103, 107}) {
    SDoc doc;
    {
      SDoc empty;
      ASSERT_EQ(doc.LoadFromBytes(empty.StoreToBytes()), SDoc::ReadResult::ok);
    }
    FillWithPictures(doc);
    const auto first = StoreAt(doc, level);

    SDoc back;
    ASSERT_EQ(back.LoadFromBytes(first), SDoc::ReadResult::ok) << level;
    ASSERT_EQ(ClassNames(back.m_elements), ClassNames(doc.m_elements)) << level;
    auto* shadow = static_cast<CShadow*>(back.m_elements.front());
    ASSERT_NE(shadow->m_source, nullptr);
    EXPECT_TRUE(shadow->m_source->IsBitmap());
    auto it = back.m_elements.begin();
    auto* frame = static_cast<CTemplate*>(*++it);
    ASSERT_NE(frame->m_content, nullptr);
    EXPECT_TRUE(frame->m_content->IsBitmap());
    auto* drawing = static_cast<CTemplate*>(*++it);
    ASSERT_NE(drawing->m_content, nullptr);
    EXPECT_TRUE(drawing->m_content->IsPicture());
    EXPECT_EQ(static_cast<EPicture*>(drawing->m_content)->GetCount(), 1);
    const auto second = StoreAt(back, level);
    EXPECT_TRUE(second == first) << "level " << level << ": " << FirstDifference(second, first);
  }
}

// The elements a drawing holds, with what each holds in turn (a group's
// members, a shadow's source, a frame's content: a text frame keeps its
// text, not a text element), by class.
std::string Tree(SElem* e) {
  if (!e) return "-";
  std::string t = e->GetRuntimeClass()->m_lpszClassName;
  std::vector<SElem*> held;
  if (auto* g = dynamic_cast<EPicture*>(e))
    for (int i = 0; i < g->GetCount(); ++i) held.push_back(g->GetAt(i));
  else if (auto* s = dynamic_cast<CShadow*>(e))
    held.push_back(s->m_source);
  else if (auto* f = dynamic_cast<CTemplate*>(e); f && f->m_kind != CTemplate::kText)
    held.push_back(f->m_content);
  if (held.empty()) return t;
  t += "(";
  for (SElem* h : held) t += Tree(h) + " ";
  t.back() = ')';
  return t;
}

std::string Tree(const SElemList& list) {
  std::string t;
  for (SElem* e : list) t += Tree(e) + "\n";
  return t;
}

// Every element kind a drawing can hold, each also inside a group, in a
// shadow and in a frame where it may stand there, groups and shadows
// nested in each other, and equal elements held by different holders: the
// file refers to no object twice, so each opens whole.
TEST(ShapePictures, EveryElementKindHeldEveryWayReopensWhole) {
  PictureScope pictures;
  pavrino::app::InstallTextServices();
  ElemTextService* savedText = GetElemTextService();
  pavrino::app::InstallShapeTextService();
  ScopedMessageRecorder messages;
  auto text = [](const char* s, double inches) {
    auto* t = static_cast<ETextLine*>(ShapeTextService()->CreateTextLine());
    ElemTextInit init;
    init.text = s;
    init.heightInches = inches;
    init.fontName = "DejaVu Sans";
    ShapeTextService()->InitText(t, init);
    t->RecalcBounds(1);
    return t;
  };
  auto path = [](int x) {
    auto* p = new EPath;
    p->SetGeometry({kNodeMove, kNodeLine, kNodeLine}, {CPoint(x, 0), CPoint(x + 4000, 0), CPoint(x + 4000, 2000)});
    p->AppendArc(x + 3000, 3000, x, 2000);
    p->RecalcBounds(1);
    return p;
  };
  auto image = [] {
    auto* b = new EBitmap;
    b->m_pImage->m_bitmap = Picture(16, 8, RGB(0, 128, 0), 100);
    b->SetupAfterLoad();
    return b;
  };
  auto dimension = [] {
    auto* d = new CLignesCotes;
    d->SetLinear(0, 0, 0, -1000, 10000, 0, 10000, -1000, 1, 1, 3, 1);
    return d;
  };
  auto onPath = [&] {
    auto* compound = new CSuperPath;
    compound->SetParts(path(0), text("Along", 0.3), text("Along", 0.3));
    return compound;
  };
  // Every kind that stands on its own.
  auto leaves = [&]() -> std::vector<SElem*> {
    auto* circle = new ECircle(30000, 0, 40000, 10000);
    circle->m_endPoint = CPoint(35000, 10000);
    auto* corner = new CRegistre(3);
    corner->m_markSize = 8000;
    corner->SetShape(3);
    auto* drill = new CPointDrille;
    drill->Set(70000, 5000, 0.125);
    return {path(0), new EEllipse(0, 0, 20000, 10000), circle, onPath(), corner, drill, dimension(),
            text("Sign", 0.5), image()};
  };
  auto shadowOf = [](SElem* source) {
    std::unique_ptr<SElem> owned(source);
    return new CShadow(source, 500, -500, RGB(60, 60, 60));
  };
  auto group = [](std::vector<SElem*> members) {
    auto* g = new EPicture(0);
    for (SElem* m : members) g->AdoptElement(m);
    g->RecalcBounds(1);
    return g;
  };
  auto frame = [](int kind, SElem* content) {
    std::unique_ptr<SElem> owned(content);
    auto* f = new CTemplate(3.0, 0.0, 4.0, 1.0);
    f->m_kind = kind;
    // The values older levels cannot store read back as these.
    f->m_fontSize = 10;
    f->m_lineSpacing = 120;
    if (content) f->CopyFrom(content);
    return f;
  };
  auto fill = [&](SDoc& doc) {
    for (SElem* e : leaves()) doc.AddElement(e, false);
    // Shadows of every kind that may cast one, twice each.
    for (int twice = 0; twice < 2; ++twice) {
      for (SElem* source : {static_cast<SElem*>(new EEllipse(0, 0, 2000, 1000)),
                            static_cast<SElem*>(new ECircle(0, 0, 2000, 2000)), static_cast<SElem*>(path(0)),
                            static_cast<SElem*>(image()), static_cast<SElem*>(text("Shade", 0.4)),
                            static_cast<SElem*>(dimension()), static_cast<SElem*>(group(leaves()))})
        doc.AddElement(shadowOf(source), false);
    }
    // Frames of every kind, with and without content.
    doc.AddElement(frame(CTemplate::kImage, image()), false);
    doc.AddElement(frame(CTemplate::kDrawing, group(leaves())), false);
    doc.AddElement(frame(CTemplate::kDrawing, nullptr), false);
    auto* choice = frame(CTemplate::kChoice, nullptr);
    choice->ToggleChoice(nullptr);
    doc.AddElement(choice, false);
    auto* named = frame(CTemplate::kText, nullptr);
    named->m_text = "Name";
    named->m_faceName = "DejaVu Sans";
    std::strcpy(named->m_logFont.lfFaceName, "DejaVu Sans");
    doc.AddElement(named, false);
    // Groups of every kind, of shadows and of frames, groups in groups.
    std::vector<SElem*> inner = leaves();
    inner.push_back(shadowOf(group(leaves())));
    inner.push_back(shadowOf(text("Deep", 0.2)));
    inner.push_back(frame(CTemplate::kImage, image()));
    inner.push_back(group({group(leaves()), shadowOf(image())}));
    doc.AddElement(group(inner), false);
    doc.AddElement(shadowOf(group({shadowOf(path(0)), group({shadowOf(image())})})), false);
  };
  for (int level : {100, 101, 102, 103, 104, 105, 106, 107}) {
    SDoc doc;
    {
      SDoc empty;
      ASSERT_EQ(doc.LoadFromBytes(empty.StoreToBytes()), SDoc::ReadResult::ok);
    }
    fill(doc);
    const auto first = StoreAt(doc, level);
    SDoc back;
    ASSERT_EQ(back.LoadFromBytes(first), SDoc::ReadResult::ok) << level;
    EXPECT_EQ(Tree(back.m_elements), Tree(doc.m_elements)) << level;
    // (The first save and the second may differ at the oldest levels, where
    // some elements read back in a newer form. What was read saves the same
    // from then on.)
    const auto second = StoreAt(back, level);
    SDoc again;
    ASSERT_EQ(again.LoadFromBytes(second), SDoc::ReadResult::ok) << level;
    EXPECT_EQ(Tree(again.m_elements), Tree(doc.m_elements)) << level;
    const auto third = StoreAt(again, level);
    EXPECT_TRUE(third == second) << "level " << level << ": " << FirstDifference(third, second);
  }
  for (const auto& m : messages.Messages()) ADD_FAILURE() << m.text.GetString();
  SetElemTextService(savedText);
}

// Before shadows had a record the shadow of an image is saved as the image.
TEST(ShapePictures, AnImagesShadowIsSavedAsTheImageBeforeShadowsHadARecord) {
  PictureScope scope;
  SDoc doc;
  {
    SDoc empty;
    ASSERT_EQ(doc.LoadFromBytes(empty.StoreToBytes()), SDoc::ReadResult::ok);
  }
  FillWithPictures(doc);
  SDoc back;
  ASSERT_EQ(back.LoadFromBytes(StoreAt(doc, 90)), SDoc::ReadResult::ok);
  EXPECT_EQ(ClassNames(back.m_elements), (std::vector<std::string>{"EBitmap", "CTemplate", "CTemplate"}));
}

}  // namespace

}  // namespace shapes_pictures_test
