#include "app/bitmap/edition_panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "app/shell/child_frame.h"
#include "app/shell/command_pictures.h"
#include "app/shell/main_frame.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_col_bmp.h"
#include "raster/tools/tool_fill_bmp.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr UINT kStrTitle = 2116;
constexpr UINT kStrQuit = 2117;
// The pictures of the three tool buttons (in the folder of the bar pictures).
constexpr CommandId kPictureVector = 2059, kPicturePaint = 2058, kPictureColour = 3033;
// The mode names of the lists, as the tools compare them.
constexpr UINT kStrFlat = 2413, kStrMedium = 2414, kStrCut = 2704;
constexpr UINT kStrRegion = 2417;

CEditionBitmap* g_pEditionPanel = nullptr;

QString Text(UINT id) { return StringIdText(id); }

// A string of the table made upper-case, the way the tools compare names.
QString Upper(UINT id) {
  CString s = LoadStringId(id);
  s.MakeUpper();
  return QString::fromStdString(s.ToUtf8());
}

// A list's text as the tools compare it: Windows-1252, as the string tables.
CString ToCString(const QString& s) { return FromQString(s); }

// Dialog units of the panel's font to pixels.
QRect Dlu(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

// The drawing of the main window's active document window, or null.
SView* ActiveViewOf(CMainFrame* frame) {
  CChildFrame* child = frame ? frame->ActiveChild() : nullptr;
  SViewWidget* widget = child ? child->DrawingView() : nullptr;
  return widget ? &widget->View() : nullptr;
}

QComboBox* MakeList(QWidget* parent, int id, std::initializer_list<UINT> names, QRect place) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::number(id));
  QStringList items;
  for (UINT n : names) items << Upper(n);
  items.sort();  // a sorted list: the first item is the first in order
  list->addItems(items);
  list->setGeometry(place);
  return list;
}

}  // namespace

CEditionBitmap::CEditionBitmap(CMainFrame* frame) : FramedDialog(frame, 12, 3), m_frame(frame) {
  setObjectName("CEditionBitmap");
  setWindowTitle(Text(kStrTitle));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  setFixedSize(Dlu(0, 0, 113, 129).size());

  const auto button = [this](int id, CommandId picture, int y) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::number(id));
    b->setCheckable(true);
    b->setAutoExclusive(false);  // the panel unchecks the other two itself
    b->setIcon(CommandPicture(picture));
    b->setIconSize(QSize(24, 24));
    b->setGeometry(Dlu(8, y, 22, 20));
    connect(b, &QToolButton::clicked, this, [this, id] { OnToolButton(id); });
    return b;
  };
  m_paint = button(kPaintButton, kPicturePaint, 8);
  m_colour = button(kColourButton, kPictureColour, 32);
  m_vector = button(kVectorButton, kPictureVector, 56);
  m_shapeList = MakeList(this, kShapeList, {kStrPaintPoint, kStrPaintPolygon, kStrPaintLine, kStrPaintRectangle},
                         Dlu(36, 12, 68, 14));
  m_zoneList = MakeList(this, kZoneList, {kStrModeAll, kStrRegion}, Dlu(36, 36, 68, 14));
  m_modeList = MakeList(this, kModeList, {kStrFlat, kStrMedium, kStrCut}, Dlu(36, 60, 68, 14));

  m_box = new QLineEdit(this);
  m_box->setObjectName(QString::number(kToleranceBox));
  m_box->setGeometry(Dlu(36, 82, 56, 13));
  m_up = new QToolButton(this);
  m_up->setObjectName(QString::number(kSpin) + "up");
  m_up->setArrowType(Qt::UpArrow);
  m_up->setGeometry(Dlu(92, 82, 12, 7));
  m_up->setAutoRepeat(true);
  m_down = new QToolButton(this);
  m_down->setObjectName(QString::number(kSpin) + "down");
  m_down->setArrowType(Qt::DownArrow);
  m_down->setGeometry(Dlu(92, 89, 12, 6));
  m_down->setAutoRepeat(true);
  connect(m_up, &QToolButton::clicked, this, [this] { OnSpinDelta(1); });
  connect(m_down, &QToolButton::clicked, this, [this] { OnSpinDelta(-1); });

  auto* quit = new QPushButton(Text(kStrQuit), this);
  quit->setObjectName("1");
  quit->setDefault(true);
  quit->setGeometry(Dlu(28, 106, 56, 14));
  connect(quit, &QPushButton::clicked, this, [this] { accept(); });

  for (QWidget* w : {static_cast<QWidget*>(m_shapeList), static_cast<QWidget*>(m_zoneList),
                     static_cast<QWidget*>(m_modeList), static_cast<QWidget*>(m_box)})
    w->installEventFilter(this);
  // A choice made in a list counts at once, as when the list is left.
  for (auto [list, id] : {std::pair{m_shapeList, int(kShapeList)}, std::pair{m_zoneList, int(kZoneList)},
                          std::pair{m_modeList, int(kModeList)}})
    connect(list, &QComboBox::activated, this, [this, id = id](int) { OnListChosen(id); });

  // The opening state: the first item of each list, tolerance 30, the
  // paint tool chosen.
  m_paint->setChecked(true);
  m_shapeList->setCurrentIndex(0);
  m_shapeName = ToCString(m_shapeList->currentText());
  m_zoneList->setCurrentIndex(0);
  m_zoneName = ToCString(m_zoneList->currentText());
  m_modeList->setCurrentIndex(0);
  m_modeName = ToCString(m_modeList->currentText());
  m_tolerance = 30.0;
  m_spinPosition = static_cast<int>(m_tolerance);
  FillControls();
  OnToolButton(kPaintButton);
}

