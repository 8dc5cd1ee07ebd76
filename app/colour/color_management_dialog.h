// File > "Gestion des couleurs": the colour-management set-up of the active
// drawing.  The dialog switches colour management on or off and picks the
// monitor, printer and proofing-target profiles among the ICC profiles of
// the system (or any file through a file chooser) with the rendering and
// proofing intents.  Confirmed on, the set-up goes to the profile and the
// drawing is shown through the monitor profile; off, only the switch is
// written and the drawing is shown as it is.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/shell/command_router.h"
#include "document/color_match_setup.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kColorManagement = 33369;
}  // namespace cmd

// Texts of the dialog.
namespace color_icm_text {
inline constexpr unsigned kCaption = 961270;
inline constexpr unsigned kEnable = 961271;
inline constexpr unsigned kMonitor = 961272;
inline constexpr unsigned kPrinter = 961273;
inline constexpr unsigned kTarget = 961274;
inline constexpr unsigned kRenderIntent = 961275;
inline constexpr unsigned kProofingIntent = 961276;
inline constexpr unsigned kProofing = 961277;
inline constexpr unsigned kBrowse = 961278;
inline constexpr unsigned kNoProfile = 961279;
inline constexpr unsigned kIntentFirst = 961280;  // four intents, perceptual first
inline constexpr unsigned kChooseProfile = 961284;
inline constexpr unsigned kProfileFilter = 961285;
}  // namespace color_icm_text

// The folders searched for ICC profiles: the system's, then the user's
// ($XDG_DATA_HOME/icc or ~/.local/share/icc, and ~/.color/icc).
std::vector<std::filesystem::path> ColorProfileFolders();
// The ".icc" and ".icm" files under those folders (sub-folders too), sorted
// by file name, each once.
std::vector<std::filesystem::path> FindColorProfiles();
// What the set-up dialog calls, once as it opens, to list the profiles its
// three boxes offer: FindColorProfiles unless a test puts its own.
std::function<std::vector<std::filesystem::path>()>& ColorProfileScan();

class ColorManagementDialog : public QDialog {
 public:
  ColorManagementDialog(QWidget* parent, const ColorMatchSetup& setup);

  // The set-up as the dialog leaves it (the one given while not accepted).
  ColorMatchSetup Setup() const;

  QCheckBox* EnableBox() const { return enable_; }
  QCheckBox* ProofingBox() const { return proofing_; }
  QComboBox* MonitorBox() const { return monitor_; }
  QComboBox* PrinterBox() const { return printer_; }
  QComboBox* TargetBox() const { return target_; }
  QComboBox* RenderIntentBox() const { return render_; }
  QComboBox* ProofingIntentBox() const { return proofingIntent_; }
  QPushButton* BrowseButton(int which) const { return browse_[which]; }

 private:
  QComboBox* ProfileBox(const std::vector<std::filesystem::path>& profiles, const std::string& current);
  // Asks for a profile file and selects it in the box.
  void Browse(QComboBox* box);
  void UpdateEnabled();

  ColorMatchSetup setup_;
  QCheckBox* enable_;
  QCheckBox* proofing_;
  QComboBox* monitor_;
  QComboBox* printer_;
  QComboBox* target_;
  QComboBox* render_;
  QComboBox* proofingIntent_;
  QPushButton* browse_[3] = {};
};

void DeclareColorManagementCommand();
void InstallColorManagementCommand(CChildFrame* child);

}  // namespace pavrino::app
