/*
 * Shows image effects on a preview and hands the chosen settings back to the caller.
 * EffectPreviewDialog keeps an untouched source_ and a working_ copy: control handlers mostly just
 * ask for a repaint, and the paint reads the controls, copies source_ to working_, runs the effect
 * chain on it and draws the part the zoom shows. CEffectsSpeciaux and CFiltreBitmap build on that,
 * while CDlgOilyField paints five zone values side by side and CNoise has no picture. An image has
 * to be set before the dialog runs for anything to be drawn, and the settings are read once it was
 * accepted.
 */
#include "app/bitmap/raster_effect_dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/gfx/qt_surface.h"
#include "platform/message.h"
#include "raster/tools/raster_tool.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

// A typed amount as a slider position: beyond the slider's range it stands at
// the end it lies beyond, never a wrapped-round number.
int SliderPosition(const QSlider* slider, double position) {
  // NaN passes through std::clamp unchanged and converting it to int is undefined, so it is caught
  // first. The clamp is done on doubles for the same reason: a typed saturation of 500 arrives as
  // 5000 and stands at 1000.
  if (std::isnan(position)) return slider->minimum();
  return static_cast<int>(
      std::clamp(std::trunc(position), double(slider->minimum()), double(slider->maximum())));
}

QRect ToQ(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// QRect::right() is left + width - 1, while the right edge of a CRect lies one past the last
// pixel, so the edge is computed from the width: left 10 and width 5 give 15, not 14.
CRect FromQ(const QRect& r) { return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }

// A hidden widget that keeps its place in the layout: it marks where the
// dialog paints a preview.
QWidget* MakePlaceholder(QWidget* parent, const char* id, int w, int h) {
  auto* w0 = new QWidget(parent);
  w0->setObjectName(id);
  w0->setFixedSize(w, h);
  QSizePolicy policy = w0->sizePolicy();
  // A hidden widget normally gives up its room in the layout. Keeping it means its geometry is
  // still valid, and PreviewRect and FitPreviews take the preview positions from there.
  policy.setRetainSizeWhenHidden(true);
  w0->setSizePolicy(policy);
  w0->setEnabled(false);
  // Hidden, so that the widget does not cover what the dialog paints in its place.
  w0->hide();
  return w0;
}

QLineEdit* MakeEdit(QWidget* parent, const char* id, int width = 60) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(id);
  e->setFixedWidth(width);
  return e;
}

QPushButton* MakeButton(QWidget* parent, const char* id, unsigned text, bool checkable = false) {
  auto* b = new QPushButton(QText(text), parent);
  b->setObjectName(id);
  b->setCheckable(checkable);
  // Keeps Enter for the one button a dialog makes its default; otherwise the button with the focus
  // would take it.
  b->setAutoDefault(false);
  return b;
}

// A number typed in a box: true with the value when it reads as one.
bool ReadInt(const QLineEdit* e, int& out) {
  // out is written only on success, so a caller can pass a variable that already holds the last
  // good value. Text such as 12.5 or a number too large for an int counts as unreadable.
  bool ok = false;
  const int v = e->text().trimmed().toInt(&ok);
  if (ok) out = v;
  return ok;
}

// Like ReadInt, leaves out alone when the text is no number. CFiltreBitmap::ReadControls counts on
// this, as it passes the settings themselves.
bool ReadDouble(const QLineEdit* e, double& out) {
  const auto v = TypedNumber(e->text());
  if (v) out = *v;
  return v.has_value();
}

// What a box takes: a whole number or any number, within a range or not.
struct BoxRule {
  // low and high are looked at only when ranged is set, and both ends belong to the range.
  bool integer = true;
  bool ranged = false;
  int low = 0, high = 0;
};

// The standard message for a box whose text the dialog cannot take, or ""
// when it reads as a number of its kind within its range.
std::string Refusal(const QLineEdit* e, const BoxRule& rule) {
  // Checks the text only and stores nothing; callers run ReadControls for that. With kDepthRule,
  // 1000 passes, 1001 gets the range message and an empty box gets the plain one.
  double v = 0;
  bool ok = false;
  if (rule.integer) {
    int i = 0;
    ok = ReadInt(e, i);
    v = i;
  } else {
    ok = ReadDouble(e, v);
  }
  if (!ok) return AppText(kStrEnterNumber);
  if (rule.ranged && (v < rule.low || v > rule.high))
    return EnterNumberBetween(std::to_string(rule.low), std::to_string(rule.high));
  return {};
}

constexpr BoxRule kDepthRule{true, true, 0, 1000};
constexpr BoxRule kSizeRule{true, false, 0, 0};
constexpr BoxRule kSharpenRule{false, true, -100, 100};
constexpr BoxRule kAmountRule{false, false, 0, 0};

