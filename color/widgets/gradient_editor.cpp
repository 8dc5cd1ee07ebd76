#include "color/widgets/gradient_editor.h"

#include <algorithm>
#include <initializer_list>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHelpEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "color/pen_defaults.h"
#include "color/widgets/color_services.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "tools/tool_color.h"

namespace {

QRect DU(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

// List index <-> kind.
constexpr int kKindOfIndex[4] = {0, 4, 1, 5};

int IndexOfKind(int kind) {
  for (int i = 0; i < 4; ++i)
    if (kKindOfIndex[i] == kind) return i;
  return -1;
}

// The room left between two controls of a row (four dialog units).
constexpr int kGap = 6;

// Widens a text control to the width its text needs in the window's font;
// the number of pixels it grew by.
int GrowToText(QWidget* w) {
  const int growth = std::max(0, w->sizeHint().width() - w->width());
  w->resize(w->width() + growth, w->height());
  return growth;
}

// Makes room for the control before `next` on its row, grown by `by`: `next`
// moves right by as much, its right edge going no further than `limit`, so
// that it narrows by what is left over.
void MakeRoom(QWidget* next, int by, int limit) {
  if (by <= 0) return;
  QRect g = next->geometry();
  const int right = std::max(g.right(), std::min(g.right() + by, limit));
  g.setLeft(g.left() + by);
  g.setRight(right);
  next->setGeometry(g);
}

// The lowest row of pixels of a frame's title, in the frame, as the style
// draws it in the frame's font.
int TitleBottom(QGroupBox* frame) {
  QStyleOptionGroupBox option;
  option.initFrom(frame);
  option.text = frame->title();
  option.lineWidth = 1;
  option.textAlignment = Qt::Alignment(frame->alignment());
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  return frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame).bottom();
}

// Moves the controls drawn in a frame down, all by as much, until the
// highest of them starts under the frame's title.
void ClearTitle(QGroupBox* frame, std::initializer_list<QWidget*> contents) {
  int top = frame->geometry().bottom();
  for (QWidget* w : contents) top = std::min(top, w->y());
  const int lower = frame->y() + TitleBottom(frame) + 1 - top;
  if (lower <= 0) return;
  for (QWidget* w : contents) w->move(w->x(), w->y() + lower);
}

// The whole number at the start of a typed field, as the C library's atoi
// reads it: blanks before it skipped, a sign, then the digits up to the
// first other character ("45,5" is 45, "30°" is 30); none at all is 0.
int LeadingNumber(const QString& text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
  const qsizetype digits = i;
  while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) ++i;
  if (i == digits) return 0;
  bool ok = false;
  const long long v = t.left(i).toLongLong(&ok);
  if (!ok) return t[0] == u'-' ? -1000000 : 1000000;
  return static_cast<int>(std::clamp<long long>(v, -1000000, 1000000));
}

// Spin buttons step by 1 during the first second, then by 25.
void Accelerate(QToolButton* b, const std::function<void(int)>& step, int sign) {
  b->setAutoRepeat(true);
  b->setAutoRepeatDelay(300);
  b->setAutoRepeatInterval(100);
  auto* since = new QElapsedTimer;
  QObject::connect(b, &QToolButton::pressed, b, [since] { since->start(); });
  QObject::connect(b, &QToolButton::clicked, b, [since, step, sign] {
    step(sign * (since->isValid() && since->elapsed() >= 1000 ? 25 : 1));
  });
  QObject::connect(b, &QObject::destroyed, [since] { delete since; });
}

}  // namespace

