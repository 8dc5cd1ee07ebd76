// The two effect dialogs that need more than boxes of numbers: punch-hole
// removal, which tells how many holes its settings find, and the photo
// mosaic, which takes a folder of pictures.
#pragma once

#include <string>
#include <vector>

#include "app/bitmap/kit_effect_dialog.h"
#include "platform/imaging/photo_mosaic.h"

class QLineEdit;
class QPushButton;

namespace pavrino::app {

class CPunchDialog : public CKitEffectDialog {
 public:
  CPunchDialog(QWidget* parent, const kit::Description& description, kit::Record* record);
  // What the settings find on the whole picture (named "found").
  QLabel* Found() const { return m_found; }

 protected:
  void RenderInto(kit::Record& r, RasterImage& preview) override;

 private:
  QLabel* m_found = nullptr;
};

// The folder opens with the record's folder, or else the last one chosen
// that gave pictures (kept in the profile when the dialog is accepted).
class CPicturizeDialog : public CKitEffectDialog {
 public:
  CPicturizeDialog(QWidget* parent, const kit::Description& description, kit::Record* record);
  QLineEdit* Folder() const { return m_folder; }
  QPushButton* BrowseButton() const { return m_browse; }
  // How many pictures the folder gave, or why none (named "pictures").
  QLabel* Pictures() const { return m_count; }

  // The profile entry of the last folder.
  static constexpr const char* kSection = "Preference";
  static constexpr const char* kEntry = "PicturizeFolder";

 protected:
  void accept() override;
  void RenderInto(kit::Record& r, RasterImage& preview) override;

 private:
  void ReadFolder();
  void Browse();

  QLineEdit* m_folder = nullptr;
  QPushButton* m_browse = nullptr;
  QLabel* m_count = nullptr;
  std::string m_read;  // the folder m_pictures came from
  std::vector<imaging::MosaicPicture> m_pictures;
};

// The message of a folder that gave no picture (empty when it gave some);
// for no folder at all, the request to choose one.
std::string MosaicFolderMessage(imaging::MosaicFolder state, const std::string& folder);

}  // namespace pavrino::app
