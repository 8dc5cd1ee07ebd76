// The clipboard of the program: the system clipboard (QClipboard) carrying
// the element record under the program's own format, and the internal
// clipboard that takes the elements when the record could not be written.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Clipboard;

namespace pavrino::app {

// The format of the element record on the system clipboard.
inline constexpr char kClipboardMime[] = "application/x-pavrinocraft-draw";

class ProgramClipboard {
 public:
  static ProgramClipboard& Get();

  // Deletes the internal clipboard and empties the system clipboard.
  void Reset();
  // Puts the record on the system clipboard; false when there is none.
  bool PutRecord(const std::vector<std::uint8_t>& bytes);
  // The record, when the system clipboard offers the program's format.
  std::optional<QByteArray> Record() const;
  bool OffersRecord() const;

  // The internal clipboard, null unless the last Cut or Copy fell back on it.
  Clipboard* Internal() const { return internal_.get(); }
  void SetInternal(std::unique_ptr<Clipboard> clipboard);

  // An enhanced metafile another program put on the clipboard ("image/emf"
  // and its other names).
  std::optional<QByteArray> Metafile() const;

  bool CanPaste() const { return OffersRecord() || internal_ != nullptr || Metafile().has_value(); }

 private:
  std::unique_ptr<Clipboard> internal_;
};

}  // namespace pavrino::app
