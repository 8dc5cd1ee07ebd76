#include "cutting/widgets/color_cut_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QGroupBox>
#include <QIcon>
#include <QScrollBar>
#include <QTimer>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/cutport.h"
#include "platform/qt_decimal_spin_box.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "cutting/widgets/flat_glass.h"
#include "cutting/widgets/panel_choice_dialog.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "view/view.h"
#include "view/window_fit.h"

namespace cutting {

namespace {

QString Text(unsigned id) { return StringIdText(id); }
QString Label(unsigned control) { return Text(kIdsLabelBase + control); }
constexpr unsigned kIdsStation = 98800, kIdsStationTip = 98801;
// Why the arrows and the mark reading are unavailable: a cutter off USB.
constexpr unsigned kIdsJogNeedsUsb = 98802, kIdsReadMarksNeedUsb = 98803;
QColor ToQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// While a job is written, the program's other windows take no input: only
// the panel (its abort button, Esc) and the wait window do. Menus, keys and
// clicks elsewhere could otherwise close the panel or the drawing under the
// job.
class InputHold : public QObject {
 public:
  InputHold(QWidget* panel, std::function<QWidget*()> wait) : panel_(panel), wait_(std::move(wait)) {
    qApp->installEventFilter(this);
  }
  ~InputHold() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::Close: {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr) return e->type() == QEvent::Shortcut;
        QWidget* top = w->window();
        QWidget* wait = wait_();
        if (top == panel_ || (wait && top == wait)) return false;
        // A dialog the job itself opens (the file name, a port message)
        // answers as usual, and so do the pop-ups it opens (the folder list
        // a typed path brings up, its lists): a pop-up takes every key and
        // click while it is open, and refused it would hold the whole
        // program. Other windows open no pop-up: they get no click.
        if (top == QApplication::activeModalWidget()) return false;
        if (top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip) return false;
        for (QWidget* p = top->parentWidget(); p; p = p->parentWidget())
          if (p == panel_) return false;
        return true;
      }
      default: return false;
    }
  }

 private:
  QWidget* panel_;
  std::function<QWidget*()> wait_;
};

QIcon PanelIcon(const char* name) {
  return QIcon(QString::fromStdString((ProgramDataDir() / "icons" / "cutting" / (std::string(name) + ".svg")).string()));
}

// Our pictures for the picture numbers the panel chooses: media and tool
// kinds, cutter families, and the media's orientation on a Graphtec cutter.
const char* PanelPictureName(int number) {
  switch (number) {
    case 4903: case 3906: return "media-pen";
    case 4970: return "media-marker";
    case 16: return "media-creative-marker";
    case 17: return "media-distressing";
    case 4977: return "media-sheet";
    case 4968: return "media-engraving";
    case 6: return "media-embossing";
    case 4038: case 4228: case 61496: return "media-thin";
    case 4041: case 4887: return "media-medium";
    case 4879: case 12: return "media-thick";
    case 8: return "media-custom";
    case 61495: case 3792: case 3101: return "cutter-roll";
    case 13: case 4924: case 4966: return "cutter-desktop";
    case 70: return "sheet-landscape";
    case 4877: return "sheet-portrait";
    default: return nullptr;
  }
}

void ShowPanelPicture(QLabel* label, int number) {
  const char* name = PanelPictureName(number);
  label->setProperty("picture", name ? QString(name) : QString());
  if (name == nullptr) {
    label->clear();
    return;
  }
  label->setPixmap(PanelIcon(name).pixmap(QSize(40, 40)));
}

}  // namespace

CButtonUp::CButtonUp(QWidget* parent) : QPushButton(parent) {}

void CButtonUp::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QPushButton::mousePressEvent(e);
    return;
  }
  // The press is the first command; the button is not pushed in, so that
  // its release is the second one. The release always comes back here
  // (the press grabs the mouse), so a held head always stops.
  if (command) QTimer::singleShot(0, this, [this] { command(); });
}

void CButtonUp::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && command) QTimer::singleShot(0, this, [this] { command(); });
  QPushButton::mouseReleaseEvent(e);
}

BrontelTips::BrontelTips(QWidget* parent) : QDialog(parent) {
  setObjectName("brontelTips");
  setWindowTitle(Text(kIdsTipsCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Text(kIdsTipsText), this));
  auto group = [&](unsigned title, unsigned text) {
    auto* box = new QGroupBox(title ? Text(title) : QString(), this);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(new QLabel(Text(text), box));
    layout->addWidget(box);
  };
  group(kIdsTipsGroup + 1, kIdsTipsText + 1);
  layout->addWidget(new QLabel(Text(kIdsTipsText + 2), this));
  group(kIdsTipsGroup + 2, kIdsTipsText + 3);
  group(kIdsTipsGroup + 3, kIdsTipsText + 4);
  group(kIdsTipsGroup + 4, kIdsTipsText + 5);
  showTips = new QCheckBox(Label(kIdcShowTips), this);
  showTips->setObjectName("showTips");
  showTips->setChecked(true);
  layout->addWidget(showTips);
  okButton = new QPushButton(Label(kIdcOk), this);
  layout->addWidget(okButton);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  // Every click on the box stops the automatic showing; the member follows
  // the box only when the dialog is confirmed.
  connect(showTips, &QCheckBox::clicked, this, [this] {
    if (m_showTips) CutEnv().WriteProfileInt("PREFERENCE", "BrontelTips", 3);
  });
}

void BrontelTips::accept() {
  m_showTips = showTips->isChecked() ? 1 : 0;
  QDialog::accept();
}

