/*
 * Shapes four ink curves with the mouse and hands them to the tone tool if the user accepts. Mouse
 * positions go in client pixels to curves_, which keeps both the points and the look-up tables;
 * painting reads the points for the lines and the tables for the ramp and the preview. The
 * corrected preview is cached, so a change to the tables must pass through TablesChanged, or the
 * old picture stays on show. The tool reaches the dialog through the hook set at the end of the
 * file.
 */
#include "app/bitmap/tone_curve_dialog.h"

#include <algorithm>
#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/shell/app_settings.h"
#include "platform/file.h"
#include "platform/gfx/qt_surface.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/dialogs/effect_preview.h"
#include "raster/tools/tone_tool.h"

namespace pavrino::app {

namespace {

// Texts of the dialog.
constexpr unsigned kStrTitle = 2123000;
constexpr unsigned kStrIntensity = 2123001;
constexpr unsigned kStrInput = 2123002;
constexpr unsigned kStrOutput = 2123003;
constexpr unsigned kStrPercent = 2123004;
constexpr unsigned kStrReset = 2123005;
// Indexed by channel number, so the order must follow kToneAll to kToneBlack.
constexpr unsigned kStrChannels[5] = {2123006, 2123007, 2123008, 2123009, 2123010};
constexpr unsigned kStrSave = 2123011;
constexpr unsigned kStrOpen = 2123012;
constexpr unsigned kStrPreviewFrame = 2123013;
constexpr unsigned kStrAccept = 2123014;
constexpr unsigned kStrCancel = 2123015;
constexpr unsigned kStrPreviewOn = 2530;
constexpr unsigned kStrPreviewOff = 2535;
constexpr unsigned kStrSaveTitle = 33027;
constexpr unsigned kStrOpenTitle = 2489;
constexpr unsigned kStrCannotOpen = 2123101;
constexpr unsigned kStrDamaged = 2123102;
constexpr unsigned kStrCannotWrite = 2123103;

// Where things lie (client pixels): the curve area is 255 pixels wide, so
// that every input amount has its own column. Curve files hold their points
// in these pixels: the area stays where it is.
constexpr QRect kCurve(11, 11, 255, 221);
// Same left edge and width as the curve area, so each ramp column lies under the input amount it
// belongs to.
constexpr QRect kRamp(11, 255, 255, 29);
constexpr QRect kControls(300, 5, 262, 325);
constexpr QRect kPreviewFrame(572, 5, 200, 215);
// Lies inside the grey frame that DrawPreview paints from (577, 22), 190 by 193, so a picture
// fitted here leaves the frame's border visible.
constexpr QRect kPreview(578, 25, 188, 185);
constexpr int kWidth = 782, kHeight = 335;

// Keeps only what stands before the first newline: "Save\nSave the curves" gives "Save".
QString Text(unsigned id) {
  QString t = StringIdText(id);
  const int tab = t.indexOf('\n');
  return tab >= 0 ? t.left(tab) : t;
}

// QRect::right() is left + width - 1, while a CRect's right edge is exclusive, so the edges are
// built from the sizes: kCurve gives a right edge of 266, not 265.
CRect ToCRect(const QRect& r) { return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }

QColor CurveColor(int channel) {
  switch (channel) {
    case kToneCyan: return QColor(0, 128, 128);
    case kToneMagenta: return QColor(128, 0, 128);
    case kToneYellow: return QColor(255, 255, 0);
    default: return QColor(0, 0, 0);
  }
}

// Yellow handles get a black outline, because a yellow one would hardly show on the white curve
// area.
QColor HandleColor(int channel) {
  return channel == kToneCyan || channel == kToneMagenta ? CurveColor(channel) : QColor(0, 0, 0);
}

}  // namespace

Clut::Clut(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Text(kStrTitle));
  // Qt otherwise sends move events only while a button is held; with tracking, mouseMoveEvent also
  // runs for a pointer that merely passes over the dialog.
  setMouseTracking(true);

  auto* controls = new QWidget(this);
  controls->setGeometry(kControls);
  auto* column = new QVBoxLayout(controls);
  column->setContentsMargins(0, 0, 0, 0);

