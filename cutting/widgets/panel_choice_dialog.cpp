/*
 * Splits a job into panels by material height and media length and lets the user pick one. The
 * caller fills the public members before showing the dialog; the first showEvent then copies the
 * height into the edit and has FillPanelList build the list. After that, a change in the edit runs
 * OnChangeMaterialHeight, which passes the height to the owner, if there is one, and rebuilds the
 * list. OK stores the chosen list row in m_selectedPanel, and Cancel leaves that member as it was.
 */
#include "cutting/widgets/panel_choice_dialog.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "cutting/panel/color_cut.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "platform/qt_decimal_spin_box.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace cutting {

namespace {
QString Text(unsigned id) { return StringIdText(id); }
}  // namespace

GetPannel::GetPannel(QWidget* parent) : QDialog(parent) {
  setObjectName("panelChoice");
  setWindowTitle(Text(kIdsPanelChoiceCaption));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(Text(kIdsPanelChoiceText), this);
  text->setWordWrap(true);
  layout->addWidget(text);

  auto* heightBox = new QGroupBox(Text(kIdsPanelChoiceHeightGroup), this);
  auto* heightLayout = new QHBoxLayout(heightBox);
  heightEdit = new DecimalSpinBox(heightBox);
  heightEdit->setObjectName("materialHeight");
  heightEdit->setRange(0, 10000);
  heightEdit->setDecimals(2);
  heightLayout->addWidget(heightEdit);
  layout->addWidget(heightBox);

  auto* listBox = new QGroupBox(Text(kIdsPanelChoiceListGroup), this);
  auto* listLayout = new QVBoxLayout(listBox);
  m_list = new QListWidget(listBox);
  m_list->setObjectName("panels");
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  listLayout->addWidget(m_list);
  layout->addWidget(listBox);

  auto* buttons = new QHBoxLayout();
  okButton = new QPushButton(Text(kIdsLabelBase + kIdcOk), this);
  cancelButton = new QPushButton(Text(kIdsLabelBase + kIdcCancel), this);
  okButton->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  layout->addLayout(buttons);
  connect(okButton, &QPushButton::clicked, this, &GetPannel::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(heightEdit, &QDoubleSpinBox::valueChanged, this, [this] { OnChangeMaterialHeight(); });
}

void GetPannel::showEvent(QShowEvent* e) {
  // Later shows skip this block, so a height set by the caller after the first show does not reach
  // the edit here.
  if (!initialised_) {
    initialised_ = true;
    {
      // Without the blocker, setValue would run OnChangeMaterialHeight and write to the owner's
      // field before the user has typed anything.
      const QSignalBlocker block(heightEdit);
      heightEdit->setValue(m_materialHeight);
    }
    int rows = 0, columns = 0;
    FillPanelList(&rows, &columns);
    m_selectedPanel = -1;
  }
  QDialog::showEvent(e);
}

int GetPannel::FillPanelList(int* rows, int* columns) {
  if (m_materialHeight < 2) m_materialHeight = 2;
  // Display units become document units by way of inches. In inch mode with 10000 units per inch,
  // a height of 10 gives h = 100000; a job bottom of 250000 then gives *rows = 2, and the loop
  // below lists rows 0 to 2.
  double h = m_materialHeight * m_unitsPerInch / UnitsPerInch(m_unitMode);
  if (h < 1) h = 1;
  // The rows go by the far y side of the job as given; the columns by its
  // right side once it is put the right way round.
  *rows = static_cast<int>(std::trunc(m_jobRect.bottom / h));
  const LONG right = std::max(m_jobRect.left, m_jobRect.right);
  const double length = m_mediaLength * m_unitsPerInch;
  *columns = length > 0 ? static_cast<int>(std::trunc(right / length)) : 0;
  m_list->clear();
  // With both at 0 the job fits one panel and the list stays empty, so accept yields -1.
  if (*rows > 0 || *columns > 0)
    for (int i = 0; i <= *rows; ++i)
      for (int j = 0; j <= *columns; ++j) m_list->addItem(QString::number((i + 1) * 100 + j + 1));
  if (m_list->count() > 0) m_list->setCurrentRow(0);
  // The member follows the edit again (a height below 2 only counted for
  // the list).
  m_materialHeight = static_cast<float>(heightEdit->value());
  return *rows * *columns;
}

void GetPannel::OnChangeMaterialHeight() {
  m_materialHeight = static_cast<float>(heightEdit->value());
  // The cutting panel takes the height as its material width and lays its
  // panels out again.
  if (m_owner) m_owner->materialWidth->setValue(m_materialHeight);
  int rows = 0, columns = 0;
  FillPanelList(&rows, &columns);
}

void GetPannel::accept() {
  const QList<QListWidgetItem*> chosen = m_list->selectedItems();
  // This is the list position, not the panel code: with last column index 1, position 3 is i = 1,
  // j = 1, code 202.
  m_selectedPanel = chosen.isEmpty() ? -1 : m_list->row(chosen.front());
  QDialog::accept();
}

}  // namespace cutting
