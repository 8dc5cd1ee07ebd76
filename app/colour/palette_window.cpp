/*
 * Paints the colour palette window and turns clicks, typed numbers and button commands into
 * changes of the current pen, the current brush and the palette list m_pal. A choice is first
 * written to the shared CurrentPen and CurrentBrush, then flagged as pending; a single-shot timer
 * ends in ApplyPendingColors, which hands the flagged parts to the active view, so a burst of
 * changes reaches the drawing once. PaintAll composes the painted areas in an image from cached
 * pictures of the colour plane and the two shade bars, and these caches must be freed when what
 * they show changes. The surrounding program is reached through the callbacks of ColorServices,
 * which are tested before they are called because they may be unset. The constructor publishes the
 * window and its palette through global pointers, and the destructor withdraws them.
 */
#include "app/colour/palette_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app/shell/dialogs_kit_qt.h"
#include "color/color_conv.h"
#include "color/color_lists.h"
#include "color/color_match.h"
#include "color/color_plane.h"
#include "color/color_profile.h"
#include "color/pen_defaults.h"
#include "color/pen_styles.h"
#include "color/print_colors.h"
#include "color/widgets/color_library_dialog.h"
#include "color/widgets/color_services.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "platform/gfx/qt_surface.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "tools/tool_color.h"
#include "view/selection_attributes.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace {

// Dialog units of the template (font "MS Sans Serif" 8) to pixels.
QRect DU(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

// CRect takes exclusive right and bottom edges while QRect::right() is the last pixel inside,
// hence the sums with width and height. The colour plane, DU(11, 7, 52, 38), is the QRect at 16,11
// of 78 x 61 pixels and becomes CRect(16, 11, 94, 72).
CRect ToC(const QRect& r) { return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

// One painted area: the id that ControlRect looks up and its place in dialog units, not pixels.
struct Place {
  int id;
  int x, y, w, h;
};

// Areas the window paints itself.
constexpr Place kAreas[] = {
    {kCtlPlane, 11, 7, 52, 38},      {kCtlOutlineSwatch, 48, 84, 7, 6}, {kCtlFillSwatch, 18, 84, 7, 6},
    {kCtlFillBar, 18, 95, 7, 51},    {kCtlOutlineBar, 48, 95, 7, 51},   {kCtlOutlineOff, 48, 151, 8, 6},
    {kCtlFillOff, 18, 151, 7, 6},    {kCtlToolColumn, 74, 9, 32, 163},  {kCtlSwatchGroup, 9, 160, 55, 50},
    {3901, 12, 72, 21, 88},          {4140, 41, 72, 21, 88},            {4892, 74, 174, 31, 76},
    {4900, 10, 211, 54, 60},  // the pen style group (no id in the template)
};

// The twelve swatch slots: rows at y 168, 178, 188, 199; columns at x 13, 25, 37.
constexpr int kSlotRows[4] = {168, 178, 188, 199};
// Used with kSlotRows by SwatchSlot, which takes the column from slot % 3 and the row from slot /
// 3.
constexpr int kSlotColumns[3] = {13, 25, 37};

// The size with both optional parts shown; DU turns it into 166 x 455 pixels. The sizes with a
// part hidden are worked out from it.
constexpr QSize kNormalSizeDU(111, 280);

COLORREF Gray(int v) { return RGB(v, v, v); }

// A solid rectangle written straight into the window's picture: the bevels,
// frames and swatches are some two hundred rectangles of a few pixels each.
void Fill(QImage& image, int x, int y, int w, int h, COLORREF c) {
  // Clipped to the image, since the pixels are written without any check further down. A rectangle
  // that is empty, inverted or wholly outside returns before a row is touched.
  const int left = std::max(x, 0), right = std::min(x + w, image.width());
  const int top = std::max(y, 0), bottom = std::min(y + h, image.height());
  if (left >= right || top >= bottom) return;
  // The channels are taken apart and put together again because COLORREF keeps red in its lowest
  // byte and QRgb keeps blue there.
  const QRgb pixel = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
  for (int row = top; row < bottom; ++row) {
    // Treating a row as QRgb values holds only for a 32-bit image; Render and paintEvent both make
    // theirs as Format_RGB32.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    std::fill(line + left, line + right, pixel);
  }
}

// An inverted rectangle is turned the right way round first; the overload above would take its
// negative size for nothing to draw.
void Fill(QImage& image, CRect r, COLORREF c) {
  r.NormalizeRect();
  Fill(image, r.left, r.top, r.Width(), r.Height(), c);
}

void Line(QImage& image, int x, int y, int w, int h, COLORREF c) {
  if (w > 0 && h > 0) Fill(image, x, y, w, h, c);
}

// Top and left in one colour, bottom and right in the other.
void Frame3D(QImage& image, const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left lines stop one pixel short, so the top right and bottom left corners belong
  // to the bottomRight colour. The edges are exclusive, hence the -1 for the last column and row.
  const int w = r.Width(), h = r.Height();
  Line(image, r.left, r.top, w - 1, 1, topLeft);
  Line(image, r.left, r.top, 1, h - 1, topLeft);
  Line(image, r.right - 1, r.top, 1, h, bottomRight);
  Line(image, r.left, r.bottom - 1, w, 1, bottomRight);
}

// A negative n shrinks the rectangle. It works on a copy, so the caller's rectangle stays as it
// was.
CRect Grown(CRect r, int n) {
  r.InflateRect(n, n);
  return r;
}

double PenWidthInUnit(int width) { return SCalcul::DeviceToUnit(width, 10000.0, g_displayUnit); }

// A pen width as people write it: three significant figures at most, no
// exponent, no trailing zeros, with the decimal mark of the program's
// language ("0,00762" in French, "0.00762" in English).
QString PenWidthText(double v) {
  // Written as a negated test so that NaN gives "0" as well; it also keeps zero away from log10.
  if (!(std::fabs(v) >= 1e-9)) return QStringLiteral("0");
  // The power of ten fixes the number of decimals: 0.00762 has floor(log10) = -3 and gets 5, 12.5
  // has 1 and gets 1, 1234 would get -1 and is held at 0. The ceiling of 6 turns 0.0000001 into
  // "0.000000", which the stripping below reduces to "0".
  const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(std::fabs(v)))), 0, 6);
  QString t = QString::number(v, 'f', decimals);
  // Zeros are stripped only behind a decimal point; without this test "100" would become "1".
  if (t.contains('.')) {
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
  }
  // The decimal mark is changed last because the stripping above looks for the '.' that
  // QString::number writes.
  return LanguageDecimals(t);
}

// A button's picture read from its file when the button first draws it: a
// window that opens reads none of its fifteen pictures (and reads each once,
// not once to open and again to draw). Until then it holds the file's name;
// then it answers as the file's own icon does.
class PictureOnFirstUse : public QIconEngine {
 public:
  explicit PictureOnFirstUse(QString file) : file_(std::move(file)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // The file's icon asked at the scale it was given: its own pixmap().
    return Icon().pixmap(size, 1.0, mode, state);
  }
  // Answers with the size of the pixmap really delivered, and with an empty size when the file
  // gives no picture.
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QPixmap pm = pixmap(size, mode, state);
    return pm.isNull() ? QSize() : pm.size();
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  QString iconName() override { return Icon().name(); }
  bool isNull() override { return Icon().isNull(); }
  QString key() const override { return QStringLiteral("PictureOnFirstUse"); }
  // The copy takes along a picture already read, so it does not read the file again. The caller
  // owns the new engine.
  QIconEngine* clone() const override { return new PictureOnFirstUse(*this); }

 private:
  // The questions about the picture come through here, so even isNull() or iconName() reads the
  // file. read_ is kept apart from the icon because a missing file leaves a null icon, which would
  // otherwise be tried again at every call.
  const QIcon& Icon() {
    if (!read_) {
      icon_ = QIcon(file_);
      read_ = true;
    }
    return icon_;
  }

  QString file_;
  QIcon icon_;
  bool read_ = false;
};

}  // namespace

// ---------------------------------------------------------------- construction

CDlgColorSetting::CDlgColorSetting(QWidget* parent) : QWidget(parent) {
  setObjectName("ColorPalette");
  setWindowTitle(ColorText(92251));
  // Needed for move events with no button held: they set the cursor, preview the colour under the
  // screen pick and clear a press whose release was lost.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The template's small dialog font: the component and width edits are narrow.
  QFont small = font();
  small.setPixelSize(10);
  setFont(small);
  ColorProfile& profile = GetColorProfile();
  // The display mode is 0 for RGB, 1 for CMY and 2 for CMYK, as BuildPaletteMenu and LayOut read
  // it.
  m_pal.m_displayMode = profile.GetInt("Settings", "SEE_WORLD_P", 0);
  m_pal.LoadProfilePalette();
  m_pal.m_formatVersion = 2;
  m_pal.m_insertPos = 0;
  PushPaletteToDocument();

  // Initialisation of the window.
  m_savedPenStyle = CurrentPen.lopnStyle == PS_NULL ? 0 : static_cast<int>(CurrentPen.lopnStyle);
  m_savedBrushStyle = CurrentBrush.lbStyle == BS_NULL ? 0 : static_cast<int>(CurrentBrush.lbStyle);
  m_scrollPos = 1;
  // Both timers are children of the window and are freed with it; a restart before they run out
  // replaces the earlier countdown.
  m_applyTimer = new QTimer(this);
  m_applyTimer->setSingleShot(true);
  connect(m_applyTimer, &QTimer::timeout, this, [this] { ApplyPendingColors(); });
  m_widthTimer = new QTimer(this);
  m_widthTimer->setSingleShot(true);
  // TakeTypedWidth has already put the width in CurrentPen when this timer starts, so only the
  // view remains to be told.
  connect(m_widthTimer, &QTimer::timeout, this, [this] {
    if (SView* view = ActiveView()) view->ApplyPenWidth();
  });
  // Must come before the code below, which uses the slider, the edits and the buttons through
  // pointers that are set here.
  CreateControls();
  m_penWidth = PenWidthInUnit(static_cast<int>(CurrentPen.lopnWidth.x));
  // The slider counts thousandths of the display unit: 0.25 stands at 250. Its range ends at 500,
  // so a width above 0.5 rests at the end while the edit shows the true value. Moving it from code
  // applies nothing, as only the release of a drag is connected.
  m_slider->setValue(static_cast<int>(m_penWidth * 1000));
  ShowPenWidth();
  m_swatchesShown = profile.GetInt("Settings", "SEE_USER_P", 1) == 1;
  m_toolColumnShown = profile.GetInt("Settings", "SEE_TOOL_P", 0) == 1;
  m_fillOff = CurrentBrush.lbStyle == BS_NULL;
  m_outlineOff = CurrentPen.lopnStyle == PS_NULL;
  const QRect normal = DU(0, 0, kNormalSizeDU.width(), kNormalSizeDU.height());
  m_normalSize = normal.size();
  int w = m_normalSize.width(), h = m_normalSize.height();
  // Without the tool column the width is 166 - 48 - 7 = 111 pixels. ToggleToolColumn must use the
  // same sum, or the window would change size after being hidden and shown.
  if (!m_toolColumnShown) w -= ControlRect(kCtlToolColumn).width() + 7;
  if (!m_swatchesShown) h -= ControlRect(kCtlSwatchGroup).height();
  setFixedSize(w, h);
  LayOut();
  SetDisplayMode(m_pal.m_displayMode);
  RefreshButtons();
  // The global pointers are plain addresses of this window and its palette. They are set once the
  // controls exist, because outside code may call back through them, and the destructor must take
  // them back.
  SetOpenPaletteWindow(this);
  SetOpenColorPalette(&m_pal);
  OpenPalette() = {this, [this](bool on) { SetOutlineOn(on); }, [this] { SyncPenStyle(); },
                   [this] { SyncBrushStyle(); }};
  m_initialised = true;
}

