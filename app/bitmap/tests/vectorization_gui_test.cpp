// Automatic vectorisation from the main window: the Bitmap menu's Bezier
// vectorisation opens the panel, a click on a black-and-white picture traces
// it whole into closed fitted outlines in one undo step, the panel's corner
// detection refits them, Ctrl+Z takes the refit back, and the outlines
// survive a save and reopen; the panel's tool buttons and the menu's corner
// detection choose what they say.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/shell/bars.h"
#include "app/bitmap/image_commands.h"
#include "app/bitmap/kit_effect_dialog.h"
#include "app/bitmap/vectorization_commands.h"
#include "app/bitmap/vectorization_panel.h"
#include "app/path/offset_dialogs.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/testing/picture_window.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_effects_bmp.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "raster/widgets/insert_image_dialog.h"
#include "view/sel_tracker.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace vectorization_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kSelectAll = 33090;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

using Language = LanguageForScope;  // the language for a test, French again after

// A 120 x 90 picture at 100 pixels per inch: a black disc of radius 35 round
// (60, 45) on white; of 24 or of 1 bit a pixel.
std::filesystem::path DiscPicture(const std::filesystem::path& dir, int bits = 24)
{
    RasterImage img;
    img.SetResolution(100, 100);
    const std::vector<RGBQUAD> blackWhite{RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    img.Create(120, 90, bits, ColorOrder::BGR, VIEW_TOP_LEFT, bits == 1 ? &blackWhite : nullptr);
    img.Fill(kWhite);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            if ((x - 60) * (x - 60) + (y - 45) * (y - 45) <= 35 * 35) img.SetPixelColor(x, y, kBlack);
    const auto file = dir / "disc.png";
    EXPECT_EQ(imaging::SaveImage(file, img, imaging::ImageFormat::Png), imaging::CodecError::None);
    return file;
}

struct VectorizeWindow : EditingWindow {
    explicit VectorizeWindow(const char* name, int bits = 24) : EditingWindow(name)
    {
        image = InsertPictureFromMenu(*this, DiscPicture(box.dir, bits));
    }
    ~VectorizeWindow() { delete g_pVectorizationPanel; }
    QPoint ImageCentre() { return Dev(CPoint(image->m_placement.CenterPoint().x, image->m_placement.CenterPoint().y)); }
    static void ClickOn(QAbstractButton* b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    ScopedMessageRecorder messages;
    EBitmap* image = nullptr;
};

int Count(const EPath* p, int kind) { return static_cast<int>(std::count(p->m_kinds.begin(), p->m_kinds.end(), kind)); }

SToolTakeColBmp& Tool() { return TakeColBmpTool(); }

void ExpectFlags(int corner, int bezier, int curve)
{
    EXPECT_EQ(Tool().m_cornerDetection, corner);
    EXPECT_EQ(Tool().m_bezier, bezier);
    EXPECT_EQ(Tool().m_curve, curve);
}

}  // namespace

TEST(VectorizationGui, BezierMenuTraceRefitUndoAndSave)
{
    VectorizeWindow w("vectorize_main_road");
    ASSERT_NE(w.image, nullptr);
    // The bar button, with its picture, is there before anything is chosen.
    QAction* bar = w.BarButton(Bar::kBitmapTools, cmd::kAutoVectorize);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->icon().isNull());
    EXPECT_FALSE(bar->isChecked());

    QAction* bezier = w.MenuAction(cmd::kVectorizeBezier);
    ASSERT_NE(bezier, nullptr);
    ASSERT_TRUE(bezier->isEnabled());
    bezier->trigger();
    QApplication::processEvents();
    CVectorization* panel = g_pVectorizationPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(GetCurrentToolId(), kToolColBmp);
    EXPECT_EQ(Tool().m_wholeImage, 1);
    EXPECT_EQ(Tool().m_mode, SToolTakeColBmp::kAutomatic);
    ExpectFlags(0, 1, 0);
    EXPECT_TRUE(panel->Control(CVectorization::kBezier)->isChecked());
    EXPECT_FALSE(panel->Control(CVectorization::kCornerDetection)->isChecked());
    EXPECT_TRUE(w.BarButton(Bar::kBitmapTools, cmd::kAutoVectorize)->isChecked());

    // One click traces the whole picture: closed Bezier outlines that keep
    // their raw contour, the disc's filled black; one undo step for all.
    const auto before = w.doc->StoreToBytes();
    w.Click(w.ImageCentre());
    auto paths = w.LivePaths();
    ASSERT_GE(paths.size(), 1u);
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    bool disc = false;
    for (EPath* p : paths) {
        EXPECT_TRUE(p->m_closed);
        EXPECT_GE(p->m_tracedPoints.size(), 4u);
        EXPECT_GT(Count(p, kNodeBezier), 0);
        EXPECT_EQ(Count(p, kNodeArc), 0);
        disc = disc || p->GetBrushColor() == kBlack;
    }
    EXPECT_TRUE(disc);
    const size_t traced = paths.size();
    w.UndoRedoUndo(before, "whole-picture trace");
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(w.LivePaths().size(), traced);

    // Corner detection on the panel, then "Transforme sélection": the
    // selected outlines become arcs and lines.
    w.Choose(kSelectAll);
    const auto bezierBytes = w.doc->StoreToBytes();
    VectorizeWindow::ClickOn(panel->Control(CVectorization::kCornerDetection));
    ExpectFlags(1, 0, 0);
    EXPECT_FALSE(panel->Control(CVectorization::kBezier)->isChecked());
    VectorizeWindow::ClickOn(panel->Control(CVectorization::kTransformSelection));
    paths = w.LivePaths();
    ASSERT_EQ(paths.size(), traced);
    for (EPath* p : paths) {
        EXPECT_EQ(Count(p, kNodeBezier), 0);
        EXPECT_GE(p->m_tracedPoints.size(), 4u);
    }
    int arcs = 0;
    for (EPath* p : paths) arcs += Count(p, kNodeArc);
    EXPECT_GT(arcs, 0);
    const auto refitted = w.doc->StoreToBytes();
    EXPECT_NE(refitted, bezierBytes);

    // Ctrl+Z gives the Bezier outlines back; Ctrl+Y the refit.
    w.frame->activateWindow();
    w.view->setFocus();
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.doc->StoreToBytes(), bezierBytes);
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.doc->StoreToBytes(), refitted);

    // Saved and reopened: the same fitted outlines.
    const std::filesystem::path file = w.box.dir / "vectorized.ovn";
    ASSERT_TRUE(w.doc->OnSaveDocument(CString(file.string())));
    SDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
    std::vector<EPath*> back;
    for (SElem* e : reopened.m_elements)
        if (!e->m_erased && e->IsPath()) back.push_back(static_cast<EPath*>(e));
    ASSERT_EQ(back.size(), traced);
    for (size_t i = 0; i < traced; ++i) {
        EXPECT_EQ(back[i]->m_kinds, paths[i]->m_kinds);
        EXPECT_TRUE(back[i]->m_closed);
    }
}

