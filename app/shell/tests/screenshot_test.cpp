// The main window with a drawing, compared with a reference picture. After a
// wanted change of the window's look, PAVRINO_UPDATE_SCREENSHOTS=1 writes the
// new reference (look at it before committing it).
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <fstream>

#include "app/shell/application.h"
#include "app/shell/bars.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/edit/program_clipboard.h"
#include "app/shell/shell_dialogs.h"
#include "app/testing/command_entry.h"
#include "app/testing/gui_support.h"
#include "tools/tool.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace screenshot_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// Pixels that differ by more than a little in some channel.
int DifferingPixels(const QImage& a, const QImage& b, QImage* diff) {
  int n = 0;
  if (diff) {
    *diff = QImage(a.size(), QImage::Format_RGB32);
    diff->fill(Qt::white);
  }
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      if (d > 48) {
        ++n;
        if (diff) diff->setPixel(x, y, qRgb(255, 0, 0));
      }
    }
  return n;
}

TEST(Screenshot, MainWindowWithADrawingLooksAsItsReference) {
  Sandbox box("screenshot");
  COstravineApp app;
  StartOptions o;
  o.newDocument = false;
  o.showTips = false;
  o.maximize = false;
  ASSERT_TRUE(app.InitInstance(o));
  CMainFrame* f = app.MainFrame();
  f->resize(1000, 700);
  WhenModal<CNouvelleJob>([](CNouvelleJob* d) {
    d->UnitButton(PageUnit::kMm)->click();
    d->WidthEdit()->setText("200");
    d->HeightEdit()->setText("100");
    d->accept();
  });
  app.OnNewDrawing();
  CChildFrame* child = f->ActiveChild();
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  // Three paths pasted, the segment bar shown by its tool, the whole drawing in view.
  std::ifstream in(fs::path(PAVRINO_SOURCE_DIR) / "document/tests/data/three_paths.clip", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto* data = new QMimeData;
  data->setData(kClipboardMime, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  QApplication::clipboard()->setMimeData(data);
  CommandBinder& b = f->Commands();
  b.UpdateAll();
  CommandEntry(f, cmd::kEditPaste)->trigger();
  CommandEntry(f, 33089)->trigger();  // selection tool
  CommandEntry(f, 33064)->trigger();  // segment from the path: shows the segment bar
  CommandEntry(f, 33089)->trigger();
  CommandEntry(f, 33113)->trigger();  // zoom to page and drawing
  b.UpdateAll();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  QImage shot = f->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The clock and the pointer panes change from run to run.
  {
    QPainter p(&shot);
    for (unsigned pane : {kPaneClock, kPanePosition, kPaneSize}) {
      auto* label = f->findChild<QLabel*>(QString("pane%1").arg(pane));
      ASSERT_NE(label, nullptr);
      p.fillRect(QRect(label->mapTo(f, QPoint(0, 0)), label->size()), Qt::black);
    }
  }
  const fs::path out = fs::path(PAVRINO_TEST_OUTPUT) / "main_window_screenshot.png";
  fs::create_directories(out.parent_path());
  shot.save(QString::fromStdString(out.string()));
  const fs::path reference = fs::path(PAVRINO_SOURCE_DIR) / "app/shell/tests/data" / "main_window_reference.png";
  if (qEnvironmentVariableIsSet("PAVRINO_UPDATE_SCREENSHOTS")) {
    ASSERT_TRUE(shot.save(QString::fromStdString(reference.string())));
  }
  const QImage expected = QImage(QString::fromStdString(reference.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull()) << reference << " (write it with PAVRINO_UPDATE_SCREENSHOTS=1)";
  ASSERT_EQ(shot.size(), expected.size());
  QImage diff;
  const int differing = DifferingPixels(shot, expected, &diff);
  // Small differences (a font's hinting) pass; a missing bar, button or path does not.
  const int allowed = shot.width() * shot.height() / 2000;
  if (differing > allowed) diff.save(QString::fromStdString((fs::path(PAVRINO_TEST_OUTPUT) / "main_window_diff.png").string()));
  EXPECT_LE(differing, allowed) << differing << " pixels differ; see " << out << " and main_window_diff.png";
  child->Document().SetModified(false);
  f->close();
}

}  // namespace

}  // namespace screenshot_test