CEditionBitmap::~CEditionBitmap() {
  if (g_pEditionPanel == this) g_pEditionPanel = nullptr;
}

QToolButton* CEditionBitmap::Button(int id) const {
  switch (id) {
  case kPaintButton: return m_paint;
  case kColourButton: return m_colour;
  case kVectorButton: return m_vector;
  default: return nullptr;
  }
}

QComboBox* CEditionBitmap::List(int id) const {
  switch (id) {
  case kShapeList: return m_shapeList;
  case kZoneList: return m_zoneList;
  case kModeList: return m_modeList;
  default: return nullptr;
  }
}

QAbstractButton* CEditionBitmap::QuitButton() const { return findChild<QPushButton*>("1"); }

void CEditionBitmap::FillControls() {
  // Written as the program's language writes a number: "12,5" in French.
  m_box->setText(LanguageDecimals(QString::number(m_tolerance, 'g', 10)));
}

void CEditionBitmap::OnToolButton(int id) {
  for (QToolButton* b : {m_paint, m_colour, m_vector}) b->setChecked(b == Button(id));
  SView* view = ActiveViewOf(m_frame);
  switch (id) {
  case kPaintButton:
    SetCurrentTool(view, nullptr, kToolPaintBmp, TRUE);
    PaintTool().SetMode(m_shapeName);
    break;
  case kVectorButton: {
    SetCurrentTool(view, nullptr, kToolColBmp, TRUE);
    SToolTakeColBmp& tool = TakeColBmpTool();
    tool.m_wholeImage = 0;  // a click traces the clicked region only
    tool.SetModeByName(m_modeName, m_tolerance);
    break;
  }
  case kColourButton:
    SetCurrentTool(view, nullptr, kToolColorReplace, TRUE);
    ColorReplaceTool().SetMode(m_zoneName, m_tolerance);
    break;
  default: break;
  }
}

