#include "lexiform/orthographe.h"

#include <QApplication>

#include <system_error>

#include "lexiform/speller.h"
#include "lexiform/widgets/correction_dialog.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/strings.h"

namespace {
// "Le dictionnaire %1 est introuvable ...", "... est abîmé ..."
constexpr UINT kStrNoDictionary = 27915;
constexpr UINT kStrDamagedDictionary = 27918;

// The user's own folder for the list of added words, used when the folder
// given cannot be written: the user's data folder or, when the folder given
// is that one already, the user's configuration folder.
std::filesystem::path PrivateFolder(const std::filesystem::path& folder) {
  std::filesystem::path own = UserDataDir();
  std::error_code ec;
  if (std::filesystem::equivalent(own, folder, ec) || own.lexically_normal() == folder.lexically_normal())
    own = UserConfigDir();
  return own;
}

// One speller for the session: the dictionary is read once (again only when
// its files or the language change); the lists are read at every check.
lexiform::Speller& SessionSpeller() {
  static lexiform::Speller speller;
  return speller;
}
}  // namespace

int Orthographe(CString folder, CString* text) {
  if (!text) return 0;
  const std::string language = GetStringLanguage() == "fr" ? "fr" : "en";
  // An empty folder is the user's data folder: the caller's when its path
  // has letters a program string cannot hold ("Łódź").
  const std::filesystem::path where = folder.IsEmpty() ? UserDataDir() : std::filesystem::path(folder.ToUtf8());
  lexiform::Speller& speller = SessionSpeller();
  if (!speller.Open(language, where, {}, PrivateFolder(where))) {
    const bool damaged = speller.LastFault() == lexiform::Speller::Fault::kDamaged;
    CString message = LoadStringId(damaged ? kStrDamagedDictionary : kStrNoDictionary);
    message.Replace("%1", language == "fr" ? "fr_FR" : "en_US");
    if (damaged) message.Replace("%2", CString::FromUtf8(speller.DamagedDictionary().string() + ".dic").GetString());
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return kOrthographeNoDictionary;
  }
  lexiform::CorrectionDialog dialog(speller, *text, QApplication::activeWindow());
  const int result = dialog.exec();
  if (result != 0) *text = dialog.Text();
  return result;
}