CDlgColorSetting::~CDlgColorSetting() {
  // The children outlive this part of the object: they no longer report here.
  for (auto& [id, w] : m_controls) w->removeEventFilter(this);
  // EndWindow has written the profile already when m_ended is set; this covers a window destroyed
  // without it.
  if (!m_ended) WriteProfile();
  // Each global is cleared only while it still points here, so a newer window that has registered
  // itself in the meantime keeps its entry.
  if (GetOpenPaletteWindow() == this) SetOpenPaletteWindow(nullptr);
  if (OpenPalette().owner == this) OpenPalette() = {};
  if (GetOpenColorPalette() == &m_pal) SetOpenColorPalette(nullptr);
}

void CDlgColorSetting::WriteProfile() {
  ColorProfile& profile = GetColorProfile();
  profile.WriteInt("Settings", "SEE_USER_P", m_swatchesShown ? 1 : 0);
  profile.WriteInt("Settings", "SEE_TOOL_P", m_toolColumnShown ? 1 : 0);
  // The corner of the window's own area on the screen, without the frame that a window manager may
  // put around it.
  const QPoint at = mapToGlobal(QPoint(0, 0));
  profile.WriteInt("Settings", "SEE_X_P", at.x());
  profile.WriteInt("Settings", "SEE_Y_P", at.y());
  profile.WriteInt("Settings", "SEE_WORLD_P", m_pal.m_displayMode);
}

// Saves the settings, stops both timers and frees the pictures, then asks for the closing through
// postClose; the object itself is not deleted here. A colour or width still waiting for its timer
// is dropped. A paint that comes afterwards simply builds the pictures again.
void CDlgColorSetting::EndWindow(int result) {
  (void)result;
  WriteProfile();
  m_ended = true;
  m_applyTimer->stop();
  m_widthTimer->stop();
  FreeColorPlane();
  FreeShadeBar(true);
  FreeShadeBar(false);
  if (ColorServices().postClose) ColorServices().postClose(kMsgColorPalette);
}

// Painted areas are looked up first, then real controls by their geometry, so callers need not
// know which kind an id is. An unknown id gives an empty rectangle, which contains no point.
QRect CDlgColorSetting::ControlRect(int id) const {
  for (const Place& p : kAreas)
    if (p.id == id) return DU(p.x, p.y, p.w, p.h);
  if (QWidget* w = Control(id)) return w->geometry();
  return {};
}

QRect CDlgColorSetting::SwatchSlot(int slot) const {
  if (slot < 0 || slot > 11) return {};
  // Slot 4 is column 1 of row 1: DU(25, 178, 8, 7), that is x 37, y 289 and 12 x 11 pixels.
  return DU(kSlotColumns[slot % 3], kSlotRows[slot / 3], 8, 7);
}

bool CDlgColorSetting::SlotShown(int slot) const {
  // Twelve slots a group: the entries before and after the shown group are
  // in no slot of it.
  if (slot < 0 || slot > 11) return false;
  // With 27 colours and group 2 shown, slots 0 to 2 hold entries 24 to 26 and slot 3 would be
  // entry 27, which does not exist. Painting and hit testing both rely on this before they index
  // m_entries.
  return m_swatchesShown && 12 * m_shownGroup + slot < static_cast<int>(m_pal.m_entries.size());
}

QWidget* CDlgColorSetting::Control(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

void CDlgColorSetting::CreateControls() {
  // Makes a button, places it from dialog units and files it in m_controls, where Control,
  // ControlRect and ToolTipAt find it. The buttons take no focus, so a click on one leaves the
  // keyboard where it was.
  auto button = [this](int id, int x, int y, int w, int h, const char* picture, const QString& caption, bool check) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString("ctl%1").arg(id));
    b->setGeometry(DU(x, y, w, h));
    b->setCheckable(check);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    if (picture) {
      // QIcon takes ownership of the engine, so the bare new is not a leak.
      b->setIcon(QIcon(new PictureOnFirstUse(QString::fromStdString(ColorPicture(picture).string()))));
      b->setIconSize(b->size() - QSize(4, 4));
    } else {
      b->setText(caption);
    }
    // Lets eventFilter answer the tooltips of the button and pass its Escape, Space and Enter keys
    // to the window.
    b->installEventFilter(this);
    m_controls[id] = b;
    return b;
  };
  // The mode buttons are connected to clicked, not toggled: RefreshButtons calls setChecked, which
  // would otherwise run these handlers again.
  connect(button(kCtlGradient, 13, 48, 14, 12, "gradient", "G", true), &QToolButton::clicked, this,
          [this](bool on) { OnGradientMode(on); });
  connect(button(kCtlScreenPick, 30, 48, 14, 12, "screen-pick", "Ecran", true), &QToolButton::clicked, this,
          [this](bool on) { OnScreenPickMode(on); });
  connect(button(kCtlMenu, 48, 48, 14, 12, nullptr, QString::fromUtf8("\u00bb"), false), &QToolButton::clicked, this,
          [this] {
            // BuildPaletteMenu changes PenRescaleSetting for as long as the menu is open, so both
            // ways out must restore it: OnMenuCommand does so at its end, and a menu left without
            // a choice does so here. An id of 0 stands for no choice.
            QMenu* menu = BuildPaletteMenu();
            const QRect r = Control(kCtlMenu)->geometry();
            QAction* chosen = menu->exec(mapToGlobal(QPoint(r.right(), r.top())));
            const int id = chosen ? chosen->data().toInt() : 0;
            menu->deleteLater();
            if (id) OnMenuCommand(id);
            else PenRescaleSetting = m_savedPenRescale;  // left without a choice
          });
  connect(button(kCtlSwatchToggle, 13, 62, 20, 9, "swatches", QString(), false), &QToolButton::clicked, this,
          [this] { ToggleSwatchGroup(); });
  connect(button(kCtlToolToggle, 42, 62, 20, 9, "tools", QString(), false), &QToolButton::clicked, this,
          [this] { ToggleToolColumn(); });
  connect(button(kCtlSave, 81, 17, 18, 14, "palette-save", "Save", false), &QToolButton::clicked, this,
          [this] { OnSavePalette(); });
  connect(button(kCtlLoad, 81, 33, 18, 14, "palette-load", "Load", false), &QToolButton::clicked, this,
          [this] { OnLoadPalette(); });
  connect(button(kCtlErase, 81, 49, 18, 14, "palette-erase", "Erase", true), &QToolButton::clicked, this,
          [this](bool on) { OnEraseMode(on); });
  connect(button(kCtlReset, 81, 65, 18, 14, "palette-reset", "Reset", false), &QToolButton::clicked, this,
          [this] { OnResetPalette(); });
  connect(button(kCtlDefault, 81, 81, 18, 14, "palette-default", "Default", false), &QToolButton::clicked, this,
          [this] { OnDefaultPalette(); });
  connect(button(kCtlBrush, 79, 185, 23, 14, "pen-brush", "Brush", true), &QToolButton::clicked, this, [this] {
    if (ColorServices().togglePenBrushPanel) ColorServices().togglePenBrushPanel();
  });
  connect(button(kCtlUp, 81, 202, 15, 21, "previous-colors", "UP", false), &QToolButton::clicked, this,
          [this] { OnPreviousColors(); });
  connect(button(kCtlDown, 81, 224, 15, 21, "next-colors", "DW", false), &QToolButton::clicked, this,
          [this] { OnNextColors(); });
  connect(button(kCtlSolidPen, 13, 221, 12, 12, "pen-solid", QString(), false), &QToolButton::clicked, this,
          [this] { OnSolidPen(); });
  connect(button(kCtlPenStyle7, 30, 221, 12, 12, "pen-kisscut", QString(), false), &QToolButton::clicked, this,
          [this] { OnPenStyle7(); });
  connect(button(kCtlNoPen, 47, 221, 12, 12, "pen-none", QString(), false), &QToolButton::clicked, this,
          [this] { OnNoPen(); });
  connect(button(kCtlPiercing, 13, 252, 48, 17, nullptr, ColorText(92253), false), &QToolButton::clicked, this, [] {
    if (ColorServices().piercing) ColorServices().piercing();
  });

  const int rows[4] = {119, 131, 143, 155};
  const int editIds[4] = {kCtlComp1, kCtlComp2, kCtlComp3, kCtlCompK};
  for (int i = 0; i < 4; ++i) {
    m_labels[i] = new QLabel(this);
    m_labels[i]->setObjectName(QString("ctl%1").arg(kCtlLabel1 + i));
    m_labels[i]->setGeometry(DU(75, rows[i], 8, 12));
    auto* e = new QLineEdit(this);
    e->setObjectName(QString("ctl%1").arg(editIds[i]));
    e->setGeometry(DU(85, rows[i], 16, 12));
    // Three digits are enough for the range 0 to 255 that OnComponentChange accepts.
    e->setMaxLength(3);
    e->installEventFilter(this);
    // textEdited fires for typing but not for setText, so showing the components of a new colour
    // does not come back as an edit.
    connect(e, &QLineEdit::textEdited, this, [this] { OnComponentChange(); });
    m_edits[i] = e;
    m_controls[editIds[i]] = e;
  }
  m_scroll = new QScrollBar(Qt::Vertical, this);
  m_scroll->setGeometry(DU(51, 168, 12, 40));
  m_scroll->setRange(0, 0);
  m_controls[kCtlScroll] = m_scroll;
  connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
    switch (action) {
      // An arrow step and a page step both move by one group of twelve, whichever part of the bar
      // is used.
      case QAbstractSlider::SliderSingleStepSub:
      case QAbstractSlider::SliderPageStepSub:
        OnPreviousColors();
        if (m_scrollPos > 0) --m_scrollPos;
        break;
      case QAbstractSlider::SliderSingleStepAdd:
      case QAbstractSlider::SliderPageStepAdd:
        OnNextColors();
        if (static_cast<int>(m_pal.m_entries.size() / 12.0) > 1) ++m_scrollPos;
        break;
      case QAbstractSlider::SliderMove:
        m_scrollPos = m_scroll->sliderPosition();
        // The last group is (count - 1) / 12: 24 colours give 1 and 25 give 2. An empty list gives
        // 0, so the shown group is never negative.
        m_shownGroup = std::clamp(m_scrollPos, 0, std::max(0, static_cast<int>(m_pal.m_entries.size() - 1) / 12));
        RefreshButtons();
        update();
        break;
      default:
        break;
    }
  });
  m_slider = new QSlider(Qt::Horizontal, this);
  m_slider->setGeometry(DU(12, 240, 16, 6));
  m_slider->setRange(0, 500);
  m_controls[kCtlWidthSlider] = m_slider;
  // Only the release of the handle applies a width, which makes a whole drag one change of the
  // shapes.
  connect(m_slider, &QSlider::sliderReleased, this, [this] {
    m_penWidth = m_slider->value() / 1000.0;
    // The order matters: OnPenWidthChange reads the width back from the edit, so the edit must
    // show the slider's value first.
    ShowPenWidth();
    OnPenWidthChange();
  });
  m_widthEdit = new QLineEdit(this);
  m_widthEdit->setObjectName("ctl4889");
  // Wide enough for a width such as "0.00762" in the window's font, inside
  // the pen style group.
  m_widthEdit->setGeometry(DU(29, 237, 33, 12));
  m_controls[kCtlWidthEdit] = m_widthEdit;
  // Applied once the typing is over: "0,5" is one width (one step of the
  // history), not "0" first.
  connect(m_widthEdit, &QLineEdit::textEdited, this, [this] { OnPenWidthTyped(); });
  // Left before then (a click on another shape among others): the width
  // goes to the shapes it was typed for, before the click chooses others.
  connect(m_widthEdit, &QLineEdit::editingFinished, this, [this] {
    // A stopped timer means the width has already been applied; without the test, leaving the
    // field would apply it a second time.
    if (m_widthTimer->isActive()) OnPenWidthChange();
  });
  // The controls carry no tooltip text of their own. The texts are looked up in ToolTipAt when
  // they are asked for, because some depend on the display mode.
  for (auto& [id, w] : m_controls) w->setToolTip(QString());
}

