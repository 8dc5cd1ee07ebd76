// The warnings shown before the cutting panel opens: thick pens in the
// selection, and pictures in the drawing (which cannot be cut). Each has a
// box that stops it from being shown again.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace cutting {

class WarningPenSize : public QDialog {
 public:
  explicit WarningPenSize(QWidget* parent = nullptr);
  bool DoNotShow() const;
  QCheckBox* doNotShow = nullptr;
  QPushButton* continueButton = nullptr;
  QPushButton* cancelButton = nullptr;
};

class WANINGVECTORIZATION : public QDialog {
 public:
  explicit WANINGVECTORIZATION(QWidget* parent = nullptr);
  bool DoNotShow() const;
  QCheckBox* doNotShow = nullptr;
  QPushButton* continueButton = nullptr;
  QPushButton* cancelButton = nullptr;
};

// Runs the warnings that apply, as the cutting command does before it opens
// the panel: false when the user chose not to go on.
bool WarnBeforeCutting(QWidget* parent, int maxPenWidth, bool hasBitmap);

}  // namespace cutting