// The menu's corner detection shows it on the panel; "Courbe" is the user's
// choice only: the bar command puts the panel back on the tool's fitting.
// One panel for the run. The tool buttons make their tools current.
TEST(VectorizationGui, PanelChoicesAndToolButtons)
{
    VectorizeWindow w("vectorize_panel");
    w.MenuAction(cmd::kVectorizeCorners)->trigger();
    QApplication::processEvents();
    CVectorization* panel = g_pVectorizationPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Control(CVectorization::kCornerDetection)->isChecked());
    EXPECT_FALSE(panel->Control(CVectorization::kBezier)->isChecked());
    ExpectFlags(1, 0, 0);

    VectorizeWindow::ClickOn(panel->Control(CVectorization::kCourbe));
    ExpectFlags(0, 1, 1);
    EXPECT_TRUE(panel->Control(CVectorization::kCourbe)->isChecked());
    EXPECT_FALSE(panel->Control(CVectorization::kCornerDetection)->isChecked());
    // OK puts the panel away; the bar command brings the same one back, on
    // Bezier since the tool no longer detects corners.
    VectorizeWindow::ClickOn(panel->findChild<QAbstractButton*>("1"));
    EXPECT_FALSE(panel->isVisible());
    w.BarButton(Bar::kBitmapTools, cmd::kAutoVectorize)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(g_pVectorizationPanel, panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->Control(CVectorization::kBezier)->isChecked());
    EXPECT_FALSE(panel->Control(CVectorization::kCourbe)->isChecked());
    ExpectFlags(0, 1, 0);

    struct Case {
        int button;
        int tool;
        UINT tip;
    };
    for (const Case& c : {Case{CVectorization::kResolutionButton, kToolTransBmp, 33120},
                          Case{CVectorization::kIntensityButton, kToolModifColorBmp, 33132},
                          Case{CVectorization::kVectorizeButton, kToolColBmp, 2498}}) {
        SCOPED_TRACE(c.button);
        QAbstractButton* b = panel->Control(c.button);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_EQ(b->toolTip().toStdString(), LoadStringId(c.tip).ToUtf8());
        EXPECT_FALSE(b->toolTip().isEmpty());
        Tool().m_wholeImage = 0;
        Tool().m_cornerDetection = 1;
        VectorizeWindow::ClickOn(b);
        EXPECT_EQ(GetCurrentToolId(), c.tool);
    }
    EXPECT_EQ(TransBmpTool().m_mode, 0);
    EXPECT_EQ(ModifColorBmpTool().m_mode, 2);
    EXPECT_EQ(Tool().m_wholeImage, 1);
    EXPECT_EQ(Tool().m_cornerDetection, 0);
}