  auto* intensity = new QGroupBox(Text(kStrIntensity), controls);
  auto* row = new QHBoxLayout(intensity);
  inputPercent_ = new QLineEdit(intensity);
  outputPercent_ = new QLineEdit(intensity);
  for (QLineEdit* e : {inputPercent_, outputPercent_}) {
    e->setReadOnly(true);
    e->setFixedWidth(36);
    e->setText("0");
  }
  row->addWidget(new QLabel(Text(kStrInput), intensity));
  row->addWidget(inputPercent_);
  row->addWidget(new QLabel(Text(kStrOutput), intensity));
  row->addWidget(outputPercent_);
  row->addWidget(new QLabel(Text(kStrPercent), intensity));
  column->addWidget(intensity);

  reset_ = new QPushButton(Text(kStrReset), controls);
  column->addWidget(reset_);

  auto* channelBox = new QGroupBox(controls);
  auto* channelColumn = new QVBoxLayout(channelBox);
  auto* group = new QButtonGroup(this);
  for (int ch = kToneAll; ch <= kToneBlack; ++ch) {
    channels_[ch] = new QRadioButton(Text(kStrChannels[ch]), channelBox);
    // The button's id is its channel number, so idClicked can be passed to OnChannel as it is.
    group->addButton(channels_[ch], ch);
    channelColumn->addWidget(channels_[ch]);
  }
  channels_[kToneCyan]->setChecked(true);
  column->addWidget(channelBox);

  save_ = new QPushButton(Text(kStrSave), controls);
  open_ = new QPushButton(Text(kStrOpen), controls);
  preview_ = new QPushButton(Text(kStrPreviewOff), controls);
  column->addWidget(save_);
  column->addWidget(open_);
  column->addWidget(preview_);
  column->addStretch(1);
  auto* answers = new QHBoxLayout;
  ok_ = new QPushButton(Text(kStrAccept), controls);
  cancel_ = new QPushButton(Text(kStrCancel), controls);
  ok_->setDefault(true);
  answers->addWidget(ok_);
  answers->addWidget(cancel_);
  column->addLayout(answers);


