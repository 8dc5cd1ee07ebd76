/*
 * Builds the dialogs that ask for a text's rotation, spacing and measures and for a real-scale
 * width, with the arrow buttons that step their fields. The caller sets the public m_ members,
 * exec writes them into the fields, and accept reads the fields back. The first field that fails
 * is refused with a message and the dialog stays open; the members take the new values after the
 * last check, so a refused OK or a Cancel leaves the entries unapplied. Numbers go through
 * LanguageNumber on the way out and TypedNumber on the way in.
 */
#include "app/shell/prompt_parts.h"
#include "app/text/text_value_dialogs.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/shell/app_settings.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace pavrino::app {

namespace {

// The standard range message; the field keeps the focus.
void RefuseRange(QLineEdit* e, double lo, double hi) {
  // The limits are written in the user's number format, like the fields themselves.
  RefuseField(e, EnterNumberBetween(LanguageNumber(lo, 12).toStdString(), LanguageNumber(hi, 12).toStdString()));
}

// The number typed in the field (either decimal mark); a text that is no
// number is refused with the program's message and gives nothing.
std::optional<double> ReadAny(QLineEdit* e) {
  const auto v = TypedNumber(e->text());
  if (!v) RefuseField(e, AppText(kStrEnterNumber));
  return v;
}

// The number in the field when it lies in [lo, hi]; otherwise the message
// (no number, or the range) and nothing.
std::optional<double> ReadInRange(QLineEdit* e, double lo, double hi) {
  const auto v = ReadAny(e);
  if (!v) return std::nullopt;
  // Both limits are allowed values. The two messages exclude each other: a text that is no number
  // has already returned above.
  if (*v < lo || *v > hi) {
    RefuseRange(e, lo, hi);
    return std::nullopt;
  }
  return v;
}

}  // namespace

// Rounds by writing the number with the decimals set in the preferences and reading it back, so
// the result equals what a field can show: with two decimals, 3.14159 becomes 3.14. If the text
// cannot be read back, the value is returned unrounded.
double RoundToPrecision(double v) {
  CString s;
  SCalcul::FormatDecimals(s, v, Prefs().precision);
  const auto back = TypedNumber(ToQString(s));
  return back ? *back : v;
}

// ---------------------------------------------------------------- arrows

SpinArrows::SpinArrows(int fastAfterMs, int fastStep, QWidget* parent)
    : QWidget(parent), held_(new QElapsedTimer), fastAfterMs_(fastAfterMs), fastStep_(fastStep) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    // A button held down keeps emitting clicked, so Step runs again and again without a timer of
    // its own here.
    b->setAutoRepeat(true);
    b->setFixedSize(16, 11);
    box->addWidget(b);
    connect(b, &QToolButton::pressed, this, [this] { held_->start(); });
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

// QElapsedTimer is no QObject, so the parent does not delete it as it does the two buttons and the
// layout.
SpinArrows::~SpinArrows() { delete held_; }

void SpinArrows::Step(int direction) {
  const bool fast = held_->isValid() && held_->elapsed() >= fastAfterMs_;
  // onStep is set by the dialog after construction; until then a click has no effect.
  if (onStep) onStep(direction * (fast ? fastStep_ : 1));
}

// ---------------------------------------------------------------- rotation