namespace {

// A micro-adjustment field: whole steps are shown without decimals; a
// decimal typed, with a comma or a point, is taken as it is (the dialog's
// caller cuts it to whole steps).
class MicroSpinBox : public DecimalSpinBox {
 public:
  using DecimalSpinBox::DecimalSpinBox;
  QString textFromValue(double value) const override {
    QString text = locale().toString(value, 'f', decimals());
    const QString point = locale().decimalPoint();
    if (text.contains(point)) {
      while (text.endsWith('0')) text.chop(1);
      if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
  }
};

class CropPreview : public QWidget {
 public:
  explicit CropPreview(CCropMark* dialog) : QWidget(dialog), dialog_(dialog) {
    setObjectName("cropPreview");
    setFixedSize(120, 80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    const QPoint c = dialog_->CircleCentre();
    p.drawRect(c.x() - 20, c.y() - 20, 40, 40);
    p.drawEllipse(QPoint(c.x(), c.y()), 5, 5);
    const QPoint x = dialog_->CrossCentre();
    p.drawLine(x.x() - 20, x.y(), x.x() + 20, x.y());
    p.drawLine(x.x(), x.y() - 20, x.x(), x.y() + 20);
  }

 private:
  CCropMark* dialog_;
};

}  // namespace

CCropMark::CCropMark(QWidget* parent) : QDialog(parent) {
  setObjectName("cropMark");
  setWindowTitle(Text(kIdsCropMarkCaption));
  auto* layout = new QVBoxLayout(this);
  auto* offsets = new QGroupBox(Text(kIdsOffsetGroup), this);
  auto* offsetForm = new QFormLayout(offsets);
  m_offsetX = new DecimalSpinBox(offsets);
  m_offsetY = new DecimalSpinBox(offsets);
  for (QDoubleSpinBox* e : {m_offsetX, m_offsetY}) {
    e->setRange(-100000, 100000);
    e->setDecimals(2);
  }
  offsetForm->addRow(Label(kIdcOffsetX), m_offsetX);
  offsetForm->addRow(Label(kIdcOffsetY), m_offsetY);
  layout->addWidget(offsets);
  auto* micro = new QGroupBox(Text(kIdsMicroGroup), this);
  auto* microForm = new QFormLayout(micro);
  m_microX = new MicroSpinBox(micro);
  m_microY = new MicroSpinBox(micro);
  for (QDoubleSpinBox* e : {m_microX, m_microY}) {
    e->setDecimals(2);
    e->setRange(-300, 300);
  }
  m_microX->setObjectName("microX");
  m_microY->setObjectName("microY");
  microForm->addRow(Label(kIdcMicroX), m_microX);
  microForm->addRow(Label(kIdcMicroY), m_microY);
  layout->addWidget(micro);
  preview = new CropPreview(this);
  layout->addWidget(preview);
  auto* buttons = new QHBoxLayout();
  okButton = new QPushButton(Label(kIdcOk), this);
  auto* cancel = new QPushButton(Label(kIdcCancel), this);
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QDoubleSpinBox* e : {m_microX, m_microY})
    connect(e, &QDoubleSpinBox::valueChanged, preview, [this] { preview->update(); });
}

QPoint CCropMark::CircleCentre() const { return QPoint(60, 40); }

QPoint CCropMark::CrossCentre() const {
  const QPoint c = CircleCentre();
  return QPoint(static_cast<int>(c.x() + m_microX->value() / 20.0), static_cast<int>(c.y() - m_microY->value() / 20.0));
}

CRaftWarning::CRaftWarning(QWidget* parent) : QDialog(parent) {
  setObjectName("raftWarning");
  setWindowTitle(Text(kIdsRaftCaption));
  auto* layout = new QVBoxLayout(this);
  for (unsigned i = 0; i < 5; ++i) layout->addWidget(new QLabel(Text(kIdsRaftText + i), this));
  auto* buttons = new QHBoxLayout();
  okButton = new QPushButton(Label(kIdcOk), this);
  auto* cancel = new QPushButton(Label(kIdcCancel), this);
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

OFFSETSETUP::OFFSETSETUP(QWidget* parent) : QDialog(parent) {
  setObjectName("laserOffset");
  setWindowTitle(Text(kIdsLaserCaption));
  auto* form = new QFormLayout(this);
  m_offsetX = new QSpinBox(this);
  m_offsetY = new QSpinBox(this);
  for (QSpinBox* e : {m_offsetX, m_offsetY}) e->setRange(-100000, 100000);
  // Until the user sets it, the laser's own offset from the knife.
  shownX_ = CutEnv().ProfileInt("Settings", "OffsetX", 84);
  shownY_ = CutEnv().ProfileInt("Settings", "OffsetY", 10);
  m_offsetX->setValue(shownX_);
  m_offsetY->setValue(shownY_);
  form->addRow(Label(kIdcOffsetX), m_offsetX);
  form->addRow(Label(kIdcOffsetY), m_offsetY);
  okButton = new QPushButton(Label(kIdcOk), this);
  auto* cancel = new QPushButton(Label(kIdcCancel), this);
  form->addRow(okButton, cancel);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void OFFSETSETUP::closeEvent(QCloseEvent* e) {
  // The close box keeps the offset the dialog opened with, not what was
  // typed since; the dialog is then cancelled.
  CutEnv().WriteProfileInt("Settings", "OffsetX", shownX_);
  CutEnv().WriteProfileInt("Settings", "OffsetY", shownY_);
  QDialog::closeEvent(e);
}

VIzoMedia::VIzoMedia(const AddMediaFamily& family, QWidget* parent) : QDialog(parent), family_(family) {
  setObjectName("addMedia");
  setWindowTitle(Text(kIdsAddMediaCaption));
  const AddMediaSetup setup = AddMediaSetupFor(family);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  name = new QLineEdit(this);
  form->addRow(Label(kIdcMediaName), name);
  kindCombo = new QComboBox(this);
  for (const std::string& k : setup.kinds) kindCombo->addItem(QString::fromStdString(k));
  picture = new QLabel(this);
  picture->setObjectName("kindPicture");
  picture->setFixedSize(40, 40);
  picture_ = AddMediaFirstPicture(family);
  ShowPanelPicture(picture, picture_);
  auto* kindRow = new QHBoxLayout();
  kindRow->addWidget(kindCombo, 1);
  kindRow->addWidget(picture);
  form->addRow(QString(), kindRow);
  auto slider = [&](unsigned id, int lo, int hi, int pos) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setRange(lo, hi);
    s->setValue(pos);
    auto* value = new QLabel(QString::number(pos), this);
    connect(s, &QSlider::valueChanged, value, [value](int v) { value->setNum(v); });
    auto* row = new QHBoxLayout();
    row->addWidget(s);
    row->addWidget(value);
    form->addRow(Label(id), row);
    return s;
  };
  speed = slider(kIdcMediaSpeed, setup.speedMin, setup.speedMax, setup.speedPos);
  thickness = slider(kIdcMediaThickness, setup.thicknessMin, setup.thicknessMax, setup.thicknessPos);
  offset = slider(kIdcMediaOffset, setup.offsetMin, setup.offsetMax, setup.offsetPos);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout();
  okButton = new QPushButton(Label(kIdcOk), this);
  auto* cancel = new QPushButton(Label(kIdcCancel), this);
  originalButton = new QPushButton(Label(kIdcOriginalMedia), this);
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);
  buttons->addWidget(originalButton);
  layout->addLayout(buttons);
  connect(kindCombo, &QComboBox::currentIndexChanged, this,
          [this](int sel) {
            kind_ = AddMediaKind(family_, sel, kind_);
            picture_ = AddMediaPicture(family_, sel, picture_);
            ShowPanelPicture(picture, picture_);
          });
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(originalButton, &QPushButton::clicked, this, [this] {
    restore_ = true;
    accept();
  });
}

MediaSet VIzoMedia::Row() const {
  return {name->text().toStdString(), speed->value(), thickness->value(), kind_, offset->value()};
}

CWaitCutting::CWaitCutting(QWidget* parent) : QDialog(parent) {
  setObjectName("waitCutting");
  setWindowTitle(Text(kIdsWaitCaption));
  auto* layout = new QVBoxLayout(this);
  cancelButton = new QPushButton(Label(kIdcCancelCut), this);
  cancelButton->setObjectName("cancelCut");
  layout->addWidget(cancelButton);
  connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void CWaitCutting::reject() {
  cancelled_ = true;
  if (onCancel_) onCancel_();
}

SwatchRow::SwatchRow(CColorCut* panel, std::function<void()> changed, std::function<void()> named, QWidget* parent)
    : QWidget(parent), panel_(panel), changed_(std::move(changed)), named_(std::move(named)) {
  setObjectName("swatches");
  setMinimumHeight(36);
  setMouseTracking(true);
}

void SwatchRow::HoverAt(QPoint at) {
  if (CutEnv().cutStationMode) return;
  if (panel_->HoverSwatchAt(at.x(), at.y()) && named_) named_();
}

void SwatchRow::mouseMoveEvent(QMouseEvent* e) { HoverAt(e->position().toPoint()); }

void SwatchRow::leaveEvent(QEvent*) { HoverAt(QPoint(-1, -1)); }

QSize SwatchRow::sizeHint() const { return QSize(7 * 32, 36); }

void SwatchRow::resizeEvent(QResizeEvent*) {
  // Seven steps across the row: the first swatch one step right of the origin.
  // The squares stay inside the row however wide the panel is.
  panel_->SetSwatchGeometry(0, 4, std::max(8, std::min(width() / 7 - 3, height() - 8)));
}

void SwatchRow::paintEvent(QPaintEvent*) {
  // A cutting station shows no layers: it cuts what is selected.
  if (CutEnv().cutStationMode) return;
  QPainter p(this);
  const auto& colours = panel_->LayerColors();
  for (int i = panel_->SwatchFirst(); i < panel_->SwatchEnd(); ++i) {
    const COLORREF c = colours[static_cast<size_t>(i)];
    const RECT r = panel_->SwatchRect(i - panel_->SwatchFirst());
    const QRect square(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (panel_->IsColorSelected(c)) {
      // Chosen: framed 2 pixels out and ticked, in white on a black layer.
      QPen pen(c == 0 ? Qt::white : Qt::black, 2);
      p.setPen(pen);
      p.setBrush(ToQColor(c));
      p.drawRect(square.adjusted(-2, -2, 2, 2));
      const int h = square.height();
      const QPoint tick[3] = {QPoint(square.left() + 4, r.bottom - h / 3), QPoint(square.left() + 8, r.bottom - 2),
                              QPoint(r.right - 2, r.top + 2)};
      p.drawPolyline(tick, 3);
    } else {
      p.setPen(Qt::black);
      p.setBrush(ToQColor(c));
      p.drawRect(square.adjusted(0, 0, -1, -1));
    }
  }
}

void SwatchRow::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  panel_->ClickSwatch(at.x(), at.y(), (e->modifiers() & Qt::ShiftModifier) != 0);
  update();
  if (changed_) changed_();
  HoverAt(at);
}

CDExtraDecoupe::CDExtraDecoupe(QWidget* parent) : QDialog(parent) {
  setObjectName("cutOptions");
  setWindowTitle(Text(kIdsOptionsCaption));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  // The two distances are typed in the display unit, whose name follows
  // them; the settings keep them in inches.
  const int unit = CutEnv().unitMode;
  const double perInch = UnitsPerInch(unit);
  const CString name = SCalcul::GetUnitName(unit);
  const QString unitName = name.IsEmpty() ? QString() : " " + ToQString(name);
  weedDistance = new DecimalSpinBox(this);
  weedDistance->setRange(0, 9999 * perInch);
  weedDistance->setDecimals(3);
  weedDistance->setSuffix(unitName);
  form->addRow(Label(kIdcWeedDistance), weedDistance);
  curveResolution = new QSpinBox(this);
  curveResolution->setRange(0, 100);
  form->addRow(Label(kIdcCurveResolution), curveResolution);
  panelOverlap = new DecimalSpinBox(this);
  panelOverlap->setRange(0, 100 * perInch);
  panelOverlap->setDecimals(3);
  panelOverlap->setSuffix(unitName);
  form->addRow(Label(kIdcPanelOverlap), panelOverlap);
  knifeOffset = new QSpinBox(this);
  knifeOffset->setRange(0, 500);
  form->addRow(Label(kIdcKnifeOffset), knifeOffset);
  speedControl = new QSpinBox(this);
  speedControl->setRange(0, 1000);
  form->addRow(Label(kIdcSpeedControl), speedControl);
  layout->addLayout(form);
  useSpooler = new QCheckBox(Label(kIdcUseSpooler), this);
  sortByPosition = new QCheckBox(Label(kIdcSortByPosition), this);
  panelCutLine = new QCheckBox(Label(kIdcPanelCutLine), this);
  moveToOrigin = new QCheckBox(Label(kIdcMoveToOrigin), this);
  startOrientation = new QCheckBox(Label(kIdcStartOrientation), this);
  for (QCheckBox* c : {useSpooler, sortByPosition, panelCutLine, moveToOrigin, startOrientation})
    layout->addWidget(c);
  auto* buttons = new QHBoxLayout();
  okButton = new QPushButton(Label(kIdcOk), this);
  auto* cancel = new QPushButton(Label(kIdcCancel), this);
  okButton->setDefault(true);
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDExtraDecoupe::Show(const ExtraOptions& o) {
  const double perInch = UnitsPerInch(CutEnv().unitMode);
  weedDistance->setValue(o.weedDistance * perInch);
  shownWeed_ = weedDistance->value();
  curveResolution->setValue(o.curveResolution);
  panelOverlap->setValue(o.panelOverlap * perInch);
  shownOverlap_ = panelOverlap->value();
  knifeOffset->setValue(o.knifeOffset);
  speedControl->setValue(o.speedControl);
  useSpooler->setChecked(o.useSpooler != 0);
  sortByPosition->setChecked(o.sortByPosition != 0);
  panelCutLine->setChecked(o.panelCutLine != 0);
  moveToOrigin->setChecked(o.moveMaterialToOrigin != 0);
  startOrientation->setChecked(o.startOrientation != 0);
}

ExtraOptions CDExtraDecoupe::Read(ExtraOptions o) const {
  const double perInch = UnitsPerInch(CutEnv().unitMode);
  if (weedDistance->value() != shownWeed_) o.weedDistance = weedDistance->value() / perInch;
  o.curveResolution = curveResolution->value();
  if (panelOverlap->value() != shownOverlap_) o.panelOverlap = panelOverlap->value() / perInch;
  o.knifeOffset = knifeOffset->value();
  o.speedControl = speedControl->value();
  o.useSpooler = useSpooler->isChecked() ? 1 : 0;
  o.sortByPosition = sortByPosition->isChecked() ? 1 : 0;
  o.panelCutLine = panelCutLine->isChecked() ? 1 : 0;
  o.moveMaterialToOrigin = moveToOrigin->isChecked() ? 1 : 0;
  o.startOrientation = startOrientation->isChecked() ? 1 : 0;
  return o;
}

CColorCutDialog::CColorCutDialog(SDoc* doc, std::function<void()> redraw, QWidget* parent,
                                 std::function<std::string()> askFile)
    : QDialog(parent), redraw_(redraw), askFile_(std::move(askFile)) {
  doc_ = doc;
  setObjectName("colorCutPanel");
  setWindowTitle(Text(kIdsPanelCaption).trimmed());
  panel_ = std::make_unique<CColorCut>(
      doc, CColorCut::Hooks{std::move(redraw), [this] { return AskCutFile(); },
                            [this](bool draining) { Pump(draining); },
                            [this](const RECT& job) { return ChoosePanel(job); }});
  // What the Brontel cutter tells its panel comes through this window's
  // event queue, as posted messages do.
  BrontelLibrary().SetPoster([self = QPointer<CColorCutDialog>(this)](void* window, unsigned message,
                                                                      int wParam, long lParam) {
    if (!self) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, window, message, wParam, lParam] {
          if (self && self->panel_ && window == self->panel_.get()) self->OnCutportMessage(message, wParam, lParam);
        },
        Qt::QueuedConnection);
  });

  // The controls, in an area that scrolls on a short screen; the row of
  // buttons below it stays in view.
  auto* outer = new QVBoxLayout(this);
  controlsArea = new FittingScrollArea(this);
  controlsArea->setObjectName("controlsArea");
  auto* controls = new QWidget(controlsArea);
  controls->setObjectName("controls");
  controlsArea->setWidget(controls);
  outer->addWidget(controlsArea, 1);
  auto* layout = new QVBoxLayout(controls);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* form = new QFormLayout();
  plotterList = new QComboBox(this);
  plotterList->setObjectName("plotterList");
  form->addRow(Label(kIdcPlotterList), plotterList);
  mediaCombo = new QComboBox(this);
  mediaCombo->setObjectName("media");
  mediaCombo->setEditable(true);
  mediaCombo->setInsertPolicy(QComboBox::NoInsert);
  addMediaButton = new QPushButton(Label(kIdcAddMedia), this);
  addMediaButton->setObjectName("addMedia");
  auto* mediaRow = new QHBoxLayout();
  mediaPicture = new QLabel(this);
  mediaPicture->setObjectName("mediaPicture");
  mediaPicture->setFixedSize(40, 40);
  cutterPicture = new QLabel(this);
  cutterPicture->setObjectName("cutterPicture");
  cutterPicture->setFixedSize(40, 40);
  mediaRow->addWidget(mediaPicture);
  mediaRow->addWidget(mediaCombo, 1);
  mediaRow->addWidget(addMediaButton);
  mediaRow->addWidget(cutterPicture);
  // The pictures make the row taller than its list: the label stands level
  // with the list, in the middle of the row, as the other labels do.
  auto* mediaLabel = new QLabel(Label(kIdcMedia), this);
  mediaLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  mediaLabel->setMinimumHeight(mediaPicture->height());
  form->addRow(mediaLabel, mediaRow);
  speedSlider = new QSlider(Qt::Horizontal, this);
  speedSlider->setObjectName("speed");
  speedValue = new QLabel(this);
  auto* speedRow = new QHBoxLayout();
  speedRow->addWidget(speedSlider);
  speedRow->addWidget(speedValue);
  form->addRow(Label(kIdcSpeed), speedRow);
  pressureSlider = new QSlider(Qt::Horizontal, this);
  pressureSlider->setObjectName("pressure");
  pressureValue = new QLabel(this);
  auto* pressureRow = new QHBoxLayout();
  pressureRow->addWidget(pressureSlider);
  pressureRow->addWidget(pressureValue);
  form->addRow(Label(kIdcPressure), pressureRow);
  knifeOffset = new QSpinBox(this);
  knifeOffset->setObjectName("knifeOffset");
  knifeOffset->setRange(0, 500);
  form->addRow(Label(kIdcKnifeOffset), knifeOffset);
  layout->addLayout(form);

  // The layers chosen make the job: its panels are laid out again.
  swatches = new SwatchRow(
      panel_.get(),
      [this] {
        RefreshPanels();
        ShowMembers();
      },
      [this] { colourName->setText(QString::fromStdString(panel_->ColorNameText().ToUtf8())); }, this);
  swatches->setToolTip(Text(kIdsSwatchTip));
  layout->addWidget(swatches);
  colourName = new QLabel(this);
  colourName->setObjectName("colourName");
  layout->addWidget(colourName);
  allColours = new QCheckBox(Label(kIdcAllColours), this);
  allColours->setObjectName("allColours");
  allColours->setToolTip(Text(kIdsAllColoursTip));
  toFile = new QCheckBox(Label(kIdcToFile), this);
  toFile->setObjectName("toFile");
  weed = new QCheckBox(Label(kIdcWeed), this);
  weed->setObjectName("weed");
  feed = new QCheckBox(Label(kIdcFeed), this);
  feed->setObjectName("feed");
  scrollLeft = new QPushButton(Label(kIdcScrollLeft), this);
  scrollLeft->setObjectName("scrollLeft");
  scrollRight = new QPushButton(Label(kIdcScrollRight), this);
  scrollRight->setObjectName("scrollRight");
  auto* scrollRow = new QHBoxLayout();
  scrollRow->addWidget(scrollLeft);
  scrollRow->addWidget(scrollRight);
  layout->addLayout(scrollRow);
  for (QCheckBox* c : {allColours, toFile, weed, feed}) layout->addWidget(c);
  rotate = new QCheckBox(Label(kIdcRotate), this);
  rotate->setObjectName("rotate");
  mirror = new QCheckBox(Label(kIdcMirror), this);
  mirror->setObjectName("mirror");
  layout->addWidget(rotate);
  layout->addWidget(mirror);
  selectionOnly = new QCheckBox(Label(kIdcSelectionOnly), this);
  selectionOnly->setObjectName("selectionOnly");
  layout->addWidget(selectionOnly);
  station = new QCheckBox(Text(kIdsStation), this);
  station->setObjectName("station");
  station->setToolTip(Text(kIdsStationTip));
  layout->addWidget(station);
  sizeText = new QLabel(this);
  sizeText->setObjectName("sizeText");
  layout->addWidget(sizeText);
  auto* panelForm = new QFormLayout();
  materialWidth = new DecimalSpinBox(this);
  materialWidth->setObjectName("materialWidth");
  materialWidth->setRange(0, 10000);
  materialWidth->setDecimals(2);
  panelForm->addRow(Label(kIdcMaterialWidth), materialWidth);
  panelList = new QListWidget(this);
  panelList->setObjectName("panelList");
  panelList->setSelectionMode(QAbstractItemView::MultiSelection);
  panelList->setToolTip(Text(kIdsSwatchTip));
  panelList->setMaximumHeight(80);
  panelForm->addRow(Label(kIdcPanelList), panelList);
  layout->addLayout(panelForm);

  // Direct control: jog arrows (or the Minicut scroll bars), page feed,
  // "Paysage", the step edit and "Pause" / "Tips".
  auto* control = new QHBoxLayout();
  auto jog = [&](unsigned id, const char* name, const char* icon) {
    auto* b = new CButtonUp(this);
    b->setObjectName(name);
    b->setIcon(PanelIcon(icon));
    b->setToolTip(Label(id));
    control->addWidget(b);
    return b;
  };
  jogMinusX = jog(kIdcJogMinusX, "jogMinusX", "jog-left");
  jogPlusY = jog(kIdcJogPlusY, "jogPlusY", "jog-up");
  jogMinusY = jog(kIdcJogMinusY, "jogMinusY", "jog-down");
  jogPlusX = jog(kIdcJogPlusX, "jogPlusX", "jog-right");
  scrollH = new QScrollBar(Qt::Horizontal, this);
  scrollH->setObjectName("scrollH");
  scrollV = new QScrollBar(Qt::Vertical, this);
  scrollV->setObjectName("scrollV");
  for (QScrollBar* bar : {scrollH, scrollV}) {
    // Always in the middle, so that both arrows step.
    bar->setRange(0, 2);
    bar->setValue(1);
    control->addWidget(bar);
  }
  scrollV->setMinimumHeight(40);
  pageFeed = new QPushButton(Label(kIdcPageFeed), this);
  pageFeed->setObjectName("pageFeed");
  control->addWidget(pageFeed);
  pauseButton = new QPushButton(Label(kIdcPause), this);
  pauseButton->setObjectName("pause");
  control->addWidget(pauseButton);
  layout->addLayout(control);
  auto* stepRow = new QHBoxLayout();
  zStepLabel = new QLabel(Label(kIdcZStepLabel), this);
  zStep = new DecimalSpinBox(this);
  zStep->setObjectName("zStep");
  zStep->setRange(-100000, 100000);
  zStep->setDecimals(2);
  landscape = new QCheckBox(Label(kIdcLandscape), this);
  landscape->setObjectName("landscape");
  stepRow->addWidget(zStepLabel);
  stepRow->addWidget(zStep);
  stepRow->addWidget(landscape);
  layout->addLayout(stepRow);

  // Registration: the Jaguar origin, and the mark reading of the Graphtec
  // cutters (the distances between the marks).
  auto* marks = new QHBoxLayout();
  aasButton = new QPushButton(Label(kIdcAas), this);
  aasButton->setObjectName("aas");
  readMarks = new QPushButton(Label(kIdcReadMarks), this);
  readMarks->setObjectName("readMarks");
  // Typed with a comma or a point, whatever the desktop.
  markWidth = new DecimalSpinBox(this);
  markWidth->setObjectName("markWidth");
  markHeight = new DecimalSpinBox(this);
  markHeight->setObjectName("markHeight");
  markWidthLabel = new QLabel(Label(kIdcMarkWidth), this);
  markHeightLabel = new QLabel(Label(kIdcMarkHeight), this);
  for (QDoubleSpinBox* e : {markWidth, markHeight}) {
    e->setRange(0, 100000);
    e->setDecimals(2);
    e->setToolTip(Label(e == markWidth ? kIdcMarkWidth : kIdcMarkHeight));
    (e == markWidth ? markWidthLabel : markHeightLabel)->setBuddy(e);
  }
  auto zoom = [&](unsigned id, const char* name, const char* icon) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setIcon(PanelIcon(icon));
    b->setToolTip(Label(id));
    marks->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, id] {
      if (onZoom) onZoom(id);
    });
    return b;
  };
  zoomIn = zoom(kIdcZoomIn, "zoomIn", "zoom-in");
  zoomOut = zoom(kIdcZoomOut, "zoomOut", "zoom-out");
  zoomAll = zoom(kIdcZoomAll, "zoomAll", "zoom-all");
  plotterSetting = new QPushButton(Label(kIdcPlotterSetting), this);
  plotterSetting->setObjectName("plotterSetting");
  marks->addWidget(plotterSetting);
  flatGlass = new QPushButton(Label(kIdcFlatGlass), this);
  flatGlass->setObjectName("flatGlass");
  marks->addWidget(flatGlass);
  helpButton = new QPushButton(Label(kIdcHelp), this);
  helpButton->setObjectName("help");
  marks->addWidget(helpButton);
  marks->addWidget(aasButton);
  marks->addWidget(readMarks);
  marks->addWidget(markWidthLabel);
  marks->addWidget(markWidth);
  marks->addWidget(markHeightLabel);
  marks->addWidget(markHeight);
  layout->addLayout(marks);

  // Routers and engravers: Z and XY speeds, Z up and down, bit size, and
  // the drawing's depth classes.
  routerBox = new QWidget(this);
  routerBox->setObjectName("router");
  auto* routerForm = new QFormLayout(routerBox);
  routerForm->setContentsMargins(0, 0, 0, 0);
  zSpeed = new QSpinBox(routerBox);
  zSpeed->setObjectName("zSpeed");
  zSpeed->setRange(0, 100000);
  routerForm->addRow(Label(kIdcZSpeedLabel), zSpeed);
  xySpeed = new DecimalSpinBox(routerBox);
  xySpeed->setObjectName("xySpeed");
  xySpeed->setRange(0, 100000);
  routerForm->addRow(Label(kIdcXySpeedLabel), xySpeed);
  zUp = new DecimalSpinBox(routerBox);
  zUp->setObjectName("zUp");
  zUp->setRange(-1000, 1000);
  zUp->setDecimals(3);
  routerForm->addRow(Label(kIdcZUpLabel), zUp);
  zDown = new DecimalSpinBox(routerBox);
  zDown->setObjectName("zDown");
  zDown->setRange(-1000, 1000);
  zDown->setDecimals(3);
  routerForm->addRow(Label(kIdcZDownLabel), zDown);
  bitSize = new DecimalSpinBox(routerBox);
  bitSize->setObjectName("bitSize");
  bitSize->setRange(0, 10);
  bitSize->setDecimals(3);
  routerForm->addRow(Label(kIdcBitSizeLabel), bitSize);
  useDepth = new QCheckBox(Label(kIdcUseDepth), routerBox);
  useDepth->setObjectName("useDepth");
  routerForm->addRow(useDepth);
  depthList = new QListWidget(routerBox);
  depthList->setObjectName("depthList");
  depthList->setMaximumHeight(70);
  routerForm->addRow(depthList);
  layout->addWidget(routerBox);
  bitTimer = new QTimer(this);
  bitTimer->setInterval(100);

  auto* buttons = new QHBoxLayout();
  cutButton = new QPushButton(Label(kIdcCut), this);
  cutButton->setObjectName("cut");
  cutButton->setToolTip(Text(kIdsCutTip));
  backButton = new QPushButton(Label(kIdcBack), this);
  backButton->setObjectName("back");
  optionsButton = new QPushButton(Label(kIdcOptions), this);
  optionsButton->setObjectName("options");
  abortButton = new QPushButton(Label(kIdcAbort), this);
  abortButton->setObjectName("abort");
  testButton = new QPushButton(Label(kIdcTestCut), this);
  testButton->setObjectName("testCut");
  testButton->setToolTip(Text(kIdsTestCutTip).trimmed());
  buttons->addWidget(cutButton);
  buttons->addWidget(abortButton);
  buttons->addWidget(testButton);
  buttons->addWidget(optionsButton);
  buttons->addWidget(backButton);
  outer->addLayout(buttons);

  ready_ = panel_->OnInitDialog();
  for (int i = 0; i < panel_->PlotterCount(); ++i)
    plotterList->addItem(QString::fromStdString(panel_->Plotter(i)[1]));
  if (ready_) plotterList->setCurrentIndex(panel_->SelectedPlotter());
  SetUpFamily();
  ShowMarkDistances();
  FillMedia();
  if (ready_) panel_->OpenPanel();
  ShowMembers();
  // The drawing's registration marks align the job: the registration dialog
  // comes up as the panel opens, and its OK gives the cutter their origin.
  if (ready_ && panel_->m_useRegistration) QTimer::singleShot(0, this, [this] { OnRegistration(); });

  connect(plotterList, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!panel_->OnPlotterChosen(i)) {
      // The cutter could not be taken: the one chosen before stays.
      const QSignalBlocker block(plotterList);
      plotterList->setCurrentIndex(panel_->SelectedPlotter());
    }
    ShowChosenCutter();
  });
  connect(addMediaButton, &QPushButton::clicked, this, [this] { OnAddMedia(); });
  connect(mediaCombo, &QComboBox::activated, this, [this](int i) {
    panel_->SelectMedia(i);
    SetUpFamily();
    ShowMembers();
  });
  // A new name counts once typed in full (Enter or leaving the field); an
  // emptied name then removes the row.
  connect(mediaCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    const int i = panel_->MediaIndex();
    if (i < 0 || i >= static_cast<int>(panel_->MediaSets().size())) return;
    const std::string text = mediaCombo->currentText().toStdString();
    if (text == panel_->MediaSets()[static_cast<size_t>(i)].name) return;
    panel_->RenameMedia(text);
    FillMedia();
    SetUpFamily();
    ShowMembers();
  });
  connect(knifeOffset, &QSpinBox::editingFinished, this, [this] {
    panel_->SetKnifeOffset(knifeOffset->value());
    ShowMembers();
  });
  connect(speedSlider, &QSlider::valueChanged, this, [this](int v) { speedValue->setNum(v); });
  connect(pressureSlider, &QSlider::valueChanged, this, [this](int v) { pressureValue->setNum(v); });
  connect(allColours, &QCheckBox::clicked, this, [this](bool on) {
    if (on) panel_->OnAllColors();
    RefreshPanels();
    ShowMembers();
  });
  connect(cutButton, &QPushButton::clicked, this, [this] { Cut(); });
  connect(backButton, &QPushButton::clicked, this, [this] { ClosePanel(); });
  connect(optionsButton, &QPushButton::clicked, this, [this] { OnOptions(); });
  connect(abortButton, &QPushButton::clicked, this, [this] { panel_->Abort(); });
  connect(testButton, &QPushButton::clicked, this, [this] { TestCut(); });
  connect(rotate, &QCheckBox::clicked, this, [this] { OnOrientation(); });
  connect(selectionOnly, &QCheckBox::clicked, this, [this](bool on) {
    panel_->OnSelectionOnly(on);
    const QSignalBlocker block(selectionOnly);
    selectionOnly->setChecked(panel_->m_selectionOnly != 0);
    RefreshPanels();
    ShowMembers();
  });
  connect(station, &QCheckBox::clicked, this, [this](bool on) { OnStation(on); });
  connect(weed, &QCheckBox::clicked, this, [this](bool on) {
    // "Contour": the weeding frame shows over the drawing at once.
    panel_->m_weed = on ? 1 : 0;
    if (redraw_) redraw_();
  });
  // "Vers un fichier" and the feed take effect when ticked: a colour or a
  // medium chosen afterwards shows the panel's values again and keeps them.
  connect(toFile, &QCheckBox::clicked, this, [this](bool on) { panel_->m_toFile = on ? 1 : 0; });
  connect(feed, &QCheckBox::clicked, this, [this](bool on) { panel_->m_feedAfter = on ? 1 : 0; });
  connect(mirror, &QCheckBox::clicked, this, [this] { OnOrientation(); });
  connect(scrollLeft, &QPushButton::clicked, this, [this] {
    panel_->ScrollSwatches(-1);
    swatches->update();
  });
  connect(scrollRight, &QPushButton::clicked, this, [this] {
    panel_->ScrollSwatches(1);
    swatches->update();
  });
  // A width being typed stays as typed ("50.8" passes through "5" and
  // "50."; a first "1" of "15" is below the smallest width): the field shows
  // the width the panels took once the typing is over.
  connect(materialWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    panel_->m_materialWidth = v;
    RefreshPanels(false);
  });
  connect(materialWidth, &QDoubleSpinBox::editingFinished, this, [this] {
    if (materialWidth->value() == panel_->m_materialWidth) return;
    const QSignalBlocker block(materialWidth);
    materialWidth->setValue(panel_->m_materialWidth);
  });
  connect(panelList, &QListWidget::itemSelectionChanged, this, [this] {
    panel_->m_selectedPanels.clear();
    for (int i = 0; i < panelList->count(); ++i)
      if (panelList->item(i)->isSelected()) panel_->m_selectedPanels.push_back(panelList->item(i)->text().toInt());
  });
  jogPlusY->command = [this] { Jog(jogPlusY, &CColorCut::OnJogPlusY); };
  jogMinusY->command = [this] { Jog(jogMinusY, &CColorCut::OnJogMinusY); };
  jogPlusX->command = [this] { Jog(jogPlusX, &CColorCut::OnJogPlusX); };
  jogMinusX->command = [this] { Jog(jogMinusX, &CColorCut::OnJogMinusX); };
  auto scrollCode = [](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: return int(CColorCut::kLineBack);
      case QAbstractSlider::SliderSingleStepAdd: return int(CColorCut::kLineForward);
      case QAbstractSlider::SliderPageStepSub: return int(CColorCut::kPageBack);
      case QAbstractSlider::SliderPageStepAdd: return int(CColorCut::kPageForward);
      default: return int(CColorCut::kOtherScroll);
    }
  };
  connect(scrollV, &QScrollBar::actionTriggered, this, [this, scrollCode](int action) {
    ReadControls();
    const int code = scrollCode(action);
    Guarded([this, code] {
      panel_->OnVScroll(code);
      return CColorCut::RunResult::sent;
    });
    QTimer::singleShot(0, scrollV, [this] { scrollV->setValue(1); });
  });
  connect(scrollH, &QScrollBar::actionTriggered, this, [this, scrollCode](int action) {
    ReadControls();
    const int code = scrollCode(action);
    Guarded([this, code] {
      panel_->OnHScroll(code);
      return CColorCut::RunResult::sent;
    });
    QTimer::singleShot(0, scrollH, [this] { scrollH->setValue(1); });
  });
  connect(pageFeed, &QPushButton::clicked, this, [this] {
    ReadControls();
    Guarded([this] {
      panel_->OnPageFeed();
      return CColorCut::RunResult::sent;
    });
    sizeText->setText(QString::fromStdString(panel_->SizeText()));
  });
  connect(pauseButton, &QPushButton::clicked, this, [this] { OnPause(); });
  connect(landscape, &QCheckBox::clicked, this, [this](bool on) {
    panel_->ApplyCutterOrientation(on);
    ShowPictures();
    const QSignalBlocker block(materialWidth);
    materialWidth->setValue(panel_->m_materialWidth);
    RefreshPanels();
  });
  connect(aasButton, &QPushButton::clicked, this, [this] { OnRegistration(); });
  // A Brontel cutter takes the pressure typed at once.
  connect(zStep, &QDoubleSpinBox::valueChanged, this, [this](double v) { panel_->OnPressureEditChange(v); });
  connect(helpButton, &QPushButton::clicked, this, [this] {
    if (onHelp) onHelp();
  });
  connect(plotterSetting, &QPushButton::clicked, this, [this] {
    // A cancelled set-up leaves the panel as the user set it.
    if (onPlotterSetting && onPlotterSetting()) FollowCutterSetup();
  });
  connect(flatGlass, &QPushButton::clicked, this, [this] { OnFlatGlass(); });
  connect(readMarks, &QPushButton::clicked, this, [this] { OnReadRegistration(); });
  connect(useDepth, &QCheckBox::clicked, this, [this](bool on) {
    panel_->OnUseDepthObject(on);
    const QSignalBlocker block(depthList);
    depthList->clear();
    // Shown in the language's decimals ("0,50x1" in French); a row chosen is
    // found again by its place in the panel's lines, which keep the point.
    for (const std::string& line : panel_->DepthLines()) depthList->addItem(LanguageDecimals(QString::fromStdString(line)));
    depthList->setVisible(on);
    zUp->setEnabled(!on);
    zDown->setEnabled(!on);
    zStep->setEnabled(!on);
    RefreshPanels();
    ShowMembers();
  });
  connect(depthList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    panel_->OnDepthSelect(row);
    RefreshPanels();
  });
  connect(zDown, &QDoubleSpinBox::valueChanged, this, [this](double v) { panel_->OnZDownChange(v); });
  connect(zUp, &QDoubleSpinBox::valueChanged, this, [this](double v) { panel_->OnZUpChange(v); });
  connect(zSpeed, &QSpinBox::valueChanged, this, [this](int v) { panel_->m_zSpeed = v; });
  connect(xySpeed, &QDoubleSpinBox::valueChanged, this, [this](double v) { panel_->m_xySpeed = v; });
  // The bit size is applied once typed (checked every 100 ms).
  connect(bitSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    panel_->m_bitSize = v;
    if (!bitTimer->isActive()) bitTimer->start();
  });
  connect(bitTimer, &QTimer::timeout, this, [this] {
    if (!panel_->ApplyBitSize()) return;
    bitTimer->stop();
    const QSignalBlocker block(bitSize);
    bitSize->setValue(panel_->m_bitSize);
    RefreshPanels();
  });
  // The sliders act on the cutter when they are let go.
  speedSlider->installEventFilter(this);
  pressureSlider->installEventFilter(this);
  // Enter in the media name or an edit never starts a cut or a dialog.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  cutButton->setEnabled(ready_);
  testButton->setEnabled(ready_);
  {
    const QSignalBlocker block(materialWidth);
    materialWidth->setValue(panel_->m_materialWidth);
  }
  RefreshPanels();
  if (panel_->Family().isBrontel) QTimer::singleShot(0, this, [this] { ShowTipsAtStart(); });
  // An open Brontel cutter is asked how it is once a second.
  auto* cutterStatus = new QTimer(this);
  cutterStatus->setInterval(1000);
  connect(cutterStatus, &QTimer::timeout, this, [this] { panel_->PollCutter(); });
  cutterStatus->start();
}

