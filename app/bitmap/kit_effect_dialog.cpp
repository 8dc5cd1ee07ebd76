/*
 * Builds a form from an effect's description and redraws a small preview whenever an input
 * changes. A change runs Render, which takes a fresh reduced copy and an edited copy of the record
 * and hands both to the virtual RenderInto. The caller's record is written only in accept, so
 * cancelling leaves it alone. RunKitDialog picks the dialog class and turns its outcome into a
 * result code.
 */
#include "app/bitmap/kit_effect_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/bitmap/kit_picture_dialogs.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/gfx/qt_surface.h"
#include "raster/dialogs/effect_preview.h"

namespace pavrino::app {

namespace {

// The larger side of the preview copy.
constexpr int kPreviewLimit = 200;

}  // namespace

// A derived class passes renderNow as false because a virtual call made in this constructor would
// still reach the base RenderInto.
CKitEffectDialog::CKitEffectDialog(QWidget* parent, const kit::Description& description, kit::Record* record,
                                   const RasterImage& source, bool renderNow)
    : QDialog(parent), m_description(description), m_record(record) {
  setWindowTitle(QText(description.title).remove('&'));
  // If no reduced copy is made, the full picture serves as the preview source and Scale gives 1.
  if (!effects::MakeReducedCopy(source, kPreviewLimit, m_small)) m_small = source;
  auto* layout = new QVBoxLayout(this);
  auto* form = m_form = new QFormLayout;
  for (const kit::Field& f : description.fields) {
    QWidget* input = nullptr;
    if (!f.choices.empty()) {
      auto* list = new QComboBox(this);
      for (unsigned text : f.choices) list->addItem(QText(text));
      // The list index is the value less the field's low bound, clamped to the list: with low 1
      // and three choices, 3 selects index 2, and so does 9.
      list->setCurrentIndex(std::clamp(record->at(f.offset) - f.low, 0, static_cast<int>(f.choices.size()) - 1));
      connect(list, &QComboBox::currentIndexChanged, this, [this] { Render(); });
      input = list;
    } else {
      auto* box = new QSpinBox(this);
      // The range goes first, since a new QSpinBox would clamp the value to its default 0 to 99.
      // The signal is connected afterwards so that filling the box does not render.
      box->setRange(f.low, f.high);
      box->setValue(record->at(f.offset));
      connect(box, &QSpinBox::valueChanged, this, [this] { Render(); });
      input = box;
    }
    input->setObjectName(QString("word%1").arg(f.offset));
    form->addRow(QText(f.label), input);
    // Both branches end here, which keeps m_inputs in step with the description's fields; the
    // lookups and Edited rely on equal indexes.
    m_inputs.push_back(input);
  }
  layout->addLayout(form);
  m_picture = new QLabel(this);
  m_picture->setObjectName("preview");
  m_picture->setMinimumSize(kPreviewLimit, kPreviewLimit);
  m_picture->setAlignment(Qt::AlignCenter);
  layout->addWidget(m_picture);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QText(2143007), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QText(2143008), QDialogButtonBox::RejectRole);
  cancel->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  if (renderNow) Render();
}

// Gives null for an unknown offset and also for a field shown as a list, because the cast fails.
QSpinBox* CKitEffectDialog::Box(int offset) const {
  for (size_t i = 0; i < m_inputs.size(); ++i)
    if (m_description.fields[i].offset == offset) return qobject_cast<QSpinBox*>(m_inputs[i]);
  return nullptr;
}

QComboBox* CKitEffectDialog::Choice(int offset) const {
  for (size_t i = 0; i < m_inputs.size(); ++i)
    if (m_description.fields[i].offset == offset) return qobject_cast<QComboBox*>(m_inputs[i]);
  return nullptr;
}

kit::Record CKitEffectDialog::Edited() const {
  // Starting from the caller's record keeps the words that have no input here, and the picture
  // pointer.
  kit::Record r = *m_record;
  for (size_t i = 0; i < m_inputs.size(); ++i) {
    const kit::Field& f = m_description.fields[i];
    if (auto* box = qobject_cast<QSpinBox*>(m_inputs[i])) r.at(f.offset) = box->value();
    // Reverses the index mapping of the constructor: low 1 and index 2 give 3.
    if (auto* list = qobject_cast<QComboBox*>(m_inputs[i])) r.at(f.offset) = f.low + list->currentIndex();
  }
  return r;
}

double CKitEffectDialog::Scale() const {
  if (!m_record->bitmap || m_record->bitmap->Width() <= 0) return 1.0;
  // An 800 pixel wide picture with a 200 pixel wide copy gives 0.25.
  return static_cast<double>(m_small.Width()) / m_record->bitmap->Width();
}

void CKitEffectDialog::RenderInto(kit::Record& r, RasterImage& preview) {
  // The centre words are in the full picture's pixels: scaled to the copy.
  if (m_small.Width() != (m_record->bitmap ? m_record->bitmap->Width() : 0)) {
    // At 0.25 a centre of 400 becomes 100. Only the temporary record is scaled, so accept still
    // stores full-picture coordinates.
    const double f = Scale();
    for (const kit::Field& fld : m_description.fields)
      if (fld.centre) r.at(fld.offset) = static_cast<int>(r.at(fld.offset) * f);
  }
  kit::Apply(m_description.effect, r, preview);
}

void CKitEffectDialog::Render() {
  // Each render starts from the untouched copy; otherwise successive changes would pile up their
  // effects.
  m_preview = m_small;
  kit::Record r = Edited();
  RenderInto(r, m_preview);
  if (m_picture && m_preview.IsAllocated())
    m_picture->setPixmap(QPixmap::fromImage(ToQImage(m_preview)));
}

void CKitEffectDialog::accept() {
  *m_record = Edited();
  QDialog::accept();
}

int RunKitDialog(QWidget* parent, kit::Effect effect, kit::Record* record) {
  const kit::Description* d = kit::Find(effect);
  // The dialogs dereference the bitmap while being built, so it must exist. The 0 returned here
  // looks the same to the caller as a cancel.
  if (!d || !record || !record->bitmap) return 0;
  std::unique_ptr<CKitEffectDialog> dlg;
  if (effect == kit::Effect::Punch)
    dlg = std::make_unique<CPunchDialog>(parent, *d, record);
  else if (effect == kit::Effect::Picturize)
    dlg = std::make_unique<CPicturizeDialog>(parent, *d, record);
  else
    dlg = std::make_unique<CKitEffectDialog>(parent, *d, record, *record->bitmap);
  return dlg->exec() == QDialog::Accepted ? kit::kAccepted : 0;
}

}  // namespace pavrino::app
