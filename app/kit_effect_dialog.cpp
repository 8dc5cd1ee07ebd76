/*
 * Lets the user edit the words of an effect record in spin boxes while a reduced picture shows the
 * result. The constructor makes the reduced copy and one box per field; a change in a box calls
 * Render, which applies the effect to a fresh copy with the values collected by Edited. The
 * caller's record is written only in accept, so Cancel leaves it unchanged. RunKitDialog finds the
 * description of an effect and runs the dialog modally.
 */
#include "app/kit_effect_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/texts.h"
#include "platform/gfx/qt_surface.h"
#include "raster/dialogs/effect_preview.h"

namespace pavrino::app {

namespace {

QString Q(unsigned id) { return QString::fromStdString(AppText(id)); }

// The larger side of the preview copy.
constexpr int kPreviewLimit = 200;

}  // namespace

CKitEffectDialog::CKitEffectDialog(QWidget* parent, const kit::Description& description, kit::Record* record,
                                   const RasterImage& source)
    : QDialog(parent), m_description(description), m_record(record) {
  // The '&' marks a shortcut letter in menu text and would show as a plain character in a window
  // title.
  setWindowTitle(Q(description.title).remove('&'));
  // Without a reduced copy the preview works on the full source picture.
  if (!effects::MakeReducedCopy(source, kPreviewLimit, m_small)) m_small = source;
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (const kit::Field& f : description.fields) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QString("word%1").arg(f.offset));
    // The range comes before the value, because a spin box clamps to its current range, 0 to 99 by
    // default. The signal is connected after both, so filling the box does not start a render.
    box->setRange(f.low, f.high);
    box->setValue(record->at(f.offset));
    connect(box, &QSpinBox::valueChanged, this, [this] { Render(); });
    form->addRow(Q(f.label), box);
    // Box and Edited rely on m_boxes[i] belonging to fields[i], so no field may be left without a
    // box.
    m_boxes.push_back(box);
  }
  layout->addLayout(form);
  m_picture = new QLabel(this);
  m_picture->setObjectName("preview");
  m_picture->setMinimumSize(kPreviewLimit, kPreviewLimit);
  m_picture->setAlignment(Qt::AlignCenter);
  layout->addWidget(m_picture);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(Q(2143007), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(Q(2143008), QDialogButtonBox::RejectRole);
  cancel->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  Render();
}

QSpinBox* CKitEffectDialog::Box(int offset) const {
  for (size_t i = 0; i < m_boxes.size(); ++i)
    if (m_description.fields[i].offset == offset) return m_boxes[i];
  return nullptr;
}

// Starts from the whole record, so words without a box keep their values.
kit::Record CKitEffectDialog::Edited() const {
  kit::Record r = *m_record;
  for (size_t i = 0; i < m_boxes.size(); ++i) r.at(m_description.fields[i].offset) = m_boxes[i]->value();
  return r;
}

void CKitEffectDialog::Render() {
  m_preview = m_small;
  kit::Record r = Edited();
  // The centre words are in the full picture's pixels: scaled to the copy.
  if (m_record->bitmap && m_record->bitmap->Width() > 0 && m_small.Width() != m_record->bitmap->Width()) {
    // With a picture 800 wide and a copy 200 wide, f is 0.25 and a centre word of 400 becomes 100.
    // Only the local record r is scaled, never the caller's.
    const double f = static_cast<double>(m_small.Width()) / m_record->bitmap->Width();
    for (const kit::Field& fld : m_description.fields)
      if (fld.centre) r.at(fld.offset) = static_cast<int>(r.at(fld.offset) * f);
  }
  kit::Apply(m_description.effect, r, m_preview);
  if (m_picture && m_preview.IsAllocated())
    m_picture->setPixmap(QPixmap::fromImage(ToQImage(m_preview)));
}

void CKitEffectDialog::accept() {
  *m_record = Edited();
  QDialog::accept();
}

// Returns 0 without showing a dialog when the effect has no description or the record has no
// picture.
int RunKitDialog(QWidget* parent, kit::Effect effect, kit::Record* record) {
  const kit::Description* d = kit::Find(effect);
  if (!d || !record || !record->bitmap) return 0;
  CKitEffectDialog dlg(parent, *d, record, *record->bitmap);
  return dlg.exec() == QDialog::Accepted ? kit::kAccepted : 0;
}

}  // namespace pavrino::app