void CColorCutDialog::OnCutportMessage(unsigned message, int wParam, long lParam) {
  panel_->OnCutportMessage(message, wParam, lParam);
  // The pressure the cutter reports shows in the edit (which sends it back
  // as set, as any change of the edit does).
  if (message == kCutportStatus && wParam == 14) zStep->setValue(panel_->m_zStep);
}

bool CColorCutDialog::eventFilter(QObject* o, QEvent* e) {
  // A slider let go: the mouse released, or a key that moves it released
  // (as the system's sliders end a move from the keyboard). A turn of the
  // wheel is a whole move: it is kept once the slider has taken it, when it
  // moved the slider (a wheel turned at an end, or by less than a step,
  // sends nothing).
  const auto movingKey = [e] {
    if (e->type() != QEvent::KeyRelease) return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    if (k->isAutoRepeat()) return false;
    switch (k->key()) {
      case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
      case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        return true;
      default:
        return false;
    }
  };
  const bool wheel = e->type() == QEvent::Wheel;
  if ((e->type() == QEvent::MouseButtonRelease || movingKey() || wheel) && (o == speedSlider || o == pressureSlider)) {
    // After the slider has taken the release or the wheel.
    auto* slider = static_cast<QSlider*>(o);
    QTimer::singleShot(0, this, [this, slider, wheel, before = slider->value()] {
      if (wheel && slider->value() == before) return;
      if (slider == pressureSlider) {
        panel_->OnPressureReleased(slider->value());
        zStep->setValue(panel_->m_zStep);
      } else {
        panel_->OnSpeedReleased(slider->value());
      }
    });
  }
  return QDialog::eventFilter(o, e);
}

