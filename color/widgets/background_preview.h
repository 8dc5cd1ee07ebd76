// The preview pane of the logo window's background sheet: the chosen
// background style, colours and effect painted over the pane.
#pragma once

#include <QWidget>

#include "color/background_paint.h"

class CPreviewBkg : public QWidget {
 public:
  explicit CPreviewBkg(QWidget* parent = nullptr);
  // The fourteen painting parameters, in the sheet's order.
  void SetParameters(int pattern, COLORREF base, COLORREF second, int steps, int effect, int grain, int effectParam,
                     int pass, int passes, int keyFlag, COLORREF keyColor, int wandWidth, COLORREF wandColor,
                     DWORD rop);
  BackgroundParams& Params() { return m_params; }
  QImage Render();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  BackgroundParams m_params;
};