// Sets only which controls are visible, from the two group flags and the display mode; the callers
// set the window's size. The fourth component is black and shows in mode 2 alone.
void CDlgColorSetting::LayOut() {
  const bool tools = m_toolColumnShown;
  for (int id : {kCtlSave, kCtlLoad, kCtlReset, kCtlDefault, kCtlErase}) Control(id)->setVisible(tools);
  for (int i = 0; i < 3; ++i) {
    m_labels[i]->setVisible(tools);
    m_edits[i]->setVisible(tools);
  }
  const bool k = tools && m_pal.m_displayMode == 2;
  m_labels[3]->setVisible(k);
  m_edits[3]->setVisible(k);
  m_edits[3]->setEnabled(m_pal.m_displayMode == 2);
  const bool swatches = m_swatchesShown;
  for (int id : {kCtlUp, kCtlDown, kCtlScroll, kCtlBrush}) Control(id)->setVisible(swatches);
}

// Copies the modes and the shown group into the buttons and the scroll bar. Call it after any
// change to a mode flag, to m_shownGroup or to the number of entries, as nothing else keeps the
// controls in step.
void CDlgColorSetting::RefreshButtons() {
  Control(kCtlUp)->setEnabled(UpEnabled());
  Control(kCtlDown)->setEnabled(DownEnabled());
  static_cast<QToolButton*>(Control(kCtlGradient))->setChecked(m_gradientMode);
  static_cast<QToolButton*>(Control(kCtlErase))->setChecked(m_eraseMode);
  static_cast<QToolButton*>(Control(kCtlScreenPick))->setChecked(m_screenPickMode);
  m_scroll->blockSignals(true);
  // The bar counts groups, not colours: 30 colours give the range 0 to 2. Its signals are blocked
  // because this is a display of the state, not a scroll by the user.
  m_scroll->setRange(0, std::max(0, static_cast<int>(m_pal.m_entries.size() - 1) / 12));
  m_scroll->setValue(m_shownGroup);
  m_scroll->blockSignals(false);
}

bool CDlgColorSetting::UpEnabled() const { return m_shownGroup > 0; }

bool CDlgColorSetting::DownEnabled() const {
  // True when an entry exists beyond the shown twelve. With 24 colours group 0 allows it, as 12 <
  // 24, and group 1 does not, as 24 < 24 is false.
  return 12 * m_shownGroup + 12 < static_cast<int>(m_pal.m_entries.size());
}

// ---------------------------------------------------------------- palette

void CDlgColorSetting::LoadBuiltInPalette() {
  m_pal.LoadBuiltInPalette();
  update();
}

void CDlgColorSetting::LoadProfilePalette(std::vector<PalInfo>& out) {
  m_pal.LoadProfilePalette(out);
  // The new palette may be shorter than the old one. If group 2 was shown, which starts at entry
  // 24, and only 20 colours remain, the window goes back to the first group instead of showing
  // empty slots.
  if (12 * m_shownGroup >= static_cast<int>(m_pal.m_entries.size())) m_shownGroup = 0;
  RefreshButtons();
  update();
}

void CDlgColorSetting::SetPalette(const std::vector<PalInfo>& source) {
  m_pal.SetPalette(source);
  if (12 * m_shownGroup >= static_cast<int>(m_pal.m_entries.size())) m_shownGroup = 0;
  RefreshButtons();
  if (m_swatchesShown) update();
}

// Hands the whole list over, so it is called after an edit is complete. Without a document window
// or without the service nothing happens.
void CDlgColorSetting::PushPaletteToDocument() {
  if (ColorServices().pushPalette && HasDocumentWindow()) ColorServices().pushPalette(m_pal.m_entries);
}

bool CDlgColorSetting::AddDocumentColor(const PalInfo& entry) {
  const bool added = m_pal.AddDocumentColor(entry);
  if (added) RefreshButtons();
  return added;
}

void CDlgColorSetting::AddColorIfMissing(COLORREF c) {
  PalInfo p;
  p.color = c;
  AddDocumentColor(p);
}

QString CDlgColorSetting::GetSwatchTipText(int index) const {
  return QString::fromStdString(m_pal.GetSwatchTipText(index).ToUtf8());
}

// ---------------------------------------------------------------- outside calls

SView* CDlgColorSetting::ActiveView() const {
  // Null when the service is unset or has no view to give; the code here tests the result before
  // it dereferences it.
  return ColorServices().activeView ? ColorServices().activeView() : nullptr;
}

bool CDlgColorSetting::HasDocumentWindow() const {
  // Without its own service the question is answered by whether there is an active view.
  if (ColorServices().hasDocumentWindow) return ColorServices().hasDocumentWindow();
  return ActiveView() != nullptr;
}

int CDlgColorSetting::CurrentToolId() const { return GetCurrentToolId(); }

// Also reached from outside through OpenPalette() after CurrentPen was changed elsewhere. If it
// were skipped, the next colour choice would put back the older style.
void CDlgColorSetting::SyncPenStyle() {
  m_savedPenStyle = CurrentPen.lopnStyle == PS_NULL ? 0 : static_cast<int>(CurrentPen.lopnStyle);
}

void CDlgColorSetting::ShowCurrentPenStyle() {
  SyncPenStyle();
  SetOutlineOn(CurrentPen.lopnStyle != PS_NULL);
}

void CDlgColorSetting::SyncBrushStyle() {
  m_savedBrushStyle = CurrentBrush.lbStyle == BS_NULL ? 0 : static_cast<int>(CurrentBrush.lbStyle);
}

// Changes the flag and the cross on screen but not CurrentPen, so a caller that means to hide the
// line must set the style too. The repainted area is widened by two pixels for the bevel around
// the cross.
void CDlgColorSetting::SetOutlineOn(bool on) {
  m_outlineOff = !on;
  update(ControlRect(kCtlOutlineOff).adjusted(-2, -2, 2, 2));
}

void CDlgColorSetting::SetFillOn(bool on) {
  m_fillOff = !on;
  update(ControlRect(kCtlFillOff).adjusted(-2, -2, 2, 2));
}

// Takes over the colours of the selection when exactly one suitable shape is selected. It writes
// the current pen and brush but marks nothing as pending, so looking at a shape does not change
// it.
void CDlgColorSetting::ShowSelectionColors(SView* view) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  SElem* only = nullptr;
  int counted = 0;
  for (SElem* e : doc->m_elements) {
    if (e->m_erased || !e->IsSelected() || e->IsPicture() || e->IsBitmap() || e->IsRegistre()) continue;
    only = e;
    // Two are enough to know that there is no single shape, so the rest of a long document is not
    // walked.
    if (++counted >= 2) break;
  }
  // With no suitable shape, or with several, the current colours stay as they are.
  if (counted != 1) return;
  const bool hasPen = !only->HasNoPen(), hasFill = !only->HasNoFill();
  SetOutlineOn(hasPen);
  // The shape decides only whether there is a line or a fill; the style itself is the saved one,
  // not the shape's.
  CurrentPen.lopnStyle = hasPen ? static_cast<UINT>(m_savedPenStyle) : PS_NULL;
  SetFillOn(hasFill);
  CurrentBrush.lbStyle = hasFill ? static_cast<UINT>(m_savedBrushStyle) : BS_NULL;
  CurrentPen.lopnColor = only->GetPenColor();
  CurrentBrush.lbColor = only->GetBrushColor();
  // Both bars were built from the previous colours, so they must go before the repaint.
  FreeShadeBar(true);
  FreeShadeBar(false);
  ShowComponents(m_pal.m_displayMode, m_editTarget == 1);
  update();
}

// Shows the pen width shared by the selected shapes. Shapes of different widths, like an empty
// selection, give a common width of 0.
void CDlgColorSetting::SyncPenWidthSlider() {
  SView* view = ActiveView();
  if (!view || !view->GetDocument()) return;
  int common = 0;
  bool first = true;
  for (SElem* e : view->GetDocument()->m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    if (first) {
      common = e->GetPenWidth();
      first = false;
    } else if (e->GetPenWidth() != common) {
      common = 0;
      break;
    }
  }
  CurrentPen.lopnWidth.x = common;
  m_penWidth = PenWidthInUnit(common);
  // A width too small to show, which includes the 0 of a mixed selection, appears as 0.003. Only
  // the displayed value is changed; CurrentPen keeps the common width.
  if (m_penWidth < 0.0003) m_penWidth = 0.003;
  m_slider->setValue(static_cast<int>(m_penWidth * 1000));
  ShowPenWidth();
}

int CDlgColorSetting::SliderPosition() const { return m_slider->value(); }

// ---------------------------------------------------------------- display mode and groups