// The panel speaks the program's language: every text of it, the hidden
// "Remplace Texte" too, and the message of "Transforme sélection" without
// traced outlines names the buttons as the panel shows them.
TEST(VectorizationGui, PanelTextsFollowTheLanguage)
{
    struct Case {
        const char* language;
        const char* title;
        const char* group;
        const char* bezier;
        const char* courbe;
        const char* corner;
        const char* transform;
        const char* ok;
        const char* cancel;
        const char* replace;
    };
    const Case cases[] = {
        {"fr", "Vectorization", "Convert image ", "Bezier", "Courbe", "Detection Coin", "Transforme sélection", "OK",
         "Annuler", "Remplace Texte"},
        {"en", "Vectorization", "Convert image", "Bezier", "Curve", "Corner detection", "Refit selection", "OK",
         "Cancel", "Replace text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Language language(c.language);
        VectorizeWindow w("vectorize_texts");
        w.BarButton(Bar::kBitmapTools, cmd::kAutoVectorize)->trigger();
        QApplication::processEvents();
        CVectorization* panel = g_pVectorizationPanel;
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->windowTitle().toStdString(), c.title);
        const auto groups = panel->findChildren<QGroupBox*>();
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups.front()->title().toStdString(), c.group);
        const struct {
            QAbstractButton* button;
            const char* text;
        } controls[] = {
            {panel->Control(CVectorization::kBezier), c.bezier},
            {panel->Control(CVectorization::kCourbe), c.courbe},
            {panel->Control(CVectorization::kCornerDetection), c.corner},
            {panel->Control(CVectorization::kTransformSelection), c.transform},
            {panel->findChild<QAbstractButton*>("1"), c.ok},
            {panel->findChild<QAbstractButton*>("2"), c.cancel},
            {panel->Control(CVectorization::kReplaceText), c.replace},
        };
        for (const auto& k : controls) {
            ASSERT_NE(k.button, nullptr) << k.text;
            EXPECT_EQ(k.button->text().toStdString(), k.text);
        }

        // Nothing traced yet: the button says what it works on, in the
        // names the panel shows.
        VectorizeWindow::ClickOn(panel->Control(CVectorization::kTransformSelection));
        ASSERT_EQ(w.messages.Count(), 1u);
        const std::string said = w.messages.Last().text.ToUtf8();
        EXPECT_EQ(said, LoadStringId(91760).ToUtf8());
        for (const char* name : {c.transform, c.bezier, c.courbe, c.corner})
            EXPECT_NE(said.find(name), std::string::npos) << said << " / " << name;
    }
}

// The traced outlines come selected and show it as any selection does: the
// selection frame round them with its handles, whose corner resizes them.
TEST(VectorizationGui, TracedOutlinesShowTheSelectionFrame)
{
    VectorizeWindow w("vectorize_frame");
    w.Choose(cmd::kVectorizeBezier);
    ASSERT_NE(g_pVectorizationPanel, nullptr);
    g_pVectorizationPanel->hide();
    w.Click(w.ImageCentre());
    const auto paths = w.LivePaths();
    ASSERT_FALSE(paths.empty());
    ASSERT_EQ(GetCurrentToolId(), kToolSel);
    CRect traced;
    bool first = true;
    for (EPath* p : paths) {
        EXPECT_TRUE(p->IsSelected());
        const CRect b = w.Box(p);
        if (first) traced = b; else traced.UnionRect(traced, b);
        first = false;
    }
    // The outlines lie beside the picture: the whole drawing in view.
    w.view->View().OnZoomAll();
    w.view->RedrawAll();
    w.Picture();
    SSelTracker* tracker = w.view->View().GetTracker();
    ASSERT_NE(tracker, nullptr) << "no selection frame round the traced outlines";
    CRect frame = tracker->GetRect();
    frame.NormalizeRect();
    CRect device = w.view->View().DocToDevRect(traced.left, traced.top, traced.right, traced.bottom);
    device.NormalizeRect();
    EXPECT_NEAR(frame.left, device.left, 3);
    EXPECT_NEAR(frame.right, device.right, 3);
    EXPECT_NEAR(frame.top, device.top, 3);
    EXPECT_NEAR(frame.bottom, device.bottom, 3);
    // Its corner handle is drawn where it belongs.
    const CRect handle = tracker->GetHandleRect(kHitTopRight);
    const QImage shown = w.Picture();
    int dark = 0;
    for (int y = handle.top; y < handle.bottom; ++y)
        for (int x = handle.left; x < handle.right; ++x)
            if (shown.rect().contains(x, y) && qGray(shown.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 0) << "the frame's handle is not drawn";
    // Pulled out, the handle makes the outlines larger.
    const QPoint grip((handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2);
    w.Drag(grip, grip + QPoint(40, -30), 6);
    CRect grown;
    first = true;
    for (EPath* p : w.LivePaths()) {
        if (first) grown = w.Box(p); else grown.UnionRect(grown, w.Box(p));
        first = false;
    }
    EXPECT_GT(grown.Width(), traced.Width());
}

// The user zoomed on the picture (Zoom all of the zoom tool's menu, the
// picture alone in the drawing) and traces it: the outlines, placed beside
// the picture, come into view with the picture; Previous zoom goes back.
TEST(VectorizationGui, OutlinesTracedBesideAZoomedPictureComeIntoView)
{
    VectorizeWindow w("vectorize_in_view");
    w.ChooseInContext(2182, 33112);
    QApplication::processEvents();
    const CRect window(0, 0, w.view->width(), w.view->height());
    auto onScreen = [&](const CRect& box) {
        CRect d = w.view->View().DocToDevRect(box.left, box.top, box.right, box.bottom);
        d.NormalizeRect();
        return d.left >= window.left && d.right <= window.right && d.top >= window.top && d.bottom <= window.bottom;
    };
    const CRect picture = w.Box(w.image);
    ASSERT_TRUE(onScreen(picture));
    w.Choose(cmd::kVectorizeBezier);
    ASSERT_NE(g_pVectorizationPanel, nullptr);
    g_pVectorizationPanel->hide();
    const double scaleBefore = w.view->View().m_sx;
    w.Click(w.ImageCentre());
    const auto paths = w.LivePaths();
    ASSERT_FALSE(paths.empty());
    CRect traced = w.Box(paths.front());
    for (EPath* p : paths) traced.UnionRect(traced, w.Box(p));
    ASSERT_GE(traced.left, picture.right - 10) << "the outlines lie beside the picture";
    EXPECT_TRUE(onScreen(traced)) << "the traced outlines are out of view";
    EXPECT_TRUE(onScreen(picture)) << "the picture went out of view";
    // Drawn there: ink of the outlines in their box.
    CRect d = w.view->View().DocToDevRect(traced.left, traced.top, traced.right, traced.bottom);
    d.NormalizeRect();
    const QImage shown = w.Picture();
    int ink = 0;
    for (int y = std::max<int>(0, d.top); y < std::min<int>(shown.height(), d.bottom); ++y)
        for (int x = std::max<int>(0, d.left); x < std::min<int>(shown.width(), d.right); ++x)
            ink += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 20);
    // F4, Previous zoom: back to the picture as it was shown.
    w.Key(Qt::Key_F4);
    EXPECT_DOUBLE_EQ(w.view->View().m_sx, scaleBefore);
}

}  // namespace vectorization_gui_test

