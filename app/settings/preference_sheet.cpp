/*
 * Builds a tabbed settings dialog and the five pages inside it. A page copies settings into its
 * widgets when constructed or first shown, checks typed text in Read and keeps the results in
 * members, then writes them in Store to Prefs() and the profile. The sheet runs Read on the pages
 * that were shown and, if none refuses, Store on the same pages, so Store works with values
 * already checked. The display unit is state the pages share: the unit page changes it at once,
 * the grid field follows it, and Cancel restores it.
 */
#include "app/shell/prompt_parts.h"
#include "app/settings/preference_sheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "app/shell/app_settings.h"
#include "app/path/bez_config_dialog.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/profile_port.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/qt_text.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "text/text_settings.h"

namespace pavrino::app {

namespace {

const std::string kP = "Preference";

// Labels of the pages (the sheet's own table).
namespace label {
constexpr unsigned kDocument = 92700, kSaving = 92701, kUnitPage = 92702, kVector = 92703, kSnap = 92704;
constexpr unsigned kOk = 92705, kCancel = 92706, kReset = 92707;
constexpr unsigned kRegions = 92710, kCopyComment = 92711, kCopyRuler = 92712, kPrinterImages = 92713,
                   kMouseTemplate = 92714, kSelection = 92715, kTolerance = 92716, kGrid = 92717, kUndo = 92718,
                   kLevels = 92719, kImage = 92720, kLogos = 92721, kImproved = 92722, kShowInfo = 92723;
constexpr unsigned kFonts = 92730, kCompress = 92731, kMinimum = 92732, kMaximum = 92733;
constexpr unsigned kMeasure = 92740, kCm = 92741, kInch = 92742, kPoint = 92743, kPica = 92744, kPixel = 92745,
                   kMm = 92746, kPrinterPage = 92747, kColour = 92748, kHeight = 92749, kWidth = 92750,
                   kPrecision = 92751, kJustification = 92752, kSign = 92753, kPrinter = 92754, kTrueType = 92755,
                   kCapitals = 92756, kCapitalsLower = 92757, kFormat = 92758;
constexpr unsigned kOnImage = 92760, kCleaning = 92761, kFilter = 92762, kFilterTolerance = 92763, kArc = 92764,
                   kSegment = 92765;
constexpr unsigned kAutoSnap = 92770, kGridSnap = 92771, kSnapTolerance = 92772;
}  // namespace label

// Tooltips.
namespace tip {
constexpr unsigned kRegions = 2778, kCopyComment = 2779, kMoveTolerance = 2780, kUndo = 2781, kGrid = 2777,
                   kLogosOn = 2783, kLogosOff = 2784, kReset = 2785, kShowInfo = 2786, kPrinterImages = 2876,
                   kCopyRuler = 2877, kMouseTemplate = 2880;
constexpr unsigned kFonts = 2787, kCompress = 2788, kLevel = 2789;
constexpr unsigned kUnit = 2790, kWidth = 2791, kHeight = 2792, kPrecision = 2793, kFormat = 2794, kColour = 2795,
                   kPrinterPage = 2796;
constexpr unsigned kOnImage = 2797, kArc = 2798, kSegment = 2799, kClean = 2800, kCleanTolerance = 2801;
constexpr unsigned kAutoSnap = 2802, kGridSnap = 2803, kSnapTolerance = 2804;
}  // namespace tip

// Gives the widget back in its own type, so that its creation, name and tooltip fit in one
// assignment. Tooltip 0 leaves the widget without one.
template <class W>
W* Named(W* w, const char* name, unsigned tooltip = 0) {
  w->setObjectName(name);
  if (tooltip) w->setToolTip(QText(tooltip));
  return w;
}

QCheckBox* Check(QWidget* parent, unsigned text, const char* name, unsigned tooltip) {
  return Named(new QCheckBox(QText(text), parent), name, tooltip);
}

QLineEdit* Edit(QWidget* parent, const char* name, unsigned tooltip, bool digitsOnly = false) {
  auto* e = Named(new QLineEdit(parent), name, tooltip);
  // The pattern keeps out letters, signs and decimal points but matches an empty field, so Read
  // still has to deal with a field that holds no number.
  if (digitsOnly) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  return e;
}

QPushButton* ResetButton(QWidget* parent) { return Named(new QPushButton(QText(label::kReset), parent), "reset4507", tip::kReset); }

std::string RangeText(const QString& low, const QString& high) {
  return EnterNumberBetween(low.toStdString(), high.toStdString());
}

// The framework's data exchange of a whole number, with an optional range.
std::optional<int> ReadInt(QLineEdit* edit, std::optional<int> low = {}, std::optional<int> high = {}) {
  const auto v = TypedInteger(edit->text());
  if (!v) {
    RefuseField(edit, AppText(kStrEnterNumber));
    return std::nullopt;
  }
  // Both bounds belong to the range: with 3 and 250, the entries 3 and 250 pass while 2 and 251
  // are refused. A bound left out is not tested.
  if ((low && *v < *low) || (high && *v > *high)) {
    // The message needs two ends even when one was not given. The undo fields pass a low of 0 and
    // no high, so their message names 0 and 2147483647, the largest int.
    RefuseField(edit, RangeText(QString::number(low.value_or(0)), high ? QString::number(*high) : QString("2147483647")));
    return std::nullopt;
  }
  return v;
}

std::optional<double> ReadDouble(QLineEdit* edit, std::optional<double> low = {}, std::optional<double> high = {}) {
  const auto v = TypedNumber(edit->text());
  if (!v) {
    RefuseField(edit, AppText(kStrEnterNumber));
    return std::nullopt;
  }
  if ((low && *v < *low) || (high && *v > *high)) {
    RefuseField(edit, RangeText(FormatGeneral(low.value_or(0)), FormatGeneral(high.value_or(0))));
    return std::nullopt;
  }
  return v;
}

ProfileStore& Profile() { return ProgramProfile(); }

// The program's display unit, in the settings and where the drawing code reads it.
void SetDisplayUnit(int unit) {
  // Two copies of one value, written together because the pages read Prefs() while the drawing
  // code reads the global; setting just one would let dialog and drawing disagree on the unit.
  Prefs().displayUnit = unit;
  g_displayUnit = unit;
}

// The colour swatch of the Unité / Page page.
class Swatch : public QWidget {
 public:
  explicit Swatch(QWidget* parent) : QWidget(parent) {
    setObjectName("swatch3223");
    setMinimumSize(40, 20);
  }
  COLORREF colour = 0xFFFFFF;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    // Qt strokes a one-pixel outline so that its right and bottom edges fall just outside the
    // given rectangle. A 40 by 20 swatch therefore draws 39 by 19, and its whole border stays
    // visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

// Pairs a page format number with the text shown for it. The number is what gets stored, so
// renumbering an entry would change the meaning of settings already saved.
struct Preset {
  int code;
  unsigned text;
};
// The order in which the format list is filled (the list sorts them).
constexpr Preset kFillOrder[] = {{7, pref_text::kSign48x96}, {5, pref_text::kBorder280}, {6, pref_text::kBorder240},
                                 {8, pref_text::kSign96x48}, {3, pref_text::kSquare12},  {0, pref_text::kCustom},
                                 {1, pref_text::kLetter},    {2, pref_text::kLegal},     {4, pref_text::kWeb}};

}  // namespace

// ------------------------------------------------------------------ helpers

int PageFormatCode(const QString& name) {
  // Matches the name against the displayed texts, because the format list gives back a text and
  // not a number. The custom entry is not in the table: it ends in the same 0 as a name that
  // matches nothing.
  static constexpr Preset kOrder[] = {{1, pref_text::kLetter},    {2, pref_text::kLegal},     {4, pref_text::kWeb},
                                      {8, pref_text::kSign96x48}, {7, pref_text::kSign48x96}, {5, pref_text::kBorder280},
                                      {6, pref_text::kBorder240}, {3, pref_text::kSquare12}};
  for (const Preset& p : kOrder)
    if (name.compare(QText(p.text), Qt::CaseInsensitive) == 0) return p.code;
  return 0;
}

bool PageFormatInches(int code, double& h, double& w) {
  // The web format is given in pixels: 600 by 800 at 96 per inch comes to 6.25 by about 8.33
  // inches. The fallback of 96 also keeps the division away from zero.
  const double dpi = CurrentPixelsPerInch() > 0 ? CurrentPixelsPerInch() : 96.0;
  // Held as a double so that 592 / border is not an integer division: at 150, code 5 is about 3.95
  // inches high, where whole numbers would give 3. Zero or negative settings fall back to 150.
  double border = Profile().GetInt("DC260", "Reso_Bord", 150);
  if (border <= 0) border = 150;
  switch (code) {
    case 1: h = 11, w = 8.5; return true;
    case 2: h = 14, w = 8.5; return true;
    case 3: h = 12, w = 12; return true;
    case 4: h = 600 / dpi, w = 800 / dpi; return true;
    case 5: h = 592 / border, w = 896 / border; return true;
    case 6: h = 480 / border, w = 640 / border; return true;
    case 7: h = 48, w = 96; return true;
    case 8: h = 96, w = 48; return true;
    default: return false;
  }
}

double ConvertPageUnit(double value, int from, int to, int decimals) {
  const double perFrom = SCalcul::UnitsPerInch(from), perTo = SCalcul::UnitsPerInch(to);
  // A unit without a known ratio would divide by zero or wipe out the size, so the value comes
  // back unchanged and unrounded.
  if (perFrom == 0.0 || perTo == 0.0) return value;
  // Goes through inches: 8.5 inches to centimetres is 8.5 / 1 * 2.54 = 21.59.
  double r = value / perFrom * perTo;
  // Points, picas and pixels are shown as whole numbers whatever precision is chosen; the other
  // units use the given decimals.
  SCalcul::RoundDecimals(&r, (to == 2 || to == 3 || to == 4) ? 0 : decimals);
  // A size that rounds away to zero, such as 0.4 points, becomes 1, the smallest size that Read
  // accepts on the page.
  return r == 0.0 ? 1.0 : r;
}

void CPreferencePage::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  QPainter p(this);
  CDialog3d::PaintFrame(p, rect(), 8, 3);
}

// ------------------------------------------------------------ Document page

class CPreference1 : public CPreferencePage {
 public:
  explicit CPreference1(QWidget* parent) : CPreferencePage(parent) {
    setObjectName("CPreference1");
    const Preferences& s = Prefs();
    auto* grid = new QGridLayout(this);
    regions_ = Check(this, label::kRegions, "check3756", tip::kRegions);
    comment_ = Check(this, label::kCopyComment, "check4085", tip::kCopyComment);
    ruler_ = Check(this, label::kCopyRuler, "check4208", tip::kCopyRuler);
    printer_ = Check(this, label::kPrinterImages, "check4207", tip::kPrinterImages);
    drag_ = Check(this, label::kMouseTemplate, "check4317", tip::kMouseTemplate);
    logos_ = Check(this, label::kLogos, "check4091", 0);
    improved_ = Check(this, label::kImproved, "check4363", 0);
    info_ = Check(this, label::kShowInfo, "check4072", tip::kShowInfo);
    // The box takes part in loading, Reset and storing like the others but is neither shown nor
    // usable, so its state comes from the profile or from Reset.
    info_->setEnabled(false);
    info_->setVisible(false);
    int row = 0;
    for (QCheckBox* c : {regions_, comment_, ruler_, printer_, drag_, logos_, improved_}) grid->addWidget(c, row++, 0, 1, 2);
    grid->addWidget(info_, row++, 0, 1, 2);

    auto* selection = new QGroupBox(QText(label::kSelection), this);
    auto* sl = new QHBoxLayout(selection);
    sl->addWidget(new QLabel(QText(label::kTolerance), selection));
    tolerance_ = Edit(selection, "edit4286", tip::kMoveTolerance);
    sl->addWidget(tolerance_);
    grid->addWidget(selection, 0, 2, 2, 1);
    auto* gridBox = new QGroupBox(QText(label::kGrid), this);
    auto* gl = new QHBoxLayout(gridBox);
    grid_ = Edit(gridBox, "edit3304", tip::kGrid);
    gl->addWidget(grid_);
    grid->addWidget(gridBox, 2, 2, 2, 1);
    auto* undo = new QGroupBox(QText(label::kUndo), this);
    auto* ul = new QGridLayout(undo);
    ul->addWidget(new QLabel(QText(label::kLevels), undo), 0, 0);
    undo_ = Edit(undo, "edit3625", tip::kUndo, true);
    ul->addWidget(undo_, 0, 1);
    ul->addWidget(new QLabel(QText(label::kImage), undo), 1, 0);
    imageUndo_ = Edit(undo, "edit4805", 0, true);
    ul->addWidget(imageUndo_, 1, 1);
    grid->addWidget(undo, 4, 2, 2, 1);
    auto* reset = ResetButton(this);
    grid->addWidget(reset, row, 2);
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(logos_, &QCheckBox::toggled, this, [this](bool on) { logos_->setToolTip(QText(on ? tip::kLogosOn : tip::kLogosOff)); });
    // "Affichage améliorée" takes effect at its click, confirmed or not.
    connect(improved_, &QCheckBox::clicked, this, [this](bool on) {
      // Written before the callback runs, because the windows redrawn by it must already find the
      // new setting. The signal is clicked, not toggled, so that ticking the box from Activate
      // does not come back here.
      Profile().WriteInt(kP, "Drawing", on ? 1 : 0);
      Prefs().improvedDisplay = on;
      SmoothingSetting = on ? 1 : 0;
      if (changed) changed();
    });

    ruler_->setChecked(s.copyRuler);
    printer_->setChecked(s.printF);
    tolerance_->setText(QString::number(s.moveTolerance));
    regions_->setChecked(s.enableRegionB);
    comment_->setChecked(s.copyComment);
    undo_->setText(QString::number(s.undoLevels));
    imageUndo_->setText(QString::number(s.imageUndoSteps));
    drag_->setChecked(s.enableDrag);
    // Remembers the unit the grid text is written in. The number means nothing without it: 2.54 is
    // one inch only while this says centimetres.
    gridUnit_ = s.displayUnit;
    grid_->setText(FormatGeneral(SCalcul::DeviceToUnit(s.gridSpacing, 1.0, gridUnit_)));
  }

