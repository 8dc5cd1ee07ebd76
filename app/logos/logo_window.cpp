// The logo library window: its controls, construction and initialisation,
// the group list, the keyboard, the shared services and the closing.
#include "app/logos/logo_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "app/shell/app_settings.h"
#include "app/shell/command_pictures.h"
#include "app/logos/logo_edit_helpers.h"
#include "app/logos/logo_order.h"
#include "app/logos/logo_window_util.h"
#include "app/logos/logo_window_widgets.h"
#include "app/shell/profile_port.h"
#include "app/shell/progress_dialog.h"
#include "app/logos/send_progress_dialog.h"
#include "app/shell/texts.h"
#include "logos/db/glazmor_sender.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/gfx/qt_surface.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "view/window_fit.h"
#include "platform/qt_text.h"

namespace fs = std::filesystem;

namespace pavrino::app {

using namespace logowin;

namespace {

constexpr int kThumbSide = 48;
constexpr int kButtonRowHeight = 43;  // the row of OK and Quitter below the page
constexpr unsigned kTipBase = 290000;  // tooltip text of a control: kTipBase + control id

// Tests the length first, so a string shorter than the prefix does not match. "SPICD2.pic" starts
// with "spicd"; "spi" does not.
bool StartsWithNoCase(const CString& s, const char* prefix) {
  const int n = static_cast<int>(std::strlen(prefix));
  return s.GetLength() >= n && s.Left(n).CompareNoCase(prefix) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

CDlgNewLogo::CDlgNewLogo(QWidget* parent, SView* view, const fs::path& folder)
    : FramedDialog(parent, 5, 3), m_pView(view), m_folder(folder) {
  setModal(true);
  setWindowTitle(QText(2164));
  m_dbUpkeep = ProgramProfile().GetInt("Preference", "U_DAO", 1);
  const fs::path program = Folders().program;
  m_mediaFolder = CStringFromPath(program / "media");
  m_imagesFolder = CStringFromPath(program / "Images");
  // From here the controls exist, but the collection list and the copies field stay quiet until
  // the first show sets initialised_.
  BuildControls();
}

// The empty folder is a request for the default: OnInitDialog replaces it with the current logo
// folder.
CDlgNewLogo::CDlgNewLogo(QWidget* parent, SView* view) : CDlgNewLogo(parent, view, fs::path()) {}

// The window owns the loaded logo and the groups' thumbnails through plain pointers, so both are
// deleted by hand. Timers are left here only if the window goes away without passing through
// EndWindow.
CDlgNewLogo::~CDlgNewLogo() {
  for (auto& [handle, id] : timers_) QObject::killTimer(handle);
  timers_.clear();
  delete m_pLogo;
  m_pLogo = nullptr;
  for (SInfoLogo& g : m_groups) delete g.thumbnail;
  m_groups.clear();
}

// Enters a control in the id map that Control, SetButtonIcon and the button handlers look it up
// in. The tooltip is found by number: control 4332 takes text 294332, and an empty text leaves the
// control without a tooltip. An id used twice would keep just the later widget in the map.
void CDlgNewLogo::AddControl(int id, QWidget* w) {
  w->setObjectName(QStringLiteral("ctl%1").arg(id));
  w->setProperty("controlId", id);
  const QString tip = QText(kTipBase + static_cast<unsigned>(id));
  if (!tip.isEmpty()) w->setToolTip(tip);
  // Lets eventFilter see a key press while this control has the focus, before the control handles
  // it.
  w->installEventFilter(this);
  controls_[id] = w;
}

// Creates the controls through small helpers that place and register them, then connects the
// buttons. Registration has to come first: SetButtonIcon and the connecting helper at the end both
// find their button through controls_.
void CDlgNewLogo::BuildControls() {
  // Every control but OK and Quitter lies at its fixed place on a page, in
  // an area that scrolls where the screen is too small for the window; the
  // row of OK and Quitter below stays in view.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  controlsArea_ = new FittingScrollArea(this);
  controlsArea_->setObjectName("controlsArea");
  // The window's graded frame shows through around the controls.
  controlsArea_->viewport()->setAutoFillBackground(false);
  QWidget* page = new QWidget(controlsArea_);
  page->setObjectName("controls");
  page_ = page;
  outer->addWidget(controlsArea_, 1);
  auto button = [this, page](int id, const QString& text, int iconId, QRect r) {
    auto* b = new QPushButton(text, page);
    b->setGeometry(r);
    // Qt makes push buttons in a dialog auto-default, so Enter would press whichever has the
    // focus. Turning this off leaves Enter to OK, made the default button at the end.
    b->setAutoDefault(false);
    AddControl(id, b);
    if (iconId) SetButtonIcon(id, iconId);
    return b;
  };
  // Makes either a push button that stays down or a check box. Both are checkable
  // QAbstractButtons, so IsChecked, SetChecked and the click handlers treat them alike.
  auto check = [this, page](int id, const QString& text, int iconId, QRect r, bool pushLike) {
    QAbstractButton* b;
    if (pushLike) {
      auto* p = new QPushButton(text, page);
      p->setCheckable(true);
      p->setAutoDefault(false);
      b = p;
    } else {
      b = new QCheckBox(text, page);
    }
    b->setGeometry(r);
    AddControl(id, b);
    if (iconId) SetButtonIcon(id, iconId);
    return b;
  };
  auto label = [this, page](int id, const QString& text, QRect r) {
    auto* l = new QLabel(text, page);
    l->setGeometry(r);
    AddControl(id, l);
    return l;
  };
  auto edit = [this, page](int id, QRect r) {
    auto* e = new QLineEdit(page);
    e->setGeometry(r);
    AddControl(id, e);
    return e;
  };
  auto list = [this, page](int id, QRect r) {
    auto* l = new QListWidget(page);
    l->setGeometry(r);
    AddControl(id, l);
    return l;
  };

  // Top band: the blinking hint, then the collection list and its letters.
  label(4332, QText(2995), QRect(35, 12, 600, 23));
  auto* folders = list(IDC_FOLDER_LIST, QRect(10, 44, 190, 180));
  // Qt reports row changes made in code as well as by the user. The two flags drop those that come
  // before the first show or while the window closes.
  connect(folders, &QListWidget::currentRowChanged, this, [this](int) {
    if (initialised_ && !ending_) OnFolderListSelchange();
  });
  label(4350, QString(), QRect(10, 228, 190, 18));
  // Seven letters to a row, 27 by 26 pixels apart. J, with i = 9, falls in column 2 of row 1, at x
  // = 64, y = 276. The last button, i = 26, is not a letter: it starts at x = 145 and its width of
  // 53 covers the two columns left after Z.
  for (int i = 0; i < 27; ++i) {
    const QString text = i < 26 ? QString(QChar('A' + i)) : QText(wintext::kOther);
    const int col = i % 7, row = i / 7;
    auto* b = new QPushButton(text, page);
    b->setAutoDefault(false);
    b->setGeometry(i < 26 ? QRect(10 + col * 27, 250 + row * 26, 26, 24) : QRect(10 + 5 * 27, 250 + 3 * 26, 53, 24));
    // The 27 ids run on from IDC_COLLECTION_FIRST, so no other control may take an id in that
    // range.
    AddControl(IDC_COLLECTION_FIRST + i, b);
    connect(b, &QPushButton::clicked, this, [this, i] { OnCollectionButton(i); });
  }
  list(IDC_GROUP_BOX_LIST, QRect(10, 360, 190, 60));
  list(4331, QRect(10, 424, 190, 60));
  list(IDC_KEYWORD_LIST, QRect(210, 616, 650, 26));

  // Main area: the group list view and, at the same place, the logo frame.
  auto* groups = new LogoGroupList(this, page);
  groups->setGeometry(210, 44, 650, 566);
  AddControl(IDC_GROUP_LIST, groups);
  // The row is -1 when no item is current; the handler returns at once on it.
  connect(groups, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!ending_) OnItemchangedGroupList(row);
  });
  connect(groups, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnDblclkGroupList(); });
  auto* frame = new LogoFrameWidget(this, page);
  frame->setGeometry(210, 44, 650, 566);
  AddControl(IDC_LOGO_FRAME, frame);