  connect(group, &QButtonGroup::idClicked, this, [this](int ch) { OnChannel(ch); });
  connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
  connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(open_, &QPushButton::clicked, this, [this] { OnOpen(); });
  connect(preview_, &QPushButton::clicked, this, [this] { OnTogglePreview(); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The curves work in the dialog's own client pixels, so mouse positions go in and points come
  // out for drawing without conversion.
  curves_.SetArea(ToCRect(kCurve));
  // Must agree with the radio button checked above: setChecked does not emit idClicked, so
  // OnChannel has not run for it.
  curves_.SetChannel(kToneCyan);
  // The width that OnTogglePreview returns to when the preview is shown again.
  fullWidth_ = kWidth;
  setFixedSize(kWidth, kHeight);
}

CRect Clut::CurveArea() const { return ToCRect(kCurve); }
CRect Clut::RampArea() const { return ToCRect(kRamp); }
CRect Clut::PreviewArea() const { return ToCRect(kPreview); }

void Clut::SetImage(const RasterImage& picture, const std::vector<std::vector<CPoint>>& outlines) {
  // The old picture and outlines go first, so an unallocated picture empties the preview and no
  // outline of an earlier picture can clip a new one.
  source_.Free();
  outlines_.clear();
  if (picture.IsAllocated()) {
    source_ = DuplicateTopDown(picture);
    outlines_ = outlines;
  }
  previewDirty_ = true;
  update();
}

// No outlines are passed, so the sample is shown unclipped.
void Clut::LoadSampleImage() { SetImage(MakeToneSamplePicture()); }

std::filesystem::path Clut::LutFolder() {
  const std::filesystem::path folder = Folders().program / "lut";
  std::error_code ec;
  // The error_code form does not throw: if the folder cannot be made, its path is returned all the
  // same.
  std::filesystem::create_directories(folder, ec);
  return folder;
}

// ---------------------------------------------------------------------------
// Files

namespace {

// The file chosen in a file dialog of the .lut folder, or empty.
std::filesystem::path ChooseLutFile(QWidget* parent, bool save) {
  QFileDialog dlg(parent, Text(save ? kStrSaveTitle : kStrOpenTitle),
                  QString::fromStdString(Clut::LutFolder().string()), "lut (*.lut)");
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A name without a suffix gets this one, so the proposed "custom" is saved as "custom.lut" and
  // passes the extension test below.
  dlg.setDefaultSuffix("lut");
  dlg.selectFile("custom");
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  const std::filesystem::path chosen = dlg.selectedFiles().front().toStdString();
  std::string ext = chosen.extension().string();
  // Lower case lets "CURVE.LUT" pass as well. The cast is needed because tolower is undefined for
  // negative char values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only .lut files are written or read.
  return ext == ".lut" ? chosen : std::filesystem::path();
}

// The string is a format with a place for the file's name, which is shown without its folder.
void Report(unsigned id, const std::filesystem::path& file) {
  CString text;
  text.Format(LoadStringId(id).GetString(), CStringFromPath(file.filename()).GetString());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void Clut::OnSave() {
  const std::filesystem::path file = ChooseLutFile(this, true);
  if (file.empty()) return;
  if (curves_.SaveFile(file) != LutError::None) Report(kStrCannotWrite, file);
}

void Clut::OnOpen() {
  const std::filesystem::path file = ChooseLutFile(this, false);
  if (file.empty()) return;
  // Every error other than a failed opening is told as a damaged file. Only a successful load
  // marks the preview for a new calculation.
  switch (curves_.LoadFile(file)) {
    case LutError::None: TablesChanged(); break;
    case LutError::CannotOpen: Report(kStrCannotOpen, file); break;
    default: Report(kStrDamaged, file); break;
  }
}

// ---------------------------------------------------------------------------
// Buttons

void Clut::OnChannel(int channel) {
  // The cached preview is kept, as only the view of the curves changes: the repaint puts the
  // chosen curve on top and turns the ramp to its ink.
  curves_.SetChannel(channel);
  update();
}

void Clut::OnReset() {
  curves_.Reset();
  // No mouse move need follow the click on the button, so the two fields are refreshed here.
  ShowPercents();
  TablesChanged();
}

void Clut::OnTogglePreview() {
  previewOn_ = !previewOn_;
  // Hiding cuts 188 + 25 = 213 pixels: 782 becomes 569, which ends just left of the preview frame
  // at 572 and right of the controls, which end at 562.
  const int width = previewOn_ ? fullWidth_ : fullWidth_ - kPreview.width() - 25;
  // The button names what the next click will do, so the "off" text stands while the preview is
  // shown.
  preview_->setText(Text(previewOn_ ? kStrPreviewOff : kStrPreviewOn));
  setFixedSize(width, kHeight);
  update();
}

void Clut::ShowPercents() {
  inputPercent_->setText(QString::number(curves_.InputPercent()));
  outputPercent_->setText(QString::number(curves_.OutputPercent()));
}

// For use after anything that may alter a look-up table. A bare update() would paint previewImage_
// again as it was last calculated.
void Clut::TablesChanged() {
  previewDirty_ = true;
  update();
}

// ---------------------------------------------------------------------------
// Mouse

void Clut::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    curves_.Press(CPoint(at.x(), at.y()));
    ShowPercents();
    // Five pixels beyond the area on each side, because the handle of a point on the edge reaches
    // three pixels outside it, plus its pen.
    if (curves_.Dragging()) update(kCurve.adjusted(-5, -5, 5, 5));
  }
  QDialog::mousePressEvent(event);
}

void Clut::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Only the curves are drawn again during a drag; the ramp and the
  // preview follow when the button is released.
  if (curves_.Move(CPoint(at.x(), at.y()))) update(kCurve.adjusted(-5, -5, 5, 5));
  ShowPercents();
  QDialog::mouseMoveEvent(event);
}

void Clut::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (curves_.Release()) TablesChanged();
  } else if (event->button() == Qt::RightButton) {
    // With all channels chosen the right button changes nothing.
    if (curves_.Channel() != kToneAll) {
      curves_.RightRelease(CPoint(at.x(), at.y()));
      TablesChanged();
    }
  }
  QDialog::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------
// Painting

