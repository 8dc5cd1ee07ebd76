// The gradient editor: a live preview of the gradient above a stop bar on
// which every inner stop is a small triangle (drag it, Shift-drag a copy,
// drag it off the bar to delete it, double-click to recolour it, click the
// bar to add one); the kind, angle, banding level, number of colours and, for
// the image kind, the texture and whether it is tiled.
#pragma once

#include <QDialog>
#include <QImage>
#include <filesystem>

#include "color/gradient_preview.h"
#include "color/gradient_stops.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class SView;

class CColor : public QDialog {
 public:
  // Black, the current fill colour and white, linear.
  explicit CColor(QWidget* parent = nullptr);
  ~CColor() override;

  void AttachView(SView* view) { m_view = view; }
  void LoadFromGradient(const SGradient& g);
  // The edited gradient (after OK).
  std::unique_ptr<SGradient> MakeGradient() const;
  // Loads a texture image; false when no view is attached or it cannot be
  // read, and then the texture loaded before stays. An unreadable file's
  // message goes to *failure.
  bool LoadImageFile(const std::filesystem::path& path, CString* failure = nullptr);
  void SetImageFolder(const std::filesystem::path& folder) { m_imageFolder = folder; }
  const std::filesystem::path& ImageFolder() const { return m_imageFolder; }
  // The Import button: asks for a texture and loads it.
  void OnImport();
  void OnReset();

  GradientStops& Stops() { return m_stops; }
  // List index of the kind list: 0 linear, 1 rectangular, 2 circular, 3 image.
  int KindIndex() const;
  void SetKindIndex(int index);
  int Kind() const { return m_stops.m_kind; }
  int Angle() const { return m_stops.m_angle; }
  int Level() const;
  bool ImageLoaded() const { return m_stops.m_imageLoaded; }
  QRect PreviewRect() const { return m_preview; }
  QRect StopBarRect() const { return m_bar; }
  QLineEdit* AngleEdit() const { return m_angleEdit; }
  QLineEdit* CountEdit() const { return m_countEdit; }
  QSlider* LevelSlider() const { return m_level; }
  QCheckBox* TileBox() const { return m_tile; }
  QPushButton* ImportButton() const { return m_import; }
  // Angle spin: one step up or down (with wrap).
  void StepAngle(int delta);
  // Count spin: one step up or down.
  void StepCount(int delta);
  // The preview painted now (kind by the list), as the window shows it.
  QImage RenderPreview();

  void accept() override;
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void OnKindChange();
  void OnAngleEdited();
  void OnCountEdited();
  void InvalidatePreview();
  void InvalidateBar();
  GradientPreviewInput Input() const;
  void DrawStopBar(class CDC* dc);

  GradientStops m_stops;
  SView* m_view = nullptr;
  std::filesystem::path m_imageFolder;
  QRect m_preview, m_bar;
  QImage m_previewImage;
  bool m_previewDirty = true;
  bool m_angleReady = false, m_countReady = false;
  bool m_importBusy = false;
  bool m_repaintPending = false;
  QTimer* m_heartbeat = nullptr;
  QComboBox* m_kind = nullptr;
  QLineEdit* m_angleEdit = nullptr;
  QToolButton* m_angleUp = nullptr;
  QToolButton* m_angleDown = nullptr;
  QSlider* m_level = nullptr;
  QCheckBox* m_tile = nullptr;
  QPushButton* m_import = nullptr;
  QLineEdit* m_countEdit = nullptr;
};

// The gradient tool's editor (installed into the tools): builds the dialog
// on the tool's gradient and runs it modally.
void InstallGradientEditor();
