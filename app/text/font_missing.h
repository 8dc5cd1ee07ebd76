// The warning shown when a vector font of a drawing cannot be found: copy the
// font (and its index file) from a file the user picks, from a font disc's
// folder the user picks, or use the standard font instead.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/cstring.h"

class QLabel;
class QPushButton;

namespace pavrino::app {

inline constexpr unsigned int kStrMissingCaption = 92410;     // "Avertissement"
inline constexpr unsigned int kStrMissingBrowse = 92411;      // "Rechercher"
inline constexpr unsigned int kStrMissingDisc = 92412;        // "Verifier sur le CD PavrinoCraft"
inline constexpr unsigned int kStrMissingStandard = 92413;    // "Remplacer par  Helvetica medium"
inline constexpr unsigned int kStrMissingCannotFind = 92414;  // "Impossible de trouver cette fonte--->"
inline constexpr unsigned int kStrInsertDisc = 2674;

// The questions for files and folders, replaceable in tests: the file to
// copy (filtered on the missing file's name), the folder of the font disc.
struct FontFilePrompts {
  std::function<std::optional<std::filesystem::path>(QWidget*, const CString& fileName)> openFile;
  std::function<std::optional<std::filesystem::path>(QWidget*)> discFolder;
  // A vector font whose folder becomes the font folder (title: the question).
  std::function<std::optional<std::filesystem::path>(QWidget*, const CString& title)> vectorFont;
};
FontFilePrompts& FontPrompts();

class CFontMissing : public QDialog {
 public:
  explicit CFontMissing(QWidget* parent = nullptr);

  CString m_fileName;    // the missing file's name
  CString m_fontPath;    // in: the missing font's path; out: the one to use
  std::filesystem::path m_fontFolder;  // the vector-font folder
  int m_replaced = 0;

  int exec() override;
  void OnBrowse();
  void OnCheckDisc();
  void OnReplaceByStandard();

  QPushButton* BrowseButton() const { return browse_; }
  QPushButton* DiscButton() const { return disc_; }
  QPushButton* StandardButton() const { return standard_; }
  QLabel* NameLabel() const { return name_; }

 private:
  QPushButton* browse_ = nullptr;
  QPushButton* disc_ = nullptr;
  QPushButton* standard_ = nullptr;
  QLabel* name_ = nullptr;
};

// Copies a vector font or its index file chosen by the user, with its
// companion beside it, into the folder. A file counts as an index only when
// its font lies beside it ("Wind.vlm" is a font). Existing files of the folder
// are not overwritten; each copy is written whole before it takes its name.
void CopyChosenVectorFont(const std::filesystem::path& chosen, const std::filesystem::path& folder);

// Installs the missing-font question of the text element.
void InstallMissingFontDialog();

}  // namespace pavrino::app