void CColorCutDialog::Jog(CButtonUp* button, void (CColorCut::*handler)(int&)) {
  if (guardDepth_ > 0) {
    // A job is being written. The release of an arrow whose press is still
    // being sent waits for it, so that a click keeps both its steps (the
    // job would refuse it, yet count its step); an arrow pressed during a
    // cut does nothing.
    if (jogging_) pendingJogs_.push_back([this, button, handler] { Jog(button, handler); });
    return;
  }
  ReadControls();
  if (button->m_held) {
    // The release: a held Graphtec head stops; a family step is done.
    (panel_.get()->*handler)(button->m_held);
  } else {
    jogging_ = true;
    Guarded([this, button, handler] {
      (panel_.get()->*handler)(button->m_held);
      return CColorCut::RunResult::sent;
    });
    jogging_ = false;
  }
  while (!pendingJogs_.empty()) {
    std::function<void()> next = std::move(pendingJogs_.front());
    pendingJogs_.erase(pendingJogs_.begin());
    next();
  }
}

void CColorCutDialog::OnPause() {
  if (pauseButton->text() == Text(kIdsTips)) {
    BrontelTips tips(this);
    tips.exec();
    return;
  }
  pauseButton->setText(panel_->TogglePause() ? Text(kIdsContinue) : Label(kIdcPause));
}

