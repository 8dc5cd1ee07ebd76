/*
 * Asks the user what to do about a vector font that cannot be found, and copies the font chosen
 * into the font folder. InstallMissingFontDialog registers a service object whose
 * AskMissingVectorFont fills in the dialog, runs it and reads the outcome from m_replaced and
 * m_fontPath. The disc and standard buttons set m_replaced and then finish through OnBrowse, which
 * closes the dialog. File and folder windows are opened through the functions held by FontPrompts.
 */
#include "app/text/font_missing.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <system_error>

#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "document/fonts.h"
#include "fonts/font_maker.h"
#include "fonts/installed_fonts.h"
#include "fonts/shipped_fonts.h"
#include "platform/atomic_write.h"
#include "platform/message.h"
#include "text/text_settings.h"

namespace fs = std::filesystem;

namespace pavrino::app {

namespace {

class MissingFontServices : public fonts::InstalledFontServices {
 public:
  MissingFontServices() : InstalledFontServices(fonts::AppFonts()) {}
  bool AskMissingVectorFont(const CString& fileName, const CString& path, const fs::path& folder,
                            CString* replacement) override {
    CFontMissing dlg;
    dlg.m_fileName = fileName;
    dlg.m_fontPath = path;
    dlg.m_fontFolder = folder;
    dlg.exec();
    // Also false after a file was picked with the browse button, which copies it without setting
    // m_replaced; replacement is then left as it was. After a copy from the disc the path handed
    // back is the one asked for.
    if (!dlg.m_replaced) return false;
    if (replacement) *replacement = dlg.m_fontPath;
    return true;
  }
};

}  // namespace

// Hands out the one shared set by reference, so a function replaced in it serves all later calls.
// An empty answer from Qt, meaning that the user cancelled, becomes nullopt.
FontFilePrompts& FontPrompts() {
  static FontFilePrompts prompts{
      [](QWidget* parent, const CString& fileName) -> std::optional<fs::path> {
        const QString name = QString::fromStdString(fileName.ToUtf8());
        // The file window reads a filter's pattern in plain characters only
        // and splits it at blanks: any other character of the name (an
        // accent, a blank, a bracket) stands as a one-character wildcard, so
        // that the font shows whatever its name holds.
        QString pattern;
        for (const QChar c : name)
          pattern += c.unicode() < 128 && (c.isLetterOrNumber() || c == '.' || c == '_' || c == '-') ? c : QChar('?');
        const QString file = QFileDialog::getOpenFileName(parent, QString(), QString(), name + " (" + pattern + ")");
        if (file.isEmpty()) return std::nullopt;
        return fs::path(file.toStdString());
      },
      [](QWidget* parent) -> std::optional<fs::path> {
        const QString dir = QFileDialog::getExistingDirectory(parent);
        if (dir.isEmpty()) return std::nullopt;
        return fs::path(dir.toStdString());
      },
      [](QWidget* parent, const CString& title) -> std::optional<fs::path> {
        const QString file = QFileDialog::getOpenFileName(parent, QString::fromStdString(title.ToUtf8()), QString(),
                                                          "File Vlm (*.vlm *.VLM *.Vlm)");
        if (file.isEmpty()) return std::nullopt;
        return fs::path(file.toStdString());
      }};
  return prompts;
}

void CopyChosenVectorFont(const fs::path& chosen, const fs::path& folder) {
  const std::string name = chosen.filename().string();
  // Shorter names have no four-character ending to cut, and size() - 4 would wrap around.
  if (name.size() < 4) return;
  const std::string base = name.substr(0, name.size() - 4);
  const fs::path beside = chosen.parent_path();
  // An index file only when its font lies beside it.
  if (base.size() > 3 && fonts::UpperCase(base.substr(base.size() - 3)) == "IND") {
    const std::string fontName = base.substr(0, base.size() - 3) + ".vlm";
    if (const auto font = fonts::FindFileAnyCase(beside, fontName)) {
      CopyToNewFile(chosen, folder / name);
      CopyToNewFile(*font, folder / font->filename().string());
      return;
    }
  }
  CopyToNewFile(chosen, folder / name);
  if (const auto index = fonts::FindFileAnyCase(beside, base + "ind.vlm"))
    CopyToNewFile(*index, folder / (base + "ind.vlm"));
}

CFontMissing::CFontMissing(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QText(kStrMissingCaption));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QText(kStrMissingCannotFind), this), 0, 0);
  name_ = new QLabel(this);
  name_->setObjectName("name");
  grid->addWidget(name_, 0, 1);
  browse_ = new QPushButton(QText(kStrMissingBrowse), this);
  browse_->setDefault(true);
  disc_ = new QPushButton(QText(kStrMissingDisc), this);
  standard_ = new QPushButton(QText(kStrMissingStandard), this);
  grid->addWidget(browse_, 1, 0);
  grid->addWidget(disc_, 1, 1);
  grid->addWidget(standard_, 2, 0, 1, 2);
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(disc_, &QPushButton::clicked, this, [this] { OnCheckDisc(); });
  connect(standard_, &QPushButton::clicked, this, [this] { OnReplaceByStandard(); });
}