namespace vectorization_gui_test {

// Escape pressed in the drawing while the vectorising tool waits for its
// click stops a trace under way; there is none yet, so the next click on
// the picture still traces it whole, in either fitting and whether the
// picture is black and white or of two colours.
TEST(VectorizationGui, EscapeBeforeTheClickLeavesTheTraceWhole)
{
    struct Case {
        const char* name;
        CommandId command;
        int bits;
    };
    for (const Case& c : {Case{"Bezier, two colours", cmd::kVectorizeBezier, 24},
                          Case{"corners, two colours", cmd::kVectorizeCorners, 24},
                          Case{"Bezier, 1 bit", cmd::kVectorizeBezier, 1}}) {
        SCOPED_TRACE(c.name);
        VectorizeWindow w("vectorize_escape", c.bits);
        ASSERT_NE(w.image, nullptr);
        ASSERT_EQ(w.image->m_pImage->m_bitmap.BitsPerPixel(), c.bits);
        // The outlines of an Escape-free click, for comparison.
        w.Choose(c.command);
        ASSERT_NE(g_pVectorizationPanel, nullptr);
        g_pVectorizationPanel->hide();
        w.frame->activateWindow();
        w.view->setFocus();
        const auto before = w.doc->StoreToBytes();
        const int steps = w.doc->m_undoStep;
        w.Click(w.ImageCentre());
        const std::vector<std::uint8_t> traced = w.doc->StoreToBytes();
        ASSERT_FALSE(w.LivePaths().empty());
        w.Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(w.doc->StoreToBytes() == before);

        w.Choose(c.command);
        ASSERT_EQ(GetCurrentToolId(), kToolColBmp);
        w.frame->activateWindow();
        w.view->setFocus();
        w.Key(Qt::Key_Escape);
        w.Click(w.ImageCentre());
        EXPECT_FALSE(w.LivePaths().empty()) << "Escape before the click left the trace empty";
        EXPECT_TRUE(w.doc->StoreToBytes() == traced) << "not the outlines of a click without Escape";
        EXPECT_EQ(w.doc->m_undoStep, steps + 1);
        EXPECT_EQ(w.messages.Count(), 0u);
    }
}

}  // namespace vectorization_gui_test

namespace vectorization_gui_test {

namespace {

// The disc picture with specks of dust: dark squares of two pixels by two
// on the paper round it, a scan's dirt.
std::filesystem::path DustyDiscPicture(const std::filesystem::path& dir)
{
    RasterImage img;
    img.SetResolution(100, 100);
    img.Create(120, 90, 24);
    img.Fill(kWhite);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            if ((x - 60) * (x - 60) + (y - 45) * (y - 45) <= 35 * 35) img.SetPixelColor(x, y, kBlack);
    for (const CPoint p : {CPoint(8, 8), CPoint(110, 12), CPoint(12, 80), CPoint(108, 78), CPoint(100, 40)})
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) img.SetPixelColor(p.x + dx, p.y + dy, kBlack);
    const auto file = dir / "dusty.png";
    EXPECT_EQ(imaging::SaveImage(file, img, imaging::ImageFormat::Png), imaging::CodecError::None);
    return file;
}

// The captions of the progress windows shown while the main window waits.
struct ProgressCaptions {
    ProgressCaptions() { Watch(); }
    ~ProgressCaptions() { *alive = false; }
    void Watch()
    {
        QTimer::singleShot(2, [this, alive = alive] {
            if (!*alive) return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = dynamic_cast<CProgressDlg*>(w); p && p->isVisible()) {
                    const std::string t = p->windowTitle().toStdString();
                    if (std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
                }
            Watch();
        });
    }
    bool Saw(const std::string& caption) const { return std::find(seen.begin(), seen.end(), caption) != seen.end(); }
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::vector<std::string> seen;
};

}  // namespace