  std::function<void()> changed;

  void Activate() override {
    // Loaded once: going back to this page later must not replace boxes the user has changed but
    // not yet confirmed.
    if (!opened_) {
      opened_ = true;
      logos_->setChecked(Profile().GetInt(kP, "U_DAO", 1) != 0);
      // Set by hand because toggled is not emitted when the stored state equals the one the box
      // already has.
      logos_->setToolTip(QText(logos_->isChecked() ? tip::kLogosOn : tip::kLogosOff));
      improved_->setChecked(Profile().GetInt(kP, "Drawing", 1) != 0);
      // A ShowNb of -1 means switched off; any other value, a missing key included, means on.
      info_->setChecked(Profile().GetInt("Settings", "ShowNb", 0) != -1);
    }
    // The grid shows in the display unit chosen meanwhile on another page.
    if (const auto v = TypedNumber(grid_->text())) {
      // Converts the number through inches: 1 typed under inches reads 2.54 after a change to
      // centimetres. Text that is not a number keeps both its wording and its old unit, so text
      // and gridUnit_ stay a pair.
      const double inches = SCalcul::UnitToDevice(*v, 1.0, gridUnit_);
      gridUnit_ = Prefs().displayUnit;
      grid_->setText(FormatGeneral(SCalcul::DeviceToUnit(inches, 1.0, gridUnit_)));
    }
  }