DRotation::DRotation(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrRotationCaption));
  auto* grid = new QGridLayout(this);
  auto* angleBox = new QGroupBox(QText(kStrRotationAngle), this);
  auto* angleRow = new QHBoxLayout(angleBox);
  angle_ = new QLineEdit(angleBox);
  angleArrows_ = new SpinArrows(3000, 20, angleBox);
  angleRow->addWidget(angle_);
  angleRow->addWidget(angleArrows_);
  grid->addWidget(angleBox, 0, 0);

  auto* centreBox = new QGroupBox(QText(kStrRotationCentre), this);
  auto* centre = new QGridLayout(centreBox);
  x_ = new QLineEdit(centreBox);
  y_ = new QLineEdit(centreBox);
  xArrows_ = new SpinArrows(3000, 5, centreBox);
  yArrows_ = new SpinArrows(3000, 5, centreBox);
  centre->addWidget(new QLabel(QStringLiteral("X") + LanguageColon(), centreBox), 0, 0);
  centre->addWidget(x_, 0, 1);
  centre->addWidget(xArrows_, 0, 2);
  centre->addWidget(new QLabel(QStringLiteral("Y") + LanguageColon(), centreBox), 1, 0);
  centre->addWidget(y_, 1, 1);
  centre->addWidget(yArrows_, 1, 2);
  grid->addWidget(centreBox, 1, 0);

  auto* ok = new QPushButton(QText(kStrDialogOk), this);
  auto* cancel = new QPushButton(QText(kStrDialogCancel), this);
  // The Enter key triggers OK through the default button.
  ok->setDefault(true);
  grid->addWidget(ok, 0, 1, Qt::AlignTop);
  grid->addWidget(cancel, 1, 1, Qt::AlignTop);
  // The lambda calls the virtual accept, so OK passes through the checks of this dialog before it
  // can close.
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  // The angle's arrows write whole degrees into the field, -360 to 360,
  // from what the field holds.
  angleArrows_->onStep = [this](int step) {
    const auto v = TypedNumber(angle_->text());
    // The fraction is cut toward zero before the step: 12.7 with one step up gives 13, and -12.7
    // gives -11. A field that holds no number counts as 0.
    int position = v ? static_cast<int>(std::trunc(*v)) : 0;
    position = std::clamp(position + step, -360, 360);
    angle_->setText(QString::number(position));
  };
  // The centre's arrows go through StepCentre instead, which keeps the decimals and sets no
  // limits.
  xArrows_->onStep = [this](int step) { StepCentre(true, step); };
  yArrows_->onStep = [this](int step) { StepCentre(false, step); };
}

void DRotation::StepCentre(bool x, int step) {
  QLineEdit* e = x ? x_ : y_;
  const auto v = TypedNumber(e->text());
  // Unlike the angle, a coordinate that is no number is left as typed, since 0 would be a real
  // place in the drawing.
  if (!v) return;
  // Rounding again after the sum keeps binary remainders out of the field: 12.35 plus 1 shows as
  // 13.35 when two decimals are set.
  e->setText(LanguageNumber(RoundToPrecision(*v + step), 12));
}

int DRotation::exec() {
  // The centre is rounded in the members themselves; the angle is shown with up to 12 digits as it
  // was given.
  m_centreX = RoundToPrecision(m_centreX);
  m_centreY = RoundToPrecision(m_centreY);
  angle_->setText(LanguageNumber(m_angle, 12));
  x_->setText(LanguageNumber(m_centreX, 12));
  y_->setText(LanguageNumber(m_centreY, 12));
  return FramedDialog::exec();
}

void DRotation::accept() {
  // The fields are checked one at a time, so the user gets a single message per OK, for the first
  // field that fails. Nothing is stored until the three have passed.
  const auto angle = ReadInRange(angle_, -360, 360);
  if (!angle) return;
  const auto y = ReadInRange(y_, -99999, 99999);
  if (!y) return;
  const auto x = ReadAny(x_);
  if (!x) return;
  m_angle = *angle;
  m_centreY = *y;
  m_centreX = *x;
  FramedDialog::accept();
}

// ---------------------------------------------------------------- spacing

namespace {

// Arrows that write whole numbers into their edit, from what it holds,
// within [lo, hi].
void BuddyArrows(SpinArrows* arrows, QLineEdit* edit, int lo, int hi) {
  // The lambda keeps the bare edit pointer. This holds because arrows and edit share the same
  // group box as parent and are destroyed together.
  arrows->onStep = [edit, lo, hi](int step) {
    const auto v = TypedNumber(edit->text());
    const int position = v ? static_cast<int>(std::trunc(*v)) : 0;
    // The clamp also pulls in a typed value beyond the arrows' range: with limits of -500 and 500,
    // a step from 700 in either direction gives 500, although accept takes 700 as typed.
    edit->setText(QString::number(std::clamp(position + step, lo, hi)));
  };
}

}  // namespace