void Clut::DrawGrid(QPainter& p) const {
  const CRect a = CurveArea();
  QPen dashed(QColor(192, 192, 192), 1, Qt::DashLine);
  QPen solid(QColor(128, 128, 128), 2);
  p.setPen(Qt::black);
  QFont small = font();
  // At least 6 points, which also covers a font set in pixels, whose point size Qt reports as -1.
  small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
  p.setFont(small);
  const auto label = [&](int x, int y, int value) {
    p.setPen(Qt::black);
    p.drawText(QRect(x, y, 40, 14), Qt::AlignLeft | Qt::AlignTop, QString::number(value));
  };
  for (int j = 0; j <= 10; ++j) {
    // Worked out in double: 255 / 10 = 25.5, so j = 1 lies at 36.5 and is drawn at 36. A whole
    // step of 25 would put the last label at 261 instead of 266.
    const double x = a.left + j * (a.right - a.left) / 10.0;
    const int value = 10 * j;
    // The two outer positions get a label but no line, as the frame of the curve area is already
    // there.
    if (x > a.left && x < a.right) {
      p.setPen(dashed);
      p.drawLine(QPointF(std::floor(x - 2), a.bottom), QPointF(std::floor(x - 2), a.top));
      p.setPen(solid);
      p.drawLine(QPointF(std::floor(x), a.bottom), QPointF(std::floor(x), a.top));
      p.setPen(dashed);
      p.drawLine(QPointF(std::floor(x + 2), a.bottom), QPointF(std::floor(x + 2), a.top));
    }
    label(static_cast<int>(x) - 5, a.bottom, value);
  }
  // Whole steps here: 221 / 10 = 22, so the rows run 11, 33 and so on to 231, where the value
  // reaches 0. The minimum of 1 keeps the loop moving if the area is very low.
  const int step = std::max(1, (a.bottom - a.top) / 10);
  int value = 100;
  for (int y = a.top; y <= a.bottom && value >= 0; y += step, value -= 10) {
    if (y > a.top && y < a.bottom) {
      p.setPen(dashed);
      p.drawLine(a.right, y - 2, a.left, y - 2);
      p.setPen(solid);
      p.drawLine(a.right, y, a.left, y);
      p.setPen(dashed);
      p.drawLine(a.right, y + 2, a.left, y + 2);
    }
    // 13 pixels above its line, but no higher than the top row of its
    // glyphs can show: the "100" would lose it.
    label(a.right + 3, std::max(y - 13, -1), value);
  }
}