void CDlgColorSetting::SetDisplayMode(int mode) {
  m_pal.m_displayMode = mode;
  // With the tool column hidden only the mode is recorded. ToggleToolColumn calls this again once
  // the column is shown, and the labels catch up then.
  if (!m_toolColumnShown) return;
  // R, V, B (R, G, B) in RGB, C, M, J (C, M, Y) in CMY and CMYK, with N (K).
  const int shown = std::clamp(mode, 0, 2);
  for (int i = 0; i < 4; ++i) m_labels[i]->setText(ToQString(ComponentLetter(shown, i)));
  LayOut();
  ShowComponents(mode, m_editTarget == 1);
}

void CDlgColorSetting::ShowComponents(int mode, bool fill) {
  // The edits belong to the side being edited. Callers may announce either side after a change,
  // and the other one is ignored: an outline chosen with the right button leaves the numbers of
  // the fill in place when the fill is the target.
  if ((m_editTarget == 1) != fill) return;
  // Reads the shared pen or brush, so the new colour must be stored before this is called.
  const COLORREF c = fill ? CurrentBrush.lbColor : CurrentPen.lopnColor;
  const ColorComponents v = ComponentsOf(mode, c);
  m_components = {v.first, v.second, v.third, mode == 2 ? v.black : 0};
  UpdateComponentEdits();
}

void CDlgColorSetting::UpdateComponentEdits() {
  // Marks the texts as written by the program; OnComponentChange returns at once while this is
  // set.
  m_writingEdits = true;
  for (int i = 0; i < 4; ++i) m_edits[i]->setText(QString::number(m_components[i]));
  m_writingEdits = false;
}

void CDlgColorSetting::ToggleToolColumn() {
  m_toolColumnShown = !m_toolColumnShown;
  if (!m_toolColumnShown) {
    // The erase button disappears with the column, so the mode is ended rather than left on with
    // no button to show it.
    m_eraseMode = false;
    RefreshButtons();
  }
  // Called after the flag has changed, because it fills the labels and edits only while the column
  // is shown.
  SetDisplayMode(m_pal.m_displayMode);
  int w = m_normalSize.width();
  if (!m_toolColumnShown) w -= ControlRect(kCtlToolColumn).width() + 7;
  LayOut();
  setFixedSize(w, height());
  update();
}

void CDlgColorSetting::ToggleSwatchGroup() {
  m_swatchesShown = !m_swatchesShown;
  int h = m_normalSize.height();
  if (!m_swatchesShown) h -= 2 * ControlRect(kCtlSwatchGroup).height() + 5;
  LayOut();
  // Only the height changes; the present width is kept, so the state of the tool column is not
  // disturbed.
  setFixedSize(width(), h);
  update();
}

// ---------------------------------------------------------------- painting

const RasterImage& CDlgColorSetting::Plane() {
  // Built at the first use and kept, as both painting and picking read it. Only FreeColorPlane
  // makes it build again, so a change of m_planeOnWhite must be followed by that call.
  if (!m_planeBuilt) {
    m_plane = BuildColorPlane(m_planeOnWhite);
    m_planeBuilt = true;
    ++m_planeBuilds;
  }
  return m_plane;
}

// Each bar is built from the current colour and then kept. A change of colour must be followed by
// FreeShadeBar for that side, otherwise the old shades stay both on screen and in BarPixel. A drag
// along a bar leaves this out on purpose until the release.
const RasterImage& CDlgColorSetting::ShadeBar(bool fill) {
  const QRect r = ControlRect(fill ? kCtlFillBar : kCtlOutlineBar);
  if (fill && !m_fillBarBuilt) {
    m_fillBar = BuildShadeBar(CurrentBrush.lbColor, r.width(), r.height());
    m_fillBarBuilt = true;
  } else if (!fill && !m_outlineBarBuilt) {
    m_outlineBar = BuildShadeBar(CurrentPen.lopnColor, r.width(), r.height());
    m_outlineBarBuilt = true;
  }
  return fill ? m_fillBar : m_outlineBar;
}

void CDlgColorSetting::FreeColorPlane() {
  m_plane.Free();
  m_planeBuilt = false;
}

void CDlgColorSetting::FreeShadeBar(bool fill) {
  if (fill) {
    m_fillBar.Free();
    m_fillBarBuilt = false;
  } else {
    m_outlineBar.Free();
    m_outlineBarBuilt = false;
  }
}

// State 0 is the raised look and reaches two pixels outside r; state 1 is the sunken one and
// reaches four, so neighbouring areas need that much room.
void CDlgColorSetting::DrawBevel(QImage& image, const CRect& r, int state) {
  const COLORREF white = Gray(255), grey = Gray(128), black = Gray(0);
  if (state == 0) {
    Frame3D(image, Grown(r, 1), white, grey);
    Frame3D(image, Grown(r, 2), grey, black);
  } else if (state == 1) {
    Frame3D(image, Grown(r, 2), black, grey);
    Frame3D(image, Grown(r, 4), black, grey);
  } else {
    Frame3D(image, Grown(r, -1), black, grey);
    Frame3D(image, Grown(r, -2), white, black);
    Frame3D(image, r, black, grey);
    Frame3D(image, Grown(r, 2), black, grey);
  }
}

void CDlgColorSetting::DrawSelectionFrame(QImage& image, const CRect& r, bool target) {
  // The red frame marks the swatch that typed components will change. The other gets a light grey
  // frame of the same size, which also covers a red one.
  if (target)
    Frame3D(image, Grown(r, 3), RGB(255, 0, 0), RGB(128, 0, 0));
  else
    Frame3D(image, Grown(r, 3), Gray(192), Gray(192));
}

void CDlgColorSetting::DrawOffCross(CDC* dc, bool fill) {
  const CRect r = ToC(ControlRect(fill ? kCtlFillOff : kCtlOutlineOff));
  const bool off = fill ? m_fillOff : m_outlineOff;
  CPen pen(PS_SOLID, 2, off ? RGB(128, 0, 0) : RGB(0, 0, 0));
  // The previous pen is selected again at the end, because the local pen must not be destroyed
  // while the context still uses it.
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(r.left, r.top);
  dc->LineTo(r.right, r.bottom);
  dc->MoveTo(r.left, r.bottom);
  dc->LineTo(r.right, r.top);
  dc->SelectObject(old);
}

void CDlgColorSetting::DrawShadeMarker(CDC* dc, bool fill) {
  const CRect bar = ToC(ControlRect(fill ? kCtlFillBar : kCtlOutlineBar));
  const double lightness = ColorLightness(fill ? CurrentBrush.lbColor : CurrentPen.lopnColor);
  (fill ? m_fillLightness : m_outlineLightness) = lightness;
  // Dark is at the top and light at the bottom. The bar is 82 pixels high, so a lightness of 0.5
  // puts the marker 41 pixels below its top.
  const int y = bar.top + static_cast<int>(std::trunc(bar.Height() * lightness));
  CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  // A black pen in this mode inverts the pixels beneath it, which keeps the marker visible on dark
  // and light shades alike. The former mode is put back for the drawing that follows.
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  dc->MoveTo(bar.left, y);
  dc->LineTo(bar.right, y);
  dc->SetROP2(rop);
  dc->SelectObject(old);
}

void CDlgColorSetting::PaintSwatchesInto(QImage& image) {
  for (int k = 0; k < 12; ++k) {
    if (!SlotShown(k)) continue;
    const CRect r = ToC(SwatchSlot(k));
    DrawBevel(image, r, 0);
    // The index is absolute: slot 3 of group 2 is entry 27. SlotShown above has made sure that it
    // exists.
    Fill(image, r, m_pal.m_entries[static_cast<std::size_t>(12 * m_shownGroup + k)].color);
  }
}

void CDlgColorSetting::PaintFrames(QImage& image) {
  QPainter p(&image);
  // Covers the whole image, so PaintFrames has to run before anything else is painted.
  p.fillRect(image.rect(), QColor(236, 233, 216));
  if (ColorServices().paintFrame) ColorServices().paintFrame(p, image.rect(), 8, 3);
  QFont f = font();
  f.setPixelSize(10);
  p.setFont(f);
  auto group = [&](int id, const QString& title, bool flat) {
    const QRect r = ControlRect(id);
    p.setPen(QColor(128, 128, 128));
    if (flat) {
      p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
      // The frame starts five pixels down so that the title, eleven pixels high, sits across its
      // top line; the filled strip behind the text interrupts the line. The -1 is there because
      // drawRect draws its right and bottom lines one pixel beyond the given size.
      p.drawRect(r.adjusted(0, 5, -1, -1));
      if (!title.isEmpty()) {
        const QRect t(r.x() + 5, r.y(), p.fontMetrics().horizontalAdvance(title) + 4, 11);
        p.fillRect(t, QColor(236, 233, 216));
        p.setPen(Qt::black);
        p.drawText(t, Qt::AlignCenter, title);
      }
    }
  };
  group(3901, "B", false);
  group(4140, "P", false);
  if (m_toolColumnShown) group(kCtlToolColumn, QString(), true);
  if (m_swatchesShown) {
    group(kCtlSwatchGroup, QString(), true);
    group(4892, QString(), true);
  }
  group(4900, ColorText(92252), false);
}

// Paints from back to front: frames, pictures, current colours, crosses, bevels, markers, swatches
// and the dragged ghost. The colour match for the monitor comes last and covers the lot.
void CDlgColorSetting::PaintAll(QImage& image) {
  PaintFrames(image);
  std::unique_ptr<CDC> dc = CreateImageDC(&image);
  const CRect plane = ToC(ControlRect(kCtlPlane));
  Plane().Paint(*dc, plane);
  for (bool fill : {true, false}) {
    const CRect bar = ToC(ControlRect(fill ? kCtlFillBar : kCtlOutlineBar));
    ShadeBar(fill).Paint(*dc, bar);
  }
  // The current colours.
  const CRect outline = ToC(ControlRect(kCtlOutlineSwatch)), fillSw = ToC(ControlRect(kCtlFillSwatch));
  Fill(image, outline, CurrentPen.lopnColor);
  Fill(image, fillSw, CurrentBrush.lbColor);
  DrawSelectionFrame(image, outline, m_editTarget == 0);
  DrawSelectionFrame(image, fillSw, m_editTarget == 1);
  DrawOffCross(dc.get(), true);
  DrawOffCross(dc.get(), false);
  DrawBevel(image, plane, 0);
  const CRect outlineOff = ToC(ControlRect(kCtlOutlineOff)), fillOff = ToC(ControlRect(kCtlFillOff));
  // All four get the sunken frames first. The lines below then draw the inner frames again for the
  // real state, and the ring four pixels out stays in either case.
  for (const CRect& r : {outline, fillSw, outlineOff, fillOff}) DrawBevel(image, r, 1);
  DrawBevel(image, outlineOff, m_outlineOff ? 1 : 0);
  DrawBevel(image, fillOff, m_fillOff ? 1 : 0);
  DrawBevel(image, outline, m_outlinePressed ? 1 : 0);
  DrawBevel(image, fillSw, m_fillPressed ? 1 : 0);
  DrawBevel(image, ToC(ControlRect(kCtlFillBar)), 0);
  DrawBevel(image, ToC(ControlRect(kCtlOutlineBar)), 0);
  DrawShadeMarker(dc.get(), true);
  DrawShadeMarker(dc.get(), false);
  if (m_swatchesShown) PaintSwatchesInto(image);
  if (!m_dragGhost.isEmpty()) {
    // A black brush in this mode inverts what lies under the ghost, so it shows over any colour
    // without a saved background. The null pen keeps it free of an outline.
    const int rop = dc->SetROP2(R2_NOTXORPEN);
    CBrush black(RGB(0, 0, 0));
    CBrush* old = dc->SelectObject(&black);
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    dc->Rectangle(m_dragGhost.left(), m_dragGhost.top(), m_dragGhost.right() + 1, m_dragGhost.bottom() + 1);
    dc->SelectObject(oldPen);
    dc->SelectObject(old);
    dc->SetROP2(rop);
  }
  // The context draws on this same image, so it is released before the rows are rewritten
  // directly.
  dc.reset();
  if (ColorServices().monitorProfile) {
    // Only the painted picture is converted. Picking reads the plane, the bars and the palette
    // entries themselves, so a chosen colour does not carry the monitor's correction.
    if (const MonitorColorMatch* match = PreviewColorMatch(ColorServices().monitorProfile()))
      for (int y = 0; y < image.height(); ++y) match->Apply(image.scanLine(y), static_cast<std::size_t>(image.width()));
  }
}

