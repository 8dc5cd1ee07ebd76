#include "cutting/widgets/engraver_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "cutting/engine/cut_env.h"
#include "platform/qt_decimal_spin_box.h"
#include "geometry/scalcul.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace cutting {

namespace {

QString Text(unsigned id) { return StringIdText(id); }
QString Label(unsigned control) { return Text(200000 + control); }

enum : unsigned {
  kIdsCaption = 3084,
  kIdsMale = 3085,
  kIdsFemale = 3086,
  kIdsStyleNone = 3084001,
  kIdsStyleSweep = 3084002,
  kIdsStyleLine = 3084003,
  kIdsStyleIsland = 3084004,
  kIdcTool = 4679,
  kIdcDepth = 3971,
  kIdcPasses = 3297,
  kIdcColor = 4694,
  kIdcCleanUp = 4663,
  kIdcCleanUpValue = 4680,
  kIdcFill = 4688,
  kIdcStyle = 4689,
  kIdcOverlap = 4675,
  kIdcOverlapValue = 4678,
  kIdcOriginal = 4808,
  kIdcOk = 9001,
  kIdcCancel = 9002,
  kIdsRange = 90010,  // "Please enter a number between %s and %s."
};

// The tool a first engraving offers: the program's router bit, a tenth of
// an inch (document units).
constexpr double kFirstToolSize = 1000.0;
// The smallest tool taken: a thousandth of an inch. Below it the tool, its
// half or its overlapped spacing rounds to nothing in document units, and
// the fill would make nothing.
constexpr double kSmallestToolSize = 10.0;
constexpr double kLargestToolSize = 1000.0;  // in the display unit, as the field holds it

// A length of document units in the display unit, to the field's three
// decimals; `up` rounds up, so that the value stays at least the length.
double ToDisplayUnit(double units, int unit, bool up = false) {
  const double v = SCalcul::DeviceToUnit(units, 10000.0, unit) * 1000;
  return (up ? std::ceil(v - 1e-6) : std::round(v)) / 1000;
}

double Thousandths(const char* key) {
  // Written as the value times 1000; read back signed, so that a negative
  // value stays what it was.
  return CutEnv().ProfileInt("Engraving", key, 0) / 1000.0;
}

}  // namespace

