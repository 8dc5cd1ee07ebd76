/*
 * Paints the background sample into an off-screen image the size of the widget, then copies it to
 * the screen. paintEvent builds a fresh image through Render each time. SetParameters and the
 * reference from Params only change the stored values, so the caller has to ask for a repaint.
 */
#include "color/widgets/background_preview.h"

#include <QPainter>

#include "platform/gfx/qt_surface.h"

CPreviewBkg::CPreviewBkg(QWidget* parent) : QWidget(parent) {
  setObjectName("BackgroundPreview");
  setAutoFillBackground(true);  // the sheet's own background under the pane
}

void CPreviewBkg::SetParameters(int pattern, COLORREF base, COLORREF second, int steps, int effect, int grain,
                                int effectParam, int pass, int passes, int keyFlag, COLORREF keyColor, int wandWidth,
                                COLORREF wandColor, DWORD rop) {
  // Values are matched by position, so this order must follow that of BackgroundParams.
  m_params = {pattern, base,    second,   steps,     effect,    grain, effectParam,
              pass,    passes, keyFlag, keyColor, wandWidth, wandColor, rop};
}

QImage CPreviewBkg::Render() {
  QImage image(size(), QImage::Format_RGB32);
  image.fill(palette().window().color());
  std::unique_ptr<CDC> dc = CreateImageDC(&image);
  PaintBackground(dc.get(), CRect(0, 0, width(), height()), m_params);
  return image;
}

void CPreviewBkg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, Render());
}