  // Right column: navigation, modes, editing.
  const int x = 870, h = 26;
  int y = 44;
  // Hands out the next full-width place in the column and moves y down by 29 pixels plus the extra
  // gap: the first call returns the place at y = 44 and leaves y at 73. Rows holding several small
  // buttons place them from y directly and advance it themselves.
  auto next = [&y, h](int extra = 0) {
    QRect r(870, y, 120, h);
    y += h + 3 + extra;
    return r;
  };
  button(IDC_MENU, QText(wintext::kMenu), 2295, next());
  button(IDC_PREVIOUS_PAGE, QString(), 2088, QRect(x, y, 58, h));
  button(IDC_NEXT_PAGE, QString(), 2087, QRect(x + 62, y, 58, h));
  y += h + 3;
  check(IDC_ZOOM, QText(2488), 2103, next(), false);
  check(IDC_PRESENTATION, QText(wintext::kPresentation), 2291, next(), true);
  check(IDC_VALIDATION, QText(wintext::kValidation), 2290, next(4), true);
  button(IDC_ADD, QText(wintext::kAdd), 0, next());
  button(IDC_INSERT, QText(wintext::kInsert), 0, next());
  button(IDC_DELETE, QText(wintext::kDelete), 2299, next());
  button(IDC_CREATE, QText(wintext::kCreate), 0, next(4));
  button(IDC_SEARCH, QText(wintext::kSearch), 2294, next());
  button(IDC_DB_UPDATE, QText(wintext::kDbUpdate), 2293, next());
  button(IDC_CORRECTION, QText(wintext::kCorrection), 0, next());
  button(IDC_TRANSLATION, QText(wintext::kTranslation), 0, next());
  button(IDC_DB_TO_FILE, QText(wintext::kDbToFile), 0, next());
  button(IDC_CONVERSION, QText(wintext::kConversion), 0, next());
  button(IDC_CHANGE, QText(wintext::kChange), 0, next(4));
  button(IDC_MUSIC, QString(), 2091, QRect(x, y, 38, h));
  button(IDC_BACKGROUND, QString(), 2191, QRect(x + 41, y, 38, h));
  button(IDC_KEYWORDS, QString(), 2189, QRect(x + 82, y, 38, h));
  y += h + 3;
  button(IDC_PRINT_MARK, QString(), 2102, QRect(x, y, 38, h));
  button(IDC_PRINT, QString(), 2099, QRect(x + 41, y, 38, h));
  button(IDC_RESET, QString(), 2296, QRect(x + 82, y, 38, h));
  y += h + 3;
  check(IDC_SHOW_PRINT_PAGE, QString(), 2926, QRect(x, y, 58, h), true);
  check(IDC_CENTER_ON_PAGE, QString(), 2084, QRect(x + 62, y, 58, h), true);
  y += h + 3;
  edit(IDC_COPIES, QRect(x, y, 58, h));
  // textChanged also comes when code sets the text, hence the test; SetControlText blocks the
  // signal for the same reason.
  connect(static_cast<QLineEdit*>(controls_[IDC_COPIES]), &QLineEdit::textChanged, this, [this] {
    if (initialised_) OnCopiesChange();
  });
  edit(IDC_DISPLAY_TIME, QRect(x + 62, y, 34, h));
  auto* spin = new LogoSpin(this, page);
  spin->setGeometry(x + 98, y, 22, h);
  AddControl(IDC_DISPLAY_SPIN, spin);
  y += h + 3;
  check(IDC_ALL, QText(wintext::kAll), 0, next(), false);
  button(IDC_COMMANDS, QText(wintext::kCommands), 0, next());
  check(IDC_DISPLAY_SWITCH, QString(), 1, QRect(x, y, 38, h), true);
  button(IDC_LOCK, QString(), 2298, QRect(x + 41, y, 38, h));
  y += h + 3;
  // The page ends below the column's last row. OK and Quitter close the
  // column in the row below the page, at the column's right edge: where
  // the screen has the room, the window is as tall as the column and they
  // sit at their place under it. Quitter, with its picture, takes the wider
  // share.
  page->setMinimumSize(1000, std::max(700 - kButtonRowHeight, y));
  auto* row = new QHBoxLayout();
  // The right margin is 1000 - 990 = 10, which lines the buttons up with the column's edge.
  // Margins and buttons add up to 3 + 30 + 10 = 43, the height set by kButtonRowHeight; a new
  // button height has to be changed here too.
  row->setContentsMargins(0, 3, 1000 - (x + 120), kButtonRowHeight - 3 - 30);
  row->setSpacing(4);
  row->addStretch(1);
  for (const auto& [id, text, icon, width] :
       {std::tuple{IDC_OK, QText(wintext::kOk), 0, 40}, std::tuple{IDC_QUIT, QText(wintext::kQuit), 2292, 76}}) {
    // The parent is the window and not the page, which keeps these two out of the scrolling area.
    auto* b = new QPushButton(text, this);
    b->setAutoDefault(false);
    b->setFixedSize(width, 30);
    AddControl(id, b);
    if (icon) SetButtonIcon(id, icon);
    row->addWidget(b);
  }
  outer->addLayout(row);

