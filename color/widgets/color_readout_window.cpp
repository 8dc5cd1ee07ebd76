/*
 * Shows the pixel colour under the cursor of a drawing view. Open resets the window and registers
 * ReadAt as the feed; each reading samples through GetPixel, goes into m_values and is written out
 * by ShowValues. The mode is an input of the sampling, so after a mode change the new numbers come
 * with the next reading. Escape and the close button only post a request to close.
 */
#include "color/widgets/color_readout_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

#include "color/color_profile.h"
#include "color/widgets/color_services.h"
#include "platform/gfx/dc.h"
#include "platform/qt_text.h"
#include "view/view.h"

namespace {

// A row's name and its colon, as the program's language writes it.
QString RowName(unsigned id) { return ColorText(id) + LanguageColon(); }

}  // namespace

CSeeCmyk::CSeeCmyk(QWidget* parent) : QWidget(parent) {
  setObjectName("ColorReadout");
  setWindowTitle(ColorText(92320));
  setFixedSize(196, 178);
  auto* modes = new QButtonGroup(this);
  m_modes[0] = new QRadioButton(ColorText(92321), this);
  m_modes[1] = new QRadioButton(ColorText(92322), this);
  m_modes[0]->setGeometry(14, 8, 80, 20);
  m_modes[1]->setGeometry(100, 8, 80, 20);
  modes->addButton(m_modes[0], 0);
  modes->addButton(m_modes[1], 1);
  auto* colour = new QGroupBox(ColorText(92323), this);
  colour->setGeometry(8, 30, 180, 104);
  // The rows start at 48, 69, 90 and 111; the last ends at 129, inside the group box that reaches
  // 134.
  for (int i = 0; i < 4; ++i) {
    m_labels[i] = new QLabel(this);
    m_labels[i]->setGeometry(16, 48 + 21 * i, 90, 18);
    m_edits[i] = new QLineEdit(this);
    m_edits[i]->setGeometry(110, 48 + 21 * i, 64, 18);
    m_edits[i]->setReadOnly(true);
    m_edits[i]->setEnabled(false);
  }
  auto* sample = new QGroupBox(ColorText(92324), this);
  sample->setGeometry(8, 138, 180, 34);
  auto* sizes = new QButtonGroup(this);
  const char* texts[3] = {"1", "5", "9"};
  for (int i = 0; i < 3; ++i) {
    m_sizes[i] = new QRadioButton(texts[i], this);
    m_sizes[i]->setGeometry(20 + 56 * i, 150, 50, 18);
    // The id doubles as the sample size index kept in the profile: 0, 1 and 2 for 1, 5 and 9
    // pixels.
    sizes->addButton(m_sizes[i], i);
  }
  connect(modes, &QButtonGroup::idClicked, this, [this](int id) {
    if (id == 0)
      OnCmyk();
    else
      OnRgb();
  });
  connect(sizes, &QButtonGroup::idClicked, this, [this](int id) { OnSampleSize(id); });
}

CSeeCmyk::~CSeeCmyk() {
  // The feed captures this, so it must be gone before the window is.
  SetColorReadoutFeed(nullptr);
}

void CSeeCmyk::Open() {
  m_values = {};
  m_cmyk = true;
  m_sampleSize = GetColorProfile().GetInt("Preference", "ReadPix", 0);
  if (m_sampleSize >= 0 && m_sampleSize <= 2) m_sizes[m_sampleSize]->setChecked(true);
  m_modes[0]->setChecked(true);
  // setChecked does not emit idClicked, so the mode's labels have to be set here directly.
  OnCmyk();
  // Set once, since OnCmyk and OnRgb rewrite only the first three labels.
  m_labels[3]->setText(RowName(2378));
  ShowValues();
  SetColorReadoutFeed([this](SView*, CDC* dc, int x, int y) { ReadAt(dc, x, y); });
}

void CSeeCmyk::ReadAt(CDC* dc, int x, int y) {
  if (!dc) return;
  // Works on a copy, so a failed reading leaves the last values on show.
  ReadoutValues v = m_values;
  if (!ReadColorsAt([dc](int px, int py) { return dc->GetPixel(px, py); }, m_sampleSize, x, y, m_cmyk, v)) return;
  m_values = v;
  ShowValues();
}

void CSeeCmyk::ShowValues() {
  m_edits[0]->setText(QString::number(m_values.first));
  m_edits[1]->setText(QString::number(m_values.second));
  m_edits[2]->setText(QString::number(m_values.third));
  if (m_cmyk) m_edits[3]->setText(QString::number(m_values.black));
}

void CSeeCmyk::OnCmyk() {
  m_cmyk = true;
  m_labels[3]->setVisible(true);
  m_edits[3]->setVisible(true);
  const unsigned ids[3] = {2374, 2375, 2368};
  for (int i = 0; i < 3; ++i) m_labels[i]->setText(RowName(ids[i]));
}

void CSeeCmyk::OnRgb() {
  m_cmyk = false;
  m_labels[3]->setVisible(false);
  m_edits[3]->setVisible(false);
  const unsigned ids[3] = {2377, 2381, 2376};
  for (int i = 0; i < 3; ++i) m_labels[i]->setText(RowName(ids[i]));
}

void CSeeCmyk::OnSampleSize(int size) {
  m_sampleSize = size;
  GetColorProfile().WriteInt("Preference", "ReadPix", size);
}

QString CSeeCmyk::RowLabel(int row) const { return m_labels[row]->text(); }
QString CSeeCmyk::ValueText(int row) const { return m_edits[row]->text(); }
// isHidden looks at the field's own state; isVisible would also be false while the window itself
// is not shown.
bool CSeeCmyk::BlackShown() const { return !m_edits[3]->isHidden(); }

void CSeeCmyk::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  QPainter p(this);
  if (ColorServices().paintFrame) ColorServices().paintFrame(p, rect(), 12, 3);
}

void CSeeCmyk::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    if (ColorServices().postClose) ColorServices().postClose(kMsgColorReadout);
    return;
  }
  QWidget::keyPressEvent(e);
}

void CSeeCmyk::closeEvent(QCloseEvent* e) {
  // Refuses the close and posts the message instead, leaving the closing to its receiver. With no
  // hook set the window stays open.
  e->ignore();
  if (ColorServices().postClose) ColorServices().postClose(kMsgColorReadout);
}