DTextEspacement::DTextEspacement(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrSpacingCaption));
  auto* grid = new QGridLayout(this);
  auto* group = new QGroupBox(QText(kStrSpacingBetween), this);
  auto* rows = new QGridLayout(group);
  // The order of the labels, edits and arrows is one and the same: characters, lines, words, tab.
  // The BuddyArrows calls below rely on these indexes, so a row must be moved in every place at
  // once.
  const unsigned labels[4] = {kStrSpacingCharacters, kStrSpacingLines, kStrSpacingWords, kStrSpacingTab};
  // Addresses of the member pointers, so that the loop can create the edits and store them in the
  // members directly.
  QLineEdit** edits[4] = {&characters_, &lines_, &words_, &tab_};
  for (int i = 0; i < 4; ++i) {
    *edits[i] = new QLineEdit(group);
    arrows_[i] = new SpinArrows(3000, 20, group);
    rows->addWidget(new QLabel(QText(labels[i]), group), i, 0);
    rows->addWidget(*edits[i], i, 1);
    rows->addWidget(arrows_[i], i, 2);
    // The tab row gets no percent label, because its value is a length and not a share of the
    // height.
    if (i < 3) rows->addWidget(new QLabel(QText(kStrSpacingPercentOfHeight), group), i, 3);
  }
  grid->addWidget(group, 0, 0, 2, 1);
  auto* ok = new QPushButton(QText(kStrDialogOk), this);
  auto* cancel = new QPushButton(QText(kStrDialogCancel), this);
  ok->setDefault(true);
  grid->addWidget(ok, 0, 1, Qt::AlignTop);
  grid->addWidget(cancel, 1, 1, Qt::AlignTop);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  BuddyArrows(arrows_[0], characters_, -500, 500);
  BuddyArrows(arrows_[1], lines_, -999, 999);
  BuddyArrows(arrows_[2], words_, -500, 500);
  BuddyArrows(arrows_[3], tab_, 0, 100);
  // The tab width's arrows step by one from the start.
  arrows_[3]->SetFastStep(1);
}

// Characters and lines are integers, while words and the tab width may carry decimals; accept
// holds to the same split.
int DTextEspacement::exec() {
  characters_->setText(QString::number(m_characters));
  lines_->setText(QString::number(m_lines));
  words_->setText(LanguageNumber(m_words, 12));
  tab_->setText(LanguageNumber(m_tab, 12));
  return FramedDialog::exec();
}

void DTextEspacement::accept() {
  // These limits apply to typed values and are wider than the arrows' for all four fields.
  const auto characters = ReadInRange(characters_, -5000, 5000);
  if (!characters) return;
  const auto lines = ReadInRange(lines_, -9999, 9999);
  if (!lines) return;
  const auto words = ReadInRange(words_, -3000, 3000);
  if (!words) return;
  const auto tab = ReadInRange(tab_, 0, 99999);
  if (!tab) return;
  // Whole numbers for the characters and the lines, as the fields hold them.
  if (*characters != std::trunc(*characters)) return RefuseRange(characters_, -5000, 5000);
  if (*lines != std::trunc(*lines)) return RefuseRange(lines_, -9999, 9999);
  // The casts lose nothing: the two tests above have turned away any fraction, and the ranges fit
  // an int.
  m_characters = static_cast<int>(*characters);
  m_lines = static_cast<int>(*lines);
  m_words = *words;
  m_tab = static_cast<float>(*tab);
  FramedDialog::accept();
}

// ---------------------------------------------------------------- "Spécification sur le texte"