  bool Read() override {
    // Fields are read in turn and the first refusal ends the check, so the user gets one message
    // at a time. The limit of 250 also keeps the tolerance within the byte that Store puts it in.
    const auto tol = ReadInt(tolerance_, 3, 250);
    if (!tol) return false;
    const auto g = ReadDouble(grid_);
    if (!g) return false;
    const auto u = ReadInt(undo_, 0);
    if (!u) return false;
    const auto iu = ReadInt(imageUndo_, 0);
    if (!iu) return false;
    tol_ = *tol, gridValue_ = *g, undoValue_ = *u, imageUndoValue_ = *iu;
    return true;
  }

  void Store() override {
    Preferences& s = Prefs();
    s.enableDrag = drag_->isChecked();
    s.copyRuler = ruler_->isChecked();
    s.printF = printer_->isChecked();
    s.moveTolerance = static_cast<std::uint8_t>(tol_ & 0xFF);
    // Undo for images has no box of its own: a step count above 0 turns it on and 0 turns it off.
    s.bitmapUndo = imageUndoValue_ > 0;
    s.enableRegionB = regions_->isChecked();
    s.copyComment = comment_->isChecked();
    s.undoLevels = undoValue_;
    // Uses the unit of the text, not Prefs().displayUnit, since the unit may have been changed on
    // another page without this one being shown again.
    s.gridSpacing = SCalcul::UnitToDevice(gridValue_, 1.0, gridUnit_);
    ProfileStore& p = Profile();
    p.WriteInt(kP, "U_DAO", logos_->isChecked() ? 1 : 0);
    p.WriteInt(kP, "EnableDrag", s.enableDrag ? 1 : 0);
    // The key doubles as a counter. With the box unticked it becomes -1; with it ticked, a
    // negative value restarts at 0 while a positive count is left as it is.
    const int counter = p.GetInt("Settings", "ShowNb", 0);
    if (!info_->isChecked())
      p.WriteInt("Settings", "ShowNb", -1);
    else if (counter < 0)
      p.WriteInt("Settings", "ShowNb", 0);
    p.WriteInt(kP, "PrintF", s.printF ? 1 : 0);
    p.WriteInt(kP, "Copy Ruler", s.copyRuler ? 1 : 0);
    p.WriteInt(kP, "Copy Comment", s.copyComment ? 1 : 0);
    p.WriteInt(kP, "ToleranceMovePoint", tol_);
    p.WriteInt(kP, "Undo", s.undoLevels);
    p.WriteInt(kP, "EnableBitmap", s.bitmapUndo ? 1 : 0);
    p.WriteInt(kP, "EnableRegionB", s.enableRegionB ? 1 : 0);
    // The profile takes a whole number here, so the spacing goes in as ten-thousandths of an inch:
    // 0.5 becomes 5000. Anything finer is cut off.
    p.WriteInt(kP, "Grid", static_cast<int>(s.gridSpacing * 10000.0));
    p.WriteInt(kP, "NbImageUndo", imageUndoValue_);
    s.imageUndoSteps = imageUndoValue_;
  }

