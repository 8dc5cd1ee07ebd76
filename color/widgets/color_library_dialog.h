// The colour library dialog: the colours of a palette file (left) and the
// working list the user gathers from them (right), with a swatch beside every
// name; on OK the palette window merges the working list into its palette, or
// puts it in place of the palette with "Remplacer la palette".
#pragma once

#include <QDialog>
#include <filesystem>

#include "color/color_lists.h"

class QLabel;
class QListWidget;
class QPushButton;

class CToolLibrairy : public QDialog {
 public:
  explicit CToolLibrairy(QWidget* parent = nullptr);

  // Reads the file; a damaged or unreadable file is reported (naming it) and
  // the dialog is not to be shown: false.
  bool OpenForReading(const std::filesystem::path& path);
  const ColorLibrary& Library() const { return m_lib; }

  // The dialog's actions (the arrows and buttons call them).
  void AddSelectedColors();
  void RemoveSelectedColors();
  void OnAddAll();
  void OnEraseAll();

  QListWidget* PaletteList() const { return m_paletteList; }
  QListWidget* WorkingList() const { return m_workingList; }
  QPushButton* ReplaceButton() const { return m_replace; }
  QLabel* AddArrow() const { return m_addArrow; }
  QLabel* RemoveArrow() const { return m_removeArrow; }

  void accept() override;
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void FillWorkingList();
  void PaintStrip(class QPainter& p, QListWidget* list, const std::vector<PalInfo>& entries, int x);
  std::vector<int> Selected(QListWidget* list) const;

  ColorLibrary m_lib;
  QListWidget* m_paletteList;
  QListWidget* m_workingList;
  QLabel* m_addArrow;
  QLabel* m_removeArrow;
  QPushButton* m_replace;
};
