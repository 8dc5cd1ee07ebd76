/*
 * Extends the effect dialog with a hole search on the full picture and with a mosaic fed from a
 * folder. Both classes hold back the base's first render, add their own rows, then call Render
 * themselves. In the mosaic dialog ReadFolder fills m_pictures and RenderInto consumes them, so
 * every change of folder reads first and renders second.
 */
#include "app/bitmap/kit_picture_dialogs.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/profile.h"
#include "raster/dialogs/effect_preview.h"

namespace pavrino::app {

namespace {

enum : unsigned {
  kStrFolder = 2164061,
  kStrBrowse = 2164062,
  kStrPicturesRead = 2164063,
  kStrFolderUnreadable = 2164064,
  kStrFolderEmpty = 2164065,
  kStrNoPicture = 2164066,
  kStrHolesRemoved = 2164067,
  kStrHolesKept = 2164068,
  kStrChooseFolder = 2164069,
};

// The preview's pictures are read this small.
constexpr int kPreviewPictureLimit = 64;

}  // namespace

std::string MosaicFolderMessage(imaging::MosaicFolder state, const std::string& folder) {
  unsigned id = 0;
  if (state == imaging::MosaicFolder::Unreadable) id = kStrFolderUnreadable;
  if (state == imaging::MosaicFolder::Empty) id = kStrFolderEmpty;
  if (state == imaging::MosaicFolder::NoPicture) id = kStrNoPicture;
  // Ready matches none of the tests, so the id stays 0 and the message is empty.
  if (!id) return {};
  // No folder given yet: one is asked for rather than named without a name.
  if (folder.empty()) return AppText(kStrChooseFolder);
  return QText(id).arg(QString::fromStdString(folder)).toStdString();
}

CPunchDialog::CPunchDialog(QWidget* parent, const kit::Description& description, kit::Record* record)
    : CKitEffectDialog(parent, description, record, *record->bitmap, false) {
  m_found = new QLabel(this);
  m_found->setObjectName("found");
  Form()->addRow(m_found);
  // Must follow the creation of m_found, which RenderInto writes to without a null check.
  Render();
}

void CPunchDialog::RenderInto(kit::Record& r, RasterImage& preview) {
  // The holes are looked for on the whole picture (their sizes are the
  // picture's), then the result is reduced.
  if (!Source()) return;
  // Works on a copy because the source is the caller's picture. The settings need no scaling here,
  // as they already apply at full size.
  RasterImage whole = *Source();
  const imaging::PunchResult found = imaging::RemovePunchHoles(whole, kit::PunchSettingsOf(r));
  // The limit is the small copy's larger side, for instance 200 for 200 by 150, so the result
  // matches the usual preview size. With nothing removed, the preview stays the plain copy.
  if (found.removed && !effects::MakeReducedCopy(whole, std::max(Small().Width(), Small().Height()), preview))
    preview = whole;
  m_found->setText(QText(found.removed ? kStrHolesRemoved : kStrHolesKept).arg(found.holes.size()));
}

CPicturizeDialog::CPicturizeDialog(QWidget* parent, const kit::Description& description, kit::Record* record)
    : CKitEffectDialog(parent, description, record, *record->bitmap, false) {
  auto* row = new QHBoxLayout;
  m_folder = new QLineEdit(this);
  m_folder->setObjectName("folder");
  m_folder->setMinimumWidth(240);
  // The record's folder wins over the profile entry; with neither, the field starts empty.
  const std::string last = record->folder.empty()
                               ? std::string(GetProfileString(kSection, kEntry, "").GetString())
                               : record->folder;
  m_folder->setText(QString::fromStdString(last));
  m_browse = new QPushButton(QText(kStrBrowse), this);
  m_browse->setObjectName("browse");
  row->addWidget(m_folder, 1);
  row->addWidget(m_browse);
  Form()->addRow(QText(kStrFolder), row);
  m_count = new QLabel(this);
  m_count->setObjectName("pictures");
  Form()->addRow(m_count);
  // This signal comes on Enter or loss of focus, not on each keystroke, so half-typed paths are
  // not read.
  connect(m_folder, &QLineEdit::editingFinished, this, [this] {
    ReadFolder();
    Render();
  });
  connect(m_browse, &QPushButton::clicked, this, [this] { Browse(); });
  ReadFolder();
  Render();
}

void CPicturizeDialog::ReadFolder() {
  const std::string folder = m_folder->text().trimmed().toStdString();
  // An unchanged folder is not read again. The label test lets the first call through even when
  // the folder is empty and so equals the initial m_read.
  if (folder == m_read && !m_count->text().isEmpty()) return;
  m_read = folder;
  int skipped = 0;
  const imaging::MosaicFolder state = imaging::LoadMosaicPictures(folder, kPreviewPictureLimit, m_pictures, &skipped);
  if (state == imaging::MosaicFolder::Ready)
    m_count->setText(QText(kStrPicturesRead).arg(m_pictures.size()));
  else
    m_count->setText(QString::fromStdString(MosaicFolderMessage(state, folder)));
}

void CPicturizeDialog::Browse() {
  QFileDialog dlg(this, QText(kStrChooseFolder), m_folder->text());
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  // Setting the text from code does not emit editingFinished, hence the explicit read and render.
  m_folder->setText(dlg.selectedFiles().first());
  ReadFolder();
  Render();
}

void CPicturizeDialog::RenderInto(kit::Record& r, RasterImage& preview) {
  // Without pictures the preview remains the plain reduced copy.
  if (m_pictures.empty()) return;
  // The cells are the full picture's: scaled to the copy.
  const double f = Scale();
  // At a scale of 0.25 a cell of 30 gives 7.5 and rounds to 8; a cell of 1 would round to 0, so it
  // is held at 1.
  r.at(12) = std::max(1, static_cast<int>(std::lround(r.at(12) * f)));
  r.at(16) = std::max(1, static_cast<int>(std::lround(r.at(16) * f)));
  kit::ApplyPicturize(r, m_pictures, preview);
}

void CPicturizeDialog::accept() {
  const std::string folder = m_folder->text().trimmed().toStdString();
  // Stored before the base accept, whose Edited copies the target record and so carries the folder
  // along. It is stored even if the folder yields no pictures.
  Target()->folder = folder;
  // Catches text changed since the last read, so the test below judges the pictures of the folder
  // being accepted.
  ReadFolder();
  // Only a folder that gave pictures is offered next time.
  if (!m_pictures.empty()) WriteProfileString(kSection, kEntry, folder.c_str());
  CKitEffectDialog::accept();
}

}  // namespace pavrino::app