CColor::CColor(QWidget* parent) : QDialog(parent), m_stops(CurrentBrush.lbColor) {
  setObjectName("GradientEditor");
  setWindowTitle(ColorText(92280));
  setFixedSize(DU(0, 0, 316, 143).size());
  m_imageFolder = std::filesystem::path();
  m_preview = DU(20, 17, 154, 53);
  m_bar = DU(20, 74, 154, 12);
  m_stops.SetBar(CRect(m_bar.x(), m_bar.y(), m_bar.x() + m_bar.width(), m_bar.y() + m_bar.height()));

  auto* view = new QGroupBox(ColorText(92281), this);
  view->setGeometry(DU(13, 7, 167, 84));
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* model = new QGroupBox(ColorText(92282), this);
  model->setGeometry(DU(184, 7, 115, 26));
  m_kind = new QComboBox(this);
  m_kind->setGeometry(DU(189, 16, 105, 14));
  for (unsigned id : {2542u, 2544u, 2543u, 2545u}) m_kind->addItem(ColorText(id));
  auto* angleLabel = new QLabel(ColorText(92283), this);
  angleLabel->setGeometry(DU(191, 38, 25, 9));
  m_angleEdit = new QLineEdit(this);
  m_angleEdit->setObjectName("angle");
  m_angleEdit->setGeometry(DU(190, 49, 34, 15));
  m_angleUp = new QToolButton(this);
  m_angleUp->setArrowType(Qt::UpArrow);
  m_angleUp->setGeometry(DU(181, 51, 8, 7));
  m_angleDown = new QToolButton(this);
  m_angleDown->setArrowType(Qt::DownArrow);
  m_angleDown->setGeometry(DU(181, 58, 8, 7));
  Accelerate(m_angleUp, [this](int d) { StepAngle(d); }, 1);
  Accelerate(m_angleDown, [this](int d) { StepAngle(d); }, -1);
  auto* levelLabel = new QLabel(ColorText(92284), this);
  levelLabel->setGeometry(DU(231, 38, 64, 9));
  levelLabel->setAlignment(Qt::AlignCenter);
  m_level = new QSlider(Qt::Horizontal, this);
  m_level->setObjectName("level");
  m_level->setGeometry(DU(227, 50, 70, 18));
  m_level->setRange(0, 50);
  m_level->setTickPosition(QSlider::TicksAbove);
  auto* tileGroup = new QGroupBox(ColorText(92285), this);
  tileGroup->setGeometry(DU(184, 67, 115, 24));
  m_tile = new QCheckBox(ColorText(92285), this);
  m_tile->setGeometry(DU(189, 76, 47, 11));
  m_import = new QPushButton(ColorText(92286), this);
  m_import->setGeometry(DU(243, 75, 48, 12));
  auto* countGroup = new QGroupBox(this);
  countGroup->setGeometry(DU(13, 89, 286, 28));
  countGroup->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* countLabel = new QLabel(ColorText(92287), this);
  countLabel->setGeometry(DU(14, 101, 37, 9));
  m_countEdit = new QLineEdit(this);
  m_countEdit->setObjectName("count");
  m_countEdit->setGeometry(DU(54, 99, 25, 12));
  m_countEdit->setToolTip(ColorText(2049));
  auto* countUp = new QToolButton(this);
  countUp->setArrowType(Qt::UpArrow);
  countUp->setGeometry(DU(80, 98, 11, 7));
  auto* countDown = new QToolButton(this);
  countDown->setArrowType(Qt::DownArrow);
  countDown->setGeometry(DU(80, 105, 11, 7));
  Accelerate(countUp, [this](int d) { StepCount(d); }, 1);
  Accelerate(countDown, [this](int d) { StepCount(d); }, -1);
  auto* icon = new QLabel(this);
  icon->setGeometry(DU(98, 96, 20, 20));
  icon->setPixmap(QIcon(QString::fromStdString(ColorPicture("gradient").string())).pixmap(24, 24));
  auto* hint = new QLabel(ColorText(2050), this);
  hint->setGeometry(DU(119, 97, 174, 18));
  hint->setWordWrap(true);
  auto* ok = new QPushButton(ColorText(92288), this);
  ok->setGeometry(DU(13, 121, 66, 14));
  ok->setDefault(true);
  auto* reset = new QPushButton(ColorText(92289), this);
  reset->setGeometry(DU(125, 121, 66, 14));
  auto* cancel = new QPushButton(ColorText(92290), this);
  cancel->setGeometry(DU(241, 121, 66, 14));

  // The texts can need more room in the program's font than the places
  // drawn for them: each grows to its text, and what follows it on its row
  // moves along within the frame around it.
  GrowToText(angleLabel);
  {
    const int width = std::max(levelLabel->width(), levelLabel->sizeHint().width());
    const int centred = m_level->geometry().center().x() - width / 2;
    const int left = std::max(std::min(centred, model->geometry().right() + 1 - width),
                              angleLabel->geometry().right() + 1 + kGap);
    levelLabel->setGeometry(left, levelLabel->y(), width, levelLabel->height());
  }
  MakeRoom(m_import, GrowToText(m_tile), tileGroup->geometry().right() - kGap);
  // A frame's title taller in the program's font than in the places drawn
  // for it pushes what the frame holds down, within the frame.
  ClearTitle(model, {m_kind});
  ClearTitle(tileGroup, {m_tile, m_import});
  {
    const int growth = GrowToText(countLabel);
    for (QWidget* w : {static_cast<QWidget*>(m_countEdit), static_cast<QWidget*>(countUp),
                       static_cast<QWidget*>(countDown), static_cast<QWidget*>(icon)})
      w->move(w->x() + growth, w->y());
    MakeRoom(hint, growth, hint->geometry().right());
  }
  // The hint takes as many lines as it needs: its frame, the buttons under
  // it and the window grow down by as much, the controls beside it staying
  // in the middle of the frame.
  if (const int lower = hint->heightForWidth(hint->width()) - hint->height(); lower > 0) {
    hint->resize(hint->width(), hint->height() + lower);
    countGroup->resize(countGroup->width(), countGroup->height() + lower);
    for (QWidget* w : {static_cast<QWidget*>(countLabel), static_cast<QWidget*>(m_countEdit),
                       static_cast<QWidget*>(countUp), static_cast<QWidget*>(countDown), static_cast<QWidget*>(icon)})
      w->move(w->x(), w->y() + lower / 2);
    for (QWidget* w : {ok, reset, cancel}) w->move(w->x(), w->y() + lower);
    setFixedSize(width(), height() + lower);
  }

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
  connect(m_import, &QPushButton::clicked, this, [this] { OnImport(); });
  connect(m_tile, &QCheckBox::clicked, this, [this] {
    m_stops.m_tile = m_stops.m_tile ? 0 : 1;
    InvalidatePreview();
    update();
  });
  connect(m_level, &QSlider::valueChanged, this, [this](int v) {
    m_stops.m_level = v;
    InvalidatePreview();
  });
  connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { OnKindChange(); });
  connect(m_angleEdit, &QLineEdit::textChanged, this, [this] { OnAngleEdited(); });
  connect(m_countEdit, &QLineEdit::textEdited, this, [this] { OnCountEdited(); });
  // Left with a count the bar could not take: the box shows the bar's.
  connect(m_countEdit, &QLineEdit::editingFinished, this, [this] {
    if (!m_countReady) return;
    m_countReady = false;
    m_countEdit->setText(QString::number(m_stops.m_stops.size()));
    m_countReady = true;
  });

  // Initial state of the controls.
  m_heartbeat = new QTimer(this);
  connect(m_heartbeat, &QTimer::timeout, this, [this] {
    if (m_repaintPending) {
      m_repaintPending = false;
      InvalidatePreview();
    }
  });
  LoadFromGradient(SGradient());
  m_stops = GradientStops(CurrentBrush.lbColor);
  m_stops.SetBar(CRect(m_bar.x(), m_bar.y(), m_bar.x() + m_bar.width(), m_bar.y() + m_bar.height()));
  m_stops.m_numberOfColors = static_cast<int>(m_stops.m_stops.size());
  m_countEdit->setText(QString::number(m_stops.m_numberOfColors));
  m_angleReady = true;
  m_countReady = true;
  m_heartbeat->start(100);
}