  void Reset() override {
    regions_->setChecked(false);
    comment_->setChecked(true);
    ruler_->setChecked(false);
    printer_->setChecked(false);
    tolerance_->setText("3");
    // The default is one inch whatever the unit, so it is converted for display: 1 under inches,
    // 2.54 under centimetres.
    gridUnit_ = Prefs().displayUnit;
    grid_->setText(FormatGeneral(SCalcul::DeviceToUnit(1.0, 1.0, gridUnit_)));
    undo_->setText("10");
    imageUndo_->setText("0");
    logos_->setChecked(true);
    info_->setChecked(true);
  }

 private:
  QCheckBox *regions_, *comment_, *ruler_, *printer_, *drag_, *logos_, *improved_, *info_;
  QLineEdit *tolerance_, *grid_, *undo_, *imageUndo_;
  int gridUnit_ = 1;
  bool opened_ = false;
  // Filled by Read and used by Store, which must not run first.
  int tol_ = 3, undoValue_ = 0, imageUndoValue_ = 0;
  double gridValue_ = 1.0;
};

// ---------------------------------------------------------- Sauvegarde page

class CPreference2 : public CPreferencePage {
 public:
  explicit CPreference2(QWidget* parent) : CPreferencePage(parent) {
    setObjectName("CPreference2");
    auto* col = new QVBoxLayout(this);
    fonts_ = Check(this, label::kFonts, "check3759", tip::kFonts);
    compress_ = Check(this, label::kCompress, "check3810", tip::kCompress);
    col->addWidget(fonts_);
    col->addWidget(compress_);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QText(label::kMinimum), this));
    slider_ = Named(new QSlider(Qt::Horizontal, this), "slider4074", tip::kLevel);
    slider_->setRange(1, 9);
    row->addWidget(slider_);
    row->addWidget(new QLabel(QText(label::kMaximum), this));
    col->addLayout(row);
    auto* reset = ResetButton(this);
    col->addWidget(reset, 0, Qt::AlignRight);
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(compress_, &QCheckBox::toggled, slider_, &QSlider::setEnabled);
    // The font files travel with the drawing only after the warning is read.
    connect(fonts_, &QCheckBox::clicked, this, [this](bool on) {
      // Ticking asks and unticking does not. A No takes the tick back, and as setChecked does not
      // emit clicked, the question is not asked again.
      if (on && AfxMessageBox(pref_text::kEmbedWarning, MB_YESNO | MB_ICONEXCLAMATION) == IDNO)
        fonts_->setChecked(false);
    });
    const Preferences& s = Prefs();
    compress_->setChecked(s.compressBitmaps);
    fonts_->setChecked(s.embedding);
    const int level = s.compressionLevel;
    // Levels are stored negative: -6 puts the slider at 6. Values outside -9 to -2 put it at 1.
    slider_->setValue(level >= -9 && level <= -2 ? -level : 1);
    // The toggled signal stays silent when the box already had the loaded state, so the slider is
    // set once by hand; otherwise it would start enabled with compression off.
    slider_->setEnabled(compress_->isChecked());
  }

  bool Read() override { return true; }

  void Store() override {
    const int p = slider_->value();
    Preferences& s = Prefs();
    // The reverse of the constructor's mapping: position 6 is stored as -6, position 1 as -1.
    s.compressionLevel = (p >= 2 && p <= 9) ? -p : -1;
    s.compressBitmaps = compress_->isChecked();
    s.embedding = fonts_->isChecked();
    Profile().WriteInt(kP, "Embedding", s.embedding ? 1 : 0);
    Profile().WriteInt(kP, "Use Comp", s.compressBitmaps ? 1 : 0);
    Profile().WriteInt(kP, "Com Lev", s.compressionLevel);
  }

  void Reset() override {
    fonts_->setChecked(false);
    compress_->setChecked(false);
    slider_->setValue(1);
    slider_->setEnabled(false);
  }

 private:
  QCheckBox *fonts_, *compress_;
  QSlider* slider_;
};

// -------------------------------------------------------- Unité / Page page

