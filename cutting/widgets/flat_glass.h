// The modeless "Flat Glass" window the cutting panel opens over the drawing's
// view. The panel hands it the drawing, the view and itself; the window keeps
// them for the image work it belongs to.
#pragma once

#include <QDialog>
#include <QPointer>

class SDoc;

namespace cutting {

class CColorCutDialog;

class FLatGlass : public QDialog {
 public:
  explicit FLatGlass(QWidget* view);
  SDoc* m_doc = nullptr;
  QPointer<QWidget> m_view;
  QPointer<CColorCutDialog> m_panel;
};

}  // namespace cutting
