/*
 * Hands the element record to Qt's system clipboard and reads it back, and keeps the internal
 * clipboard beside it. The two stores are set separately: PutRecord leaves internal_ alone and
 * SetInternal leaves the system clipboard alone, while Reset empties both. A null QClipboard reads
 * as an empty one.
 */
#include "app/edit/program_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "document/clipboard.h"

namespace pavrino::app {

ProgramClipboard& ProgramClipboard::Get() {
  static ProgramClipboard clipboard;
  return clipboard;
}

void ProgramClipboard::Reset() {
  internal_.reset();
  if (QClipboard* cb = QGuiApplication::clipboard()) cb->clear();
}

bool ProgramClipboard::PutRecord(const std::vector<std::uint8_t>& bytes) {
  QClipboard* cb = QGuiApplication::clipboard();
  if (!cb) return false;
  auto* data = new QMimeData;
  data->setData(kClipboardMime,
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  // The clipboard takes ownership of data here, so this function does not delete it.
  cb->setMimeData(data);
  return true;
}

std::optional<QByteArray> ProgramClipboard::Record() const {
  QClipboard* cb = QGuiApplication::clipboard();
  const QMimeData* data = cb ? cb->mimeData() : nullptr;
  if (!data || !data->hasFormat(kClipboardMime)) return std::nullopt;
  return data->data(kClipboardMime);
}

bool ProgramClipboard::OffersRecord() const {
  QClipboard* cb = QGuiApplication::clipboard();
  const QMimeData* data = cb ? cb->mimeData() : nullptr;
  return data && data->hasFormat(kClipboardMime);
}

std::optional<QByteArray> ProgramClipboard::Metafile() const {
  QClipboard* cb = QGuiApplication::clipboard();
  const QMimeData* data = cb ? cb->mimeData() : nullptr;
  if (!data) return std::nullopt;
  // The names are tried in this order and the first one offered wins: with both image/emf and
  // image/x-emf present, the image/emf bytes are returned.
  for (const char* format : {"image/emf", "image/x-emf", "application/x-emf",
                             "application/x-qt-windows-mime;value=\"Enhanced Metafile\""})
    if (data->hasFormat(format)) return data->data(format);
  return std::nullopt;
}

void ProgramClipboard::SetInternal(std::unique_ptr<Clipboard> clipboard) { internal_ = std::move(clipboard); }

}  // namespace pavrino::app
