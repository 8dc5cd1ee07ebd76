/*
 * Lets the user gather colours from a loaded palette into a working list. The data lives in m_lib;
 * the two list widgets only show its text. OpenForReading has to succeed before the dialog is
 * shown. Additions and removals pass row numbers to m_lib and then rebuild the working list from
 * it, so row i stays entry i of its vector, which PaintStrip relies on for the swatches.
 */
#include "color/widgets/color_library_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "color/widgets/color_services.h"
#include "platform/message.h"

namespace {
QString Utf8(const CString& s) { return QString::fromStdString(s.ToUtf8()); }
// Width of a swatch. The groups reserve this plus 6 pixels left of each list and paintEvent starts
// the swatches this plus 4 pixels left of it, so they fall inside that gap.
constexpr int kStripWidth = 30;
}  // namespace

CToolLibrairy::CToolLibrairy(QWidget* parent) : QDialog(parent) {
  setObjectName("ColorLibrary");
  setWindowTitle(ColorText(92270));
  auto makeList = [this](const char* name) {
    auto* list = new QListWidget(this);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(140, 170);
    // Selection changes and scrolling repaint the swatches beside the list.
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { update(); });
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    return list;
  };
  m_paletteList = makeList("paletteList");
  m_workingList = makeList("workingList");
  auto arrow = [this](const char* picture, const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setPixmap(QIcon(QString::fromStdString(ColorPicture(picture).string())).pixmap(24, 24));
    // Lets a press on the arrow reach the dialog, whose mousePressEvent does the hit test.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
  };
  m_addArrow = arrow("arrow-right", "addArrow");
  m_removeArrow = arrow("arrow-left", "removeArrow");
  auto* addAll = new QPushButton(ColorText(92271), this);
  auto* eraseAll = new QPushButton(ColorText(92272), this);
  m_replace = new QPushButton(ColorText(92273), this);
  m_replace->setCheckable(true);
  // A check box that looks like a button: Enter stays with OK.
  m_replace->setAutoDefault(false);
  connect(addAll, &QPushButton::clicked, this, [this] { OnAddAll(); });
  connect(eraseAll, &QPushButton::clicked, this, [this] { OnEraseAll(); });
  // Flips the flag instead of copying the button's state, so the two stay in step only while the
  // button changes through clicks; setChecked does not emit clicked.
  connect(m_replace, &QPushButton::clicked, this, [this] { m_lib.ToggleReplace(); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto group = [this](unsigned title, QListWidget* list) {
    auto* g = new QGroupBox(ColorText(title), this);
    auto* l = new QHBoxLayout(g);
    l->addSpacing(kStripWidth + 6);
    l->addWidget(list);
    return g;
  };
  auto* arrows = new QVBoxLayout;
  arrows->addStretch();
  arrows->addWidget(m_addArrow);
  arrows->addWidget(m_removeArrow);
  arrows->addStretch();
  auto* row = new QHBoxLayout;
  row->addWidget(group(92274, m_paletteList));
  row->addLayout(arrows);
  row->addWidget(group(92275, m_workingList));
  auto* side = new QHBoxLayout;
  side->addWidget(addAll);
  side->addWidget(eraseAll);
  side->addWidget(m_replace);
  auto* col = new QVBoxLayout(this);
  col->addLayout(row);
  col->addLayout(side);
  col->addWidget(buttons);
}

bool CToolLibrairy::OpenForReading(const std::filesystem::path& path) {
  const PaletteFileError error = m_lib.Open(path);
  if (error != PaletteFileError::None) {
    AfxMessageBox(PaletteFileErrorText(error, path), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_paletteList->clear();
  for (const PalInfo& p : m_lib.m_palette) m_paletteList->addItem(Utf8(ColorLibrary::ListText(p)));
  return true;
}

// Walks the rows from the top, so the numbers come out ascending whatever order the user picked
// them in.
std::vector<int> CToolLibrairy::Selected(QListWidget* list) const {
  std::vector<int> out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) out.push_back(i);
  return out;
}

// Rebuilding the rows drops the selection. The update is for the swatches, which the dialog
// paints, not the list.
void CToolLibrairy::FillWorkingList() {
  m_workingList->clear();
  for (const PalInfo& p : m_lib.m_working) m_workingList->addItem(Utf8(ColorLibrary::ListText(p)));
  update();
}

void CToolLibrairy::AddSelectedColors() {
  const std::vector<int> selected = Selected(m_paletteList);
  // Returning here also spares the working list a rebuild, which would lose its selection.
  if (selected.empty()) return;
  m_lib.AddSelected(selected);
  FillWorkingList();
}

void CToolLibrairy::RemoveSelectedColors() {
  const std::vector<int> selected = Selected(m_workingList);
  if (selected.empty()) return;
  m_lib.RemoveSelected(selected);
  FillWorkingList();
}

void CToolLibrairy::OnAddAll() {
  m_lib.AddAll();
  FillWorkingList();
}

void CToolLibrairy::OnEraseAll() {
  m_lib.EraseAll();
  FillWorkingList();
}

// Empties the loaded palette but leaves m_working alone, because the caller reads it through
// Library() after OK.
void CToolLibrairy::accept() {
  m_paletteList->clear();
  m_workingList->clear();
  m_lib.m_palette.clear();
  QDialog::accept();
}

// Escape and the window's close button arrive here too, through QDialog.
void CToolLibrairy::reject() {
  m_paletteList->clear();
  m_workingList->clear();
  m_lib.Cancel();
  QDialog::reject();
}

void CToolLibrairy::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (m_removeArrow->geometry().contains(p))
    RemoveSelectedColors();
  else if (m_addArrow->geometry().contains(p))
    AddSelectedColors();
  else
    update();
  QDialog::mousePressEvent(e);
}

void CToolLibrairy::PaintStrip(QPainter& p, QListWidget* list, const std::vector<PalInfo>& entries, int x) {
  // At most twelve swatches from the list's top item, each beside its row.
  const int top = list->indexAt(QPoint(2, 2)).row();
  // No item lies at that point when the list is empty, and the row is then -1.
  if (top < 0) return;
  // With 20 entries and row 5 on top, last is 17 and rows 5 to 16 are painted; with 8 entries it
  // stops at 8.
  const int last = std::min<int>(top + 12, static_cast<int>(entries.size()));
  for (int i = top; i < last; ++i) {
    const QRect item = list->visualItemRect(list->item(i));
    if (item.bottom() < 0 || item.top() > list->viewport()->height()) continue;
    // Item rectangles are relative to the list's viewport, while the painter draws in the dialog's
    // coordinates.
    const QPoint at = list->viewport()->mapTo(this, item.topLeft());
    const COLORREF c = entries[static_cast<std::size_t>(i)].color;
    p.setPen(Qt::black);
    p.setBrush(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    p.drawRect(x, at.y() + 1, kStripWidth, std::max(4, item.height() - 2));
  }
}

void CToolLibrairy::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  QPainter p(this);
  // The hook may be unset, and calling an empty std::function throws.
  if (ColorServices().paintFrame) ColorServices().paintFrame(p, rect(), 8, 3);
  PaintStrip(p, m_paletteList, m_lib.m_palette, m_paletteList->mapTo(this, QPoint(0, 0)).x() - kStripWidth - 4);
  if (m_workingList->count() > 0)
    PaintStrip(p, m_workingList, m_lib.m_working, m_workingList->mapTo(this, QPoint(0, 0)).x() - kStripWidth - 4);
}