// The pixels (rows from the bottom) of a picture shown in a preview
// rectangle, clipped to the outlines mapped there.
void PaintPicture(QPainter& p, const RasterImage& image, const CRect& preview, const CRect& source,
                  const effects::PreviewClip& clip) {
  // Draws nothing without pixels or without room to put them.
  if (!image.IsAllocated() || preview.IsRectEmpty()) return;
  // The clip set below must not outlive this picture, because CDlgOilyField paints five of them
  // with one painter.
  p.save();
  if (!clip.empty()) {
    QPainterPath path;
    // With the odd-even rule an outline lying inside another one cuts a hole in it.
    path.setFillRule(Qt::OddEvenFill);
    // k runs on across the outlines, as clip.points holds them end to end: counts of 4 and 3 take
    // points 0 to 3 and then 4 to 6. The size check ends an outline early when there are fewer
    // points than the counts promise.
    size_t k = 0;
    for (int count : clip.counts) {
      QPolygon poly;
      for (int i = 0; i < count && k < clip.points.size(); ++i, ++k) poly << QPoint(clip.points[k].x, clip.points[k].y);
      path.addPolygon(poly);
      path.closeSubpath();
    }
    p.setClipPath(path);
  }
  const QImage picture = ToQImage(image);
  const int h = image.Height();
  // Rows of the source count from the bottom; the picture's from the top.
  const QRectF from(source.left, h - source.bottom, source.Width(), source.Height());
  p.drawImage(QRectF(ToQ(preview)), picture, from);
  p.restore();
}

// The two-step sunken border around a preview.
void PaintPreviewBorder(QPainter& p, const CRect& preview) {
  if (preview.IsRectEmpty()) return;
  QRect r = ToQ(preview).adjusted(-1, -1, 0, 0);
  // Draws one frame in two colours, the left and top sides in the first and the other two in the
  // second. Dark over light makes the picture look sunken.
  auto edge = [&](const QRect& q, QColor topLeft, QColor bottomRight) {
    p.setPen(topLeft);
    p.drawLine(q.topLeft(), q.topRight());
    p.drawLine(q.topLeft(), q.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(q.bottomLeft(), q.bottomRight());
    p.drawLine(q.topRight(), q.bottomRight());
  };
  edge(r, Qt::black, QColor(128, 128, 128));
  edge(r.adjusted(-1, -1, 1, 1), QColor(128, 128, 128), Qt::white);
}

}  // namespace

// ---------------------------------------------------------------- up-down

CUpDown::CUpDown(QWidget* parent) : QWidget(parent) {
  // Two arrow buttons that report a step of 1 or -1 and keep no value; the dialog that owns the
  // control decides on range and wrapping. With auto-repeat a button held down goes on emitting
  // clicked, and so goes on stepping.
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  up_->setAutoRepeat(true);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  down_->setAutoRepeat(true);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(up_);
  l->addWidget(down_);
  connect(up_, &QToolButton::clicked, this, [this] { emit Stepped(1); });
  connect(down_, &QToolButton::clicked, this, [this] { emit Stepped(-1); });
}

// ------------------------------------------------------- preview dialogs

EffectPreviewDialog::EffectPreviewDialog(QWidget* parent, int frameLines)
    : FramedDialog(parent, frameLines, 3), placeholder_(MakePlaceholder(this, "3168", 260, 260)) {}

// Takes two copies of the image, so the caller's image is not changed by the preview. An image
// without pixels is ignored and whatever was set before stays.
void EffectPreviewDialog::SetSource(const RasterImage& image) {
  if (!image.IsAllocated()) return;
  effects::CopyBottomUp(image, source_);
  effects::CopyBottomUp(image, working_);
}

// The outlines are added to those already held, not put in their place. They are taken only along
// with a usable image.
void EffectPreviewDialog::SetSourceWithOutlines(const RasterImage& image, const effects::Outlines& outlines) {
  if (!image.IsAllocated()) return;
  outlines_.insert(outlines_.end(), outlines.begin(), outlines.end());
  SetSource(image);
}

// Runs the effect chain on the image passed in rather than on the preview. The outlines are
// dropped first, so the chain works without them, and the preview is no longer clipped afterwards.
void EffectPreviewDialog::ApplyToImage(RasterImage& image) {
  outlines_.clear();
  if (image.IsAllocated()) RunChain(image);
}

// Frees both copies and the outlines. After this the dialog paints only its frame, since
// paintEvent stops when working_ is empty.
void EffectPreviewDialog::ReleaseImages() {
  working_.Free();
  source_.Free();
  outlines_.clear();
}

// Fits the picture into the placeholder's frame. The placeholder is a direct child of the dialog,
// so its geometry is in dialog coordinates already. Empty when there is no image.
CRect EffectPreviewDialog::PreviewRect() const {
  if (!working_.IsAllocated()) return CRect(0, 0, 0, 0);
  return effects::FitImageInFrame(FromQ(placeholder_->geometry()), working_.Width(), working_.Height());
}

// Only schedules a paint, which is why handlers may call it before they have finished storing a
// setting. The two extra pixels on each side take in the border.
void EffectPreviewDialog::RedrawPreview() { update(ToQ(PreviewRect()).adjusted(-2, -2, 2, 2)); }

// Goes back to the unzoomed picture. Clearing skipRender_ matters when a zoom click has asked for
// the next render to be left out: the settings may have changed since, and the next paint then has
// to compute the picture.
void EffectPreviewDialog::ResetZoom() {
  zoom_.Reset();
  skipRender_ = false;
}

