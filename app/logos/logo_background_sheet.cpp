/*
 * Edits a logo background in a dialog with two tabs, one for style, colours and count, one for
 * effect, grain and wand, beside a small preview. The caller hands values in through SetBackground
 * before showing the sheet and collects them with GetBackground. Each page fills its controls the
 * first time it is shown, keeps the edits in its own members and writes them to the shared
 * preview's parameters when applied. A page reports edits through onModified, which enables Apply,
 * and OK applies before closing. The colour swatches are painted by the pages over the places of
 * hidden line edits.
 */
#include "app/logos/logo_background_sheet.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <algorithm>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "color/widgets/background_preview.h"

namespace pavrino::app {

namespace {

// Ties a code to the text id of its caption. Callers exchange codes; captions serve only to fill
// the boxes and to read the choice back.
struct Caption {
  int code;
  unsigned id;
};

// Style code -> caption.
constexpr Caption kStyleTable[] = {
    {0, 2583},    {1, 2584},    {2, 2585},    {3, 2586},    {4, 2587},    {5, 2588},    {6, 2589},
    {1000, 2590}, {1001, 2591}, {1002, 2592}, {1003, 2593}, {1009, 2595}, {1010, 2594}, {1014, 2600},
    {1015, 2601}, {2001, 2603}, {2002, 2602}, {2003, 2598}, {2004, 2599}, {4000, 2604}, {4001, 2605},
};

// Effect code -> caption.
constexpr Caption kEffectTable[] = {
    {1000, 2606}, {2000, 2607}, {2001, 2608}, {2002, 2609}, {2004, 2610}, {2005, 2611},
    {2006, 2612}, {2007, 2613}, {2008, 2614}, {2011, 2505}, {6427, 2506}, {6428, 2615},
    {7246, 2621}, {7249, 2622}, {7250, 2660}, {7257, 2623}, {19036, 2616},
};

// Each code here must also stand in kEffectTable, because IsWandEffect looks it up with at(),
// which throws on a missing key.
constexpr int kWandEffects[] = {2000, 2001, 2002};
constexpr int kMaxWandWidth = 50;
constexpr int kMaxGrain = 256;

// The box sorts its entries as a sorted list box would: by text, case aside.
void FillSorted(QComboBox* box, QStringList texts) {
  // The entries are ordered by caption, so a row's index says nothing about its code; the pages go
  // back from text to code through CodeOfCaption.
  std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
    return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
  });
  box->addItems(texts);
}

// The code whose caption is the text, case aside; 0 when none is.
int CodeOfCaption(const std::map<int, QString>& table, const QString& text, bool* found = nullptr) {
  // The map is walked in ascending order of code, so of two equal captions the lower code would
  // win.
  for (const auto& [code, caption] : table)
    if (caption.compare(text, Qt::CaseInsensitive) == 0) {
      if (found) *found = true;
      return code;
    }
  if (found) *found = false;
  // 0 is also a real style code, so a caller that must tell "not found" from style 0 has to pass
  // found.
  return 0;
}

QLabel* Label(QWidget* parent, unsigned textId, const char* name, const QRect& at) {
  auto* l = new QLabel(QText(textId), parent);
  if (name) l->setObjectName(name);
  l->setGeometry(at);
  return l;
}

// Never shown to the user: its geometry marks where a swatch is painted, and the pages' Control
// still returns it by id.
QLineEdit* HiddenEdit(QWidget* parent, const char* name, const QRect& at) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(at);
  e->hide();
  return e;
}

void PaintSwatch(QPainter& p, const QRect& r, COLORREF c) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
  // With a 1-pixel pen drawRect covers one pixel more than the rectangle's width and height, so
  // both are reduced to keep the outline inside r.
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

