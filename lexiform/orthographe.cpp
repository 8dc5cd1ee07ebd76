#include "lexiform/orthographe.h"

#include <QApplication>

#include "lexiform/speller.h"
#include "lexiform/widgets/correction_dialog.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace {
// "Le dictionnaire %1 est introuvable."
constexpr UINT kStrNoDictionary = 27915;
}  // namespace

int Orthographe(CString folder, CString* text) {
  if (!text) return 0;
  const std::string language = GetStringLanguage() == "fr" ? "fr" : "en";
  lexiform::Speller speller;
  if (!speller.Open(language, std::filesystem::path(folder.ToUtf8()))) {
    CString message = LoadStringId(kStrNoDictionary);
    message.Replace("%1", language == "fr" ? "fr_FR" : "en_US");
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  lexiform::CorrectionDialog dialog(speller, *text, QApplication::activeWindow());
  const int result = dialog.exec();
  if (result != 0) *text = dialog.Text();
  return result;
}