// The vectorisation page of the preferences, changed while the program
// runs: the next whole-picture click cleans the picture first (its
// "Traitement" window shows, and the dark outlines, the disc's and the
// specks', come from the cleaned copy), and no longer does once the filter
// is unticked.
TEST(VectorizationGui, CleaningChosenInThePreferencesActsAtTheNextClick)
{
    EditingWindow w("vectorize_clean_preference");
    ScopedMessageRecorder messages;
    EBitmap* image = InsertPictureFromMenu(w, DustyDiscPicture(w.box.dir));
    ASSERT_NE(image, nullptr);
    const auto traceOnce = [&](std::vector<std::vector<CPoint>>& outlines, bool& cleaned) {
        w.Choose(cmd::kVectorizeBezier);
        ASSERT_NE(g_pVectorizationPanel, nullptr);
        g_pVectorizationPanel->hide();
        w.frame->activateWindow();
        w.view->setFocus();
        ProgressCaptions captions;
        w.Click(w.Dev(image->m_placement.CenterPoint()));
        outlines.clear();
        for (EPath* p : w.LivePaths())
            if (p->GetBrushColor() == kBlack) outlines.push_back(p->m_points);
        cleaned = captions.Saw(LoadStringId(2526).ToUtf8());
        w.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(w.LivePaths().empty());
    };
    const auto setCleaning = [&](bool on, const char* tolerance) {
        WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
            sheet->findChild<QTabWidget*>()->setCurrentIndex(kPrefVector);
            auto* filter = sheet->Page(kPrefVector)->findChild<QCheckBox*>("check3636");
            auto* edit = sheet->Page(kPrefVector)->findChild<QLineEdit*>("edit3638");
            ASSERT_NE(filter, nullptr);
            ASSERT_NE(edit, nullptr);
            if (filter->isChecked() != on) filter->click();
            if (on) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, tolerance);
            }
            sheet->OkButton()->click();
        });
        w.Choose(cmd::kPreferences);
    };

    std::vector<std::vector<CPoint>> dusty, clean, again;
    bool cleaned = false;
    traceOnce(dusty, cleaned);
    EXPECT_FALSE(cleaned);
    setCleaning(true, "7");
    EXPECT_EQ(TakeColBmpTool().m_useClean, 1);
    EXPECT_EQ(TakeColBmpTool().m_cleanTolerance, 7);
    traceOnce(clean, cleaned);
    EXPECT_TRUE(cleaned) << "the picture was not cleaned before the trace";
    EXPECT_EQ(dusty.size(), 6u);
    EXPECT_FALSE(clean.empty());
    EXPECT_NE(clean, dusty) << "the outlines are those of the picture as it is";
    setCleaning(false, nullptr);
    EXPECT_EQ(TakeColBmpTool().m_useClean, 0);
    traceOnce(again, cleaned);
    EXPECT_FALSE(cleaned);
    EXPECT_EQ(again, dusty);
    EXPECT_EQ(messages.Count(), 0u);
    delete g_pVectorizationPanel;
}

}  // namespace vectorization_gui_test

