#pragma once
// The progress of rendering a selection into a picture, shown in a window
// with a Cancel button once the render takes more than half a second.

#include <QApplication>
#include <QProgressDialog>

#include "document/draw_pass.h"

class RenderProgressWindow : public RenderProgress {
 public:
  explicit RenderProgressWindow(QWidget* parent) : m_dlg(QString(), QObject::tr("Cancel"), 0, 1, parent) {
    m_dlg.setWindowModality(Qt::WindowModal);
    m_dlg.setMinimumDuration(500);
  }
  void SetRange(int low, int high) override { m_dlg.setRange(low, high); }
  void StepIt() override {
    m_dlg.setValue(m_dlg.value() + 1);
    QApplication::processEvents();
  }
  bool Cancelled() const override { return m_dlg.wasCanceled(); }

 private:
  QProgressDialog m_dlg;
};
