/*
 * Shows the rows of a pattern database in a list that can be searched, sorted, exported and
 * pruned. One recordset holds the state: its m_filter and m_sort decide what is read, the search,
 * show-all and duplicates handlers change the filter, and RefreshList then queries again and
 * rebuilds the list. Filter texts pass between the boxes and the m_ members through UpdateData.
 * The list's cells are drawn by a delegate that asks the list for the shortened text and its
 * alignment. The constructor runs the first query, and done closes the database.
 */
#include "app/logos/glazmor_list_dialog.h"
#include "app/logos/logo_edit_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "logos/db/glazmor_export.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace pavrino::app {

namespace {

// These ids are the keys of controls_ and, written in decimal, the object names, so Control(4748)
// and the child named "4748" are the same widget.
constexpr int kYearBox = 1004, kModelBox = 1005, kMakeBox = 4750, kList = 4748, kSortBox = 4746;
constexpr int kRowCount = 1014, kSearch = 1007, kShowAll = 4752, kDuplicates = 1013, kExport = 1009,
              kDelete = 4757;

constexpr UINT kStrCaption = 94600, kStrYear = 94601, kStrMake = 94602, kStrModel = 94603,
               kStrSortBy = 94604, kStrSearch = 94605, kStrShowAll = 94606, kStrDuplicates = 94607,
               kStrExport = 94608, kStrDelete = 94609, kStrRows = 94610, kStrClose = 94611,
               kStrDeleteLogo = 93310, kStrNumberColumn = 93311, kStrFileColumn = 93312, kStrNoticeColumn = 93313;

QString Text(UINT id) { return StringIdText(id); }
using logo_edit::COf;
using logo_edit::QOf;

// The first column's text is inset by 2 pixels and shortened with offset 4;
// the others are inset by 6 and shortened with offset 12.
int InsetOf(int column) { return column == 0 ? 2 : 6; }
int OffsetOf(int column) { return column == 0 ? 4 : 12; }

// Draws cells from ShownText and ShownAlignment, so what those two report to a caller is what is
// on screen. The list is the delegate's Qt parent and destroys it, so list_ outlives every paint.
class RowDelegate : public QStyledItemDelegate {
 public:
  explicit RowDelegate(CMyListCtrl* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const bool highlighted = (o.state & QStyle::State_Selected) != 0;
    painter->save();
    // The base class's paint is not called, so background, selection colour, text and focus frame
    // all have to be drawn here.
    painter->fillRect(o.rect, highlighted ? o.palette.highlight() : o.palette.base());
    painter->setPen(highlighted ? o.palette.highlightedText().color() : QColor(Qt::black));
    const int column = index.column();
    // The inset is taken off both sides. ShownText subtracts the same 2 * InsetOf from the column
    // width, so the two must change together.
    const QRect r = o.rect.adjusted(InsetOf(column), 0, -InsetOf(column), 0);
    const QString shown = list_->ShownText(index.row(), column);
    painter->drawText(r, static_cast<int>(list_->ShownAlignment(index.row(), column) | Qt::AlignVCenter |
                                          Qt::TextSingleLine),
                      shown);
    // The frame goes around the first column's cell alone, and only while the list itself has the
    // keyboard focus.
    if ((o.state & QStyle::State_HasFocus) && column == 0 && list_->hasFocus()) {
      QStyleOptionFocusRect f;
      f.rect = o.rect;
      f.palette = o.palette;
      list_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &f, painter, list_);
    }
    painter->restore();
  }

 private:
  CMyListCtrl* list_;
};

}  // namespace

// The width function is passed in, so the rule does not depend on a font. Example: six characters
// of 10 pixels, dots of 9, offset 4, column 50. The full text needs 64, four characters need 53,
// three need 43, so three characters and the dots are returned.
QString MakeShortString(const std::function<int(const QString&)>& width, const QString& text,
                        int columnWidth, int offset) {
  if (text.isEmpty() || width(text) + offset <= columnWidth) return text;
  const QString dots = QStringLiteral("...");
  const int dotsWidth = width(dots);
  // Stopping at 1 means a column too narrow even for one character and the dots still gets both,
  // and the text runs over.
  int n = text.size();
  while (n > 1 && width(text.left(n)) + dotsWidth + offset > columnWidth) --n;
  return text.left(n) + dots;
}