// Gives the window as an image, with the visible direct children drawn over the painted areas. In
// paintEvent the children are left out because Qt paints them itself.
QImage CDlgColorSetting::Render() {
  QImage image(size(), QImage::Format_RGB32);
  PaintAll(image);
  QPainter p(&image);
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child->isVisible()) child->render(&p, child->pos());
  return image;
}

void CDlgColorSetting::paintEvent(QPaintEvent*) {
  // The whole picture is composed at every paint, even after an update of one small area; drawing
  // it in a single step avoids flicker.
  QImage image(size(), QImage::Format_RGB32);
  PaintAll(image);
  QPainter p(this);
  p.drawImage(0, 0, image);
}

// ---------------------------------------------------------------- current colours

void CDlgColorSetting::SetFillColor(COLORREF c, bool showComponents) {
  CurrentBrush.lbColor = c;
  CurrentBrush.lbStyle = static_cast<UINT>(m_savedBrushStyle);
  m_fillOff = false;
  FreeShadeBar(true);
  if (showComponents) ShowComponents(m_pal.m_displayMode, true);
  update();
}

void CDlgColorSetting::SetOutlineColor(COLORREF c, bool showComponents) {
  CurrentPen.lopnColor = c;
  CurrentPen.lopnStyle = static_cast<UINT>(m_savedPenStyle);
  m_outlineOff = false;
  FreeShadeBar(false);
  if (showComponents) ShowComponents(m_pal.m_displayMode, false);
  update();
}

void CDlgColorSetting::ScheduleApply(int ms) {
  // Each new change starts the wait again, so the drawing is touched once, ms after the last one.
  m_applyTimer->stop();
  m_applyTimer->start(ms);
}

bool CDlgColorSetting::ApplyTimerRunning() const { return m_applyTimer->isActive(); }

// Marks style and colour together, because a fill that was switched off needs its style back for
// the colour to be seen.
void CDlgColorSetting::MarkFillPending() {
  m_fillPending = true;
  m_brushStylePending = true;
  ScheduleApply(200);
}

void CDlgColorSetting::MarkOutlinePending() {
  m_outlinePending = true;
  m_penStylePending = true;
  ScheduleApply(200);
}

// Turns the pending flags into flags of the view and lets it apply them in one call, so an outline
// and a fill changed together go in together. It runs when the timer ends or directly from
// OnApply.
void CDlgColorSetting::ApplyPendingColors() {
  SView* view = ActiveView();
  if (view) {
    if (m_outlinePending) {
      view->m_pendingPenStyle = m_penStylePending ? 1 : 0;
      view->m_pendingPenColor = 1;
    }
    if (m_fillPending) {
      // In gradient mode the fill goes through the gradient tool instead of the brush, and not
      // while the view has its cut panel.
      if (m_gradientMode) {
        if (!view->m_cutPanel)
          if (auto* tool = static_cast<SToolColGradient*>(FindTool(kToolColGradient))) tool->ApplyGradient(view);
      } else {
        view->m_pendingBrushStyle = m_brushStylePending ? 1 : 0;
        view->m_pendingBrushColor = 1;
      }
    }
    view->ApplyPendingAttributes();
    if (m_outlinePending || m_fillPending) WireframeMode = false;
  }
  // Cleared even when there was no view, so that an old choice is not applied to whichever drawing
  // is opened later.
  m_outlinePending = m_fillPending = m_penStylePending = m_brushStylePending = false;
}

void CDlgColorSetting::OnApply() {
  // A width still waiting for its timer is applied first, so Enter leaves nothing behind. Then
  // everything is marked, and the current pen and brush go to the view whether they were changed
  // or not.
  if (m_widthTimer->isActive()) OnPenWidthChange();
  m_outlinePending = m_fillPending = m_penStylePending = m_brushStylePending = true;
  ApplyPendingColors();
  m_penStylePending = m_brushStylePending = false;
}

// ---------------------------------------------------------------- picking

COLORREF CDlgColorSetting::PlanePixel(QPoint p) { return PickColorPlane(Plane(), ToC(ControlRect(kCtlPlane)), p.x(), p.y()); }

COLORREF CDlgColorSetting::BarPixel(bool fill, int y) {
  return PickShadeBar(ShadeBar(fill), ToC(ControlRect(fill ? kCtlFillBar : kCtlOutlineBar)), y);
}

// Returns a slot from 0 to 11, or -1 when the point is on none or the group is hidden. Add 12 *
// m_shownGroup to reach the palette entry.
int CDlgColorSetting::HitSlot(QPoint p) const {
  if (!m_swatchesShown) return -1;
  for (int k = 11; k >= 0; --k)
    if (SlotShown(k) && SwatchSlot(k).contains(p)) return k;
  return -1;
}

bool CDlgColorSetting::RemoveSwatchAt(QPoint p) {
  const int slot = HitSlot(p);
  if (slot < 0) return false;
  m_pal.m_entries.erase(m_pal.m_entries.begin() + 12 * m_shownGroup + slot);
  // Removing the only colour of the last group steps back one group: with 25 entries and group 2
  // shown, 24 remain, 24 <= 24 holds and group 1 is shown. The caller refreshes the buttons and
  // sends the new list to the document.
  if (static_cast<int>(m_pal.m_entries.size()) <= 12 * m_shownGroup) m_shownGroup = std::max(0, m_shownGroup - 1);
  return true;
}

bool CDlgColorSetting::ReadScreenPixel(QPoint global, COLORREF& c) const {
  // Over one of our drawing views: its back buffer.
  if (QWidget* under = QApplication::widgetAt(global)) {
    // widgetAt gives the innermost widget, which may lie inside the view, so the parents are
    // searched as well.
    for (QWidget* w = under; w; w = w->parentWidget()) {
      if (auto* view = dynamic_cast<SViewWidget*>(w)) {
        const QPoint local = view->mapFromGlobal(global);
        const QImage& buffer = view->BackBuffer();
        // c is left unchanged whenever the answer is false, here as in the other failing cases.
        if (!buffer.rect().contains(local)) return false;
        const QRgb rgb = buffer.pixel(local);
        c = RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
        return true;
      }
    }
  }
  // Elsewhere: the screen, where the display lets us read it.
  QScreen* screen = QGuiApplication::screenAt(global);
  if (!screen) return false;
  // grabWindow counts from the corner of the screen, not of the whole desktop: on a second screen
  // that starts at x 1920, the global position 2000 is 80.
  const QPoint at = global - screen->geometry().topLeft();
  const QPixmap grab = screen->grabWindow(0, at.x(), at.y(), 1, 1);
  // Some platforms refuse to let a program read the screen, and the result is then a null pixmap.
  if (grab.isNull()) return false;
  const QImage img = grab.toImage();
  if (img.isNull() || img.width() < 1) return false;
  const QRgb rgb = img.pixel(0, 0);
  c = RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
  return true;
}

void CDlgColorSetting::AdvanceInsertPosition() {
  const int count = static_cast<int>(m_pal.m_entries.size());
  // Called after an insertion, so the count includes the new entry. Positions go three further,
  // one row of slots, and stop at the last entry: with 10 entries 0 becomes 3, 5 becomes 8, and
  // both 6 and 7 become 9.
  m_pal.m_insertPos = m_pal.m_insertPos + 3 < count - 1 ? m_pal.m_insertPos + 3 : std::max(0, count - 1);
}

void CDlgColorSetting::AddAfterPick(COLORREF c, bool atInsertPosition, const char* group) {
  PalInfo entry;
  entry.color = c;
  entry.group = group;
  if (atInsertPosition) {
    // The palette may have become shorter since the position was stored, so it is held within the
    // list before it is used.
    const int at = std::clamp(m_pal.m_insertPos, 0, static_cast<int>(m_pal.m_entries.size()));
    m_pal.m_entries.insert(m_pal.m_entries.begin() + at, entry);
    AdvanceInsertPosition();
  } else {
    m_pal.m_entries.push_back(entry);
  }
  // The prompt for a name; its check box writes the default palette.
  if (ColorServices().askColorName) {
    QString name;
    if (std::optional<bool> add = ColorServices().askColorName(this, name)) {
      // The new entry is found by its colour and missing name, since it may stand at the insert
      // position or at the end. With an empty answer from the prompt the entry stays in the
      // palette without a name.
      for (PalInfo& p : m_pal.m_entries)
        if (p.color == c && p.name.IsEmpty()) {
          p.name = CString::FromUtf8(name.toStdString());
          break;
        }
      if (*add) SaveDefaultPalette();
    }
  }
  RefreshButtons();
  PushPaletteToDocument();
  update();
}