Engraver::Engraver(int mode, std::vector<COLORREF> palette, QWidget* parent)
    : QDialog(parent), m_mode(mode), palette_(std::move(palette)) {
  setObjectName("engraver");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  toolSize = new DecimalSpinBox(this);
  toolSize->setObjectName("toolSize");
  depth = new DecimalSpinBox(this);
  depth->setObjectName("depth");
  toolSize->setRange(0, kLargestToolSize);
  toolSize->setDecimals(3);
  // Depths below the surface may be written negative: they stay so.
  depth->setRange(-1000, 1000);
  depth->setDecimals(3);
  passes = new QSpinBox(this);
  passes->setObjectName("passes");
  passes->setRange(1, 100);
  form->addRow(Label(kIdcTool), toolSize);
  form->addRow(Label(kIdcDepth), depth);
  form->addRow(Label(kIdcPasses), passes);
  layout->addLayout(form);
  colorList = new QListWidget(this);
  colorList->setObjectName("colors");
  colorList->setMaximumHeight(90);
  layout->addWidget(new QLabel(Label(kIdcColor), this));
  layout->addWidget(colorList);

  auto* clean = new QHBoxLayout();
  useCleanFlange = new QCheckBox(Label(kIdcCleanUp), this);
  useCleanFlange->setObjectName("cleanUp");
  cleanUpValue = new DecimalSpinBox(this);
  cleanUpValue->setObjectName("cleanUpValue");
  cleanUpPercent = new QSpinBox(this);
  cleanUpPercent->setObjectName("cleanUpPercent");
  clean->addWidget(useCleanFlange);
  clean->addWidget(cleanUpValue);
  clean->addWidget(cleanUpPercent);
  clean->addWidget(new QLabel("%", this));
  layout->addLayout(clean);

  auto* fill = new QGroupBox(Label(kIdcFill), this);
  fill->setObjectName("fill");
  fillGroup = fill;
  auto* fillForm = new QFormLayout(fill);
  styleCombo = new QComboBox(fill);
  styleCombo->setObjectName("style");
  // The styles in the order of their numbers (0 None ... 3 Island).
  for (unsigned id : {kIdsStyleNone, kIdsStyleSweep, kIdsStyleLine, kIdsStyleIsland}) styleCombo->addItem(Text(id));
  fillForm->addRow(Label(kIdcStyle), styleCombo);
  useFillOverlap = new QCheckBox(Label(kIdcOverlap), fill);
  useFillOverlap->setObjectName("overlap");
  overlapValue = new DecimalSpinBox(fill);
  overlapValue->setObjectName("overlapValue");
  overlapPercent = new QSpinBox(fill);
  overlapPercent->setObjectName("overlapPercent");
  auto* overlap = new QHBoxLayout();
  overlap->addWidget(useFillOverlap);
  overlap->addWidget(overlapValue);
  overlap->addWidget(overlapPercent);
  overlap->addWidget(new QLabel("%", fill));
  fillForm->addRow(overlap);
  layout->addWidget(fill);
  for (QDoubleSpinBox* e : {cleanUpValue, overlapValue}) {
    e->setRange(0, 1000);
    e->setDecimals(3);
  }
  for (QSpinBox* e : {cleanUpPercent, overlapPercent}) e->setRange(0, 70);
  // The lengths and the depth are typed in the display unit, whose name
  // follows them.
  const CString unit = SCalcul::GetUnitName(CutEnv().unitMode);
  if (!unit.IsEmpty())
    for (QDoubleSpinBox* e : {toolSize, depth, cleanUpValue, overlapValue}) e->setSuffix(" " + ToQString(unit));

  useOriginalPath = new QCheckBox(Label(kIdcOriginal), this);
  useOriginalPath->setObjectName("originalPath");
  layout->addWidget(useOriginalPath);
  auto* buttons = new QHBoxLayout();
  okButton = new QPushButton(Label(kIdcOk), this);
  auto* cancel = new QPushButton(Label(kIdcCancel), this);
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // The remembered values; one pass.
  m_passes = 1;
  m_overlapValue = Thousandths("FillOverlap");
  m_toolSize = Thousandths("ToolSize");
  // Nothing kept yet (or a size of nothing): the program's router bit.
  if (m_toolSize <= 0) m_toolSize = ToDisplayUnit(kFirstToolSize, CutEnv().unitMode);
  m_cleanUpValue = Thousandths("CleanUpValues");
  m_depth = Thousandths("Profondeur");
  m_useFillOverlap = CutEnv().ProfileInt("Engraving", "UseFillOverlap", 0);
  m_useCleanFlange = CutEnv().ProfileInt("Engraving", "UseCleanFlange", 0);
  m_fillStyle = CutEnv().ProfileInt("Engraving", "FillStyle", 0);
  if (m_toolSize > 0) {
    m_overlapPercent = m_overlapValue / m_toolSize * 100;
    m_cleanUpPercent = m_cleanUpValue / m_toolSize * 100;
  }
  if (m_mode == 1 || m_mode == 2) {
    fill->hide();
    setWindowTitle(Text(m_mode == 1 ? kIdsMale : kIdsFemale));
  } else {
    setWindowTitle(Text(kIdsCaption));
  }
  {
    const QSignalBlocker a(toolSize), b(depth), c(cleanUpValue), d(cleanUpPercent), e(overlapValue),
        f(overlapPercent), g(styleCombo);
    toolSize->setValue(m_toolSize);
    depth->setValue(m_depth);
    passes->setValue(m_passes);
    cleanUpValue->setValue(m_cleanUpValue);
    cleanUpPercent->setValue(static_cast<int>(m_cleanUpPercent));
    overlapValue->setValue(m_overlapValue);
    overlapPercent->setValue(static_cast<int>(m_overlapPercent));
    useCleanFlange->setChecked(m_useCleanFlange != 0);
    useFillOverlap->setChecked(m_useFillOverlap != 0);
    styleCombo->setCurrentIndex(m_fillStyle >= 0 && m_fillStyle < 4 ? m_fillStyle : 0);
  }
  // The palette: its entries from the second on, then the first.
  for (size_t k = 1; k <= palette_.size() && !palette_.empty(); ++k) {
    const COLORREF c = palette_[k % palette_.size()];
    QPixmap swatch(16, 16);
    swatch.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    auto* item = new QListWidgetItem(QIcon(swatch), QString(), colorList);
    item->setData(Qt::UserRole, static_cast<uint>(c));
  }

  // The percentages follow the tool size and the values; a step of a
  // percentage sets its value.
  connect(toolSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    m_toolSize = v;
    if (v <= 0) return;
    const QSignalBlocker a(cleanUpPercent), b(overlapPercent);
    cleanUpPercent->setValue(static_cast<int>(cleanUpValue->value() / v * 100));
    overlapPercent->setValue(static_cast<int>(overlapValue->value() / v * 100));
  });
  connect(overlapValue, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (toolSize->value() <= 0) return;
    const QSignalBlocker block(overlapPercent);
    overlapPercent->setValue(static_cast<int>(v / toolSize->value() * 100));
  });
  connect(cleanUpValue, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (toolSize->value() <= 0) return;
    const QSignalBlocker block(cleanUpPercent);
    cleanUpPercent->setValue(static_cast<int>(v / toolSize->value() * 100));
  });
  connect(overlapPercent, &QSpinBox::valueChanged, this, [this](int p) {
    if (toolSize->value() <= 0) return;
    const QSignalBlocker block(overlapValue);
    overlapValue->setValue(toolSize->value() * p / 100.0);
  });
  connect(cleanUpPercent, &QSpinBox::valueChanged, this, [this](int p) {
    if (toolSize->value() <= 0) return;
    const QSignalBlocker block(cleanUpValue);
    cleanUpValue->setValue(toolSize->value() * p / 100.0);
  });
}