CMyListCtrl::CMyListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  // The view does not take ownership of a delegate; the parent given here is what frees it.
  setItemDelegate(new RowDelegate(this));
}

QString CMyListCtrl::MakeShortString(const QFontMetrics& metrics, const QString& text, int columnWidth,
                                     int offset) {
  // The qualified name is needed: unqualified, the lookup would stop at this static member and
  // never reach the free function.
  return pavrino::app::MakeShortString([&](const QString& s) { return metrics.horizontalAdvance(s); }, text,
                                       columnWidth, offset);
}

QString CMyListCtrl::ShownText(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return QString();
  // A first column 50 wide passes 46 with offset 4, so text up to 42 pixels stays whole; another
  // column 100 wide passes 88 with offset 12, which leaves 76.
  return MakeShortString(fontMetrics(), item->text(column), columnWidth(column) - 2 * InsetOf(column),
                         OffsetOf(column));
}

Qt::Alignment CMyListCtrl::ShownAlignment(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return Qt::AlignLeft;
  // A difference from the item's full text is how shortening is detected. Such text is
  // left-aligned so that its beginning stays at the column's edge.
  if (ShownText(row, column) != item->text(column)) return Qt::AlignLeft;
  // The header item is the only place that stores a column's alignment; the dialog's constructor
  // sets it.
  return (headerItem()->textAlignment(column) & Qt::AlignRight) ? Qt::AlignRight : Qt::AlignLeft;
}

CDlgListLogo::CDlgListLogo(QWidget* parent, const std::filesystem::path& patternFolder)
    : FramedDialog(parent), recordset_(patternFolder) {
  setWindowTitle(Text(kStrCaption));
  // Gives a control its object name and makes it reachable through Control.
  auto reg = [this](int id, QWidget* w) {
    w->setObjectName(QString::number(id));
    controls_[id] = w;
    return w;
  };
  year_ = new QComboBox(this);
  make_ = new QComboBox(this);
  model_ = new QComboBox(this);
  for (QComboBox* c : {year_, make_, model_}) {
    c->setEditable(true);
    // Typed text serves as a filter only; without NoInsert, pressing Enter would add it to the
    // choices.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(12);
  }
  reg(kYearBox, year_);
  reg(kMakeBox, make_);
  reg(kModelBox, model_);
  sort_ = new QComboBox(this);
  reg(kSortBox, sort_);
  list_ = new CMyListCtrl(this);
  reg(kList, list_);
  count_ = new QLineEdit(this);
  count_->setReadOnly(true);
  reg(kRowCount, count_);
  auto button = [&](int id, UINT text) {
    auto* b = new QPushButton(Text(text), this);
    // Push buttons in a dialog are auto-default in Qt. Turning that off keeps Enter in a filter
    // box from triggering one of these buttons, deletion included.
    b->setAutoDefault(false);
    reg(id, b);
    return b;
  };
  QPushButton* search = button(kSearch, kStrSearch);
  QPushButton* all = button(kShowAll, kStrShowAll);
  QPushButton* dups = button(kDuplicates, kStrDuplicates);
  QPushButton* exportButton = button(kExport, kStrExport);
  QPushButton* del = button(kDelete, kStrDelete);
  auto* close = new QPushButton(Text(kStrClose), this);
  close->setObjectName("2");
  controls_[2] = close;

  auto* filters = new QGridLayout;
  filters->addWidget(new QLabel(Text(kStrYear), this), 0, 0);
  filters->addWidget(year_, 1, 0);
  filters->addWidget(new QLabel(Text(kStrMake), this), 0, 1);
  filters->addWidget(make_, 1, 1);
  filters->addWidget(new QLabel(Text(kStrModel), this), 0, 2);
  filters->addWidget(model_, 1, 2);
  filters->addWidget(search, 1, 3);
  filters->addWidget(new QLabel(Text(kStrSortBy), this), 0, 4);
  filters->addWidget(sort_, 1, 4);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(all), static_cast<QWidget*>(dups),
                     static_cast<QWidget*>(exportButton), static_cast<QWidget*>(del)})
    buttons->addWidget(w);
  buttons->addStretch();
  buttons->addWidget(new QLabel(Text(kStrRows), this));
  buttons->addWidget(count_);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  connect(search, &QPushButton::clicked, this, [this] { OnSearch(); });
  connect(all, &QPushButton::clicked, this, [this] { OnShowAll(); });
  connect(dups, &QPushButton::clicked, this, [this] { OnShowDuplicates(); });
  connect(exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
  connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  // Opening: the sort box, the columns, the rows and the filter boxes.
  // The sort box's rows in this order: year, make, model.
  sort_->addItems({Text(kStrYear), Text(kStrMake), Text(kStrModel)});
  // The index is set before the signal is connected, so filling the box does not start a query
  // while the list still has no columns.
  sort_->setCurrentIndex(0);
  connect(sort_, &QComboBox::currentIndexChanged, this, [this] { OnSelchangeSort(); });
  // The order must match the texts RefreshList puts in each item, and the file name must stay in
  // column 4, where OnDelete reads it.
  const struct {
    UINT heading;
    bool right;
    int xs;
  } columns[] = {{kStrNumberColumn, true, 4}, {kStrYear, true, 10},        {kStrMake, false, 22},
                 {kStrModel, false, 22},      {kStrFileColumn, false, 25}, {kStrNoticeColumn, false, 22}};
  list_->setColumnCount(6);
  QStringList headings;
  for (const auto& c : columns) headings << Text(c.heading);
  list_->setHeaderLabels(headings);
  for (int i = 0; i < 6; ++i) {
    list_->headerItem()->setTextAlignment(i, columns[i].right ? (Qt::AlignRight | Qt::AlignVCenter)
                                                              : (Qt::AlignLeft | Qt::AlignVCenter));
    // Widths are measured on a run of X with a space at each end, so they follow the font: 4
    // letters for the row number, 25 for the file.
    const QString sample = " " + QString(columns[i].xs, 'X') + " ";
    list_->setColumnWidth(i, list_->fontMetrics().horizontalAdvance(sample));
  }
  resize(1000, 520);
  // This first call opens the database; the filter boxes are filled from it afterwards.
  RefreshList();
  FillFilterBoxes();
}

