/*
 * Fills and paints the colour lists. Each item carries its COLORREF in a data role, which the
 * delegates read when painting and ColorAt and EntryAt read for callers. In the order dialog
 * m_order holds the true order and the list is only its picture: a move changes m_order first,
 * then Refill rebuilds the rows. SetColors comes before that dialog runs, Colors after it closes.
 */
#include "color/widgets/color_list_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "color/widgets/color_services.h"

namespace {

// Role of an item's colour. The role after it holds the group of a palette entry, so a new role
// has to start at kColorRole + 2.
constexpr int kColorRole = Qt::UserRole + 1;

QColor ToQ(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

class ColorItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {40, 15}; }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    PaintColorItem(*p, o.rect, static_cast<COLORREF>(i.data(kColorRole).toUInt()), o.state & QStyle::State_Selected);
  }
};

// Compact rows show a short swatch with the name beside it. Otherwise the swatch takes the row's
// width and no name is drawn; mouseMoveEvent shows it in the caption instead.
class PalItemDelegate : public QStyledItemDelegate {
 public:
  PalItemDelegate(QObject* parent, bool compact) : QStyledItemDelegate(parent), m_compact(compact) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {60, 22}; }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QRect r = o.rect;
    if (m_compact) r.adjust(0, 1, 0, -1);
    const COLORREF c = static_cast<COLORREF>(i.data(kColorRole).toUInt());
    p->save();
    p->fillRect(o.rect, Qt::white);
    const int right = m_compact ? r.left() + 50 : r.right() - 1;
    const QRect swatch(QPoint(r.left() + 2, r.top() + 1), QPoint(right, r.bottom() - 1));
    p->setPen(Qt::black);
    p->setBrush(ToQ(c));
    // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and height,
    // hence the -1 here and in the calls below.
    p->drawRect(swatch.adjusted(0, 0, -1, -1));
    p->setBrush(Qt::NoBrush);
    // Same bottom right corner but one pixel further left and up, which thickens the left and top
    // edges.
    p->drawRect(QRect(QPoint(r.left() + 1, r.top()), swatch.bottomRight()).adjusted(0, 0, -1, -1));
    // Without focus the frame is drawn in white, the colour of the fill, so it does not show.
    p->setPen((o.state & QStyle::State_HasFocus) ? QColor(128, 128, 128) : Qt::white);
    p->drawRect(QRect(r.left() + 1, r.top(), r.width() - 1, r.height()).adjusted(0, 0, -1, -1));
    if (o.state & QStyle::State_Selected) {
      p->setPen(QColor(0, 0, 255));
      // In compact mode r was shrunk by a pixel above and below, so this frame takes the full row
      // again: a 22 pixel row gives an r of 20 and a frame of 22.
      p->drawRect(QRect(r.left() + 1, r.top() - 1, r.width() - 1, r.height() + 2).adjusted(0, 0, -1, -1));
    }
    if (m_compact) {
      p->setPen(Qt::black);
      p->drawText(QRect(r.left() + 56, r.top(), r.width() - 56, r.height()), Qt::AlignVCenter,
                  i.data(Qt::DisplayRole).toString());
    }
    p->restore();
  }

 private:
  bool m_compact;
};

}  // namespace

void PaintColorItem(QPainter& p, const QRect& r, COLORREF c, bool selected) {
  p.save();
  p.setPen(QPen(Qt::white, 1));
  if (c == RGB(255, 255, 255)) {
    // The hatch brush paints only its lines, so the white has to be laid down first to show
    // between them.
    p.fillRect(r, Qt::white);
    p.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
  } else {
    p.setBrush(ToQ(c));
  }
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (selected) {
    QRect f = r;
    // Three nested one-pixel frames, each a pixel further in. A 40 by 15 item keeps 34 by 9 pixels
    // of its colour.
    for (int i = 0; i < 3; ++i) {
      p.setPen(Qt::black);
      p.setBrush(Qt::NoBrush);
      p.drawRect(f.adjusted(0, 0, -1, -1));
      f.adjust(1, 1, -1, -1);
    }
  }
  p.restore();
}

// ---------------------------------------------------------------- bare colours