  // Bottom band: the shop.
  check(IDC_PURCHASE_1, QStringLiteral("A"), 0, QRect(210, 646, 40, 20), false);
  check(IDC_PURCHASE_2, QStringLiteral("B"), 0, QRect(252, 646, 40, 20), false);
  check(IDC_PURCHASE_3, QStringLiteral("C"), 0, QRect(294, 646, 40, 20), false);
  check(IDC_PURCHASE_4, QStringLiteral("D"), 0, QRect(336, 646, 40, 20), false);
  check(IDC_PURCHASE_GROUP, QText(wintext::kWholeGroup), 0, QRect(378, 646, 70, 20), false);
  label(IDC_INFO, QText(wintext::kInfo), QRect(450, 646, 60, 20));
  label(IDC_GROUP_PRICE_LABEL, QString(), QRect(510, 646, 130, 20));
  label(4494, QText(wintext::kTotal), QRect(640, 646, 40, 20));
  edit(IDC_PURCHASE_TOTAL, QRect(680, 644, 80, 24));
  label(4321, QStringLiteral("$"), QRect(762, 646, 12, 20));
  edit(IDC_GROUP_PRICE_EDIT, QRect(776, 644, 80, 24));
  auto* priceBox = new QGroupBox(page);
  priceBox->setGeometry(210, 670, 300, 28);
  AddControl(IDC_GROUP_PRICE_BOX, priceBox);
  label(IDC_LOGO_PRICE_LABEL, QString(), QRect(515, 672, 140, 20));
  edit(IDC_LOGO_PRICE_TEXT, QRect(660, 672, 70, 22));
  label(4272, QText(wintext::kReference), QRect(734, 672, 30, 20));
  edit(IDC_LOGO_REF_TEXT, QRect(766, 672, 90, 22));
  label(4274, QString(), QRect(10, 490, 190, 20));
  label(4328, QString(), QRect(10, 512, 190, 20));
  label(4336, QString(), QRect(10, 534, 190, 20));
  label(4379, QString(), QRect(10, 556, 190, 20));
  label(4667, QString(), QRect(10, 578, 190, 20));
  button(IDC_EXPORT, QText(wintext::kExport), 0, QRect(10, 600, 90, 24));
  button(IDC_VIEW_GROUP, QText(wintext::kViewGroup), 0, QRect(10, 628, 90, 24));
  button(IDC_BUY, QText(wintext::kBuy), 0, QRect(104, 628, 90, 24));

  // Handlers of the buttons.
  auto on = [this](int id, void (CDlgNewLogo::*handler)()) {
    auto* b = qobject_cast<QAbstractButton*>(controls_[id]);
    connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  on(IDC_MENU, &CDlgNewLogo::OnMenu);
  on(IDC_NEXT_PAGE, &CDlgNewLogo::OnNextPage);
  on(IDC_PREVIOUS_PAGE, &CDlgNewLogo::OnPreviousPage);
  on(IDC_ZOOM, &CDlgNewLogo::OnZoom);
  on(IDC_PRESENTATION, &CDlgNewLogo::OnPresentation);
  on(IDC_VALIDATION, &CDlgNewLogo::OnValidation);
  on(IDC_ADD, &CDlgNewLogo::OnAddLogo);
  on(IDC_INSERT, &CDlgNewLogo::OnInsertLogo);
  on(IDC_DELETE, &CDlgNewLogo::OnDeleteLogo);
  on(IDC_CREATE, &CDlgNewLogo::OnCreateGroup);
  on(IDC_SEARCH, &CDlgNewLogo::OnSearch);
  on(IDC_DB_UPDATE, &CDlgNewLogo::OnUpdateDatabase);
  on(IDC_CORRECTION, &CDlgNewLogo::CorrectKeywords);
  on(IDC_MUSIC, &CDlgNewLogo::OnChooseMusic);
  on(IDC_BACKGROUND, &CDlgNewLogo::OnBackground);
  on(IDC_PRINT_MARK, &CDlgNewLogo::OnTogglePrintSelection);
  on(IDC_PRINT, &CDlgNewLogo::OnPrintLogos);
  on(IDC_RESET, &CDlgNewLogo::OnResetValidation);
  on(IDC_SHOW_PRINT_PAGE, &CDlgNewLogo::OnShowPrintPage);
  on(IDC_CENTER_ON_PAGE, &CDlgNewLogo::OnCenterOnPage);
  on(IDC_DISPLAY_SWITCH, &CDlgNewLogo::OnDisplaySwitch);
  on(IDC_OK, &CDlgNewLogo::OnOK);
  on(IDC_QUIT, &CDlgNewLogo::OnCancel);
  static_cast<QPushButton*>(controls_[IDC_OK])->setDefault(true);
  controlsArea_->setWidget(page);
  // QScrollArea::setWidget switches the widget's background filling on, so this has to come after
  // it for the graded frame to stay visible.
  page->setAutoFillBackground(false);
  installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Controls by id

QWidget* CDlgNewLogo::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void CDlgNewLogo::ShowControl(int id, bool show) {
  if (QWidget* w = Control(id)) w->setVisible(show);
}

void CDlgNewLogo::EnableControl(int id, bool enable) {
  if (QWidget* w = Control(id)) w->setEnabled(enable);
}

// False also for an unknown id and for a button that cannot be checked, so a caller need not test
// for the control first.
bool CDlgNewLogo::IsChecked(int id) const {
  auto* b = qobject_cast<QAbstractButton*>(Control(id));
  return b && b->isCheckable() && b->isChecked();
}

// Changes the mark without signals, so whoever needs the effect of a click must call the handler
// as well, as OnInitDialog does with OnPresentation.
void CDlgNewLogo::SetChecked(int id, bool on) {
  auto* b = qobject_cast<QAbstractButton*>(Control(id));
  if (b && b->isCheckable()) {
    QSignalBlocker block(b);
    b->setChecked(on);
  }
}

// Tries the kinds of control in turn, as each keeps its text under another name. An unknown id
// gives null, which fails each cast, and nothing happens. Setting a line edit is silent, so
// filling in the copies field does not come back through OnCopiesChange.
void CDlgNewLogo::SetControlText(int id, const QString& text) {
  QWidget* w = Control(id);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    QSignalBlocker block(e);
    e->setText(text);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(text);
  }
}

QString CDlgNewLogo::ControlText(int id) const {
  QWidget* w = Control(id);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  return QString();
}

// Remembers the picture's number beside the icon, since a QIcon cannot tell it. ButtonIconId reads
// it back, with 0 for a button that has no picture.
void CDlgNewLogo::SetButtonIcon(int id, int iconId) {
  auto* b = qobject_cast<QAbstractButton*>(Control(id));
  if (!b) return;
  b->setIcon(CommandPicture(static_cast<CommandId>(iconId)));
  b->setIconSize(QSize(20, 20));
  buttonIcons_[id] = iconId;
}

int CDlgNewLogo::ButtonIconId(int id) const {
  auto it = buttonIcons_.find(id);
  return it == buttonIcons_.end() ? 0 : it->second;
}

// The rectangle is in the coordinates of the scrolling page, not of the window.
QRect CDlgNewLogo::LogoFrame() const {
  QWidget* w = Control(IDC_LOGO_FRAME);
  return w ? w->geometry() : QRect();
}

QScrollArea* CDlgNewLogo::ControlsArea() const { return controlsArea_; }

QListWidget* CDlgNewLogo::GroupList() const { return static_cast<QListWidget*>(Control(IDC_GROUP_LIST)); }

// Moves the shop fields between controls and members: true reads the controls, false fills them.
// Text that does not parse as a number is read as 0. Changed members must be written out before
// the next read, or the old texts in the controls replace them.
void CDlgNewLogo::UpdateData(bool save) {
  auto number = [](const QString& t) {
    bool ok = false;
    const double v = TypedNumber(t, &ok);
    return ok ? v : 0.0;
  };
  if (save) {
    m_logoPriceText = C(ControlText(IDC_LOGO_PRICE_TEXT));
    m_logoRefText = C(ControlText(IDC_LOGO_REF_TEXT));
    m_purchaseTotal = number(ControlText(IDC_PURCHASE_TOTAL));
    m_infoText = C(ControlText(IDC_INFO));
    m_groupPriceEdit = number(ControlText(IDC_GROUP_PRICE_EDIT));
  } else {
    SetControlText(IDC_LOGO_PRICE_TEXT, Q(m_logoPriceText));
    SetControlText(IDC_LOGO_REF_TEXT, Q(m_logoRefText));
    // In the language's decimals; read back with either mark.
    SetControlText(IDC_PURCHASE_TOTAL, LanguageDecimals(QString::number(m_purchaseTotal, 'f', 2)));
    // An empty member leaves the label with the text it was built with.
    if (!m_infoText.IsEmpty()) SetControlText(IDC_INFO, Q(m_infoText));
    SetControlText(IDC_GROUP_PRICE_EDIT, LanguageDecimals(QString::number(m_groupPriceEdit, 'f', 2)));
  }
}

// ---------------------------------------------------------------------------
// Timers

int CDlgNewLogo::SetTimer(int id, int milliseconds) {
  // Ticks come back under the caller's id, while the returned handle is what KillTimer wants:
  // SetTimer(12, 820) leads to OnTimer(12) about every 820 ms. The minimum of 1 ms avoids Qt's
  // zero timer, which fires on each turn of the event loop. A handle of 0 means that no timer
  // could be started.
  const int handle = QObject::startTimer(std::max(1, milliseconds));
  if (handle) timers_[handle] = id;
  return handle;
}

// Takes the handle from SetTimer, not the id. 0 stands for no timer, and a handle already killed
// is no longer in the map, so a second call does nothing.
void CDlgNewLogo::KillTimer(int handle) {
  if (handle == 0) return;
  if (timers_.erase(handle)) QObject::killTimer(handle);
}

// Translates Qt's handle into the id given to SetTimer. Timers that were not started through
// SetTimer go to the base class.
void CDlgNewLogo::timerEvent(QTimerEvent* e) {
  auto it = timers_.find(e->timerId());
  if (it == timers_.end()) {
    FramedDialog::timerEvent(e);
    return;
  }
  OnTimer(it->second);
}


// ---------------------------------------------------------------------------
// Initialisation

void CDlgNewLogo::FitInto(QSize room) { FitWindowInto(this, controlsArea_, room); }

// Fits the window before it becomes visible, so it does not change size on screen. A window
// already visible is left alone, and so is one with a saved frame rectangle.
void CDlgNewLogo::setVisible(bool visible) {
  if (visible && !isVisible() && m_savedFrameRect.isNull()) FitWindowToScreen(this, controlsArea_);
  FramedDialog::setVisible(visible);
}

// The flag goes up before the initialisation runs, so a further show event arriving during it
// cannot start it again.
void CDlgNewLogo::showEvent(QShowEvent* e) {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  FramedDialog::showEvent(e);
}

// Lists the base folder itself first, then its subfolders by name. Each item carries its full path
// in UserRole, so the shown text can be freely worded. A base folder that cannot be read leaves
// just the first entry, because the error code version of the iterator does not throw.
void CDlgNewLogo::FillFolderList() {
  auto* list = static_cast<QListWidget*>(Control(IDC_FOLDER_LIST));
  QSignalBlocker block(list);
  list->clear();
  auto* first = new QListWidgetItem(QText(wintext::kLibraryEntry), list);
  first->setData(Qt::UserRole, QStringFromPath(m_baseFolder));
  std::error_code ec;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(m_baseFolder, ec)) {
    std::error_code ec2;
    if (!entry.is_directory(ec2)) continue;
    // Ten characters, with the space: "Guildmark A" is left out, "Guildmarks" stays in.
    if (CStringFromPath(entry.path().filename()).Left(10) == "Guildmark ") continue;  // reached by the letter buttons
    folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    // Names equal but for their case are put in order by their exact spelling, so the list comes
    // out the same whatever order the disk gives.
    const int c = CStringFromPath(a.filename()).CompareNoCase(CStringFromPath(b.filename()));
    return c != 0 ? c < 0 : a.filename() < b.filename();
  });
  for (const fs::path& folder : folders) {
    auto* item = new QListWidgetItem(QStringFromPath(folder.filename()), list);
    item->setData(Qt::UserRole, QStringFromPath(folder));
  }
}