// The colour dialog on a colour; true with the chosen one in it.
bool ChooseColor(QWidget* parent, COLORREF* c) {
  const QColor chosen = QColorDialog::getColor(QColor(GetRValue(*c), GetGValue(*c), GetBValue(*c)), parent);
  // Cancelling yields an invalid colour; *c is then left untouched.
  if (!chosen.isValid()) return false;
  *c = RGB(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

constexpr QSize kPageSize(290, 170);
constexpr int kPageMargin = 14;

// Widens a list placed on a page to show its longest caption whole once
// chosen (the list that drops down shows every one anyway); the page grows
// with it.
void FitToCaptions(QWidget* page, QComboBox* box, const QStringList& captions) {
  box->addItems(captions);
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The box never gets narrower than it was placed. At x 96 and 180 wide its right edge plus the
  // margin gives 96 + 180 + 14 = 290, the standard page width; a caption that needs 240 raises the
  // page's minimum to 350.
  const int width = std::max(box->width(), box->sizeHint().width());
  // The captions were added only for measuring; OnInitDialog fills the box for use.
  box->clear();
  box->resize(width, box->height());
  page->setMinimumWidth(std::max(page->minimumWidth(), box->geometry().right() + 1 + kPageMargin));
}

}  // namespace

// ---------------------------------------------------------------- spin

CBkgSpin::CBkgSpin(QWidget* parent, const char* spinName, const char* editName) : QSpinBox(parent) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(editName);
  // The spin box takes ownership of the edit, which has its own object name so that both parts can
  // be found separately.
  setLineEdit(edit);
  setObjectName(spinName);
}

void CBkgSpin::stepBy(int steps) {
  // Steps closer than a quarter second apart belong to one held arrow.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // A negative lastStep_ means no step yet. A pause of more than 250 ms starts a new hold, so
  // quick single clicks count as one.
  if (lastStep_ < 0 || now - lastStep_ > 250) heldSince_ = now;
  lastStep_ = now;
  // After two seconds of holding, each step counts 25 times. With steps every 100 ms from time 0,
  // those up to 1900 ms move by 1 and the one at 2000 ms moves by 25; the base class keeps the
  // value within the range.
  const int speed = now - heldSince_ >= 2000 ? 25 : 1;
  QSpinBox::stepBy(steps * speed);
}

// ---------------------------------------------------------------- page "Fonds"

CBkgStyle::CBkgStyle(QWidget* parent) : QWidget(parent) {
  setObjectName("CBkgStyle");
  setMinimumSize(kPageSize);
  // The captions are looked up once, when the page is built, and the map keeps them ordered by
  // code.
  for (const Caption& c : kStyleTable) m_styles[c.code] = QText(c.id);
  Label(this, bkg_text::kType, nullptr, QRect(14, 18, 80, 20));
  m_type = new QComboBox(this);
  m_type->setObjectName("combo3582");
  m_type->setGeometry(96, 16, 180, 24);
  QStringList captions{QText(bkg_text::kNone)};
  for (const auto& entry : m_styles) captions << entry.second;
  FitToCaptions(this, m_type, captions);
  Label(this, bkg_text::kBaseColor, nullptr, QRect(14, 56, 140, 20));
  m_baseEdit = HiddenEdit(this, "edit3586", QRect(160, 54, 60, 22));
  m_secondLabel = Label(this, bkg_text::kSecondColor, "static3587", QRect(14, 90, 140, 20));
  m_secondEdit = HiddenEdit(this, "edit3588", QRect(160, 88, 60, 22));
  QLabel* countLabel = Label(this, bkg_text::kCount, nullptr, QRect(14, 126, 40, 20));
  // The label grows to its whole caption first, since the spin box is placed 6 pixels to the right
  // of it.
  countLabel->resize(std::max(countLabel->width(), countLabel->sizeHint().width()), countLabel->height());
  m_spinCount = new CBkgSpin(this, "spin3605", "edit3604");
  m_spinCount->setGeometry(countLabel->geometry().right() + 7, 124, 80, 24);
  // A placeholder range; OnInitDialog sets the real one from the count limit.
  m_spinCount->setRange(1, 1);
  // Both handlers ignore signals until OnInitDialog has run, so values changed while the page is
  // being set up do not count as edits.
  QObject::connect(m_type, &QComboBox::currentIndexChanged, this, [this](int) {
    if (initialised_) OnTypeChange();
  });
  QObject::connect(m_spinCount, &QSpinBox::valueChanged, this, [this](int v) {
    if (initialised_) OnDeltaposCount(v);
  });
}

QWidget* CBkgStyle::Control(int id) const {
  switch (id) {
    case 3582: return m_type;
    case 3586: return m_baseEdit;
    case 3587: return m_secondLabel;
    case 3588: return m_secondEdit;
    case 3604: return m_spinCount->Edit();
    case 3605: return m_spinCount;
    default: return nullptr;
  }
}

