// The document's colour-matching set-up and its profile values.

#include "document/doc.h"
#include "platform/profile.h"

namespace {

// Loading and saving share these key names, so each value is read from where it was written.
// Changing the text of one leaves values already stored under the old key unread.
constexpr const char* kSection = "Preference";
constexpr const char* kFlags = "UseColorProfiledwFlags";
constexpr const char* kRender = "UseColorProfileRender";
constexpr const char* kProofing = "UseColorProfileProofingIntent";
constexpr const char* kMonitor = "UseColorProfilestMonitorProfile";
constexpr const char* kPrinter = "UseColorProfilestPrinterProfile";
constexpr const char* kTarget = "UseColorProfileststTargetProfile";

// A name read back is cut to what a profile name may hold.
void LoadName(const char* key, std::string& name) {
  // The current name is passed as the default, so a missing key leaves it as it was, apart from
  // the cut below.
  std::string read(GetProfileString(kSection, key, name.c_str()).GetString());
  if (read.size() > ColorMatchSetup::kMaxName) read.resize(ColorMatchSetup::kMaxName);
  name = std::move(read);
}

}  // namespace

// The three numbers fall back to 0 when their keys are missing, whatever the set-up held before,
// while the names fall back to their present values.
void SDoc::LoadColorMatchSettings() {
  m_colorMatch.flags = GetProfileInt(kSection, kFlags, 0);
  m_colorMatch.renderIntent = GetProfileInt(kSection, kRender, 0);
  m_colorMatch.proofingIntent = GetProfileInt(kSection, kProofing, 0);
  LoadName(kMonitor, m_colorMatch.monitorProfile);
  LoadName(kPrinter, m_colorMatch.printerProfile);
  LoadName(kTarget, m_colorMatch.targetProfile);
}

// Names are written at their full length; the limit is applied only when they are read back.
void SDoc::SaveColorMatchSettings() const {
  WriteProfileInt(kSection, kFlags, static_cast<int>(m_colorMatch.flags));
  WriteProfileInt(kSection, kRender, static_cast<int>(m_colorMatch.renderIntent));
  WriteProfileInt(kSection, kProofing, static_cast<int>(m_colorMatch.proofingIntent));
  WriteProfileString(kSection, kMonitor, m_colorMatch.monitorProfile.c_str());
  WriteProfileString(kSection, kPrinter, m_colorMatch.printerProfile.c_str());
  WriteProfileString(kSection, kTarget, m_colorMatch.targetProfile.c_str());
}