CColor::~CColor() = default;

void CColor::LoadFromGradient(const SGradient& g) {
  m_angleReady = false;
  m_stops.LoadFromGradient(g);
  const int index = IndexOfKind(m_stops.m_kind);
  m_kind->blockSignals(true);
  m_kind->setCurrentIndex(index < 0 ? 0 : index);
  m_kind->blockSignals(false);
  const bool angle = index <= 1;  // linear and rectangular take an angle
  m_angleEdit->setEnabled(angle);
  m_angleUp->setEnabled(angle);
  m_angleDown->setEnabled(angle);
  m_angleEdit->setText(QString::number(m_stops.m_angle));
  m_level->blockSignals(true);
  m_level->setValue(m_stops.m_level);
  m_level->blockSignals(false);
  m_import->setEnabled(m_stops.m_kind == 5);
  m_tile->setEnabled(m_stops.m_kind == 5);
  m_tile->setChecked(m_stops.m_tile == 1);
  m_countEdit->setText(QString::number(m_stops.m_stops.size()));
  m_angleReady = true;
  InvalidatePreview();
}

std::unique_ptr<SGradient> CColor::MakeGradient() const {
  auto g = std::make_unique<SGradient>();
  m_stops.StoreToGradient(*g);
  g->m_level = m_level->value();
  return g;
}