void CBkgStyle::SetValues(int style, COLORREF base, COLORREF second, int styleValue, unsigned count) {
  m_style = style;
  m_baseColor = base;
  m_secondColor = second;
  m_styleValue = styleValue;
  // At least 1, because GetValues clamps between 1 and this limit and std::clamp needs its bounds
  // in order.
  m_countLimit = std::max(1u, count);
}

// The return value is 1 when a style from the table is chosen and 0 for none. In the second case
// *style still holds the last code, so the caller has to look at the return value before using it.
int CBkgStyle::GetValues(int* style, COLORREF* base, COLORREF* second, int* styleValue, unsigned* count) const {
  *style = m_style;
  *base = m_baseColor;
  *second = m_secondColor;
  *styleValue = m_styleValue;
  *count = std::clamp(m_count, 1u, m_countLimit);
  return m_styleChosen;
}

// Hands over the values the page holds at this moment. Nothing is repainted here; the sheet does
// that once both pages have been connected.
void CBkgStyle::SetPreview(CPreviewBkg* preview) {
  m_preview = preview;
  if (!preview) return;
  BackgroundParams& p = preview->Params();
  p.pattern = m_style;
  p.baseColor = m_baseColor;
  p.secondColor = m_secondColor;
  p.steps = m_styleValue;
}

void CBkgStyle::OnInitDialog() {
  initialised_ = true;
  // initialised_ is already true, so without these blockers filling the box and setting the count
  // would run the handlers and mark the page modified.
  const QSignalBlocker quiet(m_type);
  const QSignalBlocker quietSpin(m_spinCount);
  m_type->clear();
  QStringList texts{QText(bkg_text::kNone)};
  for (const auto& entry : m_styles) texts << entry.second;
  FillSorted(m_type, texts);
  const auto known = m_styles.find(m_style);
  if (known != m_styles.end()) {
    m_type->setCurrentText(known->second);
    m_styleChosen = 1;
  } else {
    // An unknown code is shown as none, but m_style keeps it.
    m_styleChosen = 0;
    m_type->setCurrentText(QText(bkg_text::kNone));
  }
  // The edits are hidden, yet their geometry is valid; it becomes the area for painting and for
  // mouse hits.
  m_baseSwatch = m_baseEdit->geometry().normalized();
  m_secondSwatch = m_secondEdit->geometry().normalized();
  EnableSecondColor();
  // The limit is cut to a million before the cast, so a large unsigned value cannot turn into a
  // negative int.
  m_spinCount->setRange(1, static_cast<int>(std::min(m_countLimit, 1000000u)));
  m_spinCount->setValue(1);
  m_count = 1;
}

// Decided by the caption in the box, not by m_style, which can keep an old code while none is
// shown. Codes below 6 use one colour: a caption with code 5 gives false, one with code 6 gives
// true. The caption for none is not in the table, gets code 0 and so gives false too.
bool CBkgStyle::UsesSecondColor() const {
  if (m_type->currentIndex() < 0) return false;
  const QString text = m_type->currentText();
  if (CodeOfCaption(m_styles, text) < 6) return false;
  return text.compare(QText(bkg_text::kNone), Qt::CaseInsensitive) != 0;
}

void CBkgStyle::EnableSecondColor() {
  const bool on = UsesSecondColor();
  m_secondLabel->setEnabled(on);
  // Enabling the hidden edit shows nothing on screen; the second swatch depends on UsesSecondColor
  // when painted or clicked.
  m_secondEdit->setEnabled(on);
}

void CBkgStyle::UpdateData() {
  if (!initialised_) return;
  m_count = static_cast<unsigned>(std::max(1, m_spinCount->value()));
}

// Tells the sheet about an edit; onModified may be empty when the page is used without one.
void CBkgStyle::SetModified() {
  modified_ = true;
  if (onModified) onModified();
}

void CBkgStyle::OnTypeChange() {
  UpdateData();
  SetModified();
  if (m_type->currentIndex() >= 0) {
    const QString text = m_type->currentText();
    bool found = false;
    const int code = CodeOfCaption(m_styles, text, &found);
    if (found) {
      m_style = code;
      m_styleChosen = 1;
    } else {
      m_styleChosen = 0;  // "Aucun": the style code stays
    }
  }
  EnableSecondColor();
  // Both swatches are repainted because the second one appears or disappears with the style.
  update(m_baseSwatch.united(m_secondSwatch));
}