class CPreference3 : public CPreferencePage {
 public:
  CPreference3(QWidget* parent, double width, double height, COLORREF colour, int format)
      : CPreferencePage(parent), colour_(colour), height_(height), width_(width) {
    setObjectName("CPreference3");
    const Preferences& s = Prefs();
    unit_ = s.displayUnit;
    // The page comes in document units truncated: shown at the display
    // precision (200 mm, not 199.9996).
    SCalcul::RoundDecimals(&height_, std::clamp(s.precision, 0, 6));
    // The bounds are those of the precision list below, 0 to 6 decimals, so an odd stored
    // precision cannot reach the rounding.
    SCalcul::RoundDecimals(&width_, std::clamp(s.precision, 0, 6));
    auto* grid = new QGridLayout(this);

    auto* measure = new QGroupBox(QText(label::kMeasure), this);
    auto* ml = new QVBoxLayout(measure);
    units_ = new QButtonGroup(this);
    // The order carries meaning: the position becomes the button id and, through checkedId(), the
    // display unit number. Centimetres are 0, inches 1 and millimetres 5, so entries must not be
    // moved.
    const std::pair<unsigned, const char*> radios[] = {{label::kCm, "radio3393"},    {label::kInch, "radio3836"},
                                                       {label::kPoint, "radio3780"}, {label::kPica, "radio3781"},
                                                       {label::kPixel, "radio3783"}, {label::kMm, "radio3785"}};
    for (int i = 0; i < 6; ++i) {
      auto* r = Named(new QRadioButton(QText(radios[i].first), measure), radios[i].second, tip::kUnit);
      units_->addButton(r, i);
      ml->addWidget(r);
    }
    grid->addWidget(measure, 0, 0, 4, 1);

    grid->addWidget(new QLabel(QText(label::kFormat), this), 0, 1);
    formats_ = Named(new QComboBox(this), "combo3518", tip::kFormat);
    grid->addWidget(formats_, 0, 2, 1, 2);
    grid->addWidget(new QLabel(QText(label::kWidth), this), 1, 1);
    widthEdit_ = Edit(this, "edit3407", tip::kWidth);
    grid->addWidget(widthEdit_, 1, 2);
    grid->addWidget(new QLabel(QText(label::kHeight), this), 2, 1);
    heightEdit_ = Edit(this, "edit3408", tip::kHeight);
    grid->addWidget(heightEdit_, 2, 2);
    printerPage_ = Named(new QPushButton(QText(label::kPrinterPage), this), "check4513", tip::kPrinterPage);
    printerPage_->setCheckable(true);
    // A check box that looks like a button: Enter stays with OK.
    printerPage_->setAutoDefault(false);
    grid->addWidget(printerPage_, 3, 2);
    colourButton_ = Named(new QPushButton(QText(label::kColour), this), "button3406", tip::kColour);
    grid->addWidget(colourButton_, 1, 3);
    swatch_ = new Swatch(this);
    swatch_->colour = colour_;
    grid->addWidget(swatch_, 2, 3);

    grid->addWidget(new QLabel(QText(label::kPrecision), this), 4, 0);
    precision_ = Named(new QComboBox(this), "combo3779", tip::kPrecision);
    // The position in the list is the number of decimals: "0.000" sits at 3 and stands for three.
    for (const char* t : {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000"}) precision_->addItem(t);
    grid->addWidget(precision_, 4, 1);

    auto* just = new QGroupBox(QText(label::kJustification), this);
    auto* jl = new QHBoxLayout(just);
    sign_ = Named(new QRadioButton(QText(label::kSign), just), "radio3947");
    printer_ = Named(new QRadioButton(QText(label::kPrinter), just), "radio4160");
    jl->addWidget(sign_);
    jl->addWidget(printer_);
    grid->addWidget(just, 5, 0, 1, 2);
    auto* tt = new QGroupBox(QText(label::kTrueType), this);
    auto* tl = new QHBoxLayout(tt);
    capitals_ = Named(new QRadioButton(QText(label::kCapitals), tt), "radio3898");
    capitalsLower_ = Named(new QRadioButton(QText(label::kCapitalsLower), tt), "radio4367");
    tl->addWidget(capitals_);
    tl->addWidget(capitalsLower_);
    grid->addWidget(tt, 5, 2, 1, 2);
    auto* reset = ResetButton(this);
    grid->addWidget(reset, 6, 3);

    // Loads.
    for (const Preset& p : kFillOrder) formats_->addItem(QText(p.text));
    // After sorting, an entry's position no longer says which preset it is, so the rest of the
    // page looks presets up by text.
    formats_->model()->sort(0);
    preset_ = QText(pref_text::kCustom);
    for (const Preset& p : kFillOrder)
      if (p.code == format && format >= 1 && format <= 8) preset_ = QText(p.text);
    formats_->setCurrentIndex(formats_->findText(preset_));
    // The group returns null for an id it does not have, so an unexpected unit is pulled into 0 to
    // 5 first.
    units_->button(std::clamp(unit_, 0, 5))->setChecked(true);
    precision_->setCurrentIndex(std::clamp(s.precision, 0, 6));
    printerPage_->setChecked(s.pageFollowsPrinter);
    Show();
    EnablePageFields();

    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    // The activated and idClicked signals answer to the user alone; setCurrentIndex and setChecked
    // in Reset do not set off a second conversion.
    connect(formats_, &QComboBox::activated, this, [this](int) { OnPageFormatChange(); });
    connect(units_, &QButtonGroup::idClicked, this, [this](int) { OnUnit(); });
    connect(printerPage_, &QPushButton::clicked, this, [this] { EnablePageFields(); });
    connect(colourButton_, &QPushButton::clicked, this, [this] { OnColour(); });
    for (QLineEdit* e : {widthEdit_, heightEdit_})
      connect(e, &QLineEdit::textEdited, this, [this] { OnSizeEdited(); });
  }

  void Activate() override {
    if (opened_) return;
    opened_ = true;
    const int justification = Profile().GetInt(kP, "Justification", 0);
    (justification == 1 ? printer_ : sign_)->setChecked(true);
    (Profile().GetInt(kP, "TrueType Height", 1) != 0 ? capitals_ : capitalsLower_)->setChecked(true);
  }

  bool Read() override {
    // The limits apply to the number as typed, in whichever unit is chosen: 1 is the smallest
    // entry for inches and for pixels alike.
    const auto h = ReadDouble(heightEdit_, 1, 999999);
    if (!h) return false;
    const auto w = ReadDouble(widthEdit_, 1, 99999);
    if (!w) return false;
    height_ = *h, width_ = *w;
    unit_ = units_->checkedId();
    return true;
  }

  void Store() override {
    Preferences& s = Prefs();
    s.pageFollowsPrinter = printerPage_->isChecked();
    SetDisplayUnit(unit_);
    s.precision = precision_->currentIndex();
    format_ = PageFormatCode(preset_);
    // The page is saved in ten-thousandths of an inch whatever the unit, so 11 inches becomes
    // 110000.
    const int h = static_cast<int>(SCalcul::UnitToDevice(height_, 10000.0, unit_));
    const int w = static_cast<int>(SCalcul::UnitToDevice(width_, 10000.0, unit_));
    ProfileStore& p = Profile();
    p.WriteInt(kP, "U_P_P", s.pageFollowsPrinter ? 1 : 0);
    p.WriteInt(kP, "Measure", unit_);
    p.WriteInt(kP, "UnitFont", unit_);
    p.WriteInt(kP, "Precision", s.precision);
    p.WriteInt(kP, "PageC", static_cast<int>(colour_));
    p.WriteInt(kP, "PageH", h);
    p.WriteInt(kP, "PageW", w);
    p.WriteInt(kP, "PageF", format_);
    p.WriteInt(kP, "Justification", printer_->isChecked() ? 1 : 0);
    const int capitals = capitals_->isChecked() ? 1 : 0;
    p.WriteInt(kP, "TrueType Height", capitals);
    TextSettings().capitalHeight = capitals;
  }

  void Reset() override {
    colour_ = 0xFFFFFF;
    swatch_->colour = colour_;
    swatch_->update();
    unit_ = 1;
    units_->button(1)->setChecked(true);
    // Unlike Reset on the other pages, this one changes the program's display unit at once, as a
    // click on a unit does. Cancel brings the earlier unit back.
    SetDisplayUnit(1);
    precision_->setCurrentIndex(3);
    printerPage_->setChecked(false);
    preset_ = QText(pref_text::kLetter);
    formats_->setCurrentIndex(formats_->findText(preset_));
    height_ = 11, width_ = 8.5;
    Show();
    EnablePageFields();
  }

  COLORREF colour_;
  double height_, width_;
  int format_ = 0;

 private:
  // Takes the precision from the list, which may differ from Prefs().precision until OK.
  int Decimals() const { return precision_->currentIndex(); }

  void Show() {
    // While this is set, OnSizeEdited returns at once, so sizes written by the program do not turn
    // the preset into a custom one.
    showing_ = true;
    widthEdit_->setText(FormatGeneral(width_));
    heightEdit_->setText(FormatGeneral(height_));
    showing_ = false;
  }

  void EnablePageFields() {
    const bool free = !printerPage_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{widthEdit_, heightEdit_, formats_}) w->setEnabled(free);
  }

  // Reads the sizes as they are typed; false when they do not read.
  bool ReadQuietly() {
    const auto h = TypedNumber(heightEdit_->text());
    const auto w = TypedNumber(widthEdit_->text());
    // Both sizes are taken or neither, so a new width is not paired with a height that failed to
    // read.
    if (!h || !w) return false;
    height_ = *h, width_ = *w;
    return true;
  }

  void OnPageFormatChange() {
    // Picks up a size typed just before, since a custom page is converted from these values. If
    // the text does not read, the last good size is used.
    ReadQuietly();
    preset_ = formats_->currentText();
    const int code = PageFormatCode(preset_);
    double h = 0, w = 0;
    if (PageFormatInches(code, h, w)) {
      // Presets are computed afresh from inches, so switching units back and forth does not pile
      // up rounding errors. At three decimals letter is 8.5 by 11, then 21.59 by 27.94 in
      // centimetres, then 8.5 by 11 again.
      height_ = ConvertPageUnit(h, 1, unit_, Decimals());
      width_ = ConvertPageUnit(w, 1, unit_, Decimals());
    } else {
      // Prefs().displayUnit still holds the unit the numbers are in, and unit_ the one wanted: 10
      // inches becomes 25.4 centimetres. When custom is picked without a change of unit, the two
      // are equal and the size is just rounded.
      height_ = ConvertPageUnit(height_, Prefs().displayUnit, unit_, Decimals());
      width_ = ConvertPageUnit(width_, Prefs().displayUnit, unit_, Decimals());
    }
    Show();
  }

  void OnUnit() {
    unit_ = units_->checkedId();
    // Must come before SetDisplayUnit. With the order swapped, the old and new units would be the
    // same and a custom page of 10 inches would turn into one of 10 centimetres.
    OnPageFormatChange();
    SetDisplayUnit(unit_);
  }

  // A size typed by the user makes the page a custom one, once it reads.
  void OnSizeEdited() {
    if (showing_) return;
    const auto h = TypedNumber(heightEdit_->text());
    const auto w = TypedNumber(widthEdit_->text());
    // Half-typed or out-of-range text is ignored without a message, since this runs at each
    // keystroke; Read refuses it at OK.
    if (!h || !w || *h < 1 || *h > 999999 || *w < 1 || *w > 99999) return;
    height_ = *h, width_ = *w;
    // Typing over a preset's size leaves the preset. The size fields are not rewritten, so the
    // cursor stays where the user is typing.
    if (preset_.compare(QText(pref_text::kCustom), Qt::CaseInsensitive) != 0) {
      preset_ = QText(pref_text::kCustom);
      formats_->setCurrentIndex(formats_->findText(preset_));
    }
  }

  void OnColour() {
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(colour_), GetGValue(colour_), GetBValue(colour_)), this);
    if (!chosen.isValid()) return;
    colour_ = RGB(chosen.red(), chosen.green(), chosen.blue());
    swatch_->colour = colour_;
    swatch_->update();
  }

  QButtonGroup* units_;
  QComboBox *formats_, *precision_;
  QLineEdit *widthEdit_, *heightEdit_;
  QPushButton *printerPage_, *colourButton_;
  Swatch* swatch_;
  QRadioButton *sign_, *printer_, *capitals_, *capitalsLower_;
  QString preset_;
  int unit_ = 1;
  bool opened_ = false, showing_ = false;
};