// Runs once, from the first show event, when the window already has its fitted size. Later steps
// build on earlier ones: the folders come before the lists, and the groups are loaded before the
// opener's start file is looked for among them.
bool CDlgNewLogo::OnInitDialog() {
  // 1. Reset.
  delete m_pLogo;
  m_pLogo = nullptr;
  m_curGroup = 0;
  m_nextArmed = 0;
  m_blinkTimer = 0;
  m_logoCount = 0;
  m_purchases.clear();
  m_purchaseTotal = 0.0;
  m_groupPriceEdit = 0.0;
  m_copiesValue = 1;
  m_savedWindowRect = m_savedFrameRect = m_quitRect = QRect();
  // The function returns a reference to a value kept outside this window, so it may still be set
  // from an earlier one; it is reset together with its button.
  logos::LogoDisplaySwitch() = 0;
  SetChecked(IDC_DISPLAY_SWITCH, false);

  // 2. Tools that this window does not offer from its start.
  for (int id : {IDC_TRANSLATION, IDC_CORRECTION, IDC_DB_TO_FILE, IDC_LOCK, IDC_CONVERSION}) ShowControl(id, false);
  ShowControl(IDC_CHANGE, true);

  // 4. The folders (the collection list needs the base folder).
  m_infoTabs.assign(4, CString(ToWindows1252(AppText(wintext::kInformation))));
  m_baseFolder = logos::CurrentLogoFolder();
  m_velmoraFolder = m_baseFolder / "Velmora";
  // A folder given to the constructor or through SetStartFile takes precedence.
  if (m_folder.empty()) m_folder = m_baseFolder;

  // 3. The collection list on "Logo Velmora".
  FillFolderList();
  SelectLogoFolderEntry();

  // 5. The shop and page controls stay hidden until a group shows.
  for (int id : {4379, IDC_EXPORT, IDC_VIEW_GROUP, IDC_BUY, 4667, IDC_LOGO_PRICE_LABEL, IDC_GROUP_PRICE_BOX,
                 IDC_LOGO_PRICE_TEXT, 4331, 4336, 4332, 4321, 4272, IDC_LOGO_REF_TEXT, 4274, IDC_PURCHASE_1,
                 IDC_PURCHASE_2, IDC_PURCHASE_3, IDC_PURCHASE_4, IDC_PURCHASE_TOTAL, IDC_GROUP_PRICE_EDIT,
                 IDC_PURCHASE_GROUP, IDC_GROUP_PRICE_LABEL, 4494, IDC_INFO, 4328, 4350, IDC_DISPLAY_SWITCH,
                 IDC_KEYWORD_LIST})
    ShowControl(id, false);

  // 6. The default thumbnail (bitmap 2289): its picture on white.
  m_defaultThumbnail = QImage(kThumbSide, kThumbSide, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so without the fill the transparent parts of the picture
  // would show garbage.
  m_defaultThumbnail.fill(Qt::white);
  {
    QPainter p(&m_defaultThumbnail);
    p.drawImage(0, 0, RenderCommandPicture(2289, QSize(kThumbSide, kThumbSide)));
  }
  m_dbUpkeep = ProgramProfile().GetInt("Preference", "U_DAO", 1);

  // 7. Pictures of the buttons.
  const std::pair<int, int> icons[] = {
      {IDC_QUIT, 2292},          {IDC_PRINT_MARK, 2102}, {IDC_PRINT, 2099},        {IDC_CENTER_ON_PAGE, 2084},
      {IDC_SHOW_PRINT_PAGE, 2926}, {IDC_MUSIC, 2091},    {IDC_KEYWORDS, 2189},     {IDC_RESET, 2296},
      {IDC_BACKGROUND, 2191},    {IDC_PRESENTATION, 2291}, {IDC_VALIDATION, 2290}, {IDC_NEXT_PAGE, 2087},
      {IDC_PREVIOUS_PAGE, 2088}, {IDC_DB_UPDATE, 2293},  {IDC_SEARCH, 2294},       {IDC_DISPLAY_SWITCH, 1},
      {IDC_MENU, 2295},          {IDC_ZOOM, 2103},       {IDC_DELETE, 2299},       {IDC_LOCK, 2298}};
  for (const auto& [id, icon] : icons) SetButtonIcon(id, icon);
  // Both lock pictures are kept ready, as OnItemchangedGroupList swaps them at each change of
  // group.
  m_iconLocked = CommandPicture(2297);
  m_iconUnlocked = CommandPicture(2298);
  SetControlText(4332, QText(2995));
  ShowControl(4332, true);

  // 8. The Quit button's place.
  m_quitRect = Control(IDC_QUIT)->geometry();

  // 9. The display time spin: 1 to 15 seconds, at 4.
  if (auto* spin = static_cast<QSpinBox*>(Control(IDC_DISPLAY_SPIN))) {
    // Setting range and value would otherwise report changes that the user did not make.
    QSignalBlocker block(spin);
    spin->setRange(1, 15);
    spin->setValue(4);
  }

  // 10. The group list view.
  ShowGroupControls(false);
  // Taken after setVisible has fitted the window to the screen, so it holds the fitted place and
  // size.
  m_savedWindowRect = geometry();

  // 11. The groups of the folder; their pictures are built next.
  m_rebuildList = 1;
  if (!LoadGroupList()) {
    m_rebuildList = 0;
    m_imageList.clear();
    RebuildListView();
  } else {
    // The zero delay lets the event loop turn first, so the window can appear before the
    // thumbnails hold it up. The flag is tested again because they may have been built by then,
    // and with this as context the call is dropped if the window is gone.
    QTimer::singleShot(0, this, [this] {
      if (m_rebuildList) BuildThumbnails();
    });
  }

  // 12. One group shown at once in presentation (single-group mode).
  if (m_singleGroup) {
    m_zoom = 1;
    m_page = 1;
    m_zoomLogo = 1;
    ShowGroupControls(true);
    if (!m_pLogo) {
      int ok = 0, pages = 0;
      m_pLogo = new CLogo();
      // Success and the number of pages come back through the two pointers; ok starts at 0, so it
      // must be set for the load to count.
      m_pLogo->CLogoLoad(GetGroupPath(), &ok, &pages, -1);
      m_pageCount = pages;
      if (!ok) {
        delete m_pLogo;
        m_pLogo = nullptr;
        m_singleGroup = 0;
        return true;
      }
    }
    CLogo header;
    m_logoCount = header.ReadGroupHeader(GetGroupPath());
    LoadGroupMedia(GetGroupPath());
    // One price per logo. A negative count is raised to 0 first, since -1 cast to size_t would ask
    // for an enormous vector.
    m_pLogo->m_prices.resize(static_cast<std::size_t>(std::max(0, m_logoCount)), 0.0);
    UpdatePageButtons();
    EnableControl(IDC_GROUP_LIST, false);
    m_viewingGroup = 1;
    // This only marks the button; the presentation itself starts with the call to OnPresentation
    // below.
    SetChecked(IDC_PRESENTATION, true);
    UpdateData(false);
    OnPresentation();
    SetFullScreen(2);
  }

  // 13. The blinking hint.
  m_blinkTimer = SetTimer(12, 820);

  // 14. The Guildmark collection: beside the logos, or on a medium found at start-up.
  const fs::path letterA = m_folder / "Guildmark A";
  std::error_code ec;
  m_guildmarkOnMedium = 0;
  m_guildmarkFolder = m_folder;
  // If neither place has the collection, m_guildmarkFolder stays on the logo folder, with
  // m_guildmarkOnMedium at 0.
  if (!fs::is_directory(letterA, ec) && !logos::GuildmarkMediumFolder().empty()) {
    m_guildmarkFolder = logos::GuildmarkMediumFolder();
    m_guildmarkOnMedium = 1;
  }

  // A group asked for by the opener opens at once.
  if (!m_startFile.IsEmpty() && !m_singleGroup) {
    for (std::size_t i = 0; i < m_groups.size(); ++i)
      if (m_groups[i].file.CompareNoCase(m_startFile) == 0) {
        GroupList()->setCurrentRow(static_cast<int>(i));
        OnItemchangedGroupList(static_cast<int>(i));
        OnDblclkGroupList();
        break;
      }
  }

  // 15. The keyword search asked for by the opener.
  if (m_openSearch) OnSearch();
  ShowControl(IDC_GROUP_BOX_LIST, false);
  return true;
}

// To be called before the window is first shown, because OnInitDialog reads what is set here. A
// path with a folder also moves the shared current logo folder, which then becomes the base
// folder; a bare file name leaves both folders as they are.
void CDlgNewLogo::SetStartFile(const fs::path& p) {
  if (p.has_parent_path()) {
    m_folder = p.parent_path();
    logos::CurrentLogoFolder() = m_folder;
  }
  m_startFile = CStringFromPath(p.filename());
  m_groupFile = m_startFile;
}

// ---------------------------------------------------------------------------
// Group list

bool CDlgNewLogo::CompareGroupLabels(const SInfoLogo& a, const SInfoLogo& b) {
  // Strictly less, as the sort requires: labels that differ only in case count as equal.
  return a.label.CompareNoCase(b.label) < 0;
}

bool CDlgNewLogo::ComparePurchaseReferences(const SAchatLogo& a, const SAchatLogo& b) {
  return a.m_reference.CompareNoCase(b.m_reference) < 0;
}

// Replaces m_groups with the groups found in m_folder and returns 1, or 0 if there are none. It
// does not touch the list view or the thumbnails: RebuildListView and BuildThumbnails follow from
// the caller. An empty folder name returns before the old groups are dropped; a folder without
// groups empties them and shows a message.
int CDlgNewLogo::LoadGroupList() {
  if (m_folder.empty()) return 0;
  if (auto* l = static_cast<QListWidget*>(Control(IDC_GROUP_BOX_LIST))) l->clear();
  m_pricedCollection = m_groupPriced ? 1 : 0;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(m_folder, ec)) {
    std::error_code ec2;
    if (!entry.is_regular_file(ec2)) continue;
    const CString name = CStringFromPath(entry.path().filename());
    if (name.GetLength() < 4 || name.Right(4).CompareNoCase(".pic") != 0) continue;
    // A priced collection shows just the files whose name starts with A. The length test above
    // guarantees a first character.
    if (m_groupPriced && name[0] != 'A' && name[0] != 'a') continue;
    files.push_back(entry.path());
  }
  // A steady order: the folder's own order is not one.
  std::sort(files.begin(), files.end());
  // The thumbnails are plain pointers, so clearing the vector alone would leak them.
  for (SInfoLogo& g : m_groups) delete g.thumbnail;
  m_groups.clear();
  bool first = true;
  for (const fs::path& path : files) {
    const CString file = CStringFromPath(path.filename());
    std::error_code ec3;
    const auto size = fs::file_size(path, ec3);
    // The first file in path order is taken whatever its size or name. The others must have a
    // readable size above 0 and a name that does not start with "spicd".
    const bool take = first || (!ec3 && size > 0 && !StartsWithNoCase(file, "spicd"));
    first = false;
    if (!take) continue;
    CString label = logos::ReadGroupLabel(m_folder, file, 59);
    // A group without a label shows its file name, so its row is not blank.
    if (label.IsEmpty()) label = file;
    m_groups.push_back(SInfoLogo{label, file, nullptr});
  }
  m_groupCount = static_cast<int>(m_groups.size());
  // A stable sort after the sort by path: groups with equal labels keep the order of their files.
  std::stable_sort(m_groups.begin(), m_groups.end(), CompareGroupLabels);
  if (m_groups.empty()) {
    AfxMessageBox(2503, MB_OK);
    return 0;
  }
  return 1;
}