int CColor::KindIndex() const { return m_kind->currentIndex(); }
void CColor::SetKindIndex(int index) { m_kind->setCurrentIndex(index); }
int CColor::Level() const { return m_level->value(); }

bool CColor::LoadImageFile(const std::filesystem::path& path, CString* failure) {
  if (!m_view) return false;
  int w = 0, h = 0;
  if (const imaging::CodecError e = LoadGradientTexture(path.string(), m_stops.m_image, &w, &h);
      e != imaging::CodecError::None) {
    if (failure) *failure = EBitmap::LoadFailureText(e, path);
    return false;
  }
  m_stops.m_imageWidth = w;
  m_stops.m_imageHeight = h;
  return true;
}

void CColor::OnImport() {
  if (m_importBusy) return;
  m_importBusy = true;
  std::optional<std::filesystem::path> path;
  if (ColorServices().chooseTextureFile) path = ColorServices().chooseTextureFile(this, m_imageFolder);
  CString failure;
  const bool loaded = path && LoadImageFile(*path, &failure);
  // A file that cannot be read is told, in the words of the image import.
  if (!failure.IsEmpty()) AfxMessageBox(failure, MB_OK | MB_ICONEXCLAMATION);
  if (loaded) {
    m_imageFolder = path->parent_path();
    m_stops.m_imageLoaded = true;
    m_stops.m_kind = 5;
  } else if (m_stops.m_imageLoaded && m_stops.m_image.IsAllocated()) {
    // No other texture read: the one loaded before stays.
  } else {
    m_stops.m_imageLoaded = false;
    m_kind->blockSignals(true);
    m_kind->setCurrentIndex(0);
    m_kind->blockSignals(false);
    m_stops.m_kind = 0;
  }
  InvalidatePreview();
  update();
  m_importBusy = false;
}

void CColor::OnReset() {
  m_stops.Reset();
  m_level->setValue(0);
  m_kind->blockSignals(true);
  m_kind->setCurrentIndex(0);
  m_kind->blockSignals(false);
  m_angleEdit->setEnabled(true);
  m_angleUp->setEnabled(true);
  m_angleDown->setEnabled(true);
  m_import->setEnabled(false);
  m_tile->setEnabled(false);
  m_tile->setChecked(true);
  m_level->setEnabled(true);
  m_angleEdit->setText("0");
  m_countEdit->setText("4");
  InvalidateBar();
  InvalidatePreview();
}

