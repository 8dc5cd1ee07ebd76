/*
 * Asks for a colour model and whether to keep the colours, starting from the answers stored in the
 * profile. The constructor loads them and accept reads the buttons back and stores them;
 * cancelling writes nothing. The profile holds the button's position, while callers receive the
 * separate code that CodeOfModel derives from it.
 */
#include "app/bitmap/color_separation_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/shell/dialogs_kit_qt.h"
#include "platform/profile.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrTitle = 2287001;
constexpr unsigned kStrRgb = 2287002;
constexpr unsigned kStrCmy = 2287003;
constexpr unsigned kStrCmyk = 2287004;
constexpr unsigned kStrKeep = 2287005;
constexpr unsigned kStrAccept = 2287006;
constexpr unsigned kStrCancel = 2287007;

QString Text(unsigned id) { return StringIdText(id); }

}  // namespace

// Positions and codes differ in order: 0, 1, 2 become 0, 4, 1. Any other position falls back to 0,
// so a damaged profile value still yields a usable code.
int CDlgColorSepare::CodeOfModel(int model) {
  switch (model) {
    case 1: return 4;
    case 2: return 1;
    default: return 0;
  }
}

CDlgColorSepare::CDlgColorSepare(QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgColorSepare");
  setWindowTitle(Text(kStrTitle));
  m_model = static_cast<int>(GetProfileInt("Preference", "ColorSpace", 0));
  // Any non-zero value in the profile counts as 1.
  m_keepColor = static_cast<int>(GetProfileInt("Preference", "KeepColor", 0)) ? 1 : 0;
  // Set here as well as in accept, so ColorSpaceCode matches the stored model before the dialog is
  // answered.
  m_code = CodeOfModel(m_model);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);
  auto* models = new QHBoxLayout;
  auto* group = new QButtonGroup(this);
  // Both arrays follow the order of the model numbers, because i is also the index into m_models
  // and the value that accept stores.
  const unsigned names[3] = {kStrRgb, kStrCmy, kStrCmyk};
  const char* ids[3] = {"radio4130", "radio4131", "radio3896"};
  for (int i = 0; i < 3; ++i) {
    m_models[i] = new QRadioButton(Text(names[i]), this);
    m_models[i]->setObjectName(ids[i]);
    group->addButton(m_models[i], i);
    models->addWidget(m_models[i]);
  }
  m_keep = new QPushButton(Text(kStrKeep), this);
  m_keep->setObjectName("check4133");
  m_keep->setCheckable(true);
  // A check box that looks like a button: Enter stays with "Accepter".
  m_keep->setAutoDefault(false);
  models->addWidget(m_keep);
  layout->addLayout(models);
  auto* buttons = new QHBoxLayout;
  m_accept = new QPushButton(Text(kStrAccept), this);
  m_cancel = new QPushButton(Text(kStrCancel), this);
  m_accept->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(m_accept);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);
  connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  // An unknown model in the profile selects no button and separates as RGB.
  if (m_model >= 0 && m_model < 3) m_models[m_model]->setChecked(true);
  m_keep->setChecked(m_keepColor != 0);
}

void CDlgColorSepare::accept() {
  // With no button checked, m_model keeps what the profile gave: a stored 7 is written back as 7
  // and separates with code 0.
  for (int i = 0; i < 3; ++i)
    if (m_models[i]->isChecked()) m_model = i;
  m_keepColor = m_keep->isChecked() ? 1 : 0;
  m_code = CodeOfModel(m_model);
  WriteProfileInt("Preference", "ColorSpace", m_model);
  WriteProfileInt("Preference", "KeepColor", m_keepColor);
  QDialog::accept();
}

void CDlgColorSepare::paintEvent(QPaintEvent* e) {
  // The base class paints first, so the frame ends up on top.
  QDialog::paintEvent(e);
  QPainter p(this);
  CDialog3d::PaintFrame(p, rect(), 12, 3);
}

}  // namespace pavrino::app