void CDlgColorSetting::SetCursorKind(PaletteCursor k) {
  m_cursor = k;
  switch (k) {
    case PaletteCursor::Pick: setCursor(Qt::CrossCursor); break;
    case PaletteCursor::Eraser: setCursor(Qt::ForbiddenCursor); break;
    case PaletteCursor::ColorTool: setCursor(Qt::PointingHandCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
  }
}

// ---------------------------------------------------------------- mouse

void CDlgColorSetting::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (e->button() == Qt::LeftButton) {
    if (m_screenPickMode) return;
    if (ControlRect(kCtlPlane).contains(p)) {
      SetCursorKind(PaletteCursor::Pick);
      // With Ctrl the plane chooses the page colour, which happens at the release; the fill must
      // not change on the way.
      if (ctrl) return;
      const COLORREF c = PlanePixel(p);
      // A colour close to one already listed is not added, so clicking around the plane does not
      // fill the palette with near copies.
      if (!m_pal.HasNearColor(c)) {
        PalInfo entry;
        entry.color = c;
        entry.group = kUserColorGroup;
        const int at = std::clamp(m_pal.m_insertPos, 0, static_cast<int>(m_pal.m_entries.size()));
        m_pal.m_entries.insert(m_pal.m_entries.begin() + at, entry);
        AdvanceInsertPosition();
        RefreshButtons();
      }
      SetFillColor(c, false);
    } else if (ControlRect(kCtlOutlineOff).contains(p)) {
      m_outlineOff = !m_outlineOff;
      CurrentPen.lopnStyle = m_outlineOff ? PS_NULL : static_cast<UINT>(m_savedPenStyle);
      MarkOutlinePending();
      update();
    } else if (ControlRect(kCtlFillOff).contains(p)) {
      m_fillOff = !m_fillOff;
      CurrentBrush.lbStyle = m_fillOff ? BS_NULL : static_cast<UINT>(m_savedBrushStyle);
      // While kToolCol is the current tool the change stays in the current brush and is not marked
      // for the selection.
      if (CurrentToolId() != kToolCol) MarkFillPending();
      update();
    } else if (ControlRect(kCtlOutlineSwatch).contains(p) || ControlRect(kCtlFillSwatch).contains(p)) {
      const bool fill = ControlRect(kCtlFillSwatch).contains(p);
      m_editTarget = fill ? 1 : 0;
      if (fill) {
        m_fillOff = false;
        CurrentBrush.lbStyle = static_cast<UINT>(m_savedBrushStyle);
      } else {
        m_outlineOff = false;
        CurrentPen.lopnStyle = static_cast<UINT>(m_savedPenStyle);
      }
      // Must follow the change of m_editTarget, because ShowComponents ignores the side that is
      // not being edited.
      ShowComponents(m_pal.m_displayMode, fill);
      m_fillPressed = fill;
      m_outlinePressed = !fill;
      // The ghost is the swatch's outline to drag onto the palette, so there is none while the
      // swatch group is hidden.
      if (m_swatchesShown) m_dragGhost = ControlRect(fill ? kCtlFillSwatch : kCtlOutlineSwatch);
      update();
    } else if (ControlRect(kCtlFillBar).contains(p) || ControlRect(kCtlOutlineBar).contains(p)) {
      const bool fill = ControlRect(kCtlFillBar).contains(p);
      SetCursorKind(PaletteCursor::Pick);
      const QRect bar = ControlRect(fill ? kCtlFillBar : kCtlOutlineBar);
      (fill ? m_fillShadeDrag : m_outlineShadeDrag) = true;
      (fill ? m_fillLightness : m_outlineLightness) =
          static_cast<double>(p.y() - bar.top()) / std::max(1, bar.height());
      const COLORREF c = BarPixel(fill, p.y());
      if (fill) {
        m_fillOff = false;
        CurrentBrush.lbColor = c;
        CurrentBrush.lbStyle = static_cast<UINT>(m_savedBrushStyle);
      } else {
        m_outlineOff = false;
        CurrentPen.lopnColor = c;
        CurrentPen.lopnStyle = static_cast<UINT>(m_savedPenStyle);
      }
      update();
    } else if (HitSlot(p) >= 0) {
      // A press only shows the cursor of what is to come; the colour is taken or erased at the
      // release.
      SetCursorKind(m_eraseMode ? PaletteCursor::Eraser : PaletteCursor::Pick);
      update(SwatchSlot(HitSlot(p)));
    }
    return;
  }
  if (e->button() == Qt::RightButton) {
    if (ControlRect(kCtlPlane).contains(p)) {
      SetCursorKind(PaletteCursor::Pick);
      SetOutlineColor(PlanePixel(p), false);
    } else if (ControlRect(kCtlFillSwatch).contains(p)) {
      if (m_gradientMode) {
        m_gradientMode = false;
        RefreshButtons();
      }
      SView* view = ActiveView();
      // A right click on the fill swatch works as a switch: it selects kToolCol, or goes back to
      // kToolSel when kToolCol is already current.
      SetCurrentTool(view, nullptr, CurrentToolId() == kToolCol ? static_cast<int>(kToolSel) : static_cast<int>(kToolCol), TRUE);
    } else if (HitSlot(p) >= 0) {
      SetCursorKind(PaletteCursor::Pick);
      update(SwatchSlot(HitSlot(p)));
    }
    if (ControlRect(kCtlOutlineOff).contains(p)) {
      m_outlineOff = !m_outlineOff;
      CurrentPen.lopnStyle = m_outlineOff ? PS_NULL : static_cast<UINT>(m_savedPenStyle);
      MarkOutlinePending();
      update();
    }
  }
}

void CDlgColorSetting::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (e->buttons() & Qt::LeftButton) {
    if ((m_outlinePressed || m_fillPressed) && !m_dragGhost.isEmpty()) {
      m_dragGhost.moveCenter(p);
      update();
    }
    for (bool fill : {true, false}) {
      if (!(fill ? m_fillShadeDrag : m_outlineShadeDrag)) continue;
      const QRect bar = ControlRect(fill ? kCtlFillBar : kCtlOutlineBar);
      COLORREF c;
      double lightness;
      // Beyond either end of the bar the choice holds at pure black or pure white, so the extremes
      // are easy to reach. bottom() is the last row inside, hence the + 1. Within the 82 rows, a
      // pointer 20 below the top gives 20 / 82, about 0.24.
      if (p.y() < bar.top()) {
        c = RGB(0, 0, 0);
        lightness = 0;
      } else if (p.y() >= bar.bottom() + 1) {
        c = RGB(255, 255, 255);
        lightness = 1;
      } else {
        c = BarPixel(fill, p.y());
        lightness = static_cast<double>(p.y() - bar.top()) / std::max(1, bar.height());
      }
      (fill ? m_fillLightness : m_outlineLightness) = lightness;
      if (fill) {
        // The bar is not freed here. BarPixel reads it at every step, and a bar rebuilt from the
        // colour just picked would shift the shades under the pointer; the release frees it.
        CurrentBrush.lbColor = c;
        CurrentBrush.lbStyle = static_cast<UINT>(m_savedBrushStyle);
        m_fillOff = false;
      } else {
        CurrentPen.lopnColor = c;
        CurrentPen.lopnStyle = static_cast<UINT>(m_savedPenStyle);
        m_outlineOff = false;
      }
      ShowComponents(m_pal.m_displayMode, fill);
      update();
    }
    if (ControlRect(kCtlPlane).contains(p) && !ctrl && !m_screenPickMode) SetFillColor(PlanePixel(p), false);
    return;
  }
  if (e->buttons() & Qt::RightButton) {
    if (ControlRect(kCtlPlane).contains(p) && !ctrl) SetOutlineColor(PlanePixel(p), false);
    return;
  }
  // While picking from the screen, a move only previews the components of the colour below the
  // pointer. The current pen and brush change at the click.
  if (m_screenPickMode) {
    SetCursorKind(PaletteCursor::Pick);
    COLORREF c = 0;
    if (ReadScreenPixel(e->globalPosition().toPoint(), c)) {
      const ColorComponents v = ComponentsOf(m_pal.m_displayMode, c);
      m_components = {v.first, v.second, v.third, m_pal.m_displayMode == 2 ? v.black : 0};
      UpdateComponentEdits();
    }
    return;
  }
  if (m_eraseMode && ControlRect(kCtlSwatchGroup).contains(p) && m_swatchesShown)
    SetCursorKind(PaletteCursor::Eraser);
  else if (CurrentToolId() == kToolCol)
    SetCursorKind(PaletteCursor::ColorTool);
  else
    SetCursorKind(PaletteCursor::Ordinary);
  // Another tool chosen elsewhere ends the gradient mode; this is noticed at the next move over
  // the window.
  if (m_gradientMode && CurrentToolId() != kToolColGradient) {
    m_gradientMode = false;
    RefreshButtons();
  }
  if (!m_dragGhost.isEmpty()) {
    m_dragGhost = QRect();
    update();
  }
  // No button is down at this point, so a press or drag still recorded has lost its release, for
  // example to another window. Clearing it stops the next release from being taken for its end.
  m_outlinePressed = m_fillPressed = false;
  m_fillShadeDrag = m_outlineShadeDrag = false;
}

