/*
 * Shows the histograms, statistics and colour planes of images one at a time, and lets the user
 * choose a mask and how it is combined. In the first dialog the caller adds images before running
 * it; the current image and channel then decide the labels, the bars and the picture, and closing
 * releases the records. In the second, controls are copied into members, which drive the
 * thumbnails; after acceptance the caller builds a mask for an image and reads the combine flags
 * that building sets. Both use hidden widgets as markers, take their geometry as drawing areas and
 * paint there themselves.
 */
#include "app/bitmap/histogram_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "app/shell/qtext.h"
#include "app/bitmap/raster_effect_dialogs.h"
#include "app/shell/texts.h"
#include "platform/gfx/qt_surface.h"
#include "platform/imaging/raster_ops.h"
#include "raster/dialogs/effect_preview.h"
#include "raster/dialogs/mask_effect.h"

namespace pavrino::app {

namespace {

// Dialog units of the dialogs' 8-point font, in pixels.
int DuX(int x) { return x * 3 / 2; }
// Fractions are dropped: DuX(283) is 424 and DuY(147) is 238.
int DuY(int y) { return y * 13 / 8; }
QRect Du(int x, int y, int w, int h) { return QRect(DuX(x), DuY(y), DuX(w), DuY(h)); }

QRect ToQ(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
// Adds the width to the left edge because QRect::right() is one less than that sum, while a
// CRect's right edge is outside.
CRect FromQ(const QRect& r) { return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }

// A hidden, disabled widget marking where the dialog draws.
QWidget* Place(QWidget* parent, const char* id, const QRect& r) {
  auto* w = new QWidget(parent);
  w->setObjectName(id);
  w->setGeometry(r);
  w->setEnabled(false);
  w->hide();
  return w;
}

// A text set on two lines, broken at the space that makes the longer line
// shortest, when it is wider than the room on one line.
QString OnTwoLines(const QString& text, const QFontMetrics& metrics, int room) {
  // At ten pixels a character and a room of 80, "aaa bb cccc" has a longer line of 70 when broken
  // at the first space and 60 at the second, so it breaks after bb. On a tie the earlier break
  // stays; a text without a space is returned whole.
  if (metrics.horizontalAdvance(text) <= room) return text;
  int best = -1, bestWidth = 0;
  for (int at = text.indexOf(' '); at >= 0; at = text.indexOf(' ', at + 1)) {
    const int width = std::max(metrics.horizontalAdvance(text.left(at)), metrics.horizontalAdvance(text.mid(at + 1)));
    if (best < 0 || width < bestWidth) best = at, bestWidth = width;
  }
  if (best < 0) return text;
  return text.left(best) + '\n' + text.mid(best + 1);
}

template <typename W>
W* Put(W* w, const char* id, const QRect& r) {
  w->setObjectName(id);
  w->setGeometry(r);
  return w;
}

// The outline of a rectangle as the system draws it: its last column and
// row are outside.
void Outline(QPainter& p, const CRect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  p.setBrush(Qt::NoBrush);
  // With a one-pixel pen drawRect covers one more column and row than the given size, so a
  // 10-pixel width is passed as 9.
  p.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

// Both tables are indexed by channel number: red, green, blue, all. The first gives the far end of
// the ramp, the second the darker pen for the bars.
const COLORREF kChannelColour[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
const QColor kChannelPen[4] = {QColor(128, 0, 0), QColor(0, 128, 0), QColor(0, 0, 128), QColor(0, 0, 0)};

}  // namespace

// ------------------------------------------------------------ histograms

CDlgHistogramme::CDlgHistogramme(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(hist_text::kHistogramCaption));
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  setFixedSize(DuX(283), DuY(147));
  Put(new QGroupBox(QText(hist_text::kColourPlane), this), "4561", Du(7, 4, 160, 137));
  channels_ = new QButtonGroup(this);
  const char* ids[4] = {"4555", "4557", "3352", "3574"};
  // The loop index serves as button id, channel number and offset from kRed, so these three orders
  // must stay the same.
  for (int i = 0; i < 4; ++i) {
    // Below the frame's title, which the program's font makes taller than
    // the dialog units allow for.
    auto* b = Put(new QPushButton(QText(hist_text::kRed + static_cast<unsigned>(i)), this), ids[i], Du(18 + i * 36, 15, 34, 12));
    b->setCheckable(true);
    b->setFlat(true);
    b->setAutoDefault(false);
    channels_->addButton(b, i);
  }
  // Matches the initial channel_ of 0; setChecked does not raise idClicked, so OnChannel is not
  // run.
  channels_->button(0)->setChecked(true);
  connect(channels_, &QButtonGroup::idClicked, this, [this](int id) { OnChannel(id); });
  histPlace_ = Place(this, "4559", Du(18, 32, 143, 81));
  rampPlace_ = Place(this, "3589", Du(18, 119, 143, 12));
  Put(new QGroupBox(QText(hist_text::kInformation), this), "3577", Du(171, 4, 106, 62));
  const char* labels[4] = {"4565", "4563", "4040", "4042"};
  const char* values[4] = {"3581", "4567", "4569", "4571"};
  const unsigned texts[4] = {hist_text::kHighest, hist_text::kLowest, hist_text::kMedian, hist_text::kPeak};
  // The labels take the room the values do not need: a value is at most
  // three digits ("255", "-1").
  for (int i = 0; i < 4; ++i) {
    Put(new QLabel(QText(texts[i]), this), labels[i], Du(176, 15 + i * 12, 76, 10));
    values_[static_cast<size_t>(i)] = Put(new QLabel("0", this), values[i], Du(253, 15 + i * 12, 21, 10));
  }
  imagePlace_ = Place(this, "3216", Du(171, 71, 59, 47));
  previous_ = Put(new QPushButton("<<", this), "4575", Du(234, 80, 20, 14));
  next_ = Put(new QPushButton(">>", this), "4573", Du(256, 80, 20, 14));
  previous_->setAutoDefault(false);
  next_->setAutoDefault(false);
  connect(previous_, &QPushButton::clicked, this, [this] { OnPrevious(); });
  connect(next_, &QPushButton::clicked, this, [this] { OnNext(); });
  auto* ok = Put(new QPushButton(QText(hist_text::kOk), this), "1", Du(234, 126, 42, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });

  histArea_ = FromQ(histPlace_->geometry());
  histArea_.NormalizeRect();
  imageArea_ = FromQ(imagePlace_->geometry());
  imageRect_ = imageArea_;
  rampArea_ = FromQ(rampPlace_->geometry());
  UpdateStatistics();
  UpdateBrowseButtons();
}

void CDlgHistogramme::AddImage(const RasterImage& image) {
  if (!image.IsAllocated()) return;
  HistInfo rec;
  image.CopyRect(rec.image, CRect(0, 0, image.Width(), image.Height()));
  rec.counts = histogram::Compute(image);
  std::array<RasterImage, 4> planes;
  // The planes come in the order blue, green, red. When three are not returned they stay
  // unallocated, and the single channels then draw bars but no picture.
  if (imaging::SeparatePlanes(image, imaging::PlaneSpace::RGB, planes) == 3) {
    for (int i = 0; i < 3; ++i) rec.planes[static_cast<size_t>(i)] = std::move(planes[static_cast<size_t>(i)]);
    histogram::TintPlane(rec.planes[2], histogram::kRed);
    histogram::TintPlane(rec.planes[1], histogram::kGreen);
    histogram::TintPlane(rec.planes[0], histogram::kBlue);
  }
  records_.push_back(std::move(rec));
  // Each addition returns to the first image, so the dialog opens on it.
  current_ = 0;
  UpdateStatistics();
  UpdateBrowseButtons();
  ComputeImageRect();
}

const histogram::Counts& CDlgHistogramme::Counts(int image, int channel) const {
  return records_.at(static_cast<size_t>(image)).counts.at(static_cast<size_t>(channel));
}

QString CDlgHistogramme::HighestText() const { return values_[0]->text(); }
QString CDlgHistogramme::LowestText() const { return values_[1]->text(); }
QString CDlgHistogramme::MedianText() const { return values_[2]->text(); }
QString CDlgHistogramme::PeakText() const { return values_[3]->text(); }

void CDlgHistogramme::showEvent(QShowEvent* e) {
  UpdateStatistics();
  UpdateBrowseButtons();
  FramedDialog::showEvent(e);
}

void CDlgHistogramme::UpdateStatistics() {
  histogram::Statistics s{0, 0, 0, 0};
  if (current_ >= 0 && current_ < Count()) s = histogram::Compute(Counts(current_, channel_));
  stats_ = s;
  const int shown[4] = {s.highest, s.lowest, s.median, s.peak};
  for (int i = 0; i < 4; ++i) values_[static_cast<size_t>(i)]->setText(QString::asprintf("%d", shown[i]));
}

void CDlgHistogramme::ComputeImageRect() {
  if (current_ < 0 || current_ >= Count()) {
    imageRect_ = imageArea_;
    return;
  }
  const RasterImage& img = records_[static_cast<size_t>(current_)].image;
  if (!img.IsAllocated()) return;
  imageRect_ = effects::FitImageInFrame(imageArea_, img.Width(), img.Height());
}

void CDlgHistogramme::UpdateBrowseButtons() {
  // With one image or none there is nothing to browse, so both buttons go; otherwise the one at
  // the end of its direction is only disabled.
  if (Count() <= 1) {
    for (QPushButton* b : {next_, previous_}) {
      b->setEnabled(false);
      b->hide();
    }
    return;
  }
  next_->show();
  previous_->show();
  next_->setEnabled(current_ < Count() - 1);
  previous_->setEnabled(current_ > 0);
}

void CDlgHistogramme::InvalidateChannelAreas() {
  if (Count() > 0) {
    // The margin of five rows takes in the median line, which runs from two rows above the area to
    // three below it. The axes do not change and need no repaint.
    update(ToQ(histArea_).adjusted(-1, -5, 1, 5));
    update(ToQ(imageRect_));
  }
  update(ToQ(rampArea_));
}

void CDlgHistogramme::OnChannel(int channel) {
  channel_ = channel;
  UpdateStatistics();
  InvalidateChannelAreas();
}

void CDlgHistogramme::OnNext() {
  current_ = std::min(current_ + 1, Count() - 1);
  ChangeCurrent();
}

void CDlgHistogramme::OnPrevious() {
  current_ = std::max(current_ - 1, 0);
  ChangeCurrent();
}

void CDlgHistogramme::ChangeCurrent() {
  UpdateBrowseButtons();
  UpdateStatistics();
  // Marks the old picture rectangle for repainting before ComputeImageRect replaces it; the update
  // below marks the new one. In the other order the edges of a larger old picture would stay on
  // screen.
  InvalidateChannelAreas();
  ComputeImageRect();
  update(ToQ(imageRect_));
}

const RasterImage& CDlgHistogramme::DisplayImage() const {
  static const RasterImage none;
  if (current_ < 0 || current_ >= Count()) return none;
  const HistInfo& r = records_[static_cast<size_t>(current_)];
  // Planes are stored blue first, so red is plane 2; the remaining channel shows the full image.
  switch (channel_) {
    case histogram::kRed: return r.planes[2];
    case histogram::kGreen: return r.planes[1];
    case histogram::kBlue: return r.planes[0];
    default: return r.image;
  }
}

int CDlgHistogramme::BinX(int i) const {
  // The 256 bins are spread over 260 steps with four left free at the start. With the area 214
  // wide from x 27, bin 0 falls at 27 + 3 = 30 and bin 255 at 27 + 213 = 240, just inside the
  // right edge of 241. Neighbouring bins may share a column.
  const double scale = (histArea_.right - histArea_.left) / 260.0;
  return static_cast<int>((i + 4) * scale) + histArea_.left;
}

void CDlgHistogramme::DrawHistogram(QPainter& p) const {
  if (current_ < 0 || current_ >= Count()) return;
  const histogram::Counts& c = Counts(current_, channel_);
  const std::uint32_t peak = histogram::PeakCount(c);
  // Without counts the scale below would divide by zero.
  if (peak == 0) return;
  const double yScale = static_cast<double>(histArea_.bottom - histArea_.top) / peak;
  p.setPen(QPen(kChannelPen[channel_], 1));
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t n = c[static_cast<size_t>(i)];
    if (n == 0) continue;
    const int x = BinX(i);
    int y = histArea_.bottom - static_cast<int>(n * yScale);
    // A bin that is present but too small for a whole pixel still gets a short mark: in an area
    // 131 high with a peak of 1000, a count of 5 scales to 0.655, cut to 0, and is raised by one,
    // while 500 gives 65 pixels.
    if (y == histArea_.bottom) y = histArea_.bottom - 1;
    p.drawLine(x, histArea_.bottom, x, y);
  }
}

void CDlgHistogramme::paintEvent(QPaintEvent* e) {
  FramedDialog::paintEvent(e);
  QPainter p(this);
  DrawHistogram(p);
  const CRect& a = histArea_;
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(a.left - 2, a.top, a.left - 2, a.bottom + 3);
  p.drawLine(a.left - 2, a.bottom + 3, a.right + 2, a.bottom + 3);
  // The median is read back from its label, so UpdateStatistics must have run; it is placed by the
  // same formula as BinX and drawn over the bars.
  const int m = MedianText().toInt();
  const int x = static_cast<int>((m + 4) * (a.right - a.left) / 260.0) + a.left;
  p.setPen(QPen(QColor(255, 255, 0), 1, Qt::DotLine));
  p.drawLine(x, a.bottom + 3, x, a.top - 2);
  if (Count() > 0) {
    ComputeImageRect();
    const RasterImage& shown = DisplayImage();
    if (shown.IsAllocated() && !imageRect_.IsRectEmpty()) p.drawImage(ToQ(imageRect_), ToQImage(shown));
  }
  // The ramp: black to the channel's colour along the intensity axis.
  if (!rampArea_.IsRectEmpty()) {
    RasterImage ramp;
    ramp.Create(rampArea_.Width(), rampArea_.Height(), 24);
    mask::GradientFill(ramp, CRect(0, 0, ramp.Width(), ramp.Height()), mask::kLinearAcross, RGB(0, 0, 0),
                       kChannelColour[channel_], 255);
    p.drawImage(ToQ(rampArea_), ToQImage(ramp));
  }
}

void CDlgHistogramme::ReleaseRecords() {
  records_.clear();
  // Back to -1 so that the range checks turn a later paint or query for the current image into an
  // empty result.
  current_ = -1;
}

void CDlgHistogramme::accept() {
  ReleaseRecords();
  FramedDialog::accept();
}

void CDlgHistogramme::reject() {
  ReleaseRecords();
  FramedDialog::reject();
}

// ----------------------------------------------------------- mask effect

CDlgMaskEffect::CDlgMaskEffect(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(hist_text::kMaskCaption));
  Put(new QGroupBox(QText(hist_text::kMaskTypes), this), "3565", Du(7, 4, 200, 70));
  const char* frameIds[4] = {"3566", "3567", "3568", "3569"};
  // The frame index is also the mask type; mask::kCustom names the frame for a loaded mask.
  for (int i = 0; i < 4; ++i)
    framePlaces_[static_cast<size_t>(i)] = Place(this, frameIds[i], Du(14 + i * 48, 17, 42, 50));
  Put(new QGroupBox(QText(hist_text::kOperation), this), "3570", Du(7, 79, 120, 34));
  operations_ = Put(new QComboBox(this), "3571", Du(14, 92, 105, 14));
  options_ = Put(new QPushButton(QText(hist_text::kOptions), this), "3572", Du(135, 92, 50, 14));
  options_->setCheckable(true);
  options_->setFlat(true);
  options_->setAutoDefault(false);
  auto* apply = Put(new QPushButton(QText(hist_text::kApply), this), "1", Du(215, 10, 50, 14));
  apply->setDefault(true);
  auto* cancel = Put(new QPushButton(QText(hist_text::kCancel), this), "2", Du(215, 28, 50, 14));
  cancel->setAutoDefault(false);
  optionsBox_ = Put(new QGroupBox(QText(hist_text::kOptions), this), "4018", Du(275, 4, 80, 109));
  invertMaskBox_ = Put(new QCheckBox(QText(hist_text::kInvertMask), this), "3573", Du(280, 17, 72, 10));
  invertImageBox_ = Put(new QCheckBox(QText(hist_text::kInvertImage), this), "3578", Du(280, 31, 72, 10));
  customColourBox_ = Put(new QCheckBox(QText(hist_text::kCustomColour), this), "4026", Du(280, 45, 72, 20));
  auto* stepLabel = Put(new QLabel(QText(hist_text::kStep), this), "3575", Du(280, 73, 24, 10));
  stepEdit_ = Put(new QLineEdit(this), "3576", Du(304, 71, 30, 12));
  spin_ = new CUpDown(this);
  Put(spin_, "4046", Du(335, 70, 10, 14));
  // The custom-colour box is two lines high: its text goes on two lines
  // when one is too short for it. The panel (and the whole dialog with it)
  // grows when a box's text is wider than the panel's column.
  customColourBox_->setText(OnTwoLines(customColourBox_->text(), customColourBox_->fontMetrics(), DuX(72)));
  int column = DuX(72);
  for (QCheckBox* box : {invertMaskBox_, invertImageBox_, customColourBox_})
    column = std::max(column, box->sizeHint().width());
  // A box needing 130 pixels against the column's 108 gives 22, which FullWidth adds to 541 for a
  // total of 563.
  widening_ = column - DuX(72);
  optionsBox_->resize(optionsBox_->width() + widening_, optionsBox_->height());
  for (QCheckBox* box : {invertMaskBox_, invertImageBox_, customColourBox_}) box->resize(column, box->height());
  optionWidgets_ = {optionsBox_, invertMaskBox_, invertImageBox_, customColourBox_, stepLabel, stepEdit_, spin_};
  setFixedSize(FullWidth(), DuY(121));