CListCouleurCtl::CListCouleurCtl(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new ColorItemDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void CListCouleurCtl::AddColor(COLORREF c) {
  // Passing the list as parent appends the item and makes the list its owner, so clear() deletes
  // it.
  auto* item = new QListWidgetItem(this);
  item->setData(kColorRole, static_cast<unsigned>(c));
}

// A row outside the list gives 0, which is also the value of black.
COLORREF CListCouleurCtl::ColorAt(int row) const {
  const QListWidgetItem* i = item(row);
  return i ? static_cast<COLORREF>(i->data(kColorRole).toUInt()) : 0;
}

// ---------------------------------------------------------------- colour order

CColorListDlg::CColorListDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ColorOrder");
  setWindowTitle(ColorText(92330));
  m_list = new CListCouleurCtl(this);
  m_list->setMinimumSize(150, 140);
  auto picture = [](const char* name) { return QIcon(QString::fromStdString(ColorPicture(name).string())); };
  auto* up = new QPushButton(picture("previous-colors"), QString(), this);
  up->setObjectName("up");
  up->setFlat(true);
  up->setToolTip(ColorText(92333));
  auto* down = new QPushButton(picture("next-colors"), QString(), this);
  down->setObjectName("down");
  down->setFlat(true);
  down->setToolTip(ColorText(92334));
  auto* ok = new QPushButton(ColorText(92335), this);
  auto* reset = new QPushButton(ColorText(92336), this);
  reset->setObjectName("reset");
  auto* cancel = new QPushButton(ColorText(92337), this);
  ok->setDefault(true);
  connect(up, &QPushButton::clicked, this, [this] { OnUp(); });
  connect(down, &QPushButton::clicked, this, [this] { OnDown(); });
  connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel(ColorText(92331), this));
  side->addWidget(up);
  side->addWidget(down);
  side->addWidget(new QLabel(ColorText(92332), this));
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(reset);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* row = new QHBoxLayout(this);
  row->addWidget(m_list);
  row->addLayout(side);
  row->addLayout(buttons);
}

void CColorListDlg::SetColors(const std::vector<COLORREF>& colors) {
  m_order.Open(colors);
  Refill(-1);
}

// Clearing loses the selection, so a moved colour is selected again and the user can press the
// same button repeatedly. A select of -1 leaves no row chosen.
void CColorListDlg::Refill(int select) {
  m_list->clear();
  for (COLORREF c : m_order.Colors()) m_list->AddColor(c);
  if (select >= 0) m_list->setCurrentRow(select);
}

void CColorListDlg::OnUp() {
  // A list can have a current row with nothing selected, so the selection is tested first and -1
  // stands for none.
  const int s = m_list->selectedItems().isEmpty() ? -1 : m_list->currentRow();
  const int moved = m_order.MoveUp(s);
  // An unchanged index means there is nothing to redraw, and the selection stays as it is.
  if (moved != s) Refill(moved);
}

void CColorListDlg::OnDown() {
  const int s = m_list->selectedItems().isEmpty() ? -1 : m_list->currentRow();
  const int moved = m_order.MoveDown(s);
  if (moved != s) Refill(moved);
}

void CColorListDlg::OnReset() {
  m_order.Reset();
  Refill(-1);
}

void CColorListDlg::accept() {
  // Stored before QDialog::accept, which ends exec and emits accepted, so Colors() is ready for
  // whoever is waiting.
  m_result = m_order.Accept();
  m_list->clear();
  QDialog::accept();
}

void CColorListDlg::reject() {
  m_result = m_order.Cancel();
  m_list->clear();
  QDialog::reject();
}

void CColorListDlg::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  QPainter p(this);
  if (ColorServices().paintFrame) ColorServices().paintFrame(p, rect(), 6, 3);
}

// ---------------------------------------------------------------- palette entries

CListColorPal::CListColorPal(QWidget* parent, bool compact) : QListWidget(parent), m_compact(compact) {
  setItemDelegate(new PalItemDelegate(this, compact));
  // Without tracking, move events arrive only while a button is held, and hovering would not
  // change the caption.
  setMouseTracking(true);
}

void CListColorPal::AddEntry(const PalInfo& entry) {
  auto* item = new QListWidgetItem(QString::fromStdString(entry.name.ToUtf8()), this);
  item->setData(kColorRole, static_cast<unsigned>(entry.color));
  item->setData(kColorRole + 1, QString::fromStdString(entry.group.ToUtf8()));
}

// Rebuilds the entry from the item's data into one copy per thread, shared by all lists. The next
// call on that thread overwrites it, so copy the entry before asking for another; changing it does
// not change the list. A row outside the list gives null.
const PalInfo* CListColorPal::EntryAt(int row) const {
  static thread_local PalInfo copy;
  const QListWidgetItem* i = item(row);
  if (!i) return nullptr;
  copy.color = static_cast<COLORREF>(i->data(kColorRole).toUInt());
  copy.name = CString::FromUtf8(i->text().toStdString());
  copy.group = CString::FromUtf8(i->data(kColorRole + 1).toString().toStdString());
  return &copy;
}

void CListColorPal::mouseMoveEvent(QMouseEvent* e) {
  if (count() > 0 && !m_compact) {
    // Between or below the items the caption keeps the last name shown.
    if (QListWidgetItem* i = itemAt(e->position().toPoint()))
      if (QWidget* w = window()) w->setWindowTitle(i->text());
  }
  QListWidget::mouseMoveEvent(e);
}