// Starts from source_ each time, so effects do not pile up from one paint to the next. The
// controls are read here and not only in their handlers, so the boxes must show the current
// settings whenever a paint can come.
void EffectPreviewDialog::RenderPreview() {
  ReadControls();
  if (!source_.IsAllocated()) return;
  working_ = source_;
  RunChain(working_);
  ++renders_;
}

// Renders and draws in one go. A paint caused by a zoom click reuses the pixels in working_; any
// other paint, even one for a window that was uncovered, runs the effect chain again.
void EffectPreviewDialog::paintEvent(QPaintEvent* e) {
  FramedDialog::paintEvent(e);
  if (!working_.IsAllocated()) return;
  QPainter p(this);
  const CRect preview = PreviewRect();
  PaintPreviewBorder(p, preview);
  // The flag holds for a single paint.
  if (skipRender_)
    skipRender_ = false;
  else
    RenderPreview();
  const int w = working_.Width(), h = working_.Height();
  PaintPicture(p, working_, preview, zoom_.SourceRect(w, h), effects::MapOutlines(outlines_, preview, w, h, zoom_));
}

// Left and right clicks on the preview change the zoom. The click is passed on to the base class
// in either case.
void EffectPreviewDialog::mousePressEvent(QMouseEvent* e) {
  const CPoint at(e->position().toPoint().x(), e->position().toPoint().y());
  const CRect preview = PreviewRect();
  bool changed = false;
  if (e->button() == Qt::LeftButton)
    changed = zoom_.LeftPress(at, preview, working_.Width(), working_.Height());
  else if (e->button() == Qt::RightButton)
    changed = zoom_.RightPress(at, preview);
  if (changed) {
    // A zoom shows other parts of the same pixels, so the effects need not be computed again.
    skipRender_ = true;
    RedrawPreview();
  }
  FramedDialog::mousePressEvent(e);
}

// Tells whether a box may be used. On a refusal it shows the message, at most one per mistake, and
// puts the user back in the box with its text selected; the caller then has to stop. applying is
// true when the question comes from the Apply button.
bool EffectPreviewDialog::Takes(QLineEdit* box, const std::string& refusal, bool applying) {
  if (refusal.empty()) return true;
  // The message box takes the focus from the box, which is then left again.
  if (saying_) return false;
  // Enter in a box, or a click on Apply, leaves the box and then applies:
  // the box has had its message an instant ago, and one is enough.
  const bool saidJustNow = applying && box == saidBox_ && saidAt_.isValid() && saidAt_.elapsed() < 500;
  // saidAt_ starts after the message box was closed, so the half second is counted from then and
  // not from the moment the message appeared. The focus goes back to the box even when the message
  // is left out.
  if (!saidJustNow) {
    saying_ = true;
    AfxMessageBox(CString::FromUtf8(refusal), MB_OK | MB_ICONEXCLAMATION);
    saying_ = false;
  }
  saidBox_ = box;
  saidAt_.start();
  box->setFocus();
  box->selectAll();
  return false;
}

// Cancelling gives up the images at once. An accepted dialog keeps them until ReleaseImages is
// called.
void EffectPreviewDialog::reject() {
  ReleaseImages();
  FramedDialog::reject();
}

// ------------------------------------------------------- special effects

