/*
 * Lets the user choose a drawing's colour profiles and rendering intents. The command reloads the
 * saved settings into the document's set-up, lets the program-wide switch override them, and
 * builds the dialog from the result. The dialog offers the profiles delivered by ColorProfileScan,
 * and Setup turns its controls back into a set-up once it has been accepted. The command then
 * saves the choices and switches colour matching on, or just switches it off, and repaints the
 * view.
 */
#include "app/colour/color_management_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>

#include "app/shell/child_frame.h"
#include "app/shell/qtext.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "platform/profile.h"
#include "view/color_profile.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace fs = std::filesystem;

namespace {

// Null for a null window and for one whose document is not an SDocDocument, which is how the
// command stays out of other windows.
SDoc* DrawingOf(CChildFrame* child) {
  auto* doc = child ? dynamic_cast<SDocDocument*>(&child->Document()) : nullptr;
  return doc ? &doc->Doc() : nullptr;
}

bool IsProfileFile(const fs::path& p) {
  std::string ext = p.extension().string();
  // Lower-casing lets ".ICC" match too. The unsigned char parameter matters because tolower is
  // undefined for negative values, which a plain char can hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".icc" || ext == ".icm";
}

// The path a box shows as chosen ("" for none).
std::string ChosenPath(const QComboBox* box) { return box->currentData().toString().toStdString(); }

}  // namespace