void Clut::DrawCurve(QPainter& p, int channel) const {
  const auto& pts = curves_.Points(channel);
  if (pts.empty()) return;
  QPolygon line;
  for (const CPoint& q : pts) line << QPoint(q.x, q.y);
  p.setPen(QPen(CurveColor(channel), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(line);
  // The handles come after the line and are filled white, so the line does not show through them.
  p.setPen(QPen(HandleColor(channel), 1));
  p.setBrush(Qt::white);
  for (const CPoint& q : pts) p.drawRect(QRect(q.x - 3, q.y - 3, 6, 6));
  p.setBrush(Qt::NoBrush);
}

void Clut::DrawRamp(QPainter& p) const {
  // The ramp shows one ink at a time; with all channels chosen it takes the table of black.
  const int channel = curves_.Channel() == kToneAll ? kToneBlack : curves_.Channel();
  const ToneTable& t = curves_.Table(channel);
  const CRect r = RampArea();
  for (int i = 255; i >= 0; --i) {
    // More ink means less light: a table entry of 200 gives v = 55, which for cyan is the colour
    // (55, 255, 255), and an entry of 0 gives white.
    const int v = 255 - (t[static_cast<std::size_t>(i)] & 0xFF);
    QColor c;
    switch (channel) {
      case kToneCyan: c = QColor(v, 255, 255); break;
      case kToneMagenta: c = QColor(255, v, 255); break;
      case kToneYellow: c = QColor(255, 255, v); break;
      default: c = QColor(v, v, v); break;
    }
    p.fillRect(QRect(r.left + i, r.top, 1, r.Height()), c);
  }
}

void Clut::DrawPreview(QPainter& p) {
  // The titled frame around the preview.
  p.setPen(QColor(160, 160, 160));
  // The top line is lowered by 7 pixels to run through the middle of the 15-pixel title, whose
  // background fill then interrupts it.
  p.drawRect(kPreviewFrame.adjusted(0, 7, -1, -1));
  const QString title = Text(kStrPreviewFrame);
  const QRect titleRect = p.fontMetrics().boundingRect(title).adjusted(-3, 0, 3, 0);
  p.fillRect(QRect(kPreviewFrame.left() + 8, kPreviewFrame.top(), titleRect.width(), 15), palette().window());
  p.setPen(palette().windowText().color());
  p.drawText(QRect(kPreviewFrame.left() + 11, kPreviewFrame.top(), titleRect.width(), 15), Qt::AlignLeft | Qt::AlignVCenter,
             title);
  const QRect frame = kPreviewFrame.adjusted(5, 17, -5, -5);
  p.setPen(Qt::black);
  p.setBrush(QColor(128, 128, 128));
  p.drawRect(frame);
  p.setBrush(Qt::NoBrush);
  // Without a picture the grey frame stays empty.
  if (!source_.IsAllocated()) return;
  if (previewDirty_) {
    // The tables go onto a new copy each time; applied to source_ itself, each change would add to
    // the ones before.
    RasterImage copy = DuplicateTopDown(source_);
    curves_.ApplyTables(copy);
    previewImage_ = ToQImage(copy);
    previewDirty_ = false;
  }
  // Fitted into the preview area, keeping its proportions; a very thin
  // picture keeps at least one pixel across.
  const int W = source_.Width(), H = source_.Height();
  const CRect fitted = effects::FitImageInFrame(ToCRect(kPreview), W, H);
  const QRect D(fitted.left, fitted.top, fitted.Width(), fitted.Height());
  p.save();
  std::size_t points = 0;
  for (const auto& o : outlines_) points += o.size();
  // Fewer than three points enclose no area, and clipping to them would hide the whole picture.
  if (points > 2) {
    QPainterPath clip;
    // An outline lying inside another cuts a hole instead of being filled over.
    clip.setFillRule(Qt::OddEvenFill);
    for (const auto& o : outlines_) {
      QPolygonF poly;
      // Outline y counts upward and widget y downward, so y is subtracted from the bottom edge.
      // With D.top() at 25 and D.height() at 185, y = 0 lands on 210 and y = H on 25.
      for (const CPoint& q : o)
        poly << QPointF(std::trunc(q.x / static_cast<double>(W) * D.width() + D.left()),
                        std::trunc(D.top() + D.height() - q.y / static_cast<double>(H) * D.height()));
      clip.addPolygon(poly);
      clip.closeSubpath();
    }
    p.setClipPath(clip);
  }
  p.drawImage(D, previewImage_);
  p.restore();
}

void Clut::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(kCurve, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(kCurve.adjusted(0, 0, -1, -1));
  DrawGrid(p);
  const int current = curves_.Channel();
  for (int i = 1; i <= 4; ++i) {
    // Turns the drawing order so that the current channel comes last, on top: channel 2 gives 3,
    // 4, 1, 2.
    const int ch = (current + i - 1) % 4 + 1;
    DrawCurve(p, ch);
  }
  DrawRamp(p);
  // While the preview is hidden its calculation is put off too; previewDirty_ stays set until it
  // is shown again.
  if (previewOn_) DrawPreview(p);
}

// ---------------------------------------------------------------------------

void InstallToneCurveEditor() {
  SToolLut::SetEditor([](SView*, const ToneEditRequest& request, ToneCurves& accepted) {
    // Each request builds a new dialog, so nothing is carried over from an earlier editing.
    Clut dlg(QApplication::activeWindow());
    // With neither a sample nor a picture the dialog still opens, and its curves can be edited
    // without a preview.
    if (request.sample)
      dlg.LoadSampleImage();
    else if (request.picture)
      dlg.SetImage(*request.picture, request.outlines);
    // On cancel, accepted is left as the caller passed it.
    if (dlg.exec() != QDialog::Accepted) return false;
    accepted = dlg.Curves();
    return true;
  });
}

}  // namespace pavrino::app
