// The Glazmor pattern list: the rows of the pattern database in a report
// list, filtered by year, make and model, sorted, the duplicated groups, the
// text export and the deletion of a pattern (its file, then its row).
#pragma once

#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <functional>
#include <map>

#include "app/shell/dialogs_kit_qt.h"
#include "logos/db/glazmor_database.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pavrino::app {

// The text shortened to fit a column: unchanged when empty or when its width
// plus the offset fits; otherwise characters are taken off the end (at least
// one is kept) until the rest, "..." and the offset fit, and "..." follows.
QString MakeShortString(const std::function<int(const QString&)>& width, const QString& text,
                        int columnWidth, int offset);

// The report list of the dialog: it draws its rows itself, each column's
// text shortened to the column (offset 4 for the first, 12 for the others)
// and left-aligned once shortened.
class CMyListCtrl : public QTreeWidget {
 public:
  explicit CMyListCtrl(QWidget* parent = nullptr);
  static QString MakeShortString(const QFontMetrics& metrics, const QString& text, int columnWidth,
                                 int offset);
  // The text a column shows for a row, as drawn.
  QString ShownText(int row, int column) const;
  // Right- or left-aligned, per its column (the shortened text is left-aligned).
  Qt::Alignment ShownAlignment(int row, int column) const;
};

class CDlgListLogo : public FramedDialog {
 public:
  // The list of the pattern folder's database.
  explicit CDlgListLogo(QWidget* parent, const std::filesystem::path& patternFolder);
  ~CDlgListLogo() override;

  QWidget* Control(int id) const;
  CMyListCtrl* List() const { return list_; }
  logos::GlazmorDataBase& Recordset() { return recordset_; }

  // Filter texts and the row count, exchanged with the controls.
  CString m_make, m_model, m_year;
  int m_rowCount = 0;
  void UpdateData(bool save);

  void RefreshList();
  void FillFilterBoxes();
  void OnSearch();
  void OnShowAll();
  void OnShowDuplicates();
  void OnSelchangeSort();
  void OnExport();
  void OnDelete();

 protected:
  void done(int result) override;

 private:
  logos::GlazmorDataBase recordset_;
  QComboBox* year_;
  QComboBox* make_;
  QComboBox* model_;
  QComboBox* sort_;
  CMyListCtrl* list_;
  QLineEdit* count_;
  std::map<int, QWidget*> controls_;
};

}  // namespace pavrino::app