void Engraver::ReadControls() {
  m_toolSize = toolSize->value();
  m_depth = depth->value();
  m_passes = passes->value();
  m_useCleanFlange = useCleanFlange->isChecked() ? 1 : 0;
  m_cleanUpValue = cleanUpValue->value();
  m_cleanUpPercent = cleanUpPercent->value();
  m_useFillOverlap = useFillOverlap->isChecked() ? 1 : 0;
  m_overlapValue = overlapValue->value();
  m_overlapPercent = overlapPercent->value();
  m_useOriginalPath = useOriginalPath->isChecked() ? 1 : 0;
  m_fillStyle = styleCombo->currentIndex();
}

void Engraver::Save() {
  ReadControls();
  CutEnvironment& env = CutEnv();
  env.WriteProfileInt("Engraving", "ToolSize", static_cast<int>(m_toolSize * 1000));
  env.WriteProfileInt("Engraving", "FillOverlap", static_cast<int>(m_overlapValue * 1000));
  env.WriteProfileInt("Engraving", "CleanUpValues", static_cast<int>(m_cleanUpValue * 1000));
  env.WriteProfileInt("Engraving", "Profondeur", static_cast<int>(m_depth * 1000));
  env.WriteProfileInt("Engraving", "UseFillOverlap", m_useFillOverlap);
  env.WriteProfileInt("Engraving", "UseCleanFlange", m_useCleanFlange);
  env.WriteProfileInt("Engraving", "FillStyle", m_fillStyle);
  // The chosen colour, else the first of the list, else black.
  QListWidgetItem* item = colorList->currentItem();
  if (item == nullptr || !item->isSelected()) item = colorList->count() > 0 ? colorList->item(0) : nullptr;
  m_color = item ? static_cast<COLORREF>(item->data(Qt::UserRole).toUInt()) : 0;
}

double Engraver::SmallestToolSize() const { return ToDisplayUnit(kSmallestToolSize, CutEnv().unitMode, true); }

void Engraver::accept() {
  // A tool of nothing engraves nothing: the field is refused as a range is,
  // and the window stays open with the size taken in hand.
  const double smallest = SmallestToolSize();
  if (toolSize->value() < smallest - 1e-9) {
    QString text = Text(kIdsRange);
    for (double bound : {smallest, kLargestToolSize}) {
      const int at = text.indexOf("%s");
      if (at >= 0) text.replace(at, 2, toolSize->locale().toString(bound, 'g', 6));
    }
    CutEnv().Message(FromQString(text).str());
    toolSize->setFocus();
    toolSize->selectAll();
    return;
  }
  Save();
  QDialog::accept();
}

void Engraver::closeEvent(QCloseEvent* e) {
  // The close box keeps the settings but makes no fill.
  if (result() != QDialog::Accepted) Save();
  QDialog::closeEvent(e);
}

}  // namespace cutting