// The order counts, since FindColorProfiles keeps the first path to a file. With HOME=/home/u and
// XDG_DATA_HOME unset, the two system folders are followed by /home/u/.local/share/icc and
// /home/u/.color/icc; with neither variable set, just the system folders remain.
std::vector<fs::path> ColorProfileFolders() {
  std::vector<fs::path> folders{"/usr/share/color/icc", "/usr/local/share/color/icc"};
  const char* home = std::getenv("HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data)
    folders.push_back(fs::path(data) / "icc");
  else if (home && *home)
    folders.push_back(fs::path(home) / ".local/share/icc");
  if (home && *home) folders.push_back(fs::path(home) / ".color/icc");
  return folders;
}

std::vector<fs::path> FindColorProfiles() {
  std::vector<fs::path> found;
  std::set<fs::path> seen;
  for (const fs::path& folder : ColorProfileFolders()) {
    std::error_code ec;
    // The error_code forms are used throughout so that an absent or unreadable folder is skipped
    // instead of throwing.
    if (!fs::is_directory(folder, ec)) continue;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      // Entries directly in the folder have depth 0, so a directory met at depth 5 is listed but
      // not entered. This must come before the file test, whose continue would skip it for
      // directories.
      if (it.depth() > 4) it.disable_recursion_pending();
      std::error_code fileEc;
      if (!it->is_regular_file(fileEc) || !IsProfileFile(it->path())) continue;
      const std::string name = it->path().string();
      // The same limit as in Browse: a longer path would not fit a profile name.
      if (name.size() > ColorMatchSetup::kMaxName) continue;
      // Duplicates are judged by the resolved path, so a file also reached through a symbolic link
      // appears once, under the path found first.
      if (seen.insert(fs::weakly_canonical(it->path(), fileEc)).second) found.push_back(it->path());
    }
  }
  // Stable, so profiles with the same file name stay in folder order, system folders first.
  std::stable_sort(found.begin(), found.end(),
                   [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return found;
}

// Returns a reference, so the search can be replaced by assignment. The constructor treats an
// empty function as finding no profiles.
std::function<std::vector<fs::path>()>& ColorProfileScan() {
  static std::function<std::vector<fs::path>()> scan = FindColorProfiles;
  return scan;
}

ColorManagementDialog::ColorManagementDialog(QWidget* parent, const ColorMatchSetup& setup)
    : QDialog(parent), setup_(setup) {
  setWindowTitle(QText(color_icm_text::kCaption));
  auto* grid = new QGridLayout(this);
  enable_ = new QCheckBox(QText(color_icm_text::kEnable), this);
  enable_->setObjectName("enableColorManagement");
  // The flag says disabled and the box says enabled, hence the negation.
  enable_->setChecked(!(setup.flags & ColorMatchSetup::kDisabled));
  grid->addWidget(enable_, 0, 0, 1, 3);

  const unsigned labels[3] = {color_icm_text::kMonitor, color_icm_text::kPrinter, color_icm_text::kTarget};
  const std::string* names[3] = {&setup.monitorProfile, &setup.printerProfile, &setup.targetProfile};
  // Addresses of the members, so that the loop below can fill all three boxes.
  QComboBox** boxes[3] = {&monitor_, &printer_, &target_};
  // The folders are walked once: the three boxes offer the same profiles.
  const std::vector<fs::path> profiles = ColorProfileScan() ? ColorProfileScan()() : std::vector<fs::path>{};
  const char* objectNames[3] = {"monitorProfile", "printerProfile", "targetProfile"};
  for (int i = 0; i < 3; ++i) {
    QComboBox* box = ProfileBox(profiles, *names[i]);
    box->setObjectName(objectNames[i]);
    *boxes[i] = box;
    grid->addWidget(new QLabel(QText(labels[i]), this), i + 1, 0);
    grid->addWidget(box, i + 1, 1);
    browse_[i] = new QPushButton(QText(color_icm_text::kBrowse), this);
    connect(browse_[i], &QPushButton::clicked, this, [this, box] { Browse(box); });
    grid->addWidget(browse_[i], i + 1, 2);
  }

  auto intents = [this](unsigned current) {
    auto* box = new QComboBox(this);
    // The index is stored as item data, and Setup reads the intent back from there.
    for (unsigned i = 0; i < 4; ++i) box->addItem(QText(color_icm_text::kIntentFirst + i), i);
    // A stored intent outside 0 to 3 selects the first entry; a 7, for example, shows as 0.
    box->setCurrentIndex(current < 4 ? static_cast<int>(current) : 0);
    return box;
  };
  render_ = intents(setup.renderIntent);
  render_->setObjectName("renderIntent");
  grid->addWidget(new QLabel(QText(color_icm_text::kRenderIntent), this), 4, 0);
  grid->addWidget(render_, 4, 1, 1, 2);
  proofing_ = new QCheckBox(QText(color_icm_text::kProofing), this);
  proofing_->setObjectName("enableProofing");
  proofing_->setChecked(setup.flags & ColorMatchSetup::kEnableProofing);
  grid->addWidget(proofing_, 5, 0, 1, 3);
  proofingIntent_ = intents(setup.proofingIntent);
  proofingIntent_->setObjectName("proofingIntent");
  grid->addWidget(new QLabel(QText(color_icm_text::kProofingIntent), this), 6, 0);
  grid->addWidget(proofingIntent_, 6, 1, 1, 2);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(buttons, 7, 0, 1, 3);

  connect(enable_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  connect(proofing_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  // The signals were connected after the boxes got their initial states, so the first enabling has
  // to be done by hand.
  UpdateEnabled();
}

QComboBox* ColorManagementDialog::ProfileBox(const std::vector<fs::path>& profiles, const std::string& current) {
  auto* box = new QComboBox(this);
  // The empty data of this entry is what ChosenPath returns as "", meaning no profile.
  box->addItem(QText(color_icm_text::kNoProfile), QString());
  for (const fs::path& p : profiles)
    box->addItem(QString::fromStdString(p.filename().string()), QString::fromStdString(p.string()));
  if (!current.empty()) {
    int at = box->findData(QString::fromStdString(current));
    // A saved profile that the scan did not find is still added, otherwise confirming the dialog
    // would silently replace it with no profile.
    if (at < 0) {
      box->addItem(QString::fromStdString(fs::path(current).filename().string()), QString::fromStdString(current));
      at = box->count() - 1;
    }
    box->setCurrentIndex(at);
  }
  return box;
}

void ColorManagementDialog::Browse(QComboBox* box) {
  const QString start = ChosenPath(box).empty() ? QStringLiteral("/usr/share/color/icc")
                                                : QString::fromStdString(fs::path(ChosenPath(box)).parent_path().string());
  const QString name = QFileDialog::getOpenFileName(this, QText(color_icm_text::kChooseProfile), start,
                                                    QText(color_icm_text::kProfileFilter) + " (*.icc *.icm *.ICC *.ICM)");
  // A profile name holds a full path of at most 259 characters.
  if (name.isEmpty() || name.toStdString().size() > ColorMatchSetup::kMaxName) return;
  // A file already listed is selected rather than added twice; a new one joins this box alone.
  int at = box->findData(name);
  if (at < 0) {
    box->addItem(QFileInfo(name).fileName(), name);
    at = box->count() - 1;
  }
  box->setCurrentIndex(at);
}

void ColorManagementDialog::UpdateEnabled() {
  const bool on = enable_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{monitor_, printer_, target_, render_, proofing_, browse_[0],
                                                    browse_[1], browse_[2]})
    w->setEnabled(on);
  // The proofing intent needs both boxes ticked.
  proofingIntent_->setEnabled(on && proofing_->isChecked());
}

ColorMatchSetup ColorManagementDialog::Setup() const {
  // Until the dialog is accepted, and after a cancel, this gives back the set-up it was opened
  // with.
  if (result() != QDialog::Accepted) return setup_;
  ColorMatchSetup s = setup_;
  if (!enable_->isChecked()) {
    // Flags are assigned whole, so no other bit survives beside kDisabled, and the profiles and
    // intents keep their old values whatever the greyed controls show.
    s.flags = ColorMatchSetup::kDisabled;
    return s;
  }
  s.flags = proofing_->isChecked() ? ColorMatchSetup::kEnableProofing : 0;
  s.monitorProfile = ChosenPath(monitor_);
  s.printerProfile = ChosenPath(printer_);
  s.targetProfile = ChosenPath(target_);
  s.renderIntent = static_cast<unsigned>(render_->currentData().toUInt());
  s.proofingIntent = static_cast<unsigned>(proofingIntent_->currentData().toUInt());
  return s;
}

void DeclareColorManagementCommand() { Router().Declare(cmd::kColorManagement); }

void InstallColorManagementCommand(CChildFrame* child) {
  if (!DrawingOf(child)) return;
  child->OnCommand(cmd::kColorManagement, [child] {
    SDoc* doc = DrawingOf(child);
    if (!doc) return;
    // The set-up afresh, then the last confirmed choice of the profile.
    ColorMatchSetup& setup = doc->m_colorMatch;
    // setup refers to the document's own member, so the drawing changes from here on, even if the
    // dialog is cancelled later.
    setup = ColorMatchSetup{};
    setup.flags = 0;
    doc->LoadColorMatchSettings();
    setup.prepared = true;
    // Colour management switched off: the dialog opens with it disabled,
    // whatever was saved.
    if (!ColorProfileSwitch()) setup.flags = ColorMatchSetup::kDisabled;
    SViewWidget* view = child->DrawingView();
    {
      ColorManagementDialog dlg(view ? static_cast<QWidget*>(view) : child, setup);
      dlg.exec();
      // Cancel leaves the set-up as prepared; the outcome is judged by its
      // flags alone.
      setup = dlg.Setup();
    }
    // The choices are not saved in this case, so earlier ones remain stored for the next time.
    // Cancelling while the switch is off also ends here, because the flags were set to kDisabled
    // above.
    if (setup.FlagsExactlyDisabled()) {
      WriteProfileInt("Preference", "UseColorProfile", 0);
      SetColorProfileSwitch(false);
    } else {
      doc->SaveColorMatchSettings();
      WriteProfileInt("Preference", "UseColorProfile", 1);
      SetColorProfileSwitch(true);
    }
    if (view) view->update();
  });
  child->OnUpdate(cmd::kColorManagement, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace pavrino::app