void CColorCutDialog::ShowTipsAtStart() {
  CutEnvironment& env = CutEnv();
  const int count = env.ProfileInt("PREFERENCE", "BrontelTips", 0);
  if (count == 3) return;
  BrontelTips tips(this);
  tips.exec();
  // A click on the box wrote 3; otherwise one more showing is counted.
  if (env.ProfileInt("PREFERENCE", "BrontelTips", 0) != 3) env.WriteProfileInt("PREFERENCE", "BrontelTips", count + 1);
}

void CColorCutDialog::RefreshPanels(bool showWidth) {
  int rows = 0, columns = 0;
  panel_->ComputePanels(rows, columns);
  if (showWidth) {
    const QSignalBlocker block(materialWidth);
    materialWidth->setValue(panel_->m_materialWidth);
  }
  const QSignalBlocker block(panelList);
  panelList->clear();
  for (int code : panel_->PanelCodes()) {
    auto* item = new QListWidgetItem(QString::number(code), panelList);
    const auto& chosen = panel_->m_selectedPanels;
    item->setSelected(std::find(chosen.begin(), chosen.end(), code) != chosen.end());
  }
  panel_->UpdateJobSizeText();
  sizeText->setText(QString::fromStdString(panel_->SizeText()));
  if (redraw_) redraw_();
}