namespace vectorization_gui_test {

// Two drawings open: the panel, opened over the first, goes on working on
// the drawing in front.  Its vectorise button traces the second drawing's
// picture, and "Transforme sélection" refits the outlines selected there,
// leaving the first drawing as it was.
TEST(VectorizationGui, PanelWorksOnTheDrawingInFront)
{
    VectorizeWindow w("vectorize_two_drawings");
    w.Choose(cmd::kVectorizeBezier);
    CVectorization* panel = g_pVectorizationPanel;
    ASSERT_NE(panel, nullptr);
    const auto firstBytes = w.doc->StoreToBytes();

    // Answered as a user does, once the window is up and active: its list of
    // sizes takes its first row, and the unit with it, when it gets the
    // focus; the program's unit is kept in every drawing's file.
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) {
        auto* sizes = d->findChild<QListWidget*>("sizes");
        ASSERT_NE(sizes, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([sizes] { return sizes->hasFocus() && sizes->currentRow() >= 0; }, 10000));
        d->accept();
    });
    w.app.OnNewDrawing();
    CChildFrame* const first = w.child;
    SViewWidget* const firstView = w.view;
    SDoc* const firstDoc = w.doc;
    // The new drawing comes in front; on a loaded machine the window system
    // can take its time to say so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.frame->ActiveChild() && w.frame->ActiveChild() != first; }, 10000));
    w.child = w.frame->ActiveChild();
    w.view = w.child->DrawingView();
    w.doc = &static_cast<SDocDocument&>(w.child->Document()).Doc();
    EBitmap* picture = InsertPictureFromMenu(w, DiscPicture(w.box.dir));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The picture's dialog closed, the main window is the active one again
    // with the second drawing still in front before the panel is used.
    w.frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.frame));
    ASSERT_EQ(w.frame->ActiveChild(), w.child);
    const auto firstUnchanged = [&] {
        const auto now = firstDoc->StoreToBytes();
        std::size_t at = 0;
        while (at < now.size() && at < firstBytes.size() && now[at] == firstBytes[at]) ++at;
        return ::testing::AssertionResult(now == firstBytes)
               << "the drawing behind changed from byte " << at << " (" << firstDoc->m_elements.size()
               << " elements, modified " << first->Document().IsModified() << ")";
    };
    EXPECT_TRUE(firstUnchanged()) << "before the panel was used";

    VectorizeWindow::ClickOn(panel->Control(CVectorization::kVectorizeButton));
    EXPECT_EQ(GetCurrentToolId(), kToolColBmp);
    EXPECT_TRUE(firstUnchanged()) << "by the vectorise button";
    w.frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.frame));
    w.view->setFocus();
    w.Click(w.Dev(picture->m_placement.CenterPoint()));
    auto paths = w.LivePaths();
    ASSERT_FALSE(paths.empty());
    for (EPath* p : paths) EXPECT_EQ(Count(p, kNodeArc), 0);
    const auto bezierBytes = w.doc->StoreToBytes();
    EXPECT_TRUE(firstUnchanged()) << "by the click on the second drawing's picture";
    ASSERT_EQ(w.frame->ActiveChild(), w.child);

    VectorizeWindow::ClickOn(panel->Control(CVectorization::kCornerDetection));
    VectorizeWindow::ClickOn(panel->Control(CVectorization::kTransformSelection));
    EXPECT_EQ(w.messages.Count(), 0u) << (w.messages.Count() ? w.messages.Last().text.ToUtf8() : "");
    EXPECT_FALSE(w.doc->StoreToBytes() == bezierBytes) << "the outlines in front were not refitted";
    int arcs = 0;
    for (EPath* p : w.LivePaths()) arcs += Count(p, kNodeArc);
    EXPECT_GT(arcs, 0);
    EXPECT_TRUE(firstUnchanged()) << "by the refit";

    w.child->Document().SetModified(false);
    w.child = first;
    w.view = firstView;
    w.doc = firstDoc;
}

}  // namespace vectorization_gui_test

namespace vectorization_gui_test {

// A refit changes the drawing: saved just before, the drawing is marked
// changed again (its closing asks to save), and saved again it keeps the
// refitted outlines.
TEST(VectorizationGui, RefitMarksASavedDrawingChanged)
{
    VectorizeWindow w("vectorize_refit_changed");
    w.Choose(cmd::kVectorizeBezier);
    CVectorization* panel = g_pVectorizationPanel;
    ASSERT_NE(panel, nullptr);
    w.frame->activateWindow();
    w.view->setFocus();
    w.Click(w.ImageCentre());
    ASSERT_FALSE(w.LivePaths().empty());
    const std::filesystem::path file = w.box.dir / "traced.ovn";
    ASSERT_TRUE(w.doc->OnSaveDocument(CString(file.string())));
    ASSERT_FALSE(w.child->Document().IsModified());

    VectorizeWindow::ClickOn(panel->Control(CVectorization::kCornerDetection));
    EXPECT_FALSE(w.child->Document().IsModified()) << "a choice alone changes nothing";
    VectorizeWindow::ClickOn(panel->Control(CVectorization::kTransformSelection));
    ASSERT_EQ(w.messages.Count(), 0u);
    EXPECT_TRUE(w.child->Document().IsModified()) << "the refitted drawing is not marked changed";
    int arcs = 0;
    for (EPath* p : w.LivePaths()) arcs += Count(p, kNodeArc);
    ASSERT_GT(arcs, 0);
    ASSERT_TRUE(w.doc->OnSaveDocument(CString(file.string())));
    SDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
    int arcsBack = 0;
    for (SElem* e : reopened.m_elements)
        if (!e->m_erased && e->IsPath()) arcsBack += Count(static_cast<EPath*>(e), kNodeArc);
    EXPECT_EQ(arcsBack, arcs);
}

}  // namespace vectorization_gui_test