void CColor::OnKindChange() {
  const QString text = m_kind->currentText();
  const bool image = text.compare(ColorText(2545), Qt::CaseInsensitive) == 0;
  m_tile->setEnabled(image);
  m_import->setEnabled(image);
  m_level->setEnabled(!image);
  const bool angle = text == ColorText(2542) || text == ColorText(2544);
  m_angleEdit->setEnabled(angle);
  m_angleUp->setEnabled(angle);
  m_angleDown->setEnabled(angle);
  InvalidateBar();
  InvalidatePreview();
}

void CColor::StepAngle(int delta) {
  m_repaintPending = false;
  m_stops.m_angle = GradientStops::WrapAngle(m_stops.m_angle + delta);
  m_angleEdit->setText(QString::number(m_stops.m_angle));
  m_repaintPending = true;
}

void CColor::OnAngleEdited() {
  if (!m_angleReady) return;
  const int typed = LeadingNumber(m_angleEdit->text());
  m_repaintPending = false;
  const int wrapped = GradientStops::WrapAngle(typed);
  m_stops.m_angle = wrapped;
  if (wrapped != typed) {
    m_angleReady = false;
    m_angleEdit->setText(QString::number(wrapped));
    m_angleReady = true;
  }
  m_repaintPending = true;
}

void CColor::StepCount(int delta) {
  const int n = std::clamp(m_stops.m_numberOfColors + delta, 3, 50);
  if (n == m_stops.m_numberOfColors) return;
  m_countEdit->setText(QString::number(n));
  OnCountEdited();
}

void CColor::OnCountEdited() {
  if (!m_countReady) return;
  bool ok = false;
  const int n = m_countEdit->text().toInt(&ok);
  // A count out of the arrows' range is a number still being typed (the "1"
  // of "12"), or none: the bar waits.
  if (!ok || n < 3 || n > 50) return;
  // Each call adds or removes one stop: as many as the typed count needs.
  while (static_cast<int>(m_stops.m_stops.size()) != n) {
    const std::size_t before = m_stops.m_stops.size();
    m_stops.SetNumberOfColors(n);
    if (m_stops.m_stops.size() == before) break;
  }
  InvalidateBar();
  InvalidatePreview();
}

void CColor::InvalidatePreview() {
  m_previewDirty = true;
  update(m_preview);
}

void CColor::InvalidateBar() { update(m_bar.adjusted(-5, -5, 5, 5)); }

GradientPreviewInput CColor::Input() const {
  GradientPreviewInput in;
  in.stops = m_stops.m_stops;
  in.angle = m_stops.m_angle;
  in.level = m_level->value();
  in.levelMax = m_level->maximum();
  in.tile = m_stops.m_tile;
  in.image = m_stops.m_image.IsAllocated() ? &m_stops.m_image : nullptr;
  return in;
}

QImage CColor::RenderPreview() {
  QImage image(m_preview.size(), QImage::Format_RGB32);
  image.fill(QColor(236, 233, 216));
  std::unique_ptr<CDC> dc = CreateImageDC(&image);
  const RECT r = {0, 0, m_preview.width(), m_preview.height()};
  dc->IntersectClipRect(&r);
  switch (m_kind->currentIndex()) {
    case 0: m_stops.m_kind = 0; break;
    case 1: m_stops.m_kind = 4; break;
    case 2: m_stops.m_kind = 1; break;
    case 3:
      if (m_stops.m_imageLoaded) {
        m_stops.m_kind = 5;
      } else {
        // No texture yet: the import runs (after this paint).
        QTimer::singleShot(0, this, [this] { OnImport(); });
        dc.reset();
        return image;
      }
      break;
    default: dc.reset(); return image;
  }
  DrawGradientPreview(dc.get(), &r, m_stops.m_kind, Input());
  dc.reset();
  return image;
}