// ------------------------------------------------------- Vectorisation page

class CPreference4 : public CPreferencePage {
 public:
  explicit CPreference4(QWidget* parent) : CPreferencePage(parent) {
    setObjectName("CPreference4");
    auto* grid = new QGridLayout(this);
    onImage_ = Check(this, label::kOnImage, "check3642", tip::kOnImage);
    grid->addWidget(onImage_, 0, 0, 1, 2);
    auto* cleaning = new QGroupBox(QText(label::kCleaning), this);
    auto* cl = new QGridLayout(cleaning);
    clean_ = Check(cleaning, label::kFilter, "check3636", tip::kClean);
    cl->addWidget(clean_, 0, 0, 1, 2);
    cl->addWidget(new QLabel(QText(label::kFilterTolerance), cleaning), 1, 0);
    cleanTol_ = Edit(cleaning, "edit3638", tip::kCleanTolerance);
    cl->addWidget(cleanTol_, 1, 1);
    grid->addWidget(cleaning, 1, 0, 1, 2);
    auto* arc = new QGroupBox(QText(label::kArc), this);
    (new QHBoxLayout(arc))->addWidget(arcTol_ = Edit(arc, "edit3368", tip::kArc));
    auto* seg = new QGroupBox(QText(label::kSegment), this);
    (new QHBoxLayout(seg))->addWidget(segTol_ = Edit(seg, "edit3369", tip::kSegment));
    grid->addWidget(arc, 2, 0);
    grid->addWidget(seg, 2, 1);
    auto* reset = ResetButton(this);
    grid->addWidget(reset, 3, 1);
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(clean_, &QCheckBox::toggled, cleanTol_, &QLineEdit::setEnabled);
    const Preferences& s = Prefs();
    onImage_->setChecked(s.vectorOn);
    clean_->setChecked(s.useClean);
    cleanTol_->setText(QString::number(s.cleanTolerance));
    arcTol_->setText(QString::number(s.arcTolerance));
    segTol_->setText(QString::number(s.segmentTolerance));
    // Covers the case in which clean_ was already unticked and toggled had nothing to report.
    cleanTol_->setEnabled(clean_->isChecked());
  }