// The count is not one of the values OnApply sends to the preview, and changing it does not mark
// the page modified.
void CBkgStyle::OnDeltaposCount(int position) {
  m_count = static_cast<unsigned>(std::max(1, position));
}

void CBkgStyle::OnApply() {
  UpdateData();
  // The preview is set only when the sheet initialises, so applying earlier just takes over the
  // controls' values.
  if (m_preview) {
    BackgroundParams& p = m_preview->Params();
    p.pattern = m_style;
    p.steps = m_styleValue;
    p.baseColor = m_baseColor;
    p.secondColor = m_secondColor;
    m_preview->update();
  }
  update(m_baseSwatch.united(m_secondSwatch));
  modified_ = false;
}

void CBkgStyle::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  QPainter p(this);
  CDialog3d::PaintFrame(p, rect(), 6, 3);
  PaintSwatch(p, m_baseSwatch, m_baseColor);
  // mousePressEvent makes the same test, so a swatch that is not drawn cannot be clicked.
  if (UsesSecondColor()) PaintSwatch(p, m_secondSwatch, m_secondColor);
}

void CBkgStyle::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const QPoint at = e->position().toPoint();
    COLORREF* target = nullptr;
    if (m_baseSwatch.contains(at))
      target = &m_baseColor;
    else if (UsesSecondColor() && m_secondSwatch.contains(at))
      target = &m_secondColor;
    // The dialog writes straight into the page's colour, so GetValues returns it at once, while
    // the preview keeps the old one until OnApply.
    if (target && ChooseColor(this, target)) {
      SetModified();
      update(m_baseSwatch.united(m_secondSwatch));
    }
  }
  QWidget::mousePressEvent(e);
}

// ---------------------------------------------------------------- page "Effets"

CEffectBkg::CEffectBkg(QWidget* parent) : QWidget(parent) {
  setObjectName("CEffectBkg");
  setMinimumSize(kPageSize);
  for (const Caption& c : kEffectTable) m_effects[c.code] = QText(c.id);
  Label(this, bkg_text::kEffect, nullptr, QRect(14, 18, 80, 20));
  m_effectBox = new QComboBox(this);
  m_effectBox->setObjectName("combo3591");
  m_effectBox->setGeometry(96, 16, 180, 24);
  QStringList effects;
  for (const auto& entry : m_effects) effects << entry.second;
  FitToCaptions(this, m_effectBox, effects);
  Label(this, bkg_text::kGrain, nullptr, QRect(14, 56, 80, 20));
  m_spinGrain = new CBkgSpin(this, "spin3598", "edit3597");
  m_spinGrain->setGeometry(96, 54, 80, 24);
  // The same limits are used for clamping in OnInitDialog, so a stored value and its spin box
  // agree.
  m_spinGrain->setRange(1, kMaxGrain);
  m_widthLabel = Label(this, bkg_text::kWidth, "static3599", QRect(14, 92, 80, 20));
  m_spinWidth = new CBkgSpin(this, "spin3601", "edit3600");
  m_spinWidth->setGeometry(96, 90, 80, 24);
  m_spinWidth->setRange(1, kMaxWandWidth);
  m_colorLabel = Label(this, bkg_text::kWandColor, "static3593", QRect(14, 128, 80, 20));
  m_swatchEdit = HiddenEdit(this, "edit3594", QRect(96, 126, 60, 22));
  QObject::connect(m_effectBox, &QComboBox::currentIndexChanged, this, [this](int) {
    if (initialised_) OnEffectChange();
  });
  // The spin boxes change only the shown copies; m_grain and m_wandWidth follow in OnOK.
  QObject::connect(m_spinGrain, &QSpinBox::valueChanged, this, [this](int v) {
    if (!initialised_) return;
    m_grainShown = static_cast<unsigned>(v);
    SetModified();
  });
  QObject::connect(m_spinWidth, &QSpinBox::valueChanged, this, [this](int v) {
    if (!initialised_) return;
    m_widthShown = v;
    SetModified();
  });
}

QWidget* CEffectBkg::Control(int id) const {
  switch (id) {
    case 3591: return m_effectBox;
    case 3593: return m_colorLabel;
    case 3594: return m_swatchEdit;
    case 3597: return m_spinGrain->Edit();
    case 3598: return m_spinGrain;
    case 3599: return m_widthLabel;
    case 3600: return m_spinWidth->Edit();
    case 3601: return m_spinWidth;
    default: return nullptr;
  }
}