CDlgListLogo::~CDlgListLogo() = default;

QWidget* CDlgListLogo::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

// With save true the boxes go into the members, otherwise the members go into the boxes and the
// row count is shown. RefreshList uses the second direction, so a handler that needs what was
// typed must save first, as OnSearch does.
void CDlgListLogo::UpdateData(bool save) {
  if (save) {
    m_year = COf(year_->currentText());
    m_make = COf(make_->currentText());
    m_model = COf(model_->currentText());
    return;
  }
  year_->setEditText(QOf(m_year));
  make_->setEditText(QOf(m_make));
  model_->setEditText(QOf(m_model));
  count_->setText(QString::number(m_rowCount));
}

void CDlgListLogo::RefreshList() {
  const int column = sort_->currentIndex();
  // Any index other than 1 or 2, including -1 for no selection, sorts by year.
  recordset_.m_sort = column == 1   ? logos::GlazmorSort::Make
                      : column == 2 ? logos::GlazmorSort::Model
                                    : logos::GlazmorSort::Year;
  // Opens on the first call and queries again on later ones, so the current m_filter and m_sort
  // take effect either way.
  const bool ok = recordset_.IsOpen() ? recordset_.Requery() : recordset_.Open();
  list_->clear();
  if (!ok || recordset_.Rows().empty()) return;
  int number = 1;
  QList<QTreeWidgetItem*> items;
  for (recordset_.MoveFirst(); !recordset_.IsEOF(); recordset_.MoveNext(), ++number) {
    const logos::GlazmorRow& r = recordset_.Current();
    auto* item = new QTreeWidgetItem(
        QStringList{QString::number(number), QOf(r.year), QOf(r.make), QOf(r.model), QOf(r.fichier), QOf(r.remarque)});
    items << item;
  }
  // The items are collected first and inserted in one call, so the view handles one insertion
  // instead of one per row.
  list_->addTopLevelItems(items);
  // The number has moved one past the last row: three rows leave it at 4, which gives 3.
  m_rowCount = number - 1;
  UpdateData(false);
}