  bool Read() override {
    const auto c = ReadInt(cleanTol_, 1, 7);
    if (!c) return false;
    const auto a = ReadInt(arcTol_, 2, 400);
    if (!a) return false;
    const auto g = ReadInt(segTol_, 1, 400);
    if (!g) return false;
    clean_v = *c, arc_v = *a, seg_v = *g;
    return true;
  }

  void Store() override {
    Preferences& s = Prefs();
    s.vectorOn = onImage_->isChecked();
    s.useClean = clean_->isChecked();
    s.cleanTolerance = clean_v;
    s.arcTolerance = arc_v;
    s.segmentTolerance = seg_v;
    // The vectorising tool works with them from its next click on.
    SToolTakeColBmp& tool = TakeColBmpTool();
    // The tool keeps its own flags as whole numbers, separate from Prefs(), so without these lines
    // it would go on with the old ones.
    tool.m_placeOnImage = s.vectorOn ? 1 : 0;
    tool.m_useClean = s.useClean ? 1 : 0;
    tool.m_cleanTolerance = s.cleanTolerance;
    ProfileStore& p = Profile();
    p.WriteInt(kP, "Clean Tol", s.cleanTolerance);
    p.WriteInt(kP, "Use Clean", s.useClean ? 1 : 0);
    p.WriteInt(kP, "VecOn", s.vectorOn ? 1 : 0);
    p.WriteInt(kP, "TolArc", s.arcTolerance);
    p.WriteInt(kP, "TolSeg", s.segmentTolerance);
  }

  void Reset() override {
    onImage_->setChecked(false);
    clean_->setChecked(false);
    cleanTol_->setText("6");
    cleanTol_->setEnabled(false);
    arcTol_->setText("32");
    segTol_->setText("30");
  }

 private:
  QCheckBox *onImage_, *clean_;
  QLineEdit *cleanTol_, *arcTol_, *segTol_;
  int clean_v = 3, arc_v = 32, seg_v = 30;
};

// ---------------------------------------------------------------- Snap page

