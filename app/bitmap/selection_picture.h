#pragma once
// What the commands that render the selection into a picture share: the
// render's progress window and the options read from the image dialog.

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include "app/shell/texts.h"
#include "document/draw_pass.h"
#include "formats/widgets/format_dialogs.h"
#include "raster/commands/selection_image.h"

// The progress of the render, shown in a window with a Cancel button once
// it takes more than half a second.
class RenderProgressWindow : public RenderProgress {
 public:
  explicit RenderProgressWindow(QWidget* parent)
      : m_dlg(QString(), QString::fromStdString(pavrino::app::AppText(kStrCancel)), 0, 1, parent) {
    m_dlg.setWindowModality(Qt::WindowModal);
    m_dlg.setMinimumDuration(500);
  }
  void SetRange(int low, int high) override {
    m_dlg.setRange(low, high);
    m_value = low;
  }
  // A step is an element drawn, and a selection may hold thousands: the
  // window is given the position and takes the events in every few
  // milliseconds, not at each element. A Cancel arrives only then.
  void StepIt() override {
    ++m_value;
    if (m_clock.isValid() && !m_clock.hasExpired(kMillisecondsBetweenLooks)) return;
    m_clock.start();
    m_dlg.setValue(m_value);
    QApplication::processEvents();
  }
  bool Cancelled() const override { return m_dlg.wasCanceled(); }

 private:
  static constexpr unsigned kStrCancel = 90205;
  static constexpr qint64 kMillisecondsBetweenLooks = 20;
  QProgressDialog m_dlg;
  QElapsedTimer m_clock;
  int m_value = 0;
};

// The resolution, border and depth chosen in the image options dialog.
inline SelectionImageOptions ImageOptionsOf(const CExportImage& dlg) {
  SelectionImageOptions o;
  o.xResolution = dlg.m_xResolution;
  o.yResolution = dlg.m_yResolution;
  o.borderX = dlg.m_borderX;
  o.borderY = dlg.m_borderY;
  o.bitsPerPixel = dlg.m_bitsPerPixel;
  return o;
}