// Values are stored as given; the limits are applied in OnInitDialog, so a page that is never
// opened returns them unchanged.
void CEffectBkg::SetValues(int effect, int grain, int effectA, int effectB, int effectC, int wandWidth,
                           COLORREF wandColor) {
  m_effect = effect;
  m_grain = grain;
  m_effectA = effectA;
  m_effectB = effectB;
  m_effectC = effectC;
  m_wandWidth = wandWidth;
  m_wandColor = wandColor;
}

void CEffectBkg::GetValues(int* effect, int* grain, int* effectA, int* effectB, int* effectC, int* wandWidth,
                           COLORREF* wandColor) const {
  *effect = m_effect;
  *grain = m_grain;
  *effectA = m_effectA;
  *effectB = m_effectB;
  *effectC = m_effectC;
  *wandWidth = m_wandWidth;
  *wandColor = m_wandColor;
}

// Connects the preview and gives it the stored values, not the shown copies that OnApply uses.
void CEffectBkg::SetPreview(CPreviewBkg* preview) {
  m_preview = preview;
  if (!preview) return;
  BackgroundParams& p = preview->Params();
  p.effect = m_effect;
  p.grain = m_grain;
  p.effectParam = m_effectA;
  p.keyFlag = m_effectB;
  p.keyColor = m_effectC;
  p.wandWidth = m_wandWidth;
  p.wandColor = m_wandColor;
}

void CEffectBkg::OnInitDialog() {
  initialised_ = true;
  m_swatch = m_swatchEdit->geometry().normalized();
  // As on the style page, the blockers keep the setup from being taken for edits.
  const QSignalBlocker quiet(m_effectBox);
  const QSignalBlocker quietGrain(m_spinGrain);
  const QSignalBlocker quietWidth(m_spinWidth);
  m_effectBox->clear();
  QStringList texts;
  for (const auto& entry : m_effects) texts << entry.second;
  FillSorted(m_effectBox, texts);
  const auto known = m_effects.find(m_effect);
  if (known != m_effects.end()) {
    m_effectBox->setCurrentText(known->second);
  } else {
    m_effectBox->setCurrentText(QText(bkg_text::kNoEffect));
    // Unlike the style page, which keeps an unknown code, this page replaces it with 1000.
    m_effect = 1000;
  }
  // Values from outside are brought into range before they reach the spin boxes: a width of 0
  // becomes 1, a grain of 400 becomes 256.
  m_wandWidth = std::clamp(m_wandWidth, 1, kMaxWandWidth);
  m_grain = std::clamp(m_grain, 1, kMaxGrain);
  m_widthShown = m_wandWidth;
  m_grainShown = static_cast<unsigned>(m_grain);
  m_spinWidth->setValue(m_widthShown);
  m_spinGrain->setValue(static_cast<int>(m_grainShown));
  EnableWand(IsWandEffect());
  update(m_swatch);
}