class CPreference5 : public CPreferencePage {
 public:
  explicit CPreference5(QWidget* parent) : CPreferencePage(parent) {
    setObjectName("CPreference5");
    auto* col = new QVBoxLayout(this);
    auto_ = Check(this, label::kAutoSnap, "check3409", tip::kAutoSnap);
    grid_ = Check(this, label::kGridSnap, "check3410", tip::kGridSnap);
    col->addWidget(auto_);
    col->addWidget(grid_);
    auto* box = new QGroupBox(QText(label::kSnapTolerance), this);
    (new QHBoxLayout(box))->addWidget(tolerance_ = Edit(box, "edit3411", tip::kSnapTolerance));
    col->addWidget(box);
    auto* reset = ResetButton(this);
    col->addWidget(reset, 0, Qt::AlignRight);
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    const Preferences& s = Prefs();
    // Any mode other than 0 ticks the box, and Store writes back 1 for it.
    auto_->setChecked(s.snapMode != 0);
    grid_->setChecked(s.snapToGrid);
    tolerance_->setText(QString::number(s.snapTolerance));
  }

  bool Read() override {
    // An entry of 0 is allowed, and the top of 100 lets Store put the value in a byte unchanged.
    const auto t = ReadInt(tolerance_, 0, 100);
    if (!t) return false;
    tol_ = *t;
    return true;
  }

  void Store() override {
    Preferences& s = Prefs();
    s.snapMode = auto_->isChecked() ? 1 : 0;
    s.snapToGrid = grid_->isChecked();
    s.snapTolerance = static_cast<std::uint8_t>(tol_ & 0xFF);
    ProfileStore& p = Profile();
    p.WriteInt(kP, "Snap Grid", s.snapToGrid ? 1 : 0);
    p.WriteInt(kP, "Snap mode", s.snapMode);
    p.WriteInt(kP, "Snap Tol", tol_);
  }

  void Reset() override {
    auto_->setChecked(false);
    grid_->setChecked(false);
    tolerance_->setText("5");
  }

 private:
  QCheckBox *auto_, *grid_;
  QLineEdit* tolerance_;
  int tol_ = 5;
};

// -------------------------------------------------------------------- sheet

CPreferenceSheet::CPreferenceSheet(double pageWidth, double pageHeight, COLORREF pageColour, int pageFormat,
                                   QWidget* parent)
    : QDialog(parent), unitAtStart_(Prefs().displayUnit) {
  setObjectName("CPreferenceSheet");
  setWindowTitle(QText(pref_text::kCaption));
  tabs_ = new QTabWidget(this);
  auto* doc = new CPreference1(tabs_);
  // The sheet's displayChanged is looked up when the box is clicked, not now, because the caller
  // assigns it after the constructor has run.
  doc->changed = [this] {
    if (displayChanged) displayChanged();
  };
  unitPage_ = new CPreference3(tabs_, pageWidth, pageHeight, pageColour, pageFormat);
  // The order fixes the page numbers given to SetActivePage and must match the captions below. The
  // pages are children of the tab widget, which deletes them.
  pages_ = {doc, new CPreference2(tabs_), unitPage_, new CPreference4(tabs_), new CPreference5(tabs_)};
  const unsigned captions[] = {label::kDocument, label::kSaving, label::kUnitPage, label::kVector, label::kSnap};
  for (int i = 0; i < 5; ++i) tabs_->addTab(pages_[i], QText(captions[i]));
  visited_.assign(pages_.size(), false);
  auto* col = new QVBoxLayout(this);
  col->addWidget(tabs_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  ok_ = Named(new QPushButton(QText(label::kOk), this), "ok");
  cancel_ = Named(new QPushButton(QText(label::kCancel), this), "cancel");
  ok_->setDefault(true);
  row->addWidget(ok_);
  row->addWidget(cancel_);
  col->addLayout(row);
  // Both accept and reject are virtual, so these connections reach the overrides at the end.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
    // Tab changes made before the sheet is on screen, by SetActivePage for instance, do not count
    // as a visit; showEvent handles the opening page.
    if (isVisible()) Shown(i);
  });
}

CPreferenceSheet::~CPreferenceSheet() = default;

void CPreferenceSheet::Shown(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  visited_[index] = true;
  pages_[index]->Activate();
}

void CPreferenceSheet::SetActivePage(int index) { tabs_->setCurrentIndex(index); }

void CPreferenceSheet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The page the sheet opens on is the first one shown.
  if (!visited_[tabs_->currentIndex()]) Shown(tabs_->currentIndex());
}

int CPreferenceSheet::ActivePage() const { return tabs_->currentIndex(); }
QWidget* CPreferenceSheet::Page(int index) const { return pages_.at(index); }

COLORREF CPreferenceSheet::PageColour() const { return unitPage_->colour_; }
// In the unit chosen in the sheet, which after OK is also Prefs().displayUnit, so the caller has
// to convert before comparing with the document.
double CPreferenceSheet::PageHeight() const { return unitPage_->height_; }
double CPreferenceSheet::PageWidth() const { return unitPage_->width_; }
int CPreferenceSheet::PageFormat() const { return unitPage_->format_; }

void CPreferenceSheet::accept() {
  // Every page shown must read before any of them stores: a value refused on
  // a later page leaves all the settings as they were.
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    // A page that was not shown has not run Activate, so a box such as logos_ would still be
    // unticked and storing it would overwrite the setting with 0.
    if (!visited_[i]) continue;
    if (!pages_[i]->Read()) {
      // Brings the page with the refused field into view and leaves the sheet open, with nothing
      // stored.
      tabs_->setCurrentIndex(static_cast<int>(i));
      return;
    }
  }
  {
    // The settings file replaced once for all the pages; one that cannot be
    // written is reported.
    ProfileWriteBatch batch;
    for (std::size_t i = 0; i < pages_.size(); ++i)
      if (visited_[i]) pages_[i]->Store();
    EndSettingsBatch(batch);
  }
  QDialog::accept();
}

// Escape and the window's close button end here too, as QDialog routes both through reject().
void CPreferenceSheet::reject() {
  // The unit clicked on the Unité / Page page goes back.
  SetDisplayUnit(unitAtStart_);
  QDialog::reject();
}

}  // namespace pavrino::app
