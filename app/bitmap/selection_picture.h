#pragma once
// What the commands that render the selection into a picture share: the
// render's progress window and the options read from the image dialog.

#include "app/shell/progress_dialog.h"
#include "document/draw_pass.h"
#include "formats/widgets/format_dialogs.h"
#include "raster/commands/selection_image.h"

// The progress of the render in the program's progress window: a step at
// each element drawn; a Cancel taken in while a step let the window have
// the events stops the render before the next element.
class RenderProgressWindow : public RenderProgress {
 public:
  explicit RenderProgressWindow(QWidget* parent) { m_dlg.Create(parent); }
  ~RenderProgressWindow() override { m_dlg.DestroyWindow(); }
  void SetRange(int low, int high) override {
    m_dlg.SetRange(low, high);
    m_dlg.SetPos(low);
  }
  void StepIt() override {
    m_dlg.StepIt();
    if (m_dlg.PollCancelWithoutEvents()) m_cancelled = true;
  }
  bool Cancelled() const override { return m_cancelled; }

 private:
  pavrino::app::CProgressDlg m_dlg;
  bool m_cancelled = false;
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