namespace vectorization_gui_test {

namespace {

// A 120 x 90 picture at 100 pixels per inch on white: the black disc, and
// with a third colour a red square in the upper left corner beside it.
std::filesystem::path PaperPicture(const std::filesystem::path& dir, bool red)
{
    RasterImage img;
    img.SetResolution(100, 100);
    img.Create(120, 90, 24);
    img.Fill(kWhite);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            if ((x - 70) * (x - 70) + (y - 45) * (y - 45) <= 30 * 30) img.SetPixelColor(x, y, kBlack);
            if (red && x >= 10 && x < 30 && y >= 10 && y < 30) img.SetPixelColor(x, y, RGB(255, 0, 0));
        }
    const auto file = dir / (red ? "paper3.png" : "paper2.png");
    EXPECT_EQ(imaging::SaveImage(file, img, imaging::ImageFormat::Png), imaging::CodecError::None);
    return file;
}

// The preferences' cleaning filter ticked with a level, or unticked.
void ChooseCleaning(EditingWindow& w, bool on, int level)
{
    WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
        sheet->findChild<QTabWidget*>()->setCurrentIndex(kPrefVector);
        auto* filter = sheet->Page(kPrefVector)->findChild<QCheckBox*>("check3636");
        auto* edit = sheet->Page(kPrefVector)->findChild<QLineEdit*>("edit3638");
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(edit, nullptr);
        if (filter->isChecked() != on) filter->click();
        if (on) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(level));
        }
        sheet->OkButton()->click();
    });
    w.Choose(cmd::kPreferences);
}

struct TracedFill {
    COLORREF brush;
    bool pictureWide;  // as wide as the picture: a cut round all of it
    bool operator==(const TracedFill&) const = default;
    friend void PrintTo(const TracedFill& f, std::ostream* os)
    {
        *os << "fill " << std::hex << f.brush << std::dec << (f.pictureWide ? " round the picture" : "");
    }
};

}  // namespace

// The cleaning filter before a whole-picture trace takes dust away, not the
// paper: the white paper round a black disc (and round a red square, the
// colour count answered 3) gives no outline, cleaned or not; what is traced
// is the same set of fills as without cleaning, at every level.
TEST(VectorizationGui, CleanedPictureLeavesThePaperUncut)
{
    struct Case {
        bool red;
        int level;
        const char* language;
    };
    const Case cases[] = {{false, 3, "fr"}, {false, 4, "fr"}, {false, 7, "en"},
                          {true, 3, "fr"},  {true, 5, "en"},  {true, 7, "fr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.red ? "three colours" : "two colours") << ", level " << c.level
                                          << ", " << c.language);
        Language language(c.language);
        EditingWindow w("vectorize_clean_paper");
        ScopedMessageRecorder messages;
        EBitmap* image = InsertPictureFromMenu(w, PaperPicture(w.box.dir, c.red));
        ASSERT_NE(image, nullptr);
        const int pictureWidth = std::abs(image->m_placement.Width());
        const auto trace = [&] {
            w.Choose(cmd::kVectorizeBezier);
            EXPECT_NE(g_pVectorizationPanel, nullptr);
            if (g_pVectorizationPanel) g_pVectorizationPanel->hide();
            w.frame->activateWindow();
            w.view->setFocus();
            if (c.red)
                WhenModal<CKitEffectDialog>([](CKitEffectDialog* d) {
                    QSpinBox* count = d->Box(12);
                    EXPECT_NE(count, nullptr);
                    if (count) {
                        count->selectAll();
                        QTest::keyClicks(count, "3");
                    }
                    d->findChild<QPushButton*>("1")->click();
                });
            w.Click(w.Dev(image->m_placement.CenterPoint()));
            std::vector<TracedFill> fills;
            for (EPath* p : w.LivePaths()) {
                CRect b;
                p->GetBounds(&b, 0);
                b.NormalizeRect();
                fills.push_back({p->GetBrushColor() & 0xFFFFFF, b.Width() > pictureWidth * 9 / 10});
            }
            std::sort(fills.begin(), fills.end(),
                      [](const TracedFill& a, const TracedFill& b) { return a.brush < b.brush; });
            w.Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(w.LivePaths().empty());
            return fills;
        };

        const std::vector<TracedFill> plain = trace();
        std::vector<TracedFill> expected{{kBlack, false}};
        if (c.red) expected.push_back({RGB(255, 0, 0), false});
        EXPECT_EQ(plain, expected);
        ChooseCleaning(w, true, c.level);
        ASSERT_EQ(TakeColBmpTool().m_useClean, 1);
        const std::vector<TracedFill> cleaned = trace();
        EXPECT_EQ(cleaned, expected) << "the cleaned picture's trace differs";
        ChooseCleaning(w, false, 0);
        EXPECT_EQ(TakeColBmpTool().m_useClean, 0);
        EXPECT_EQ(messages.Count(), 0u);
        delete g_pVectorizationPanel;
    }
}

}  // namespace vectorization_gui_test