CDLineSpecification::CDLineSpecification(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrSpecCaption));
  auto* grid = new QGridLayout(this);
  // Adds one edit to a group's grid and returns it for the member to keep. A label id of 0 leaves
  // the first column empty, as for the two font rows.
  auto field = [](QGroupBox* box, QGridLayout* rows, int row, unsigned label) {
    auto* e = new QLineEdit(box);
    if (label) rows->addWidget(new QLabel(QText(label), box), row, 0);
    rows->addWidget(e, row, 1);
    return e;
  };
  auto* measure = new QGroupBox(QText(kStrSpecMeasure), this);
  auto* m = new QGridLayout(measure);
  height_ = field(measure, m, 0, kStrSpecHeight);
  length_ = field(measure, m, 1, kStrSpecLength);
  auto* condensation = new QGroupBox(QText(kStrSpecCondensation), this);
  auto* c = new QGridLayout(condensation);
  horizontal_ = field(condensation, c, 0, kStrSpecHorizontal);
  vertical_ = field(condensation, c, 1, kStrSpecVertical);
  auto* fontBox = new QGroupBox(QText(kStrSpecFont), this);
  auto* f = new QGridLayout(fontBox);
  fontKind_ = field(fontBox, f, 0, 0);
  font_ = field(fontBox, f, 1, 0);
  // The font is shown for information; accept never reads these two fields.
  fontKind_->setEnabled(false);
  font_->setEnabled(false);
  auto* other = new QGroupBox(this);
  auto* o = new QGridLayout(other);
  italic_ = field(other, o, 0, kStrSpecItalic);
  letter_ = field(other, o, 1, kStrSpecLetterSpacing);
  auto* lines = new QGroupBox(QText(kStrSpecLineGroup), this);
  auto* l = new QGridLayout(lines);
  lineSpacing_ = field(lines, l, 0, kStrSpecLineSpacing);
  percent_ = field(lines, l, 1, kStrSpecLineSpacingPercent);
  grid->addWidget(measure, 0, 0);
  grid->addWidget(condensation, 1, 0);
  grid->addWidget(fontBox, 2, 0);
  grid->addWidget(other, 0, 1);
  grid->addWidget(lines, 1, 1);
  auto* ok = new QPushButton(QText(kStrDialogOk), this);
  auto* cancel = new QPushButton(QText(kStrDialogCancel), this);
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 2, 1);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  // textEdited fires for the user's typing but not for setText. So the fields that KeepLineSpacing
  // and exec write do not call back into it, and the two spacings cannot chase each other.
  connect(lineSpacing_, &QLineEdit::textEdited, this, [this] { KeepLineSpacing(0); });
  connect(percent_, &QLineEdit::textEdited, this, [this] { KeepLineSpacing(1); });
  connect(height_, &QLineEdit::textEdited, this, [this] { KeepLineSpacing(2); });
}

// `changed` tells which field was typed in: 0 the line spacing, 1 its percentage, 2 the letter
// height. Without a readable height there is no relation between the two spacings, and nothing is
// updated.
void CDLineSpecification::KeepLineSpacing(int changed) {
  const auto h = TypedNumber(height_->text());
  const auto ls = TypedNumber(lineSpacing_->text());
  const auto pct = TypedNumber(percent_->text());
  if (!h) return;
  // The field being typed in keeps its text; only the other one follows.
  if (changed == 0) {
    // With a height of 10, a spacing of 2 makes 20 percent. A zero height is left out because it
    // is the divisor.
    if (ls && *h != 0) percent_->setText(LanguageNumber(*ls / *h * 100.0, 12));
  } else if (pct) {
    // The reverse: 20 percent of a height of 10 gives 2. When the height changes, the percentage
    // is held and the length follows, so a height of 20 turns that 2 into 4.
    if (changed == 1 || *h != 0) lineSpacing_->setText(LanguageNumber(*h * *pct / 100.0, 12));
  }
}