// The caller sets m_fontPath first, since the label is written from it here. Clearing m_replaced
// keeps an earlier answer out of this run.
int CFontMissing::exec() {
  name_->setText(QString::fromStdString(CDocFonts::FileNamePart(m_fontPath).ToUtf8()));
  m_replaced = 0;
  return QDialog::exec();
}

void CFontMissing::OnBrowse() {
  // Taken when the disc or standard button has already provided the font: no file window is
  // opened.
  if (m_replaced) {
    accept();
    return;
  }
  const CString name = CDocFonts::FileNamePart(m_fontPath);
  if (const auto chosen = FontPrompts().openFile(this, name))
    CopyChosenVectorFont(*chosen, m_fontFolder);
  // Closes the dialog even when the file window was cancelled.
  accept();
}

void CFontMissing::OnCheckDisc() {
  m_replaced = 0;
  const auto disc = FontPrompts().discFolder(this);
  std::optional<fs::path> found;
  fs::path from;
  if (disc) {
    // The "Vlm" folder of the disc goes before its root. The folder of the hit is kept, as the
    // index is looked for only there.
    for (const fs::path& dir : {*disc / "Vlm", *disc}) {
      if ((found = fonts::FindFileAnyCase(dir, m_fileName.ToUtf8()))) {
        from = dir;
        break;
      }
    }
  }
  // A cancelled folder window ends here too; the dialog stays open for another choice.
  if (!found) {
    AfxMessageBox(kStrInsertDisc, MB_OK);
    return;
  }
  const fs::path& folder = m_fontFolder;
  const std::string name = m_fileName.ToUtf8();
  // Copied under the name asked for, whatever the case of the name on the disc. The index of
  // "Helve.vlm" is "Helveind.vlm".
  CopyToNewFile(*found, folder / name);
  const std::string index = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + "ind.vlm";
  if (const auto idx = fonts::FindFileAnyCase(from, index)) CopyToNewFile(*idx, folder / index);
  m_replaced = 1;
  OnBrowse();
}

void CFontMissing::OnReplaceByStandard() {
  // The standard font comes with the program: the font folder gets it when
  // it lacks it, so the path handed back can be opened.
  const fs::path& folder = m_fontFolder;
  const std::optional<fs::path> standard = fonts::InstallStandardFont(folder);
  m_replaced = 1;
  // If no installed file comes back, the path of Helve.vlm in the font folder is used instead.
  m_fontPath = CDocFonts::VectorFontName(standard ? *standard : folder / "Helve.vlm");
  OnBrowse();
}

void InstallMissingFontDialog() {
  // Static because its address is handed out and must outlive this call; calling again registers
  // the same object.
  static MissingFontServices services;
  SetFontServices(&services);
}

}  // namespace pavrino::app