  connect(apply, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(operations_, &QComboBox::currentIndexChanged, this, [this] { OnOperationChanged(); });
  connect(options_, &QPushButton::clicked, this, [this] { OnOptions(); });
  connect(invertMaskBox_, &QCheckBox::clicked, this, [this] {
    // Inverting the mask shows in the gradients and in the loaded mask, so the four frames are
    // repainted; the image inversion below has no preview.
    ReadControls();
    for (int i = 0; i < 4; ++i) InvalidateFrame(i);
  });
  connect(invertImageBox_, &QCheckBox::clicked, this, [this] { invertImage_ = !invertImage_; });
  connect(customColourBox_, &QCheckBox::clicked, this, [this] {
    ReadControls();
    InvalidateFrame(mask::kCustom);
  });
  connect(spin_, &CUpDown::Stepped, this, [this](int d) { OnStepSpin(d); });
  connect(stepEdit_, &QLineEdit::textChanged, this, [this] { OnStepChanged(); });

  for (int i = 0; i < 4; ++i) {
    frames_[static_cast<size_t>(i)] = FromQ(framePlaces_[static_cast<size_t>(i)]->geometry());
    frames_[static_cast<size_t>(i)].NormalizeRect();
  }
  // The operations, sorted by their text; "Ajouter" selected.
  QStringList names;
  for (unsigned id : hist_text::kOperationNames) names << QText(id);
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  {
    // Filling the list would otherwise run OnOperationChanged; blocked, operation_ keeps its
    // initial value until the user chooses.
    const QSignalBlocker block(operations_);
    operations_->addItems(names);
    // The place of this entry depends on the sorted texts, so it is searched for.
    operations_->setCurrentIndex(static_cast<int>(names.indexOf(QText(2571))));
  }
  // This raises textChanged, which OnStepChanged ignores while the dialog is not visible.
  stepEdit_->setText(QString::number(step_));
  ShowOptions(false);
}

int CDlgMaskEffect::FullWidth() const { return DuX(361) + widening_; }
// The panel's width includes the widening, so it cancels out: 541 - 127 and 563 - 149 both give
// 414.
int CDlgMaskEffect::CollapsedWidth() const { return FullWidth() - (optionsBox_->geometry().width() + 7); }

void CDlgMaskEffect::showEvent(QShowEvent* e) { FramedDialog::showEvent(e); }

void CDlgMaskEffect::ReadControls() {
  invertMask_ = invertMaskBox_->isChecked();
  invertImage_ = invertImageBox_->isChecked();
  customColour_ = customColourBox_->isChecked();
  optionsShown_ = options_->isChecked();
  bool ok = false;
  const int v = stepEdit_->text().trimmed().toInt(&ok);
  // A text that is no number keeps the last step. The range is not checked here; OnStepChanged and
  // accept clamp to 2..255.
  if (ok) step_ = v;
}

void CDlgMaskEffect::OnOperationChanged() {
  const QString text = operations_->currentText();
  // The list is sorted, so its index says nothing about the operation and the text is compared
  // instead. codes runs parallel to kOperationNames; a change to one needs the same in the other.
  // Without a match operation_ stays.
  const int codes[10] = {mask::kAnd,      mask::kOr,     mask::kXor,     mask::kMultiply, mask::kDivide,
                         mask::kSubtract, mask::kAdd,    mask::kAverage, mask::kMinimum,  mask::kMaximum};
  for (int i = 0; i < 10; ++i)
    if (text.compare(QText(hist_text::kOperationNames[i]), Qt::CaseInsensitive) == 0) {
      operation_ = codes[i];
      return;
    }
}

void CDlgMaskEffect::OnOptions() {
  ReadControls();
  ShowOptions(optionsShown_);
}

void CDlgMaskEffect::ShowOptions(bool shown) {
  // Out of the window the panel's controls are hidden too, so that the
  // keyboard cannot reach them there.
  for (QWidget* w : optionWidgets_) w->setVisible(shown);
  setFixedSize(shown ? FullWidth() : CollapsedWidth(), DuY(121));
}

void CDlgMaskEffect::OnStepSpin(int delta) {
  int v = step_ + delta;
  // From 255 a step up gives 256 and so 2; from 2 a step down gives 1 and so 255. Overshoot is
  // dropped, so 250 + 10 also lands on 2.
  if (v > 255) v = 2;  // the arrows wrap round
  if (v < 2) v = 255;
  step_ = v;
  stepEdit_->setText(QString::number(step_));
  // The custom mask's preview does not use the step.
  for (int i = 0; i < 3; ++i) InvalidateFrame(i);
}

void CDlgMaskEffect::OnStepChanged() {
  if (!isVisible()) return;
  ReadControls();
  const int v = std::clamp(step_, 2, 255);
  if (v != step_) {
    step_ = v;
    // Writing the clamped value back, such as 255 for a typed 300, would otherwise call this
    // method again.
    const QSignalBlocker block(stepEdit_);
    stepEdit_->setText(QString::number(step_));
  }
  for (int i = 0; i < 3; ++i) InvalidateFrame(i);
}

void CDlgMaskEffect::InvalidateFrame(int type) {
  // One pixel more on each side covers the selection mark drawn round the frame.
  update(ToQ(frames_[static_cast<size_t>(type)]).adjusted(-1, -1, 1, 1));
}

bool CDlgMaskEffect::LoadCustomMask() {
  QFileDialog dlg(this);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::ExistingFiles);
  dlg.setNameFilters({"All files (*.*)", "CALS files (*.cal)", "CCITT 1,G3 1D,G3 2D,G4 files (*.tif)",
                      "DPF files (*.dpf)", "GEM files (*.img)", "JFIF 4:1:1 files (*.jff)", "JFIF 4:4:4 files (*.jpg)",
                      "JTIF 4:1:1 files (*.jtf)", "LEAD,LEAD 1 bit files (*.cmp)", "Mac paint files (*.mac)",
                      "Mac picture 1,4,8,24 files (*.pct)", "Microsoft paint files (*.msp)",
                      "OS/2 BMP 1,4,8,24 files (*.bmp)", "PCX 1,4,8,24 files (*.pcx)",
                      "Sun rater 1,4,8,24,32 files (*.ras)", "TGA 8,16,24,32 files (*.tga)",
                      "TIF 1,4,8,16,24;LZW 1,4,8,16,24 files (*.tif)", "Windows BMP 1,4,8,16,24,32 files (*.bmp)",
                      "WMF 8,24 files (*.wmf)", "WordPerfect 1,4,8 files (*.wpg)"});
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  // Cancelling keeps the old mask, but once a file is chosen the old one is gone: a failed load or
  // conversion leaves none.
  custom_.Free();
  RasterImage loaded;
  if (!loaded.Load(dlg.selectedFiles().front().toStdString()) || !loaded.IsAllocated()) return false;
  if (loaded.BitsPerPixel() != 24 && !loaded.ChangeColorResolution(24)) return false;
  custom_ = std::move(loaded);
  return true;
}

void CDlgMaskEffect::mousePressEvent(QMouseEvent* e) {
  const int old = type_;
  const QPoint at = e->position().toPoint();
  for (int i = 0; i < 4; ++i) {
    const CRect& r = frames_[static_cast<size_t>(i)];
    if (at.x() >= r.left && at.x() < r.right && at.y() >= r.top && at.y() < r.bottom) {
      type_ = i;
      break;
    }
  }
  FramedDialog::mousePressEvent(e);
  if (type_ != old) {
    // The new type stays chosen whatever the file dialog returns; without a loaded mask the frame
    // shows a cross. A press that leaves the type on custom asks for a file again.
    if (type_ == mask::kCustom) LoadCustomMask();
    InvalidateFrame(old);
    InvalidateFrame(type_);
  } else if (type_ == mask::kCustom) {
    LoadCustomMask();
    InvalidateFrame(mask::kCustom);
  }
}

void CDlgMaskEffect::paintEvent(QPaintEvent* e) {
  FramedDialog::paintEvent(e);
  QPainter p(this);
  p.setPen(QPen(Qt::black, 1));
  CRect mark = frames_[static_cast<size_t>(type_)];
  // Drawn one pixel outside the frame, so the thumbnail painted later does not cover it.
  mark.InflateRect(1, 1);
  Outline(p, mark);
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    const CRect& r = frames_[static_cast<size_t>(i)];
    RasterImage thumb;
    if (thumb.Create(r.Width(), r.Height(), 24)) {
      mask::GradientFill(thumb, CRect(0, 0, r.Width(), r.Height()), mask::ThumbnailStyle(i), invertMask_ ? black : white,
                         invertMask_ ? white : black, std::clamp(step_, 2, 255));
      p.drawImage(ToQ(r), ToQImage(thumb));
    }
    Outline(p, r);
  }
  const CRect& r3 = frames_[mask::kCustom];
  if (custom_.IsAllocated()) {
    RasterImage copy = custom_;
    // The options are applied here for the preview alone; BuildMask hands custom_ over together
    // with the choices. If greying fails the preview stays in colour.
    if (!customColour_) {
      RasterImage grey;
      if (imaging::ToGrey8(copy, grey)) copy = std::move(grey);
    }
    if (invertMask_) imaging::Invert(copy);
    const CRect fitted = effects::FitImageInFrame(r3, copy.Width(), copy.Height());
    p.save();
    p.setClipRect(ToQ(fitted));
    p.drawImage(ToQ(fitted), ToQImage(copy));
    p.restore();
  } else {
    p.drawLine(r3.left, r3.top, r3.right, r3.bottom);
    p.drawLine(r3.right, r3.top, r3.left, r3.bottom);
  }
  Outline(p, r3);
}

// Uses the members that accept has read and clamped, so it can run repeatedly for images of
// different sizes. A null custom pointer tells mask::BuildMask that there is no loaded mask.
void CDlgMaskEffect::BuildMask(RasterImage& maskImage) {
  mask::MaskChoice choice;
  choice.type = type_;
  choice.steps = step_;
  choice.invertMask = invertMask_;
  choice.customColour = customColour_;
  choice.custom = custom_.IsAllocated() ? &custom_ : nullptr;
  mask::BuildMask(maskImage, choice);
  flags_ = mask::CombineFlags(operation_, invertMask_, invertImage_);
}

void CDlgMaskEffect::ReleaseCustomMask() { custom_.Free(); }

void CDlgMaskEffect::accept() {
  // The loaded mask is kept here because BuildMask needs it after the dialog closes, and the
  // caller frees it; reject frees it at once.
  ReadControls();
  step_ = std::clamp(step_, 2, 255);
  FramedDialog::accept();
}

void CDlgMaskEffect::reject() {
  ReleaseCustomMask();
  FramedDialog::reject();
}

}  // namespace pavrino::app