namespace vectorization_gui_test {

// The cut conversion of the Chemin menu traces the selection's image in one
// pass that the cleaning filter does not touch: the disc picture selected
// gives the same outlines, none round the paper, with the filter ticked.
TEST(VectorizationGui, CutConversionOfAPictureIgnoresTheCleaningFilter)
{
    EditingWindow w("vectorize_clean_cut_conversion");
    ScopedMessageRecorder messages;
    EBitmap* image = InsertPictureFromMenu(w, PaperPicture(w.box.dir, false));
    ASSERT_NE(image, nullptr);
    const int pictureWidth = std::abs(image->m_placement.Width());
    const auto convert = [&] {
        w.Choose(kSelectAll);
        WhenModal<SetQualite>([](SetQualite* d) { QTest::mouseClick(d->QualityButton(1), Qt::LeftButton); });
        w.Choose(cmd::kPrepareForCut);
        std::vector<TracedFill> fills;
        for (EPath* p : w.LivePaths()) {
            CRect b;
            p->GetBounds(&b, 0);
            b.NormalizeRect();
            fills.push_back({p->GetBrushColor() & 0xFFFFFF, b.Width() > pictureWidth * 9 / 10});
        }
        w.frame->activateWindow();
        w.view->setFocus();
        for (int i = 0; i < 4 && !w.LivePaths().empty(); ++i) w.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(w.LivePaths().empty());
        return fills;
    };
    const std::vector<TracedFill> plain = convert();
    ASSERT_FALSE(plain.empty());
    for (const TracedFill& f : plain) EXPECT_FALSE(f.pictureWide);
    ChooseCleaning(w, true, 7);
    ASSERT_EQ(TakeColBmpTool().m_useClean, 1);
    EXPECT_EQ(convert(), plain);
    ChooseCleaning(w, false, 0);
    EXPECT_EQ(messages.Count(), 0u);
}

}  // namespace vectorization_gui_test

namespace vectorization_gui_test {

namespace {

// The black disc on white at 20 pixels per inch: its cleaning is over in a
// few milliseconds, sooner than the progress window's next look.
std::filesystem::path CoarseDiscPicture(const std::filesystem::path& dir)
{
    RasterImage img;
    img.SetResolution(20, 20);
    img.Create(120, 90, 24);
    img.Fill(kWhite);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            if ((x - 60) * (x - 60) + (y - 45) * (y - 45) <= 35 * 35) img.SetPixelColor(x, y, kBlack);
    const auto file = dir / "coarse_disc.png";
    EXPECT_EQ(imaging::SaveImage(file, img, imaging::ImageFormat::Png), imaging::CodecError::None);
    return file;
}

}  // namespace

// Cancel or Escape pressed in a progress window of the click as soon as it
// shows, the cleaning's "Traitement" or the trace's own: the click traces
// nothing, and the saved drawing stays unchanged, however quickly the pass
// ends.
TEST(VectorizationGui, CancelInTheProgressWindowStopsTheClick)
{
    struct Case {
        const char* language;
        bool escape;
        bool clean;         // the cleaning filter ticked
        unsigned caption;   // the window stopped
    };
    const Case cases[] = {
        {"fr", false, true, 2526}, {"fr", true, true, 2526}, {"en", false, true, 2526},
        {"en", true, true, 2526},  {"fr", false, false, 2026}, {"en", true, false, 2026},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.escape ? " Escape in " : " Cancel in ") + std::to_string(c.caption));
        Language language(c.language);
        EditingWindow w("vectorize_clean_cancel");
        ScopedMessageRecorder messages;
        EBitmap* image = InsertPictureFromMenu(w, CoarseDiscPicture(w.box.dir));
        ASSERT_NE(image, nullptr);
        ChooseCleaning(w, c.clean, 6);
        ASSERT_EQ(TakeColBmpTool().m_useClean, c.clean ? 1 : 0);
        const std::filesystem::path file = w.box.dir / "picture.ovn";
        ASSERT_TRUE(w.doc->OnSaveDocument(CString(file.string())));
        ASSERT_FALSE(w.child->Document().IsModified());
        w.Choose(cmd::kVectorizeBezier);
        ASSERT_NE(g_pVectorizationPanel, nullptr);
        g_pVectorizationPanel->hide();
        w.frame->activateWindow();
        w.view->setFocus();

        // Stops the chosen window the moment it shows.
        const QString caption = QString::fromStdString(LoadStringId(c.caption).ToUtf8());
        bool stopped = false;
        auto alive = std::make_shared<bool>(true);
        std::function<void()> stopSoon = [&, alive] {
            if (!*alive || stopped) return;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = dynamic_cast<CProgressDlg*>(top); p && p->isVisible() && p->windowTitle() == caption) {
                    stopped = true;
                    if (c.escape)
                        QTest::keyClick(p, Qt::Key_Escape);
                    else
                        p->CancelButton()->click();
                    return;
                }
            QTimer::singleShot(0, stopSoon);
        };
        QTimer::singleShot(0, stopSoon);
        w.Click(w.Dev(image->m_placement.CenterPoint()));
        *alive = false;
        EXPECT_TRUE(stopped) << "the progress window was not seen";
        EXPECT_TRUE(w.LivePaths().empty()) << "the click traced after all";
        EXPECT_FALSE(w.child->Document().IsModified()) << "the stopped click marked the drawing changed";
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* p = dynamic_cast<CProgressDlg*>(top)) {
                EXPECT_FALSE(p->isVisible());
            }
        }
        EXPECT_EQ(messages.Count(), 0u);
        ChooseCleaning(w, false, 0);
        delete g_pVectorizationPanel;
    }
}

}  // namespace vectorization_gui_test