void CColor::DrawStopBar(CDC* dc) {
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&black);
  const int mid = m_stops.MidLine();
  dc->MoveTo(m_bar.x(), mid);
  dc->LineTo(m_bar.x() + m_bar.width(), mid);
  const int count = static_cast<int>(m_stops.m_stops.size());
  for (int i = 1; i < count - 1; ++i) {
    POINT t[3];
    m_stops.MarkerPoints(i, t);
    CBrush brush(m_stops.m_stops[static_cast<std::size_t>(i)].m_color);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Polygon(t, 3);
    dc->SelectObject(oldBrush);
  }
  dc->SelectObject(old);
}

void CColor::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  QPainter p(this);
  if (ColorServices().paintFrame) ColorServices().paintFrame(p, rect(), 8, 3);
  if (m_previewDirty || m_previewImage.isNull()) {
    m_previewImage = RenderPreview();
    m_previewDirty = false;
  }
  p.drawImage(m_preview.topLeft(), m_previewImage);
  if (m_stops.m_kind != 5) {
    const QRect barArea(m_bar.x() - 5, m_bar.y(), m_bar.width() + 10, m_bar.height() + 3);
    QImage bar(barArea.size(), QImage::Format_RGB32);
    bar.fill(palette().window().color());
    std::unique_ptr<CDC> dc = CreateImageDC(&bar);
    dc->SetViewportOrg(-barArea.x(), -barArea.y());
    DrawStopBar(dc.get());
    dc.reset();
    p.drawImage(barArea.topLeft(), bar);
  }
}

void CColor::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const QPoint p = e->position().toPoint();
    if (m_stops.OnLButtonDown(p.x(), p.y(), e->modifiers() & Qt::ShiftModifier)) {
      InvalidateBar();
      InvalidatePreview();
    }
    m_countReady = false;
    m_countEdit->setText(QString::number(m_stops.m_stops.size()));
    m_countReady = true;
  }
  QDialog::mousePressEvent(e);
}

void CColor::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (m_stops.OnMouseMove(p.x(), p.y(), e->buttons() & Qt::LeftButton)) InvalidateBar();
  QDialog::mouseMoveEvent(e);
}

void CColor::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const QPoint p = e->position().toPoint();
    if (m_stops.OnLButtonUp(p.x(), p.y())) {
      InvalidateBar();
      InvalidatePreview();
      m_countReady = false;
      m_countEdit->setText(QString::number(m_stops.m_stops.size()));
      m_countReady = true;
    }
  }
  QDialog::mouseReleaseEvent(e);
}

void CColor::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const int hit = m_stops.OnDoubleClick(p.x(), p.y());
  if (hit >= 0) {
    const COLORREF c = m_stops.m_stops[static_cast<std::size_t>(hit)].m_color;
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), nullptr);
    if (chosen.isValid()) {
      m_stops.SetStopColor(hit, RGB(chosen.red(), chosen.green(), chosen.blue()));
      InvalidateBar();
      InvalidatePreview();
    }
  }
  // Not handed on as a second press: that would pick the stop under the
  // pointer again, or add one, and leave it picked for the next click.
  e->accept();
}

bool CColor::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    if (DU(13, 7, 167, 84).contains(help->pos()) && !childAt(help->pos())) {
      QToolTip::showText(help->globalPos(), ColorText(3013), this);
      return true;
    }
  }
  return QDialog::event(e);
}

void CColor::accept() {
  m_repaintPending = false;
  m_stops.m_level = m_level->value();
  QDialog::accept();
}

void CColor::reject() {
  m_repaintPending = false;
  m_stops.m_stops.clear();
  m_stops.m_image.Free();
  QDialog::reject();
}

void InstallGradientEditor() {
  SetGradientEditor([](SView* view, const SGradient* current, std::unique_ptr<SGradient>& edited, CString& folder) {
    CColor dialog;
    dialog.AttachView(view);
    dialog.SetImageFolder(std::filesystem::path(folder.GetString()));
    if (current) dialog.LoadFromGradient(*current);
    if (dialog.exec() != QDialog::Accepted) return 2;
    folder = CString(dialog.ImageFolder().string().c_str());
    edited = dialog.MakeGradient();
    return 1;
  });
}