// Row, group and picture share one index, so m_imageList has to be in the order of m_groups. A row
// that has no picture yet shows its label alone.
void CDlgNewLogo::RebuildListView() {
  QListWidget* list = GroupList();
  // Clearing and filling the list changes its current row, which would otherwise run
  // OnItemchangedGroupList halfway through.
  QSignalBlocker block(list);
  list->clear();
  const int n = std::min<int>(m_groupCount, static_cast<int>(m_groups.size()));
  for (int i = 0; i < n; ++i) {
    auto* item = new QListWidgetItem(Q(m_groups[static_cast<std::size_t>(i)].label), list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (i < static_cast<int>(m_imageList.size())) item->setIcon(QIcon(QPixmap::fromImage(m_imageList[static_cast<std::size_t>(i)])));
  }
}

// Works off the request left in m_rebuildList. The flag is lowered and busy_ raised before the
// progress window opens, so a second call made while that window handles events returns at once.
void CDlgNewLogo::BuildThumbnails() {
  if (!m_rebuildList || busy_) return;
  m_rebuildList = 0;
  busy_ = true;
  m_imageList.clear();
  const int count = static_cast<int>(m_groups.size());
  CProgressDlg progress(2527);
  progress.Create(this);
  progress.SetRange(0, count < 2 ? 1 : count);
  progress.SetStep(1);
  progress.StepIt();
  // The loop runs one turn past the last group, so finishing and cancelling share the same
  // trimming. Cancelled at i = 3 of 10, groups 0 to 2 stay and 3 to 9 go; at i = 10 there is
  // nothing to drop. Groups, pictures and m_groupCount therefore agree at the end.
  for (int i = 0; i <= count; ++i) {
    progress.StepIt();
    if (i == count || progress.PollCancel()) {
      // Cancelled: the groups done so far stay, the others leave the list.
      for (int j = i; j < count; ++j) delete m_groups[static_cast<std::size_t>(j)].thumbnail;
      m_groups.resize(static_cast<std::size_t>(i));
      m_groupCount = i;
      break;
    }
    SInfoLogo& g = m_groups[static_cast<std::size_t>(i)];
    auto* picture = new QImage();
    // An unreadable thumbnail does not cost the group its row: it gets the default picture, which
    // also keeps m_imageList in step with m_groups.
    if (!ReadGroupThumbnail(g.file, picture)) *picture = m_defaultThumbnail;
    delete g.thumbnail;
    g.thumbnail = picture;
    m_imageList.push_back(*picture);
  }
  m_groupCount = std::min<int>(m_groupCount, static_cast<int>(m_groups.size()));
  RebuildListView();
  progress.DestroyWindow();
  busy_ = false;
}

// Reads the picture of a file in m_folder. It returns 0 and leaves out untouched if the file is
// missing or empty or holds no usable picture, so the caller can put in its own.
int CDlgNewLogo::ReadGroupThumbnail(const CString& fileName, QImage* out) {
  const fs::path path = m_folder / PathFromCString(fileName);
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return 0;
  {
    // The texts and price of the group as its header gives them.
    CLogo header;
    // The texts and the price go to members shared by the whole window. After BuildThumbnails they
    // belong to the last group read that has this header word, not to the group chosen in the
    // list.
    if (header.ReadGroupHeader(path) > 0 && header.m_headerWord == CLogo::kTextHeaderWord) {
      m_groupText1 = header.m_groupText1;
      m_groupText2 = header.m_groupText2;
      m_readGroupPrice = header.m_groupPrice;
    }
  }
  RasterImage picture;
  if (!CLogo::ReadThumbnail(path, &picture)) return 0;
  QImage image = ToQImage(picture);
  if (image.isNull()) return 0;
  *out = image.convertToFormat(QImage::Format_RGB32);
  return 1;
}

// A missing or empty file counts as not locked and is not opened.
bool CDlgNewLogo::IsLockedGroupFile(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return false;
  return CLogo::ReadGroupKind(path) == CLogo::kLockedKind;
}

// Makes the row's group the current one, then reads its header from disk to show the number of
// logos, as in "--> 12 logo(s)", and the lock. The group is not opened here; that is left to
// OpenCurrentGroup.
void CDlgNewLogo::OnItemchangedGroupList(int item) {
  if (item < 0) return;
  QListWidgetItem* it = GroupList()->item(item);
  if (!it) return;
  const CString text = C(it->text());
  for (std::size_t i = 0; i < m_groups.size(); ++i) {
    if (m_groups[i].label.Compare(text) != 0) continue;
    m_curGroup = static_cast<int>(i);
    m_groupLabel = m_groups[i].label;
    m_groupFile = m_groups[i].file;
    break;
  }
  CLogo header;
  const int count = header.ReadGroupHeader(GetGroupPath());
  const int kind = CLogo::ReadGroupKind(GetGroupPath());
  CString caption;
  caption.Format("--> %d logo(s)", count);
  SetCaption(caption);
  if (auto* b = qobject_cast<QAbstractButton*>(Control(IDC_LOCK))) b->setIcon(kind != 0 ? m_iconLocked : m_iconUnlocked);
  // Set by hand because the icon comes from the ready-made pair and not through SetButtonIcon;
  // ButtonIconId would otherwise give the old number.
  buttonIcons_[IDC_LOCK] = kind != 0 ? 2297 : 2298;
}

void CDlgNewLogo::OnDblclkGroupList() {
  // A list can have a current row that is not selected, so both are required.
  if (GroupList()->currentRow() >= 0 && !GroupList()->selectedItems().isEmpty()) OpenCurrentGroup();
}

// Switches from the list to the pages of the current group. False means that the header gave no
// logos: by then the hint's timer is stopped and the previous logo freed, but m_viewingGroup and
// the caption are unchanged. StepToNeighbourGroup relies on this result to move on.
bool CDlgNewLogo::OpenCurrentGroup() {
  KillTimer(m_blinkTimer);
  m_blinkTimer = 0;
  // Pricing follows the collection that the list was read from, as LoadGroupList noted it, even if
  // m_groupPriced has changed since.
  m_groupPriced = m_pricedCollection;
  for (int id : {4332, 4336, IDC_FOLDER_LIST, 4350, 4667, IDC_VIEW_GROUP, IDC_BUY, IDC_LOGO_PRICE_LABEL,
                 IDC_GROUP_PRICE_BOX})
    ShowControl(id, false);
  ShowControl(IDC_DISPLAY_SWITCH, true);
  delete m_pLogo;
  m_pLogo = nullptr;
  CLogo header;
  m_logoCount = header.ReadGroupHeader(GetGroupPath());
  if (m_logoCount == 0) m_pageCount = 0;
  m_page = 1;
  m_zoomLogo = 1;
  if (m_logoCount == 0) return false;
  LoadGroupMedia(GetGroupPath());
  ShowGroupControls(true);
  SetCaption(m_groupLabel);
  UpdatePageButtons();
  ShowControl(IDC_SEARCH, true);
  // The list stays disabled while a group shows; OnMenu enables it again.
  EnableControl(IDC_GROUP_LIST, false);
  for (int id : {IDC_MENU, IDC_NEXT_PAGE, IDC_PREVIOUS_PAGE}) ShowControl(id, true);
  m_viewingGroup = 1;
  InvalidateLogoArea();
  return true;
}

// With groups 0 to 4, a step of 1 from group 4 returns 0 and changes nothing, while a step of -1
// from group 0 is held at 0 and opens that group again. m_groupFile and m_groupLabel must change
// with m_curGroup, since all three describe the current group.
int CDlgNewLogo::StepToNeighbourGroup(int step) {
  const int last = static_cast<int>(m_groups.size()) - 1;
  if (m_curGroup + step > last) return 0;
  const int old = m_curGroup;
  m_curGroup = std::max(0, m_curGroup + step);
  m_groupFile = m_groups[static_cast<std::size_t>(m_curGroup)].file;
  m_groupLabel = m_groups[static_cast<std::size_t>(m_curGroup)].label;
  m_prevArmed = 1;
  // Going forward from 2 to an empty group 3 tries 4; going from 3 to an empty group 4 returns to
  // 3. Going back from 2 to an empty group 1 tries 0.
  if (!OpenCurrentGroup()) {
    // An empty group does not open: try the next neighbour once.
    if (step > 0)
      m_curGroup = m_curGroup + 1 < last + 1 && m_curGroup + 1 <= last ? m_curGroup + 1 : old;
    else
      m_curGroup = m_curGroup > 0 ? m_curGroup - 1 : 0;
    m_groupFile = m_groups[static_cast<std::size_t>(m_curGroup)].file;
    m_groupLabel = m_groups[static_cast<std::size_t>(m_curGroup)].label;
    OpenCurrentGroup();
  }
  SetButtonIcon(IDC_NEXT_PAGE, 2087);
  SetButtonIcon(IDC_PREVIOUS_PAGE, step < 0 ? 2088 : 3090);
  EnableControl(IDC_PREVIOUS_PAGE, true);
  return 1;
}

// Leads from a group back to the list and undoes OpenCurrentGroup: it frees the logo, clears
// m_viewingGroup and enables the list again. Zoom and sounds are reset too, so they do not carry
// over to the next group. The purchase marks are cleared, but m_purchases keeps what was
// collected.
void CDlgNewLogo::OnMenu() {
  ShowControl(IDC_KEYWORD_LIST, false);
  SetButtonIcon(IDC_NEXT_PAGE, 2087);
  SetButtonIcon(IDC_PREVIOUS_PAGE, 2088);
  if (m_searchMode) RestoreFolderList();
  m_searchMode = 0;
  for (int id : {IDC_PURCHASE_1, IDC_PURCHASE_2, IDC_PURCHASE_3, IDC_PURCHASE_4, IDC_PURCHASE_GROUP})
    SetChecked(id, false);
  delete m_pLogo;
  m_pLogo = nullptr;
  m_chosenLogo = -1;
  m_viewingGroup = 0;
  ShowGroupControls(false);
  SetCaption(CString());
  EnableControl(IDC_GROUP_LIST, true);
  // The page buttons may have stepped to other groups: the list shows chosen
  // the group last shown, on which its commands now work.
  logo_edit::ShowCurrentGroupChosen(*this);
  if (m_zoom) {
    SetControlText(IDC_ZOOM, QText(2488));
    m_zoomLogo = 1;
    m_zoom = 0;
  }
  m_sounds.clear();
  m_oneSoundForGroup = 0;
  m_groupSound.Empty();
  GroupList()->setFocus();
}

// ---------------------------------------------------------------------------
// Keyboard

bool CDlgNewLogo::PreTranslateKey(QKeyEvent* e) {
  const int key = e->key();
  if (m_singleGroup) {
    if (key == Qt::Key_Escape) {
      delete m_pLogo;
      m_pLogo = nullptr;
      OnCancel();
    }
    // Keys other than Escape are swallowed as well, so they cannot reach the controls in
    // single-group mode.
    return true;
  }
  // Qt gives a letter the code of its capital with or without Shift, so one range covers both.
  // Ctrl and Alt combinations pass on to the tests below.
  if (key >= 'A' && key <= 'T' && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    OnChar(key);
    return true;
  }
  if (!m_viewingGroup) return false;
  const bool presenting = IsChecked(IDC_PRESENTATION);
  if (key == Qt::Key_PageDown) {
    OnNextPage();
    return true;
  }
  if (key == Qt::Key_PageUp) {
    OnPreviousPage();
    return true;
  }
  if (presenting && key == Qt::Key_Plus) {
    SetFullScreen(2);
    return true;
  }
  if (presenting && key == Qt::Key_Minus) {
    SetFullScreen(0);
    return true;
  }
  // In presentation the remaining keys stop here, Escape among them, which QDialog would otherwise
  // take as a wish to close.
  return presenting;
}

// Turns a letter into a position on the page shown and closes the window with that logo chosen.
// The test on the total refuses empty places on the last page: with 20 logos to a page, position 5
// of page 2 would be logo 25, too many for a group of 24. m_chosenLogo gets the position on the
// page, not the number within the group.
void CDlgNewLogo::OnChar(int key) {
  if (!m_viewingGroup || m_zoom) return;
  const int n = logos::KeyToLogoPosition(key);
  if (n > 0 && (m_page - 1) * logos::LOGOS_PER_PAGE + n <= m_logoCount) {
    m_chosenLogo = n;
    OnOK();
  }
}

void CDlgNewLogo::keyPressEvent(QKeyEvent* e) {
  if (PreTranslateKey(e)) return;
  FramedDialog::keyPressEvent(e);
}

// Gives PreTranslateKey the keys pressed in the controls before the controls get them. The
// window's own keys are left to keyPressEvent, and the test on window() keeps out widgets that
// belong to another top-level window.
bool CDlgNewLogo::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && watched != this) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this && PreTranslateKey(static_cast<QKeyEvent*>(e))) return true;
  }
  return FramedDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Closing