void CColorCutDialog::OnOrientation() {
  panel_->m_rotate = rotate->isChecked() ? 1 : 0;
  panel_->m_mirror = mirror->isChecked() ? 1 : 0;
  panel_->ApplyOrientation();
  RefreshPanels();
}

void CColorCutDialog::DrawOverlay(CDC* dc, const SView& view) {
  if (!panel_ || panel_->PlotterCount() <= 0 || !panel_->IsOpen()) return;
  if (panel_->m_weed) {
    // The weeding frame: dashed, in inverted colour, drawn once.
    const CRect f = panel_->WeedFrame();
    const CRect r = view.DocToDevRect(f.left, f.top, f.right, f.bottom);
    CPen pen(PS_DASH, 1, RGB(0, 0, 128));
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    dc->Rectangle(r.left, r.top, r.right, r.bottom);
    dc->SetROP2(oldRop);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
  if (!panel_->m_showPanels) return;
  const auto cells = panel_->PanelCells();
  if (cells.empty()) return;
  CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
  CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
  const int oldRop = dc->SetROP2(R2_COPYPEN);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
  for (const auto& cell : cells) {
    CRect r = view.DocToDevRect(cell.rect.left, cell.rect.top, cell.rect.right, cell.rect.bottom);
    r.NormalizeRect();
    r.right = std::min<LONG>(r.right, 31000);
    dc->Rectangle(r.left, r.top, r.right, r.bottom);
    const std::string number = std::to_string(cell.code);
    dc->TextOut(r.left + 2, r.top + 2, std::string_view(number));
  }
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  dc->SetROP2(oldRop);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

void CColorCutDialog::Pump(bool draining) {
  if (draining && wait_ == nullptr) {
    wait_ = new CWaitCutting(this);
    wait_->onCancel_ = [this] { panel_->Abort(); };
    wait_->show();
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

template <class F>
CColorCut::RunResult CColorCutDialog::Guarded(F run) {
  InputHold hold(this, [this]() -> QWidget* { return wait_; });
  // Nor is the cutter set up again under the job.
  cutButton->setEnabled(false);
  testButton->setEnabled(false);
  plotterSetting->setEnabled(false);
  ++guardDepth_;
  const CColorCut::RunResult r = run();
  if (--guardDepth_ > 0) return r;
  if (wait_) {
    wait_->hide();
    wait_->deleteLater();
    wait_ = nullptr;
  }
  cutButton->setEnabled(true);
  testButton->setEnabled(true);
  plotterSetting->setEnabled(true);
  return r;
}

void CColorCutDialog::TestCut() {
  ReadControls();
  last_ = Guarded([this] { return panel_->OnTestCut(); });
}

void CColorCutDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Esc stops a job being written; otherwise it closes the panel.
    if (panel_->RunningJob()) {
      panel_->Abort();
      return;
    }
    QDialog::keyPressEvent(e);
    return;
  }
  // Any other character typed into the panel: an empty job (the family's
  // start and end strings).
  if (!e->text().isEmpty() && e->text()[0].isPrint() && !panel_->RunningJob()) {
    ReadControls();
    last_ = Guarded([this] { return panel_->OnChar(); });
    return;
  }
  QDialog::keyPressEvent(e);
}

void CColorCutDialog::FitInto(QSize room) { FitWindowInto(this, controlsArea, room); }

void CColorCutDialog::setVisible(bool visible) {
  if (visible && !isVisible()) FitWindowToScreen(this, controlsArea);
  QDialog::setVisible(visible);
}

CColorCutDialog::~CColorCutDialog() {
  DestroyFlatGlass();
  // Whatever closes the window (a command, the program's exit, the drawing
  // closing), the drawing is given back once.
  panel_.reset();
}

void CColorCutDialog::OnFlatGlass() {
  if (!flatGlassWnd_) {
    auto* glass = new FLatGlass(flatGlassParent);
    glass->m_doc = doc_;
    glass->m_panel = this;
    flatGlassWnd_ = glass;
  }
  flatGlassWnd_->show();
  flatGlassWnd_->raise();
  flatGlassWnd_->activateWindow();
  flatGlassWnd_->setFocus();
}

QDialog* CColorCutDialog::FlatGlassWindow() const { return flatGlassWnd_; }

void CColorCutDialog::DestroyFlatGlass() {
  delete flatGlassWnd_.data();
  flatGlassWnd_ = nullptr;
}

void CColorCutDialog::FollowCutterSetup() {
  // A model may have been added and a port changed: the list shows the
  // models installed, on the cutter chosen, and the controls follow its
  // port. Between jobs, the panel takes what its controls show first (a
  // knife offset typed with no medium chosen is kept nowhere else).
  if (panel_->RunningJob() == nullptr && !panel_->m_finishing) ReadControls();
  panel_->RereadPlotters();
  {
    const QSignalBlocker block(plotterList);
    plotterList->clear();
    for (int i = 0; i < panel_->PlotterCount(); ++i)
      plotterList->addItem(QString::fromStdString(panel_->Plotter(i)[1]));
    plotterList->setCurrentIndex(panel_->SelectedPlotter());
  }
  // The controls follow the cutter as set up again, as when it is chosen.
  ShowChosenCutter();
}

void CColorCutDialog::ShowChosenCutter() {
  SetUpFamily();
  ShowMarkDistances();
  FillMedia();
  // The cutter's material width: the field and the panels show the width
  // the cut takes.
  RefreshPanels();
  ShowMembers();
}

void CColorCutDialog::SetUpFamily() {
  const FamilySetup& f = panel_->Family();
  const QSignalBlocker a(speedSlider), b(pressureSlider);
  speedSlider->setRange(f.speedMin, f.speedMax);
  speedSlider->setValue(panel_->m_speedPos);
  pressureSlider->setRange(f.pressureMin, f.pressureMax);
  pressureSlider->setValue(panel_->m_pressurePos);
  speedValue->setNum(speedSlider->value());
  pressureValue->setNum(pressureSlider->value());
  // The direct controls the family has.
  const bool familyCutter = f.isSorvicGroup || f.isCreativePro || f.isDrovast || f.isRedsail || f.isMinicut;
  // A cutter on a serial line or a print queue has no jog commands: its
  // arrows, and its mark reading (a Graphtec cutter's, over USB), are shown
  // unavailable.
  // Their tooltips then say why and where the port is chosen.
  const bool jog = panel_->JogAvailable();
  for (auto [b, id] : {std::pair{jogPlusY, kIdcJogPlusY}, std::pair{jogMinusY, kIdcJogMinusY},
                       std::pair{jogPlusX, kIdcJogPlusX}, std::pair{jogMinusX, kIdcJogMinusX}}) {
    b->setVisible(!f.isMinicut);
    b->setEnabled(jog);
    b->setToolTip(jog ? Label(id) : Text(kIdsJogNeedsUsb));
  }
  const bool reading = !f.isGraphtec || panel_->OnUsbPort();
  readMarks->setEnabled(reading);
  readMarks->setToolTip(reading ? QString() : Text(kIdsReadMarksNeedUsb));
  scrollH->setVisible(f.isMinicut);
  scrollV->setVisible(f.isMinicut);
  pageFeed->setVisible(familyCutter);
  landscape->setVisible(f.showLandscape);
  pauseButton->setVisible(f.isBrontel);
  // A Brontel cutter's button pauses the job it cuts ("Continue" while it
  // is paused); between jobs it shows the tips.
  const bool busy = panel_->RunningJob() != nullptr || panel_->m_finishing;
  if (!f.isBrontel || (busy && !panel_->m_pauseRequested))
    pauseButton->setText(Label(kIdcPause));
  else if (panel_->m_pauseRequested)
    pauseButton->setText(Text(kIdsContinue));
  else
    pauseButton->setText(Text(kIdsTips));
  // A Brontel job goes to the cutter only.
  toFile->setVisible(!f.isBrontel);
  const bool graphtecFamily =
      panel_->SelectedPlotter() >= 0 && panel_->Plotter(panel_->SelectedPlotter())[16] == "GRAPHTEC";
  zStep->setVisible(!graphtecFamily);
  zStepLabel->setVisible(!graphtecFamily);
  ShowRouterControls(panel_->m_isEngraver != 0);
  zStep->setValue(panel_->m_zStep);
  // Registration: the Jaguar origin; the mark reading names what it does
  // for the family.
  aasButton->setVisible(f.isJaguar);
  for (QWidget* mark : {static_cast<QWidget*>(markWidth), static_cast<QWidget*>(markHeight),
                        static_cast<QWidget*>(markWidthLabel), static_cast<QWidget*>(markHeightLabel)})
    mark->setVisible(f.isGraphtec);
  if (f.isGraphtec)
    readMarks->setText(Label(kIdcReadMarks));
  else if (f.isDrovast)
    readMarks->setText(Text(kIdsLaserOffset));
  else if (f.isSorvicGroup || f.isRedsail || f.isMinicut)
    readMarks->setText(Text(kIdsNext));
  else
    readMarks->setText(Text(kIdsShowMe));
}

void CColorCutDialog::ShowMarkDistances() {
  if (!panel_->Family().isGraphtec) return;
  double a = 0, b = 0;
  if (panel_->GetRegistrationMarks(a, b)) {
    const double k = UnitsPerInch(CutEnv().unitMode);
    markHeight->setValue(a / 10000.0 * k);
    markWidth->setValue(b / 10000.0 * k);
  }
}

void CColorCutDialog::OnRegistration() {
  ReadControls();
  CCropMark dlg(this);
  double a = 0, b = 0;
  const double k = UnitsPerInch(CutEnv().unitMode);
  if (panel_->GetRegistrationMarks(a, b)) {
    dlg.m_offsetY->setValue(a / 10000.0 * k);
    dlg.m_offsetX->setValue(b / 10000.0 * k);
  }
  dlg.m_microX->setValue(panel_->m_microX);
  dlg.m_microY->setValue(panel_->m_microY);
  if (dlg.exec() != QDialog::Accepted) return;
  // The command uses the drawing's values; the edits only inform.
  const double microX = dlg.m_microX->value(), microY = dlg.m_microY->value();
  last_ = Guarded([&] { return panel_->SendRegistrationOrigin(a, b, microX, microY); });
}

void CColorCutDialog::OnReadRegistration() {
  ReadControls();
  const FamilySetup& f = panel_->Family();
  if (f.isDrovast) {
    OFFSETSETUP dlg(this);
    if (dlg.exec() == QDialog::Accepted) panel_->StoreLaserOffset(dlg.m_offsetX->value(), dlg.m_offsetY->value());
  }
  if (f.isGraphtec) {
    panel_->m_markWidth = markWidth->value();
    panel_->m_markHeight = markHeight->value();
    if (panel_->ReadGraphtecMarks()) {
      CRaftWarning warning(this);
      warning.exec();
    }
    return;
  }
  if (!f.isDrovast) TestCut();
}

void CColorCutDialog::ShowRouterControls(bool router) {
  panel_->ShowRouterControls(router);
  routerBox->setVisible(router);
  depthList->setVisible(router && useDepth->isChecked());
  zStepLabel->setText(router ? Text(kIdsSteps) : Label(kIdcZStepLabel));
  zStep->setEnabled(!router || !useDepth->isChecked());
  if (router) {
    const QSignalBlocker a(zUp), b(zDown), c(zSpeed), d(xySpeed);
    zUp->setValue(panel_->m_zUp);
    zDown->setValue(panel_->m_zDown);
    zSpeed->setValue(panel_->m_zSpeed);
    xySpeed->setValue(panel_->m_xySpeed);
    // The depth and the lift are in the display unit, the bit in inches:
    // each says so.
    const CString unit = SCalcul::GetUnitName(CutEnv().unitMode), inch = SCalcul::GetUnitName(1);
    zUp->setSuffix(unit.IsEmpty() ? QString() : " " + ToQString(unit));
    zDown->setSuffix(zUp->suffix());
    bitSize->setSuffix(inch.IsEmpty() ? QString() : " " + ToQString(inch));
  }
}

void CColorCutDialog::OnAddMedia() {
  VIzoMedia dlg(panel_->AddMediaFamilyOf(), this);
  if (dlg.exec() != QDialog::Accepted) return;
  panel_->AddMedia(dlg.RestoreDefaults(), dlg.Row());
  FillMedia();
}

void CColorCutDialog::FillMedia() {
  const QSignalBlocker block(mediaCombo);
  mediaCombo->clear();
  for (const MediaSet& m : panel_->MediaSets()) mediaCombo->addItem(QString::fromStdString(m.name));
  mediaCombo->setCurrentIndex(panel_->MediaIndex());
}

void CColorCutDialog::ShowMembers() {
  allColours->setChecked(panel_->m_allColors != 0);
  selectionOnly->setChecked(panel_->m_selectionOnly != 0);
  station->setChecked(CutEnv().cutStationMode);
  toFile->setChecked(panel_->m_toFile != 0);
  weed->setChecked(panel_->m_weed != 0);
  feed->setChecked(panel_->m_feedAfter != 0);
  knifeOffset->setValue(panel_->m_knifeOffset);
  swatches->update();
  ShowPictures();
}

void CColorCutDialog::ShowPictures() {
  ShowPanelPicture(mediaPicture, panel_->m_bmpMedia);
  ShowPanelPicture(cutterPicture, panel_->m_bmpCutter);
}

void CColorCutDialog::ReadControls() {
  panel_->m_speedPos = speedSlider->value();
  panel_->m_pressurePos = pressureSlider->value();
  panel_->m_knifeOffset = knifeOffset->value();
  panel_->m_toFile = toFile->isChecked() ? 1 : 0;
  panel_->m_weed = weed->isChecked() ? 1 : 0;
  panel_->m_feedAfter = feed->isChecked() ? 1 : 0;
  // On a router the field holds "# steps:", the steps down of each path.
  if (panel_->m_isEngraver) panel_->m_zStep = zStep->value();
}

std::string CColorCutDialog::AskCutFile() {
  if (askFile_) return askFile_();
  // Cut files go to the folder "CUT" of the program folder; the dialog asks
  // before an existing file is replaced.
  const std::filesystem::path dir = std::filesystem::path(CutEnv().programFolder) / "CUT";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const QString name = QFileDialog::getSaveFileName(this, Text(kIdsCutFileTitle),
                                                    QString::fromStdString(dir.string()), "*.CUT;;*.*");
  if (name.isEmpty()) return std::string();
  QString path = name;
  if (!path.contains('.')) path += ".CUT";
  return path.toStdString();
}

void CColorCutDialog::Cut() {
  ReadControls();
  // While a Brontel cutter cuts the job, its button pauses it.
  const bool brontel = panel_->Family().isBrontel && panel_->CutportReady();
  if (brontel && !panel_->m_pauseRequested) pauseButton->setText(Label(kIdcPause));
  // The wait cursor over the panel until the run ends; "Annuler", which
  // stops it, keeps the pointer.
  setCursor(Qt::WaitCursor);
  abortButton->setCursor(Qt::ArrowCursor);
  last_ = Guarded([this] { return panel_->OnOK(); });
  unsetCursor();
  abortButton->unsetCursor();
  if (brontel && !panel_->m_pauseRequested) pauseButton->setText(Text(kIdsTips));
  ShowPanelSelection();
  ShowMembers();
}

int CColorCutDialog::ChoosePanel(const RECT& jobRect) {
  GetPannel dlg(this);
  dlg.m_owner = this;
  dlg.m_jobRect = jobRect;
  dlg.m_materialHeight = static_cast<float>(materialWidth->value());
  dlg.m_unitsPerInch = 10000.0;
  dlg.m_mediaLength = panel_->m_mediaLength;
  dlg.m_unitMode = CutEnv().unitMode;
  dlg.exec();
  if (dlg.m_selectedPanel < 0 || dlg.m_selectedPanel >= dlg.m_list->count()) return -1;
  return dlg.m_list->item(dlg.m_selectedPanel)->text().toInt();
}

void CColorCutDialog::ShowPanelSelection() {
  const QSignalBlocker block(panelList);
  const auto& chosen = panel_->m_selectedPanels;
  for (int i = 0; i < panelList->count(); ++i) {
    QListWidgetItem* item = panelList->item(i);
    item->setSelected(std::find(chosen.begin(), chosen.end(), item->text().toInt()) != chosen.end());
  }
}

void CColorCutDialog::OnOptions() {
  ReadControls();
  CDExtraDecoupe dlg(this);
  const ExtraOptions loaded = panel_->LoadOptions();
  dlg.Show(loaded);
  if (dlg.exec() != QDialog::Accepted) return;
  panel_->ApplyOptions(dlg.Read(loaded));
  RefreshPanels();
  ShowMembers();
}

bool CColorCutDialog::ClosePanel() {
  ReadControls();
  if (!panel_->OnCancel()) return false;
  DestroyFlatGlass();
  QDialog::reject();
  if (onReturned) onReturned();
  return true;
}

void CColorCutDialog::OnStation(bool on) {
  CutEnv().cutStationMode = on;
  CutEnv().WriteProfileInt("Cut", "Station", on ? 1 : 0);
  // A station cuts its selection whole: no panels to choose, no swatch row.
  RefreshPanels();
  ShowMembers();
}

void CColorCutDialog::reject() {
  if (panel_->RunningJob()) {
    panel_->Abort();
    return;
  }
  ClosePanel();
}

void CColorCutDialog::closeEvent(QCloseEvent* e) {
  ReadControls();
  if (!panel_->OnCancel()) {
    e->ignore();
    return;
  }
  DestroyFlatGlass();
  QDialog::closeEvent(e);
}

}  // namespace cutting