bool CEffectBkg::IsWandEffect() const {
  if (m_effectBox->currentIndex() < 0) return false;
  const QString text = m_effectBox->currentText();
  // Compares captions rather than m_effect, because OnEffectChange calls this before it stores the
  // new code.
  for (int code : kWandEffects)
    if (m_effects.at(code).compare(text, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The colour label's enabled state doubles as the flag for the swatch: paintEvent and
// mousePressEvent read it, so it must be switched together with the width controls.
void CEffectBkg::EnableWand(bool on) {
  m_widthLabel->setEnabled(on);
  m_colorLabel->setEnabled(on);
  m_spinWidth->setEnabled(on);
  m_spinWidth->Edit()->setEnabled(on);
}

// Reads the spin boxes directly, so the shown copies are right even if no change signal came.
void CEffectBkg::UpdateData() {
  if (!initialised_) return;
  m_widthShown = m_spinWidth->value();
  m_grainShown = static_cast<unsigned>(m_spinGrain->value());
}

void CEffectBkg::SetModified() {
  modified_ = true;
  if (onModified) onModified();
}

void CEffectBkg::OnEffectChange() {
  UpdateData();
  if (m_effectBox->currentIndex() < 0) return;
  bool found = false;
  const int code = CodeOfCaption(m_effects, m_effectBox->currentText(), &found);
  // A text without a code leaves the effect, the wand controls and the modified state as they
  // were.
  if (!found) return;
  EnableWand(IsWandEffect());
  m_effect = code;
  SetModified();
  update(m_swatch);
}

// Sends the shown copies to the preview, then lets OnOK store them, so after applying, the preview
// and GetValues agree.
void CEffectBkg::OnApply() {
  UpdateData();
  if (m_preview) {
    BackgroundParams& p = m_preview->Params();
    p.effect = m_effect;
    p.wandColor = m_wandColor;
    p.wandWidth = m_widthShown;
    p.grain = static_cast<int>(m_grainShown);
    p.effectParam = m_effectA;
    p.keyColor = m_effectC;
    p.keyFlag = m_effectB;
    m_preview->update();
  }
  update(m_swatch);
  OnOK();
}

// The point where the shown grain and width become the page's stored values; until then GetValues
// returns the earlier ones.
void CEffectBkg::OnOK() {
  UpdateData();
  m_grain = static_cast<int>(m_grainShown);
  m_wandWidth = m_widthShown;
  modified_ = false;
}

void CEffectBkg::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  QPainter p(this);
  CDialog3d::PaintFrame(p, rect(), 6, 3);
  if (m_colorLabel->isEnabled()) PaintSwatch(p, m_swatch, m_wandColor);
}

void CEffectBkg::mousePressEvent(QMouseEvent* e) {
  // The conditions run left to right, so the colour dialog opens only for a left click on a
  // visible swatch, and cancelling it changes nothing.
  if (e->button() == Qt::LeftButton && m_colorLabel->isEnabled() && m_swatch.contains(e->position().toPoint()) &&
      ChooseColor(this, &m_wandColor)) {
    SetModified();
    update(m_swatch);
  }
  QWidget::mousePressEvent(e);
}

// ---------------------------------------------------------------- the sheet

CBkgSheet::CBkgSheet(QWidget* parent) : QDialog(parent) {
  setObjectName("CBkgSheet");
  setWindowTitle(QText(bkg_text::kCaption));
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabs");
  m_style = new CBkgStyle;
  m_effectPage = new CEffectBkg;
  // addTab makes the tab widget the owner of the page, which is why the pages are created without
  // a parent.
  tabs_->addTab(m_style, QText(bkg_text::kStylePage));
  tabs_->addTab(m_effectPage, QText(bkg_text::kEffectPage));
  m_preview = new CPreviewBkg(this);
  m_preview->setObjectName("preview4096");
  // The preview stays hidden until OnInitDialog has widened the sheet to make room for it.
  m_preview->hide();

  constexpr int margin = 8, buttonW = 84, buttonH = 26;
  const QSize pages = m_style->minimumSize().expandedTo(m_effectPage->minimumSize());
  // The tabs get at least the larger page's size plus room for their frame and the tab bar, since
  // the pages may have grown to fit their captions.
  const QSize tabsSize = tabs_->sizeHint().expandedTo(pages + QSize(8, 40));
  tabs_->setGeometry(margin, margin, tabsSize.width(), tabsSize.height());
  pagesWidth_ = margin + tabsSize.width() + margin;
  const int buttonsY = margin + tabsSize.height() + margin;
  auto button = [this](unsigned text, const char* name, int x, int y) {
    auto* b = new QPushButton(QText(text), this);
    b->setObjectName(name);
    b->setGeometry(x, y, buttonW, buttonH);
    return b;
  };
  // The buttons are laid out from the right edge with gaps of 6. If the tabs are 298 wide,
  // pagesWidth_ is 314 and right is 306, which puts Apply at 222, Cancel at 132 and OK at 42.
  const int right = pagesWidth_ - margin;
  apply_ = button(bkg_text::kApply, "apply", right - buttonW, buttonsY);
  QPushButton* cancel = button(bkg_text::kCancel, "cancel", right - 2 * buttonW - 6, buttonsY);
  QPushButton* ok = button(bkg_text::kOk, "ok", right - 3 * buttonW - 12, buttonsY);
  ok->setDefault(true);
  apply_->setEnabled(false);
  setFixedSize(pagesWidth_, buttonsY + buttonH + margin);

  connect(ok, &QPushButton::clicked, this, &CBkgSheet::accept);
  connect(cancel, &QPushButton::clicked, this, &CBkgSheet::reject);
  connect(apply_, &QPushButton::clicked, this, [this] { OnApplyNow(); });
  // Connected after the tabs were added, so the signal for the first tab is not received;
  // OnInitDialog initialises that page instead.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { PageShown(index); });
  // Any change on a page makes Apply available.
  m_style->onModified = [this] { apply_->setEnabled(true); };
  m_effectPage->onModified = [this] { apply_->setEnabled(true); };
}

void CBkgSheet::SetBackground(int style, COLORREF base, COLORREF second, int styleValue, int effect, int grain,
                              int effectA, int sheetA, int sheetB, int effectB, int effectC, int wandWidth,
                              COLORREF wandColor, int rop, int countLimit) {
  // The limit is raised to 1 before the cast; a -1 cast directly would become a huge unsigned
  // number.
  m_style->SetValues(style, base, second, styleValue, static_cast<unsigned>(std::max(1, countLimit)));
  m_effectPage->SetValues(effect, grain, effectA, effectB, effectC, wandWidth, wandColor);
  // No page edits these three values; the sheet keeps them for the preview and returns them
  // unchanged.
  m_sheetA = sheetA;
  m_sheetB = sheetB;
  m_rop = rop;
  m_preview->SetParameters(style, base, second, styleValue, effect, grain, effectA, sheetA, sheetB, effectB, effectC,
                           wandWidth, wandColor, static_cast<DWORD>(rop));
}

// Fills all outputs from the sheet and both pages and passes on the style page's result, 0 when no
// style is chosen. All pointers must be valid.
int CBkgSheet::GetBackground(int* style, COLORREF* base, COLORREF* second, int* styleValue, int* effect, int* grain,
                             int* effectA, int* sheetA, int* sheetB, int* effectB, int* effectC, int* wandWidth,
                             COLORREF* wandColor, int* rop, int* count) const {
  *sheetA = m_sheetA;
  *sheetB = m_sheetB;
  *rop = m_rop;
  m_effectPage->GetValues(effect, grain, effectA, effectB, effectC, wandWidth, wandColor);
  unsigned n = 1;
  const int chosen = m_style->GetValues(style, base, second, styleValue, &n);
  *count = static_cast<int>(n);
  return chosen;
}

void CBkgSheet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A show event comes each time the sheet is shown again; the flag keeps it from being widened by
  // another 100 pixels.
  if (!initialised_) OnInitDialog();
}

void CBkgSheet::OnInitDialog() {
  initialised_ = true;
  PageShown(tabs_->currentIndex());
  const int w = width();
  // The extra 100 pixels hold the 50-pixel preview with 25 on either side: a sheet 314 wide
  // becomes 414 and the preview starts at 339.
  setFixedSize(w + 100, height());
  m_preview->setGeometry(w + 25, 25, 50, 50);
  m_preview->show();
  const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
  // Centres the sheet over the parent's window, or on the screen's free area when there is no
  // parent.
  const QRect area = over ? over->geometry() : (screen() ? screen()->availableGeometry() : QRect());
  if (area.isValid()) move(area.center() - rect().center());
  // Done after PageShown, so the page on view has already brought its values into range before
  // they reach the preview.
  m_style->SetPreview(m_preview);
  m_effectPage->SetPreview(m_preview);
  m_preview->update();
}

void CBkgSheet::SetActivePage(int index) {
  tabs_->setCurrentIndex(index);
  // setCurrentIndex sends no signal when the tab is already current, so the page is initialised
  // here as well; PageShown does nothing the second time.
  PageShown(index);
}

// Each page is initialised once, on first view. Running it again would refill the boxes and, on
// the style page, set the count back to 1.
void CBkgSheet::PageShown(int index) {
  if (index == 0 && !m_style->Initialised()) m_style->OnInitDialog();
  if (index == 1 && !m_effectPage->Initialised()) m_effectPage->OnInitDialog();
}

void CBkgSheet::OnApplyNow() {
  // A page that was never opened has empty controls; skipping it keeps the values it got from
  // SetBackground.
  if (m_style->Initialised()) m_style->OnApply();
  if (m_effectPage->Initialised()) m_effectPage->OnApply();
  apply_->setEnabled(false);
}

void CBkgSheet::accept() {
  // Applying comes first because the grain and wand width reach the values GetBackground returns
  // only through the page's OnApply.
  OnApplyNow();
  QDialog::accept();
}

}  // namespace pavrino::app