void CDlgNewLogo::EndWindow(int result) {
  // Raised first, so that row changes no longer run their handlers and a close event goes to the
  // base class instead of back to OnCancel.
  ending_ = true;
  for (auto& [handle, id] : timers_) QObject::killTimer(handle);
  timers_.clear();
  m_blinkTimer = m_presentationTimer = 0;
  // Goes to done directly: accept and reject are overridden to run OnOK and OnCancel, which would
  // lead back here.
  QDialog::done(result);
}

// Ways to close that QDialog itself offers, such as Escape, thus do the same work as the two
// buttons.
void CDlgNewLogo::accept() { OnOK(); }
void CDlgNewLogo::reject() { OnCancel(); }

// A close from the title bar is refused and turned into OnCancel, which handles the purchases and
// the open group, then ends the window through EndWindow.
void CDlgNewLogo::closeEvent(QCloseEvent* e) {
  if (!ending_) {
    e->ignore();
    OnCancel();
    return;
  }
  FramedDialog::closeEvent(e);
}

// With purchases waiting, the order comes first; once a way of ordering has been chosen, the list
// is emptied and the window goes back to the groups. If that dialog is cancelled, or nothing was
// purchased, the window closes with the chosen logo.
void CDlgNewLogo::OnOK() {
  ShowControl(IDC_KEYWORD_LIST, false);
  ShowControl(IDC_GROUP_BOX_LIST, false);
  if (!m_purchases.empty() && OrderPurchases()) {
    m_purchases.clear();
    m_purchaseTotal = 0.0;
    UpdateData(false);
    OnFolderListSelchange();
    OnMenu();
    return;  // the window stays open on the group list
  }
  // OnInitDialog takes its base folder from this shared value, so the next window starts from the
  // same base and not from a subfolder.
  logos::CurrentLogoFolder() = m_baseFolder;
  m_folder = m_baseFolder;
  // A logo from a priced group is not handed to the opener as a choice.
  if (m_groupPriced) m_chosenLogo = -1;
  EndWindow(QDialog::Accepted);
}