CEffectsSpeciaux::CEffectsSpeciaux(QWidget* parent) : EffectPreviewDialog(parent, 8) {
  setWindowTitle(QText(effect_text::kEffectsCaption));
  direction_ = new QComboBox(this);
  direction_->setObjectName("3413");
  // The eight direction texts have consecutive ids, and the index in the list is the value stored
  // in embossDirection.
  for (unsigned i = 0; i < 8; ++i) direction_->addItem(QText(effect_text::kDirections + i));
  depth_ = MakeEdit(this, "3414");
  emboss_ = MakeButton(this, "3415", effect_text::kEmboss, true);
  softenSize_ = MakeEdit(this, "3416");
  soften_ = MakeButton(this, "3417", effect_text::kSoften, true);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("3418");
  // The slider counts tenths of a percent, so this is -100.0 to 100.0, the same range as
  // kSharpenRule.
  slider_->setRange(-1000, 1000);
  sharpen_ = MakeEdit(this, "3419");
  noiseSize_ = MakeEdit(this, "3420");
  noise_ = MakeButton(this, "3421", effect_text::kNoiseReduction, true);
  grey_ = MakeButton(this, "3422", effect_text::kGrey, true);
  contrast_ = MakeButton(this, "3423", effect_text::kContrastStretch, true);
  auto* reset = MakeButton(this, "2008", effect_text::kReset);
  auto* apply = MakeButton(this, "1", effect_text::kApply);
  apply->setDefault(true);
  auto* cancel = MakeButton(this, "2", effect_text::kCancel);

  auto group = [this](const char* id, unsigned title) {
    auto* g = new QGroupBox(QText(title), this);
    g->setObjectName(id);
    return g;
  };
  auto* embossBox = group("3731", effect_text::kEmboss);
  auto* eb = new QGridLayout(embossBox);
  eb->addWidget(direction_, 0, 0, 1, 2);
  eb->addWidget(new QLabel(QText(effect_text::kDepth), this), 1, 0);
  eb->addWidget(depth_, 1, 1);
  eb->addWidget(emboss_, 2, 0, 1, 2);
  auto* softenBox = group("3732", effect_text::kSoften);
  auto* sb = new QGridLayout(softenBox);
  sb->addWidget(new QLabel(QText(effect_text::kSize), this), 0, 0);
  sb->addWidget(softenSize_, 0, 1);
  sb->addWidget(soften_, 1, 0, 1, 2);
  auto* sharpenBox = group("3733", effect_text::kSharpen);
  auto* shb = new QGridLayout(sharpenBox);
  shb->addWidget(slider_, 0, 0, 1, 2);
  shb->addWidget(sharpen_, 1, 0);
  auto* percent = new QLabel(QText(effect_text::kPercent), this);
  percent->setObjectName("3651");
  shb->addWidget(percent, 1, 1);
  auto* noiseBox = group("3734", effect_text::kNoiseReduction);
  auto* nb = new QGridLayout(noiseBox);
  nb->addWidget(new QLabel(QText(effect_text::kSize), this), 0, 0);
  nb->addWidget(noiseSize_, 0, 1);
  nb->addWidget(noise_, 1, 0, 1, 2);

  auto* controls = new QVBoxLayout;
  controls->addWidget(embossBox);
  controls->addWidget(softenBox);
  controls->addWidget(sharpenBox);
  controls->addWidget(noiseBox);
  controls->addWidget(grey_);
  controls->addWidget(contrast_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(cancel);
  auto* top = new QHBoxLayout;
  top->addLayout(controls);
  top->addWidget(Placeholder(), 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  // Comes before the connections, so filling the controls for the first time runs no handler.
  FillControls();

  // Direction and depth matter only while emboss is on, so a change to them is stored but costs no
  // new render otherwise.
  connect(direction_, &QComboBox::activated, this, [this] {
    ReadControls();
    if (fx_.emboss) RedrawPreview();
  });
  connect(depth_, &QLineEdit::editingFinished, this, [this] {
    if (!Takes(depth_, Refusal(depth_, kDepthRule))) return;
    ReadControls();
    if (fx_.emboss) RedrawPreview();
  });
  for (QPushButton* b : {emboss_, soften_, grey_, contrast_})
    connect(b, &QPushButton::clicked, this, [this] {
      ReadControls();
      RedrawPreview();
    });
  connect(softenSize_, &QLineEdit::textChanged, this, [this] {
    // Read on every change: a text that is no number is said at once.
    Takes(softenSize_, Refusal(softenSize_, kSizeRule));
    // Runs even after a refusal. ReadControls skips a size it cannot read, so the preview goes on
    // with the last good one.
    ReadControls();
    if (fx_.soften) RedrawPreview();
  });
  connect(slider_, &QSlider::valueChanged, this, [this](int p) { OnSlider(p); });
  connect(sharpen_, &QLineEdit::editingFinished, this, [this] { OnSharpenBoxLeft(); });
  connect(noiseSize_, &QLineEdit::editingFinished, this, [this] { OnNoiseSizeLeft(); });
  connect(noise_, &QPushButton::clicked, this, [this] { OnNoiseClicked(); });
  connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
  connect(apply, &QPushButton::clicked, this, [this] {
    // A value the dialog cannot take keeps it open, its box to be typed again.
    if (!Takes(depth_, Refusal(depth_, kDepthRule), true) ||
        !Takes(softenSize_, Refusal(softenSize_, kSizeRule), true) ||
        !Takes(sharpen_, Refusal(sharpen_, kSharpenRule), true) ||
        !Takes(noiseSize_, Refusal(noiseSize_, kSizeRule), true))
      return;
    ReadControls();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Writes the settings into the controls, except for the slider, which callers place themselves.
void CEffectsSpeciaux::FillControls() {
  // Setting the text of softenSize_ raises textChanged, whose handler calls ReadControls. In the
  // middle of a reset that would read the old sharpen text and the old check marks back into fx_
  // and undo part of it.
  const QSignalBlocker b1(direction_), b2(softenSize_), b3(slider_);
  direction_->setCurrentIndex(fx_.embossDirection);
  depth_->setText(QString::number(fx_.embossDepth));
  emboss_->setChecked(fx_.emboss);
  softenSize_->setText(QString::number(fx_.softenSize));
  soften_->setChecked(fx_.soften);
  sharpen_->setText(LanguageNumber(fx_.sharpen, 6));
  noiseSize_->setText(QString::number(fx_.noiseSize));
  noise_->setChecked(fx_.noise);
  grey_->setChecked(fx_.grey);
  contrast_->setChecked(fx_.contrast);
}

// Takes the controls into fx_ without any message, since it also runs during a paint. The handlers
// do the complaining through Takes.
void CEffectsSpeciaux::ReadControls() {
  // The index is -1 when no entry is chosen; that counts as direction 0.
  fx_.embossDirection = std::max(0, direction_->currentIndex());
  int v = 0;
  // Values out of range or unreadable keep the last good one.
  if (ReadInt(depth_, v) && v >= 0 && v <= 1000) fx_.embossDepth = v;
  fx_.emboss = emboss_->isChecked();
  if (ReadInt(softenSize_, v) && v >= 1) fx_.softenSize = v;
  fx_.soften = soften_->isChecked();
  double d = 0;
  if (ReadDouble(sharpen_, d) && d >= -100 && d <= 100) fx_.sharpen = d;
  // A noise size below 1 is raised to 1, whereas the soften size above keeps its former value in
  // that case: 0 typed in both gives noise size 1 and an unchanged soften size.
  if (ReadInt(noiseSize_, v)) fx_.noiseSize = std::max(1, v);
  fx_.noise = noise_->isChecked();
  fx_.grey = grey_->isChecked();
  fx_.contrast = contrast_->isChecked();
}

// Position 125 stands for 12.5 percent. The new amount has to reach the box through FillControls,
// because the coming paint reads the box and would otherwise bring the old amount back.
void CEffectsSpeciaux::OnSlider(int position) {
  const double amount = position / 10.0;
  if (amount != fx_.sharpen) {
    fx_.sharpenTouched = true;
    RedrawPreview();
  }
  fx_.sharpen = amount;
  FillControls();
}

// Takes over an amount typed in the sharpen box. When it was 0 and still is, sharpenTouched is
// cleared and nothing is redrawn, so merely passing through the box does not count as a change.
void CEffectsSpeciaux::OnSharpenBoxLeft() {
  if (!Takes(sharpen_, Refusal(sharpen_, kSharpenRule))) return;
  const double old = fx_.sharpen;
  ReadControls();
  if (old == 0 && fx_.sharpen == 0) {
    fx_.sharpenTouched = false;
    return;
  }
  {
    // With its signal let through, the slider would run OnSlider and round the typed amount to its
    // own steps: 12.37 puts it at 123, which would come back as 12.3.
    const QSignalBlocker block(slider_);
    slider_->setValue(SliderPosition(slider_, fx_.sharpen * 10));
  }
  fx_.sharpenTouched = true;
  RedrawPreview();
}

void CEffectsSpeciaux::OnNoiseSizeLeft() {
  if (!Takes(noiseSize_, Refusal(noiseSize_, kSizeRule))) return;
  ReadControls();
  // Shows the size really used, for instance 1 after 0 was typed.
  noiseSize_->setText(QString::number(fx_.noiseSize));
  if (fx_.noise) RedrawPreview();
}

// Noise reduction is not offered for a picture of 8 bits per pixel or less: the button springs
// back and the setting stays off. Without an image there is nothing to check and the click is
// taken.
void CEffectsSpeciaux::OnNoiseClicked() {
  if (Working().IsAllocated() && Working().BitsPerPixel() <= 8) {
    noise_->setChecked(false);
    fx_.noise = false;
    return;
  }
  ReadControls();
  RedrawPreview();
}

// Puts settings, controls and zoom back to the start. The slider is moved separately because
// FillControls leaves it alone.
void CEffectsSpeciaux::Reset() {
  fx_.Reset();
  {
    const QSignalBlocker block(slider_);
    slider_->setValue(0);
  }
  FillControls();
  ResetZoom();
  RedrawPreview();
}

// ------------------------------------------------------ colour adjustment

CFiltreBitmap::CFiltreBitmap(QWidget* parent) : EffectPreviewDialog(parent, 12) {
  setWindowTitle(QText(effect_text::kColourCaption));
  // The ids, titles and kOrder are listed by row on the screen, but sliders_ and boxes_ are
  // indexed by the Which value. The loop goes from one to the other through w, and mixing i and w
  // would wire a title to the wrong setting.
  static const char* kSliderIds[4] = {"3158", "3160", "3162", "3163"};
  static const char* kBoxIds[4] = {"3164", "3165", "3166", "3167"};
  static const char* kTitleIds[4] = {"3646", "3647", "3648", "3649"};
  static const char* kPercentIds[4] = {"3651", "3652", "3653", "3654"};
  static const unsigned kTitles[4] = {effect_text::kSaturation, effect_text::kGamma, effect_text::kContrast,
                                      effect_text::kBrightness};
  // Saturation, gamma, contrast, brightness from top to bottom.
  static const Which kOrder[4] = {kSat, kGam, kCon, kBri};
  auto* controls = new QVBoxLayout;
  for (int i = 0; i < 4; ++i) {
    const Which w = kOrder[i];
    auto* title = new QLabel(QText(kTitles[i]), this);
    title->setObjectName(kTitleIds[i]);
    sliders_[w] = new QSlider(Qt::Horizontal, this);
    sliders_[w]->setObjectName(kSliderIds[i]);
    boxes_[w] = MakeEdit(this, kBoxIds[i]);
    auto* percent = new QLabel(QText(effect_text::kPercent), this);
    percent->setObjectName(kPercentIds[i]);
    auto* row = new QHBoxLayout;
    row->addWidget(sliders_[w], 1);
    row->addWidget(boxes_[w]);
    row->addWidget(percent);
    controls->addWidget(title);
    controls->addLayout(row);
    connect(sliders_[w], &QSlider::valueChanged, this, [this, w](int p) { OnSlider(w, p); });
    connect(boxes_[w], &QLineEdit::editingFinished, this, [this, w] { OnBoxLeft(w); });
  }
  auto* apply = MakeButton(this, "1", effect_text::kApply);
  apply->setDefault(true);
  auto* quit = MakeButton(this, "2", effect_text::kQuit);
  auto* reset = MakeButton(this, "2008", effect_text::kReset);
  auto* group = new QGroupBox(this);
  auto* buttons = new QHBoxLayout(group);
  buttons->addWidget(apply);
  buttons->addWidget(quit);
  buttons->addWidget(reset);
  controls->addWidget(group);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(Placeholder(), 0, Qt::AlignTop);
  // The rows are connected by now, but SetSliders blocks the slider signals, and setText does not
  // raise editingFinished, so neither call runs a handler.
  SetSliders();
  FillControls();
  connect(apply, &QPushButton::clicked, this, [this] {
    // A box the dialog cannot read keeps it open, to be typed again.
    for (QLineEdit* box : boxes_)
      if (!Takes(box, Refusal(box, kAmountRule), true)) return;
    ReadControls();
    accept();
  });
  connect(quit, &QPushButton::clicked, this, [this] { reject(); });
  connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
}

// Returns the setting itself, so the loops and handlers can read and write the four amounts
// through one function.
double& CFiltreBitmap::Value(Which w) {
  switch (w) {
    case kSat: return adj_.saturation;
    case kGam: return adj_.gamma;
    case kCon: return adj_.contrast;
    default: return adj_.brightness;
  }
}

// The on/off flag that goes with Value(w); the two switches have to stay in step.
bool& CFiltreBitmap::Flag(Which w) {
  switch (w) {
    case kSat: return adj_.useSaturation;
    case kGam: return adj_.useGamma;
    case kCon: return adj_.useContrast;
    default: return adj_.useBrightness;
  }
}

// Gives the sliders their ranges and puts them at the neutral position. Gamma counts hundredths, 0
// to 10.00 with 100 for the neutral 1.0; the others count tenths of a percent around 0.
void CFiltreBitmap::SetSliders() {
  for (int w = kSat; w <= kBri; ++w) {
    const QSignalBlocker block(sliders_[w]);
    if (w == kGam) {
      sliders_[w]->setRange(0, 1000);
      sliders_[w]->setValue(100);
    } else {
      sliders_[w]->setRange(-1000, 1000);
      sliders_[w]->setValue(0);
    }
  }
}

void CFiltreBitmap::FillControls() {
  for (int w = kSat; w <= kBri; ++w) boxes_[w]->setText(LanguageNumber(Value(static_cast<Which>(w)), 6));
}

void CFiltreBitmap::ReadControls() {
  // No range check: a typed value beyond its slider is applied as typed.
  for (int w = kSat; w <= kBri; ++w) ReadDouble(boxes_[w], Value(static_cast<Which>(w)));
}

// Position 250 means 2.5 for gamma and 25.0 for the other three. The first real change switches
// the adjustment on; moving back to neutral by the slider leaves it on.
void CFiltreBitmap::OnSlider(Which w, int position) {
  const double v = w == kGam ? position / 100.0 : position / 10.0;
  if (v != Value(w)) {
    Flag(w) = true;
    RedrawPreview();
  }
  Value(w) = v;
  FillControls();
}

// Takes over an amount typed in a box. Leaving a box that was neutral and still is switches that
// adjustment off and draws nothing.
void CFiltreBitmap::OnBoxLeft(Which w) {
  if (!Takes(boxes_[w], Refusal(boxes_[w], kAmountRule))) return;
  const double neutral = w == kGam ? 1.0 : 0.0;
  const double old = Value(w);
  ReadControls();
  if (old == neutral && Value(w) == neutral) {
    Flag(w) = false;
    return;
  }
  {
    // The slider follows only as far as its range and steps allow. Blocking its signal keeps the
    // typed value: 150 for saturation stands at the end, 1000, and without the block OnSlider
    // would bring it down to 100.
    const QSignalBlocker block(sliders_[w]);
    sliders_[w]->setValue(SliderPosition(sliders_[w], Value(w) * (w == kGam ? 100 : 10)));
  }
  RedrawPreview();
  // Still in time for the preview, as RedrawPreview has only queued the paint.
  Flag(w) = true;
}

void CFiltreBitmap::Reset() {
  SetSliders();
  adj_.Reset();
  FillControls();
  ResetZoom();
  RedrawPreview();
}

// ----------------------------------------------------------- paint effect

CDlgOilyField::CDlgOilyField(QWidget* parent) : FramedDialog(parent, 8, 3) {
  setWindowTitle(QText(effect_text::kPaintCaption));
  auto* zoneLabel = new QLabel(QText(effect_text::kZone), this);
  zoneLabel->setObjectName("4047");
  zoneLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  zoneEdit_ = MakeEdit(this, "4577", 50);
  spin_ = new CUpDown(this);
  spin_->setObjectName("4049");
  auto* reset = MakeButton(this, "3207", effect_text::kPaintReset);
  auto* accept = MakeButton(this, "1", effect_text::kAccept);
  accept->setDefault(true);
  auto* group = new QGroupBox(QText(effect_text::kPreviews), this);
  group->setObjectName("4050");
  group->setFlat(true);
  group->setAlignment(Qt::AlignHCenter);
  static const char* kFrameIds[5] = {"4051", "3614", "3616", "3618", "3620"};
  static const char* kLabelIds[5] = {"3622", "4802", "4804", "3628", "3630"};
  auto* row = new QGridLayout(group);
  for (int i = 0; i < 5; ++i) {
    frames_[i] = MakePlaceholder(group, kFrameIds[i], 72, 66);
    labels_[i] = new QLabel(this);
    labels_[i]->setObjectName(kLabelIds[i]);
    labels_[i]->setAlignment(Qt::AlignHCenter);
    row->addWidget(frames_[i], 0, i);
    row->addWidget(labels_[i], 1, i);
  }
  auto* top = new QHBoxLayout;
  top->addWidget(zoneLabel);
  top->addWidget(zoneEdit_);
  top->addWidget(spin_);
  top->addStretch();
  top->addWidget(reset);
  top->addWidget(accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(group);
  // Labels and text are set before the connections, so opening the dialog does not run
  // OnZoneChanged.
  UpdateLabels();
  zoneEdit_->setText(QString::number(zone_));
  connect(zoneEdit_, &QLineEdit::textChanged, this, [this] { OnZoneChanged(); });
  connect(spin_, &CUpDown::Stepped, this, [this](int d) { OnZoneSpin(d); });
  connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
  connect(accept, &QPushButton::clicked, this, [this] { this->accept(); });
}

// Copies the image and adds the outlines, if any. Returns 1 when the dialog then holds a picture
// and 0 when it does not.
int CDlgOilyField::SetImage(const RasterImage& image, const effects::Outlines* outlines) {
  if (!image.IsAllocated()) return 0;
  if (outlines) outlines_.insert(outlines_.end(), outlines->begin(), outlines->end());
  image_ = image;
  return image_.IsAllocated() ? 1 : 0;
}

// Uses the zone stored by accept(), not the one still being edited, so it belongs after the dialog
// was accepted.
bool CDlgOilyField::Apply(RasterImage& image) const {
  rastertool::WaitCursor wait;
  return effects::ApplyPaintEffect(image, chosen_);
}

std::array<int, 5> CDlgOilyField::Labels() const { return effects::ZoneLabels(zone_, step_); }

void CDlgOilyField::UpdateLabels() {
  const std::array<int, 5> l = Labels();
  for (int i = 0; i < 5; ++i) labels_[i]->setText(QString::number(l[static_cast<size_t>(i)]));
}

// Works out where the five pictures go. The frames are children of the group box, so their corner
// has to be mapped to the dialog, where the painting is done and clicks arrive.
void CDlgOilyField::FitPreviews() {
  for (int i = 0; i < 5; ++i) {
    const QRect g(frames_[i]->mapTo(this, QPoint(0, 0)), frames_[i]->size());
    previews_[i] = image_.IsAllocated() ? effects::FitImageInFrame(FromQ(g), image_.Width(), image_.Height())
                                        : CRect(0, 0, 0, 0);
  }
}

void CDlgOilyField::showEvent(QShowEvent* e) {
  FramedDialog::showEvent(e);
  FitPreviews();
}

void CDlgOilyField::paintEvent(QPaintEvent* e) {
  FramedDialog::paintEvent(e);
  // Fitted again at each paint, so the rectangles used for drawing and for clicks follow the
  // layout.
  FitPreviews();
  if (!image_.IsAllocated()) return;
  QPainter p(this);
  const effects::PreviewZoom whole;
  for (int i = 0; i < 5; ++i) {
    // Each preview works on its own copy, as the effect changes the pixels. With zone_ 3 and step_
    // 1 the five copies get zones 3, 4, 5, 6 and 7. All of this is done again for each paint.
    RasterImage work = image_;
    effects::ApplyPaintEffect(work, zone_ + i * step_);
    const int w = work.Width(), h = work.Height();
    PaintPicture(p, work, previews_[i], CRect(0, 0, w, h), effects::MapOutlines(outlines_, previews_[i], w, h, whole));
  }
}

// A left click on a picture picks its zone and closes the dialog at once; a click between the
// pictures does nothing.
void CDlgOilyField::mousePressEvent(QMouseEvent* e) {
  FramedDialog::mousePressEvent(e);
  if (e->button() != Qt::LeftButton) return;
  const CPoint at(e->position().toPoint().x(), e->position().toPoint().y());
  for (int i = 0; i < 5; ++i) {
    if (!previews_[i].PtInRect(at)) continue;
    zone_ = effects::ZoneOfPreview(zone_, step_, i);
    accept();
    return;
  }
}

// Follows the text as it is typed. Unreadable text, such as an empty box, keeps the last zone and
// is left standing so the user can go on typing; a number outside the limits is replaced by the
// clamped one.
void CDlgOilyField::OnZoneChanged() {
  if (updating_ || !isVisible()) return;
  bool ok = false;
  const long long typed = zoneEdit_->text().trimmed().toLongLong(&ok);
  zone_ = ok ? effects::ClampZone(typed) : zone_;
  UpdateLabels();
  // The corrected text raises textChanged again; updating_ stops that second call at the top.
  updating_ = true;
  if (ok && zoneEdit_->text().trimmed() != QString::number(zone_)) zoneEdit_->setText(QString::number(zone_));
  updating_ = false;
  update();
}

// Steps the zone and wraps at the ends: one up from kMaxZone gives kMinZone, and one down from
// kMinZone gives kMaxZone. Typed numbers are clamped instead.
void CDlgOilyField::OnZoneSpin(int delta) {
  zone_ = effects::WrapZone(zone_);
  UpdateLabels();
  int next = zone_ + delta;
  if (next > effects::kMaxZone) next = effects::kMinZone;
  if (next < effects::kMinZone) next = effects::kMaxZone;
  zoneEdit_->setText(QString::number(next));  // runs OnZoneChanged
  // OnZoneChanged returns early while the dialog is hidden, so the new zone has to be stored here.
  if (!isVisible()) {
    zone_ = next;
    UpdateLabels();
  }
}

// Back to the first zone in steps of 1. The labels and the repaint are handled here, so updating_
// keeps the text change from doing them a second time.
void CDlgOilyField::OnReset() {
  zone_ = effects::kMinZone;
  step_ = 1;
  UpdateLabels();
  updating_ = true;
  zoneEdit_->setText(QString::number(zone_));
  updating_ = false;
  update();
}

// Keeps the zone for Apply and frees the copied image. Both the button and a click on a preview
// end up here.
void CDlgOilyField::accept() {
  chosen_ = zone_;
  image_.Free();
  outlines_.clear();
  FramedDialog::accept();
}

void CDlgOilyField::reject() {
  image_.Free();
  outlines_.clear();
  FramedDialog::reject();
}

// ------------------------------------------------------------------ noise

CNoise::CNoise(QWidget* parent) : FramedDialog(parent, 8, 3) {
  setWindowTitle(QText(effect_text::kNoiseCaption));
  amountEdit_ = MakeEdit(this, "3354");
  spin_ = new CUpDown(this);
  spin_->setObjectName("3355");
  auto* plane = new QGroupBox(QText(effect_text::kPlane), this);
  plane->setObjectName("3347");
  channels_ = new QButtonGroup(this);
  auto* pl = new QVBoxLayout(plane);
  static const char* kIds[4] = {"3349", "3351", "3353", "3352"};
  static const unsigned kTexts[4] = {effect_text::kAllChannels, effect_text::kRed, effect_text::kGreen,
                                     effect_text::kBlue};
  // The button's id in the group is the channel number returned to the caller: 0 all, 1 red, 2
  // green, 3 blue. The order of these arrays therefore carries meaning beyond the layout.
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(QText(kTexts[i]), plane);
    r->setObjectName(kIds[i]);
    channels_->addButton(r, i);
    pl->addWidget(r);
  }
  auto* ok = MakeButton(this, "1", effect_text::kOk);
  ok->setDefault(true);
  auto* cancel = MakeButton(this, "2", effect_text::kNoiseCancel);
  auto* amountRow = new QHBoxLayout;
  amountRow->addWidget(new QLabel(QText(effect_text::kAmount), this));
  amountRow->addWidget(amountEdit_);
  amountRow->addWidget(spin_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(amountRow);
  layout->addWidget(plane);
  layout->addLayout(buttons);
  // Every opening starts at amount 0 on all channels.
  amountEdit_->setText(QString::number(amount_));
  channels_->button(0)->setChecked(true);
  initialising_ = false;
  connect(amountEdit_, &QLineEdit::textChanged, this, [this] { OnAmountChange(); });
  // The sum is formed in long long, so a step cannot overflow before the amount is clamped. Unlike
  // the zone, the amount stops at its limits.
  connect(spin_, &CUpDown::Stepped, this, [this](int d) {
    amount_ = effects::ClampNoiseAmount(static_cast<long long>(amount_) + d);
    amountEdit_->setText(QString::number(amount_));
  });
  connect(channels_, &QButtonGroup::idClicked, this, [this](int id) { channel_ = id; });
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Takes the amount from the box and ignores text that is no number, so amount_ keeps the last good
// value. An amount outside the limits is written back clamped, which calls this once more; the
// text then matches and the calls end.
void CNoise::OnAmountChange() {
  if (initialising_) return;
  bool ok = false;
  const long long typed = amountEdit_->text().trimmed().toLongLong(&ok);
  if (!ok) return;
  amount_ = effects::ClampNoiseAmount(typed);
  if (amount_ != typed) amountEdit_->setText(QString::number(amount_));
}

// Reads the box a last time before closing. Text that is no number does not hold the dialog open;
// the last good amount is used.
void CNoise::accept() {
  OnAmountChange();
  FramedDialog::accept();
}

}  // namespace pavrino::app
