/*
 * Fetches string-table texts by id as UTF-8, fills their "%s" placeholders, and passes text
 * through CString to convert between UTF-8 and Windows-1252.
 */
#include "app/shell/texts.h"

#include "app/shell/command_router.h"
#include "platform/cstring.h"
#include "platform/strings.h"

namespace pavrino::app {

std::string AppText(unsigned int id) { return LoadStringId(id).ToUtf8(); }

std::string MenuText(unsigned int commandId) { return AppText(kMenuTextBase + commandId); }

std::string FillText(std::string text, std::initializer_list<std::string> values) {
  for (const std::string& v : values) {
    const auto p = text.find("%s");
    // Values left over once the placeholders run out are dropped; placeholders left over once the
    // values run out stay in the text as "%s".
    if (p == std::string::npos) break;
    text.replace(p, 2, v);
  }
  return text;
}

std::string EnterNumberBetween(const std::string& low, const std::string& high) {
  return FillText(AppText(kStrRangeMessage), {low, high});
}

std::string FromWindows1252(const std::string& bytes) { return CString(bytes).ToUtf8(); }

std::string ToWindows1252(const std::string& utf8) {
  return std::string(CString::FromUtf8(utf8).GetString());
}

}  // namespace pavrino::app