void CDlgColorSetting::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::RightButton) {
    if (ControlRect(kCtlPlane).contains(p)) {
      SetCursorKind(PaletteCursor::Ordinary);
      ShowComponents(m_pal.m_displayMode, false);
      m_outlineOff = false;
      // The drag stored only the colour and a repaint; now the outline is marked, so the drawing
      // changes once per drag.
      CurrentPen.lopnStyle = static_cast<UINT>(m_savedPenStyle);
      MarkOutlinePending();
      update();
    } else if (const int slot = HitSlot(p); slot >= 0) {
      SetCursorKind(PaletteCursor::Ordinary);
      if (!m_eraseMode) {
        SetOutlineColor(m_pal.m_entries[static_cast<std::size_t>(12 * m_shownGroup + slot)].color);
        MarkOutlinePending();
      }
      update();
    }
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;

  // 1. Screen pick.
  if (m_screenPickMode) {
    const QPoint global = e->globalPosition().toPoint();
    QWidget* pickButton = Control(kCtlScreenPick);
    // The window holds the mouse during the pick, so the button does not get its own click; a
    // click on it is recognised here and leaves the mode without taking a colour.
    if (QRect(pickButton->mapToGlobal(QPoint(0, 0)), pickButton->size()).contains(global)) {
      OnScreenPickMode(false);
      return;
    }
    COLORREF c = 0;
    if (!ReadScreenPixel(global, c)) return;  // the display cannot be read: the mode stays
    if (m_editTarget == 1) {
      CurrentBrush.lbColor = c;
      m_fillOff = false;
      m_fillPending = m_brushStylePending = true;
      FreeShadeBar(true);
    } else {
      CurrentPen.lopnColor = c;
      m_outlineOff = false;
      m_outlinePending = m_penStylePending = true;
      FreeShadeBar(false);
    }
    ShowComponents(m_pal.m_displayMode, m_editTarget == 1);
    if (m_pal.IsColorAbsent(c)) AddAfterPick(c, true, kUserColorGroup);
    OnScreenPickMode(false);
    update();
    return;
  }

  // 2. A current swatch was pressed.
  if (m_outlinePressed || m_fillPressed) {
    m_dragGhost = QRect();
    const bool fillPressed = m_fillPressed;
    if (m_swatchesShown && ControlRect(kCtlSwatchGroup).contains(p)) {
      const COLORREF c = fillPressed ? CurrentBrush.lbColor : CurrentPen.lopnColor;
      if (m_pal.IsColorAbsent(c)) AddAfterPick(c, false, "");
    } else if (ControlRect(kCtlOutlineSwatch).contains(p) && fillPressed) {
      // A swatch dropped on the other one copies its colour across; the two branches differ only
      // in direction.
      SetOutlineColor(CurrentBrush.lbColor);
    } else if (ControlRect(kCtlFillSwatch).contains(p) && !fillPressed) {
      SetFillColor(CurrentPen.lopnColor);
    } else if (ControlRect(kCtlFillSwatch).contains(p)) {
      if (m_gradientMode) {
        m_gradientMode = false;
        SetCurrentTool(ActiveView(), nullptr, kToolSel, TRUE);
        RefreshButtons();
      }
      m_editTarget = 1;
      // Pressed and released on the same swatch: the current fill is sent to the drawing as it
      // stands, which is how an unchanged colour is given to a new selection.
      MarkFillPending();
    } else if (ControlRect(kCtlOutlineSwatch).contains(p)) {
      m_editTarget = 0;
      MarkOutlinePending();
    }
    m_outlinePressed = m_fillPressed = false;
    update();
    return;
  }

  // 3. A shade bar was dragged.
  if (m_fillShadeDrag || m_outlineShadeDrag) {
    SetCursorKind(PaletteCursor::Ordinary);
    if (m_fillShadeDrag) {
      m_editTarget = 1;
      // The drag is over, so the bar may now be rebuilt around the chosen shade.
      FreeShadeBar(true);
      if (CurrentToolId() != kToolCol)
        MarkFillPending();
      else
        ScheduleApply(200);
      ShowComponents(m_pal.m_displayMode, true);
    } else {
      m_editTarget = 0;
      FreeShadeBar(false);
      MarkOutlinePending();
      ShowComponents(m_pal.m_displayMode, false);
    }
    m_fillShadeDrag = m_outlineShadeDrag = false;
    update();
    return;
  }

  // 4. The colour plane.
  if (ControlRect(kCtlPlane).contains(p)) {
    SetCursorKind(PaletteCursor::Ordinary);
    if (ctrl) {
      const COLORREF c = PlanePixel(p);
      // The page colour goes into the profile even with no view open; with one it is also applied
      // to the drawing.
      GetColorProfile().WriteInt("Preference", "PageC", static_cast<int>(c));
      if (SView* view = ActiveView()) GetSelectionAttributes().SetPageColor(*view, c);
      return;
    }
    ShowComponents(m_pal.m_displayMode, true);
    if (CurrentToolId() != kToolCol) MarkFillPending();
    return;
  }

  // 5. A swatch of the shown group.
  if (HitSlot(p) >= 0) {
    if (!m_eraseMode) {
      SetCursorKind(PaletteCursor::Ordinary);
      SetFillColor(m_pal.m_entries[static_cast<std::size_t>(12 * m_shownGroup + HitSlot(p))].color);
      if (CurrentToolId() != kToolCol)
        MarkFillPending();
      else
        ScheduleApply(200);
    } else {
      SetCursorKind(PaletteCursor::Eraser);
      if (RemoveSwatchAt(p)) {
        RefreshButtons();
        PushPaletteToDocument();
      }
      // The eraser serves for one colour, after which the mode ends by itself.
      m_eraseMode = false;
      RefreshButtons();
      update();
    }
  }
}

void CDlgColorSetting::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const bool outline = ControlRect(kCtlOutlineSwatch).contains(p), fill = ControlRect(kCtlFillSwatch).contains(p);
  if (!outline && !fill) {
    // Qt delivers the second press of a quick pair as a double click. Passing it on as a press
    // keeps fast clicks on the crosses, bars and palette from being lost.
    mousePressEvent(e);
    return;
  }
  // A release still follows the double click; with these cleared it is not taken for the end of a
  // drag or for a click on the swatch.
  m_outlinePressed = m_fillPressed = false;
  m_dragGhost = QRect();
  const COLORREF c = fill ? CurrentBrush.lbColor : CurrentPen.lopnColor;
  if (m_pal.IsColorAbsent(c)) {
    PalInfo entry;
    entry.color = c;
    entry.group = kUserColorGroup;
    if (outline) entry.name = FormatComponents(m_pal.m_displayMode, c);
    m_pal.m_entries.push_back(entry);
    RefreshButtons();
    PushPaletteToDocument();
  }
  update();
}

// ---------------------------------------------------------------- keyboard and typed components