void CEditionBitmap::OnListChosen(int id) {
  QComboBox* list = List(id);
  if (!list || list->currentIndex() < 0) return;
  const CString name = ToCString(list->currentText());
  switch (id) {
  case kShapeList:
    m_shapeName = name;
    PaintTool().SetMode(m_shapeName);
    break;
  case kZoneList:
    m_zoneName = name;
    ColorReplaceTool().SetMode(m_zoneName, m_tolerance);
    break;
  case kModeList:
    m_modeName = name;
    TakeColBmpTool().SetModeByName(m_modeName, m_tolerance);
    break;
  default: break;
  }
}

void CEditionBitmap::OnToleranceDone() {
  bool ok = false;
  const double typed = TypedNumber(m_box->text(), &ok);
  if (ok && std::isfinite(typed) && typed >= 0.0) {
    m_tolerance = typed;
    // The arrows go on from the typed value.
    m_spinPosition = std::clamp(static_cast<int>(typed), kSpinLow, kSpinHigh);
  }
  FillControls();  // a text that is no tolerance gives way to the last one
  TakeColBmpTool().SetModeByName(m_modeName, m_tolerance);
  ColorReplaceTool().SetMode(m_zoneName, m_tolerance);
}

void CEditionBitmap::OnSpinDelta(int delta) {
  m_tolerance = static_cast<double>(m_spinPosition + delta);
  int next = m_spinPosition + delta;
  if (next > kSpinHigh) next = kSpinLow;
  if (next < kSpinLow) next = kSpinHigh;
  m_spinPosition = next;
  FillControls();
}

bool CEditionBitmap::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut && !m_leaving) {
    if (watched == m_box) OnToleranceDone();
    else if (watched == m_shapeList) OnListChosen(kShapeList);
    else if (watched == m_zoneList) OnListChosen(kZoneList);
    else if (watched == m_modeList) OnListChosen(kModeList);
  } else if (e->type() == QEvent::KeyPress && watched == m_box) {
    // The arrow keys in the box move the spin.
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      OnSpinDelta(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return FramedDialog::eventFilter(watched, e);
}

void CEditionBitmap::Leave() {
  if (m_leaving) return;
  m_leaving = true;
  // The main window destroys the panel once this message is handled.
  QTimer::singleShot(0, m_frame ? static_cast<QObject*>(m_frame.data()) : qApp, [] { CloseEditionPanel(); });
  SetCurrentTool(ActiveViewOf(m_frame), nullptr, kToolSel, TRUE);
}

void CEditionBitmap::accept() { Leave(); }
void CEditionBitmap::reject() { Leave(); }

void CEditionBitmap::closeEvent(QCloseEvent* e) {
  // The close box is Escape: the panel goes for good, not hidden behind
  // a pointer that would keep the menu entry checked.
  e->ignore();
  Leave();
}

CEditionBitmap* EditionPanel() { return g_pEditionPanel; }

void HideEditionPanel() {
  if (g_pEditionPanel) g_pEditionPanel->hide();
}

void CloseEditionPanel() {
  CEditionBitmap* panel = g_pEditionPanel;
  if (!panel) return;
  g_pEditionPanel = nullptr;
  panel->hide();
  delete panel;
}

void DeclareEditionPanelCommand() { Router().Declare(cmd::kBitmapEdit); }

void InstallEditionPanelCommand(CMainFrame* frame) {
  EnsureToolsRegistered();
  frame->OnCommand(cmd::kBitmapEdit, [frame] {
    if (g_pContourCutPanel && g_pContourCutPanel->IsPanelVisible()) g_pContourCutPanel->HidePanel();
    if (g_pEditionPanel) {
      // Hidden by the Contour Cut panel: shown again as it was left.
      if (!g_pEditionPanel->isVisible()) g_pEditionPanel->show();
      return;
    }
    g_pEditionPanel = new CEditionBitmap(frame);
    g_pEditionPanel->show();
    frame->activateWindow();
    g_pEditionPanel->setFocus();
  });
  frame->OnUpdate(cmd::kBitmapEdit, [](CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(g_pEditionPanel != nullptr);
  });
}

}  // namespace pavrino::app