void CDlgListLogo::FillFilterBoxes() {
  std::vector<CString> years, makes, models;
  recordset_.GetYears(&years);
  recordset_.GetMakes(&makes);
  recordset_.GetAllModels(&models);
  // Clearing a box and adding its first entry both change the edit text, so what the user typed is
  // kept here and put back at the end.
  const QString y = year_->currentText(), m = make_->currentText(), mo = model_->currentText();
  year_->clear();
  make_->clear();
  model_->clear();
  for (const CString& s : years) year_->addItem(QOf(s));
  for (const CString& s : makes) make_->addItem(QOf(s));
  for (const CString& s : models) model_->addItem(QOf(s));
  year_->setEditText(y);
  make_->setEditText(m);
  model_->setEditText(mo);
}

void CDlgListLogo::OnSearch() {
  UpdateData(true);
  using logos::GlazmorClause;
  // The filter is not cleared first: without a year the make and model
  // clauses join the previous filter.
  if (!m_year.IsEmpty()) recordset_.m_filter = {{GlazmorClause::YearIs, m_year}};
  if (!m_make.IsEmpty()) recordset_.m_filter.push_back({GlazmorClause::MakeLike, m_make});
  if (!m_model.IsEmpty()) recordset_.m_filter.push_back({GlazmorClause::ModelLike, m_model});
  // With three empty boxes and no earlier filter there is nothing to narrow, and the list is left
  // as it is.
  if (!recordset_.m_filter.empty()) RefreshList();
}

void CDlgListLogo::OnShowAll() {
  recordset_.m_filter.clear();
  RefreshList();
}

void CDlgListLogo::OnShowDuplicates() {
  // The assignment replaces the whole filter, so clauses of an earlier search do not restrict the
  // duplicates.
  recordset_.m_filter = {{logos::GlazmorClause::Duplicates, CString()}};
  RefreshList();
}

void CDlgListLogo::OnSelchangeSort() { RefreshList(); }

void CDlgListLogo::OnExport() {
  const QString name = QFileDialog::getSaveFileName(this, QString(), QString(), "*.txt (*.txt)");
  // An empty name means the file dialog was cancelled.
  if (name.isEmpty() || list_->topLevelItemCount() == 0) return;
  QString path = name;
  // Only a name without a suffix gets one: "patterns" becomes "patterns.txt", while "patterns.csv"
  // is kept. The rows written are the recordset's, so the export follows the current filter and
  // sort.
  if (QFileInfo(path).suffix().isEmpty()) path += ".txt";
  // A write error ends the export silently.
  logos::WriteGlazmorExport(std::filesystem::path(path.toStdString()), recordset_.Rows());
}

void CDlgListLogo::OnDelete() {
  QTreeWidgetItem* item = list_->currentItem();
  // The current item can be one that is not selected; the deletion then goes to the selected row
  // instead, or nowhere if there is none.
  if (!item || !item->isSelected()) {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    item = selected.isEmpty() ? nullptr : selected.first();
  }
  if (!item) return;
  if (AfxMessageBox(kStrDeleteLogo, MB_YESNO) != IDYES) return;
  // The recordset is about to be narrowed to the doomed row, so the user's filter is saved here.
  const std::vector<logos::GlazmorClause> kept = recordset_.m_filter;
  const CString file = COf(item->text(4));
  std::filesystem::path path = PathFromCString(file);
  // A relative name is taken from the pattern folder, an absolute one as it stands.
  if (!path.is_absolute()) path = recordset_.PatternFolder() / path;
  std::error_code ec;
  // The file goes before the row. remove also returns false when the file does not exist, so that
  // row is kept too.
  if (!std::filesystem::remove(path, ec) || ec) return;  // the row stays, no message
  recordset_.m_filter = {{logos::GlazmorClause::FichierIs, file}};
  if (recordset_.Requery() && !recordset_.IsEOF()) {
    recordset_.MoveFirst();
    recordset_.Delete();
  }
  // The filter must be back before the refresh, or the list would show the result of the file-name
  // query.
  recordset_.m_filter = kept;
  RefreshList();
}

// Accepting and rejecting both end here, so the database is closed on either way out; a later
// RefreshList would open it again.
void CDlgListLogo::done(int result) {
  if (recordset_.IsOpen()) recordset_.Close();
  FramedDialog::done(result);
}

}  // namespace pavrino::app