bool CDlgColorSetting::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Space || k->key() == Qt::Key_Return ||
        k->key() == Qt::Key_Enter) {
      keyPressEvent(k);
      return true;
    }
  }
  if (e->type() == QEvent::ToolTip) {
    if (auto* w = qobject_cast<QWidget*>(watched)) {
      auto* help = static_cast<QHelpEvent*>(e);
      // The position arrives in the child's coordinates while ToolTipAt works in the window's.
      const QString text = ToolTipAt(w->mapTo(this, help->pos()));
      if (text.isEmpty())
        QToolTip::hideText();
      else
        QToolTip::showText(help->globalPos(), text, w);
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void CDlgColorSetting::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      // Escape leaves one mode at a time: erasing, then the screen pick, then the gradient. Only
      // with none of them active does it end the window.
      if (m_eraseMode) {
        m_eraseMode = false;
        RefreshButtons();
      } else if (m_screenPickMode) {
        m_screenPickMode = false;
        // Pairs with the grabMouse of OnScreenPickMode; otherwise the window would keep taking the
        // mouse after the mode has ended.
        releaseMouse();
        SetDisplayMode(m_pal.m_displayMode);
        RefreshButtons();
      } else if (m_gradientMode) {
        m_gradientMode = false;
        SetCurrentTool(ActiveView(), nullptr, kToolCol, TRUE);
        RefreshButtons();
      } else {
        EndWindow(2);
      }
      return;
    case Qt::Key_Space:
      m_planeOnWhite = !m_planeOnWhite;
      // The kept plane shows the former background, so it has to be freed before Plane() can build
      // the other one.
      FreeColorPlane();
      Plane();
      update(ControlRect(kCtlPlane).adjusted(-2, -2, 2, 2));
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OnApply();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void CDlgColorSetting::OnComponentChange() {
  if (m_writingEdits) return;
  std::array<int, 4> v{};
  const int count = m_pal.m_displayMode == 2 ? 4 : 3;
  for (int i = 0; i < count; ++i) {
    bool ok = false;
    const int n = m_edits[i]->text().toInt(&ok);
    // Tested before the range, since an empty field also fails to convert and would bring up the
    // message each time a number is cleared to type another.
    if (m_edits[i]->text().isEmpty()) return;  // still typing
    if (!ok || n < 0 || n > 255) {
      AfxMessageBox(92258, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    v[static_cast<std::size_t>(i)] = n;
  }
  // Reached only when all the components are valid, and stops a countdown begun by an earlier
  // change; a new one starts below.
  m_applyTimer->stop();
  const COLORREF c = ColorFromComponents(m_pal.m_displayMode, v[0], v[1], v[2], v[3]);
  m_components = v;
  if (m_pal.m_displayMode == 2) {
    // Different CMYK values can give the same colour, so the numbers are worked out again from the
    // result and written back in the form used for every other colour.
    const ColorComponents n = ComponentsOf(2, c);
    m_components = {n.first, n.second, n.third, n.black};
    UpdateComponentEdits();
  }
  if (m_editTarget == 1) {
    CurrentBrush.lbColor = c;
    FreeShadeBar(true);
    if (CurrentToolId() != kToolCol) m_fillPending = true;
  } else {
    CurrentPen.lopnColor = c;
    FreeShadeBar(false);
    m_outlinePending = true;
  }
  update();
  // A full second instead of the 200 ms of a click, so that the digits of one number do not reach
  // the drawing as separate colours.
  m_applyTimer->start(1000);
}

// ---------------------------------------------------------------- tooltips

QString CDlgColorSetting::ToolTipAt(QPoint p) const {
  auto text = [](unsigned id) { return ColorText(id); };
  QWidget* child = childAt(p);
  const int mode = m_pal.m_displayMode;
  // Controls come before the painted areas because they lie on top of them; a child without a text
  // gives an empty string and the search ends there.
  if (child) {
    for (const auto& [id, w] : m_controls) {
      if (w != child) continue;
      switch (id) {
        case kCtlSave: return text(2390);
        case kCtlLoad: return text(2389);
        case kCtlReset: return text(2392);
        case kCtlDefault: return text(2393);
        case kCtlUp: return text(2423);
        case kCtlDown: return text(2391);
        case kCtlScreenPick: return text(2387);
        case kCtlCompK: return mode == 2 ? text(2378) : QString();
        // The three colour edits change meaning with the mode: one set of texts for RGB, the other
        // for CMY and CMYK. The fourth has a text in CMYK alone.
        case kCtlComp3: return text(mode == 0 ? 2377 : 2368);
        case kCtlComp2: return text(mode == 0 ? 2376 : 2375);
        case kCtlComp1: return text(mode == 0 ? 2381 : 2374);
        case kCtlMenu: return text(2386);
        case kCtlErase: return text(2388);
        case kCtlGradient: return text(2385);
        case kCtlSwatchToggle: return text(2984);
        case kCtlToolToggle: return text(2978);
        case kCtlSolidPen: return text(92254);
        case kCtlPenStyle7: return text(92255);
        case kCtlNoPen: return text(92256);
        case kCtlPiercing: return text(92257);
        case kCtlBrush: return text(92260);
        default: return QString();
      }
    }
    return QString();
  }
  auto name = [this](COLORREF c) { return QString::fromStdString(m_pal.GetColorName(c).ToUtf8()); };
  const QString colon = LanguageColon() + ' ';
  if (ControlRect(kCtlPlane).contains(p)) return text(2394);
  if (ControlRect(kCtlOutlineSwatch).contains(p)) return text(2348) + colon + name(CurrentPen.lopnColor);
  if (ControlRect(kCtlFillSwatch).contains(p)) return text(2349) + colon + name(CurrentBrush.lbColor);
  if (ControlRect(kCtlFillBar).contains(p)) return text(2354);
  if (ControlRect(kCtlOutlineBar).contains(p)) return text(2746);
  if (ControlRect(kCtlOutlineOff).contains(p))
    return text(2348) + colon + text(2366) + (CurrentPen.lopnStyle == PS_NULL ? " ON" : " OFF");
  if (ControlRect(kCtlFillOff).contains(p))
    return text(2349) + colon + text(2366) + (CurrentBrush.lbStyle == BS_NULL ? " ON" : " OFF");
  const int slot = HitSlot(p);
  if (slot >= 0) return GetSwatchTipText(12 * m_shownGroup + slot);
  return QString();
}

// Answers for the areas painted by the window itself; the tooltips of the buttons and component
// edits come through eventFilter.
bool CDlgColorSetting::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const QString text = ToolTipAt(help->pos());
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  return QWidget::event(e);
}

// ---------------------------------------------------------------- commands

void CDlgColorSetting::OnSavePalette() {
  if (m_pal.m_entries.empty()) {
    AfxMessageBox(2384, MB_OK);
    return;
  }
  // With an error code the call does not throw. A folder that could not be made shows up later,
  // when the file is written.
  std::error_code ec;
  std::filesystem::create_directories(PaletteFolder(), ec);
  if (!ColorServices().choosePaletteFile) return;
  const auto path = ColorServices().choosePaletteFile(this, true);
  // No path means the chooser was left without a choice, and nothing is written.
  if (!path) return;
  const PaletteFileError error = m_pal.WritePalette(*path);
  if (error != PaletteFileError::None) AfxMessageBox(PaletteFileErrorText(error, *path), MB_OK | MB_ICONEXCLAMATION);
}

void CDlgColorSetting::OnLoadPalette() {
  std::error_code ec;
  std::filesystem::create_directories(PaletteFolder(), ec);
  if (!ColorServices().choosePaletteFile) return;
  const auto path = ColorServices().choosePaletteFile(this, false);
  if (!path) return;
  CToolLibrairy dialog(this);
  if (!dialog.OpenForReading(*path)) return;
  if (dialog.exec() != QDialog::Accepted) return;
  const ColorLibrary& library = dialog.Library();
  // A library that replaces the palette starts again at the first group; one that adds to it
  // leaves the shown group alone. An empty library does not count as a replacement here.
  if (library.IsReplacePalette() && library.GetCount() > 0) m_shownGroup = 0;
  if (MergeLibraryIntoPalette(library, m_pal.m_entries)) update();
  RefreshButtons();
  PushPaletteToDocument();
}

void CDlgColorSetting::OnResetPalette() {
  // The choice is written to the profile as well as loaded, so that the stored palette name agrees
  // with the list on screen.
  GetColorProfile().WriteString("Settings", "Palette", kBuiltInPaletteName);
  m_pal.m_insertPos = 0;
  m_pal.LoadBuiltInPalette();
  PushPaletteToDocument();
  m_shownGroup = 0;
  RefreshButtons();
  if (m_swatchesShown) update();
}

void CDlgColorSetting::OnDefaultPalette() { m_pal.SaveDefaultPalette(); }

void CDlgColorSetting::SaveDefaultPalette() {
  PushPaletteToDocument();
  m_pal.SaveDefaultPalette();
}

void CDlgColorSetting::OnPreviousColors() {
  m_shownGroup = std::max(0, m_shownGroup - 1);
  RefreshButtons();
  update();
}

void CDlgColorSetting::OnNextColors() {
  const int count = static_cast<int>(m_pal.m_entries.size());
  ++m_shownGroup;
  // Stops at the last group that holds a colour: 24 entries give 24 / 12 - 1 = 1, 30 give 2. An
  // empty list gives -1, which the next line raises to 0.
  if (12 * m_shownGroup + 12 >= count) m_shownGroup = count % 12 == 0 ? count / 12 - 1 : count / 12;
  m_shownGroup = std::max(0, m_shownGroup);
  RefreshButtons();
  update();
}

void CDlgColorSetting::OnGradientMode(bool on) {
  m_gradientMode = on;
  if (on) {
    if (!HasDocumentWindow()) return;
    SView* view = ActiveView();
    // The tool is made current before it is applied, because a move over the window ends the
    // gradient mode when another tool is current.
    SetCurrentTool(view, nullptr, kToolColGradient, TRUE);
    if (view && !view->m_cutPanel)
      if (auto* tool = static_cast<SToolColGradient*>(FindTool(kToolColGradient))) tool->ApplyGradient(view);
  } else {
    SetCurrentTool(ActiveView(), nullptr, kToolSel, TRUE);
  }
  RefreshButtons();
}

void CDlgColorSetting::OnEraseMode(bool on) {
  m_eraseMode = on;
  RefreshButtons();
}

void CDlgColorSetting::OnScreenPickMode(bool on) {
  m_screenPickMode = on;
  if (on)
    grabMouse();
  else
    releaseMouse();
  RefreshButtons();
}

void CDlgColorSetting::TakeSelectionColors(bool replace) {
  SView* view = ActiveView();
  if (!view) return;
  const std::vector<COLORREF> colors = GetSelectionAttributes().CollectSelectionColors(*view, true, true);
  // Tested before the list is cleared, so asking to replace the palette with nothing selected
  // keeps the old one.
  if (colors.empty()) return;
  if (replace) m_pal.m_entries.clear();
  for (COLORREF c : colors) {
    // A colour used by several shapes goes in once. After a clear the test is made against the new
    // list, so all the colours of the selection get their place.
    if (!m_pal.IsColorAbsent(c)) continue;
    PalInfo entry;
    entry.color = c;
    entry.group = kUserColorGroup;
    m_pal.m_entries.push_back(entry);
  }
  if (12 * m_shownGroup >= static_cast<int>(m_pal.m_entries.size())) m_shownGroup = 0;
  RefreshButtons();
  PushPaletteToDocument();
  update();
}

QMenu* CDlgColorSetting::BuildPaletteMenu() {
  auto* menu = new QMenu(this);
  auto item = [](QMenu* m, int id, bool checkable = false, bool checked = false) {
    // The text number is the command id plus 100000, so a new command needs a text at that number.
    QAction* a = m->addAction(ColorText(100000u + static_cast<unsigned>(id)));
    a->setData(id);
    a->setCheckable(checkable);
    a->setChecked(checked);
    return a;
  };
  // The pen-rescale state: the selection's, or the default when none is selected.
  m_savedPenRescale = PenRescaleSetting;
  m_selectionCount = 0;
  if (SView* view = ActiveView()) PenRescaleSetting = GetSelectionAttributes().GetPenRescale(*view, &m_selectionCount);
  item(menu, kMenuSwatches, true, m_swatchesShown);
  item(menu, kMenuTools, true, m_toolColumnShown);
  menu->addSeparator();
  item(menu, kMenuGradientSetup);
  QMenu* doc = menu->addMenu(ColorText(92250));
  item(doc, kMenuAddSelection);
  item(doc, kMenuReplaceBySelection);
  item(menu, kMenuPenRescale, true, PenRescaleSetting != 0);
  item(menu, kMenuFillToPen);
  item(menu, kMenuPenToFill);
  menu->addSeparator();
  item(menu, kMenuRgb, true, m_pal.m_displayMode == 0);
  item(menu, kMenuCmy, true, m_pal.m_displayMode == 1);
  item(menu, kMenuCmyk, true, m_pal.m_displayMode == 2);
  return menu;
}

void CDlgColorSetting::OnMenuCommand(int id) {
  SView* view = ActiveView();
  switch (id) {
    case kMenuSwatches: ToggleSwatchGroup(); break;
    case kMenuTools: ToggleToolColumn(); break;
    case kMenuGradientSetup:
      if (view && !view->m_cutPanel)
        if (auto* tool = static_cast<SToolColGradient*>(FindTool(kToolColGradient))) tool->EditGradient(view);
      break;
    case kMenuAddSelection: TakeSelectionColors(false); break;
    case kMenuReplaceBySelection: TakeSelectionColors(true); break;
    case kMenuPenRescale:
      PenRescaleSetting = PenRescaleSetting ? 0 : 1;
      if (view) GetSelectionAttributes().SetPenRescale(*view, PenRescaleSetting);
      // With nothing selected the new state becomes the default and survives the restore below.
      // With a selection only the shapes change and the default returns.
      if (m_selectionCount == 0) m_savedPenRescale = PenRescaleSetting;
      break;
    case kMenuFillToPen:
      if (view) {
        // The view is told before the colours change, so the call must stay ahead of the one that
        // follows.
        view->BeforePanelChange();
        GetSelectionAttributes().FillColorToPenColor(*view);
      }
      break;
    case kMenuPenToFill:
      if (view) {
        view->BeforePanelChange();
        GetSelectionAttributes().PenColorToFillColor(*view);
      }
      break;
    case kMenuRgb: SetDisplayMode(0); break;
    case kMenuCmy: SetDisplayMode(1); break;
    case kMenuCmyk: SetDisplayMode(2); break;
    default: break;
  }
  // Runs for every command, since the menu has replaced the default whichever item was chosen.
  PenRescaleSetting = m_savedPenRescale;
  update();
}

void CDlgColorSetting::OnSolidPen() {
  CurrentPen.lopnStyle = 0;
  // Makes the solid style the one that later colour choices restore.
  SyncPenStyle();
  if (SView* view = ActiveView()) {
    view->ApplyPenStyle();
    // Gives the keyboard back to the drawing after the click.
    view->Host().SetFocus();
  }
  OnPenWidthChange();
}

void CDlgColorSetting::OnPenStyle7() {
  CurrentPen.lopnStyle = 7;
  SyncPenStyle();
  if (SView* view = ActiveView()) {
    view->ApplyPenStyle();
    view->Host().SetFocus();
  }
}

void CDlgColorSetting::OnNoPen() {
  SetOutlineOn(false);
  CurrentPen.lopnStyle = PS_NULL;
  // The null style is saved as 0, so a colour chosen after this brings the outline back as a solid
  // line.
  SyncPenStyle();
  if (SView* view = ActiveView()) {
    view->ApplyPenStyle();
    view->Host().SetFocus();
  }
}

void CDlgColorSetting::ShowPenWidthInUnitAfter(int before) {
  if (before == g_displayUnit) return;
  // Called after the display unit has changed, with the former unit in before. The width goes
  // through device units, so the same physical width is shown in the new unit and CurrentPen needs
  // no change.
  m_penWidth = SCalcul::DeviceToUnit(SCalcul::UnitToDevice(m_penWidth, 10000.0, before), 10000.0, g_displayUnit);
  m_slider->setValue(static_cast<int>(m_penWidth * 1000));
  ShowPenWidth();
}

void CDlgColorSetting::ShowPenWidth() {
  m_widthEdit->setText(PenWidthText(m_penWidth));
  m_widthEdit->setCursorPosition(0);  // its start in view when it is long
}

// Reads the edit into m_penWidth and CurrentPen. A text that is no number, or a negative one,
// gives false and leaves both at the last good width; zero is accepted.
bool CDlgColorSetting::TakeTypedWidth() {
  bool ok = false;
  const double value = TypedNumber(m_widthEdit->text(), &ok);
  if (!ok || value < 0) return false;
  m_penWidth = value;
  CurrentPen.lopnWidth.x = PenWidthFromUnit(m_penWidth, g_displayUnit);
  return true;
}

void CDlgColorSetting::OnPenWidthTyped() {
  // Each valid keystroke starts the second again, so the shapes change once typing pauses. An
  // unfinished text does not start the timer.
  if (TakeTypedWidth()) m_widthTimer->start(1000);
}

void CDlgColorSetting::OnPenWidthChange() {
  // Stopped first, so that the width applied here is not applied again when the countdown would
  // have ended.
  m_widthTimer->stop();
  if (!TakeTypedWidth()) return;
  if (SView* view = ActiveView()) view->ApplyPenWidth();
}