// False means that the choice of how to order was cancelled and nothing was started. Mode 2 orders
// by telephone, other modes by internet.
bool CDlgNewLogo::OrderPurchases() {
  CModeAchat mode(this);
  if (mode.exec() != QDialog::Accepted) return false;
  if (mode.Mode() == 2)
    OrderByTelephone();
  else
    OrderByInternet(CString());
  return true;
}

// Offers to order the waiting purchases, then closes whatever the answer, unlike OnOK, which can
// stay open.
void CDlgNewLogo::OnCancel() {
  ShowControl(IDC_KEYWORD_LIST, false);
  ShowControl(IDC_GROUP_BOX_LIST, false);
  SetButtonIcon(IDC_NEXT_PAGE, 2087);
  if (!m_purchases.empty()) OrderPurchases();
  ReleaseGroup(true);
  if (m_groupPriced) m_chosenLogo = -1;
  EndWindow(QDialog::Rejected);
}

// ---------------------------------------------------------------------------
// The purchase list

void CDlgNewLogo::Serialize(CArchive& ar) {
  if (ar.IsLoading()) return;
  ar << 10;
  ar << static_cast<int>(m_purchases.size());
  for (const SAchatLogo& p : m_purchases) {
    if (p.m_listed || p.m_wholeGroup) {
      ar << (p.m_listed ? 2 : 1);
      ar << p.m_groupPath;
      ar << p.m_groupPrice;
    } else {
      ar << 0;
      ar << p.m_groupPath;
      ar << p.m_logoPrice;
      ar << p.m_logo;
    }
  }
}

