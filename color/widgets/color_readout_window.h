// The colour read-out: a small floating window that shows, while the mouse
// moves over a drawing view, the colour of the view's pixels under the
// cursor as cyan, magenta, yellow and black or as blue, red and green,
// averaged over 1, 5 or 9 pixels.
#pragma once

#include <QWidget>

#include "color/color_readout.h"

class CDC;
class QLabel;
class QLineEdit;
class QRadioButton;

class CSeeCmyk : public QWidget {
 public:
  explicit CSeeCmyk(QWidget* parent = nullptr);
  ~CSeeCmyk() override;

  // Values 0, CMYK display, the sample size from the profile; the views
  // start feeding the window.
  void Open();
  // Samples the pixels of a view's context around a point and shows them.
  void ReadAt(CDC* dc, int x, int y);
  void OnCmyk();
  void OnRgb();
  void OnSampleSize(int size);

  bool CmykShown() const { return m_cmyk; }
  ReadoutValues Values() const { return m_values; }
  int SampleSize() const { return m_sampleSize; }
  QString RowLabel(int row) const;
  QString ValueText(int row) const;
  bool BlackShown() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(class QKeyEvent* e) override;
  void closeEvent(class QCloseEvent* e) override;

 private:
  void ShowValues();
  QLabel* m_labels[4];
  QLineEdit* m_edits[4];
  QRadioButton* m_modes[2];
  QRadioButton* m_sizes[3];
  ReadoutValues m_values;
  bool m_cmyk = true;
  int m_sampleSize = 0;
};
