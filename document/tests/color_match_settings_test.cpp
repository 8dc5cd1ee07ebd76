// The document's colour-matching set-up and its six profile values.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/doc.h"
#include "document/tests/test_support.h"
#include "platform/profile.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace color_match_settings_test {

namespace {

// Everything written to the profile folder, as text.
std::string ProfileFiles(const std::filesystem::path& folder) {
  std::string all;
  // Directory iteration has no fixed order and the files are joined without a separator, so
  // callers should search the result for single entries and not compare it as a whole.
  for (const auto& f : std::filesystem::recursive_directory_iterator(folder)) {
    if (!f.is_regular_file()) continue;
    std::ifstream in(f.path(), std::ios::binary);
    // A new stream for each file: inserting an empty file's buffer sets failbit, which would make
    // a shared stream drop the files after it.
    std::ostringstream s;
    s << in.rdbuf();
    all += s.str();
  }
  return all;
}

TEST(ColorMatchSettings, ANewDocumentShowsItsDrawingWithoutColourManagement) {
  DocSettingsScope scope;
  // Nothing is loaded here, so the values checked are those the constructor leaves.
  SDoc doc;
  EXPECT_EQ(doc.m_colorMatch.flags, ColorMatchSetup::kDisabled);
  EXPECT_TRUE(doc.m_colorMatch.FlagsExactlyDisabled());
  EXPECT_EQ(doc.m_colorMatch.renderIntent, 0u);
  EXPECT_EQ(doc.m_colorMatch.proofingIntent, 0u);
  EXPECT_TRUE(doc.m_colorMatch.monitorProfile.empty());
  EXPECT_FALSE(doc.m_colorMatch.prepared);
}

TEST(ColorMatchSettings, SavedValuesGoUnderTheirExactKeysAndComeBack) {
  DocSettingsScope scope;
  const auto folder = ScratchDir("color_match_keys");
  // Must come before the save, so that the values land in the scratch folder that is read back
  // below.
  SetProfileFolder(folder);
  SDoc doc;
  doc.m_colorMatch.flags = ColorMatchSetup::kEnableProofing;
  doc.m_colorMatch.renderIntent = 3;
  doc.m_colorMatch.proofingIntent = 1;
  doc.m_colorMatch.monitorProfile = "/usr/share/color/icc/screen.icc";
  doc.m_colorMatch.printerProfile = "/home/me/.local/share/icc/printer.icm";
  doc.m_colorMatch.targetProfile = "/proof/target.icc";
  doc.SaveColorMatchSettings();
  // The text on disk is checked apart from the loader: a key misspelled alike in saving and
  // loading would still survive the round trip below.
  const std::string text = ProfileFiles(folder);
  for (const char* line : {"UseColorProfiledwFlags=dword:00000002", "UseColorProfileRender=dword:00000003",
                           "UseColorProfileProofingIntent=dword:00000001",
                           "UseColorProfilestMonitorProfile=\"/usr/share/color/icc/screen.icc\"",
                           "UseColorProfilestPrinterProfile=\"/home/me/.local/share/icc/printer.icm\"",
                           "UseColorProfileststTargetProfile=\"/proof/target.icc\""})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  // A second document, since the first still holds the values in memory and would pass even if
  // loading did nothing.
  SDoc other;
  other.LoadColorMatchSettings();
  EXPECT_EQ(other.m_colorMatch.flags, 2u);
  EXPECT_EQ(other.m_colorMatch.renderIntent, 3u);
  EXPECT_EQ(other.m_colorMatch.proofingIntent, 1u);
  EXPECT_EQ(other.m_colorMatch.monitorProfile, doc.m_colorMatch.monitorProfile);
  EXPECT_EQ(other.m_colorMatch.printerProfile, doc.m_colorMatch.printerProfile);
  EXPECT_EQ(other.m_colorMatch.targetProfile, doc.m_colorMatch.targetProfile);
}

TEST(ColorMatchSettings, MissingValuesGiveZeroIntentsAndKeepTheNamesHeld) {
  DocSettingsScope scope;
  SetProfileFolder(ScratchDir("color_match_empty"));
  SDoc doc;
  // Values other than zero, so that the load has something to overwrite: flags go from 7 to 0 and
  // the render intent from 2 to 0, while a missing name leaves the held one alone.
  doc.m_colorMatch.flags = 7;
  doc.m_colorMatch.renderIntent = 2;
  doc.m_colorMatch.monitorProfile = "/kept/screen.icc";
  doc.LoadColorMatchSettings();
  EXPECT_EQ(doc.m_colorMatch.flags, 0u);
  EXPECT_EQ(doc.m_colorMatch.renderIntent, 0u);
  EXPECT_EQ(doc.m_colorMatch.monitorProfile, "/kept/screen.icc");
  // This name was not set before the load, so keeping what was held means staying empty.
  EXPECT_TRUE(doc.m_colorMatch.printerProfile.empty());
  // A name longer than a profile name may be is cut to 259 characters.
  WriteProfileString("Preference", "UseColorProfileststTargetProfile", std::string(400, 'p').c_str());
  // Loading again into the same document shows that a stored name does replace the held one, here
  // the empty target name.
  doc.LoadColorMatchSettings();
  EXPECT_EQ(doc.m_colorMatch.targetProfile, std::string(ColorMatchSetup::kMaxName, 'p'));
}

}  // namespace

}  // namespace color_match_settings_test