// The two spacings are written as the caller gave them, not derived from each other here; they
// become linked on the first edit.
int CDLineSpecification::exec() {
  horizontal_->setText(LanguageNumber(m_horizontal, 12));
  vertical_->setText(LanguageNumber(m_vertical, 12));
  letter_->setText(LanguageNumber(m_letterSpacing, 12));
  font_->setText(QString::fromStdString(m_font.ToUtf8()));
  height_->setText(LanguageNumber(m_height, 12));
  italic_->setText(LanguageNumber(m_italic, 12));
  length_->setText(LanguageNumber(m_length, 12));
  fontKind_->setText(QString::fromStdString(m_fontKind.ToUtf8()));
  lineSpacing_->setText(LanguageNumber(m_lineSpacing, 12));
  percent_->setText(LanguageNumber(m_lineSpacingPercent, 12));
  return FramedDialog::exec();
}

void CDLineSpecification::accept() {
  // The lower limits above zero on condensation, height and length keep the scale factors the
  // caller computes from them from becoming zero or negative.
  const auto horizontal = ReadInRange(horizontal_, 0.1, 99999);
  if (!horizontal) return;
  const auto vertical = ReadInRange(vertical_, 0.1, 99999);
  if (!vertical) return;
  const auto letter = ReadAny(letter_);
  if (!letter) return;
  const auto height = ReadInRange(height_, 0.01, 999999);
  if (!height) return;
  const auto italic = ReadInRange(italic_, -60, 60);
  if (!italic) return;
  const auto length = ReadInRange(length_, 0.1, 99999);
  if (!length) return;
  // The length form of the line spacing must also be a number, although SetTextSpecification
  // compares and applies the percentage.
  const auto lineSpacing = ReadAny(lineSpacing_);
  if (!lineSpacing) return;
  const auto percent = ReadAny(percent_);
  if (!percent) return;
  m_horizontal = *horizontal;
  m_vertical = *vertical;
  m_letterSpacing = *letter;
  m_height = *height;
  m_italic = *italic;
  m_length = *length;
  m_lineSpacing = *lineSpacing;
  m_lineSpacingPercent = *percent;
  FramedDialog::accept();
}

// ---------------------------------------------------------------- "Échelle réelle"

CEchelleReel::CEchelleReel(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrRealScaleCaption));
  auto* grid = new QGridLayout(this);
  final_ = new QLineEdit(this);
  final_->setObjectName("edit4276");
  selection_ = new QLineEdit(this);
  selection_->setObjectName("edit4246");
  // The selection's width is there for comparison and cannot be edited; just the final width comes
  // back from this dialog.
  selection_->setEnabled(false);
  grid->addWidget(new QLabel(QText(kStrRealScaleFinal), this), 0, 0);
  grid->addWidget(final_, 0, 1);
  grid->addWidget(new QLabel(QText(kStrRealScaleSelection), this), 1, 0);
  grid->addWidget(selection_, 1, 1);
  grid->addWidget(new QLabel(QText(kStrRealScaleNote), this), 2, 0, 1, 2);
  auto* ok = new QPushButton(QText(kStrDialogOk), this);
  auto* cancel = new QPushButton(QText(kStrDialogCancel), this);
  ok->setDefault(true);
  grid->addWidget(ok, 0, 2, Qt::AlignTop);
  grid->addWidget(cancel, 1, 2, Qt::AlignTop);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

int CEchelleReel::exec() {
  final_->setText(LanguageNumber(m_finalWidth, 12));
  selection_->setText(LanguageNumber(m_selectionWidth, 12));
  // The proposed width is selected, so the first key typed replaces it.
  final_->selectAll();
  return FramedDialog::exec();
}

void CEchelleReel::accept() {
  // Any number is taken, without a range, so limits on the width are up to the caller.
  const auto width = ReadAny(final_);
  if (!width) return;
  m_finalWidth = *width;
  FramedDialog::accept();
}

}  // namespace pavrino::app