// Saves the order to a file first and sends that file only if a server is set in the profile.
// Without one, the user is told where the file lies.
void CDlgNewLogo::OrderByInternet(const CString&) {
  const fs::path folder = Folders().program / "Order";
  std::error_code ec;
  // A failure here is not reported by itself; it shows when the file below cannot be written.
  fs::create_directories(folder, ec);
  const QDateTime now = QDateTime::currentDateTime();
  const std::string stem = now.toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  fs::path file = folder / ("Commande-" + stem + ".ord");
  // The name is exact to the second, so another order within the same second gets "-2", then "-3",
  // and does not overwrite the earlier one.
  for (int n = 2; fs::exists(file, ec); ++n) file = folder / ("Commande-" + stem + "-" + std::to_string(n) + ".ord");
  try {
    // The archive is closed inside the callback, while its file still exists, so that what it
    // holds back is written before the file is completed.
    WriteFileAtomically(file, [this](CFile& f) {
      CArchive ar(&f, CArchive::store);
      Serialize(ar);
      ar.Close();
    });
  } catch (...) {
    AfxMessageBox(CString(ToWindows1252(AppText(96907))), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  lastOrderFile_ = CStringFromPath(file);
  const std::string shown = lastOrderFile_.str();
  // The sending needs a server of the sign maker's own; none is built in.
  const std::string server = ProgramProfile().GetString("Preference", "OrderServer", "");
  if (server.empty()) {
    CString text;
    text.Format(ToWindows1252(AppText(96908)).c_str(), shown.c_str());
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Sent as saved, through the transfer that sends the patterns; whatever
  // happens, the file stays in the order folder.
  std::string bytes;
  {
    // Binary mode keeps the bytes as saved; text mode would alter line ends on Windows.
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  logos::CurlTransfer transfer(server, ProgramProfile().GetString("Preference", "OrderUser", ""),
                               ProgramProfile().GetString("Preference", "OrderPassword", ""));
  CString error;
  bool sent = false;
  {
    // The block ends the progress window before the result is shown in a message box.
    CDlgMessage progress(window());
    progress.SetCaption(CString(ToWindows1252(AppText(96915))));
    progress.Create();
    progress.ResetBars(false, 100);
    progress.SetStep(1);
    progress.SetFirstLine(CStringFromPath(file.filename()));
    progress.PumpMessages();
    int shownPercent = 0;
    transfer.SetProgress([&](std::int64_t done, std::int64_t total) {
      // An unknown total counts as 0 percent, and the result is held at 100: 512 of 2048 bytes
      // give 25. The bar is moved by differences, so going from 25 to 40 passes 15, and a lower
      // figure does not move it back.
      const int percent = total > 0 ? static_cast<int>(std::min<std::int64_t>(100, done * 100 / total)) : 0;
      if (percent > shownPercent) {
        progress.DeltaPos(percent - shownPercent);
        shownPercent = percent;
      }
      // The transfer keeps this thread busy, so messages are handled here; otherwise a click on
      // Stop would go unseen by the poll that follows.
      progress.PumpMessages();
      return progress.PollStop();
    });
    sent = transfer.Put(file.filename().string(), bytes, &error);
  }
  // The texts are format strings: those for success and for a stop take the file name, the one for
  // a failure takes the name and then the error. A translation has to keep these placeholders in
  // number and order.
  CString text;
  if (sent)
    text.Format(ToWindows1252(AppText(96909)).c_str(), shown.c_str());
  else if (transfer.Stopped())
    text.Format(ToWindows1252(AppText(96914)).c_str(), shown.c_str());
  else
    text.Format(ToWindows1252(AppText(96913)).c_str(), shown.c_str(), error.GetString());
  AfxMessageBox(text, sent ? (MB_OK | MB_ICONINFORMATION) : (MB_OK | MB_ICONEXCLAMATION));
}

void CDlgNewLogo::OrderByTelephone() {
  CTelephoneOrder list(m_purchases, this);
  list.exec();
}

}  // namespace pavrino::app
