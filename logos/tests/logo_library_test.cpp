// The shared state of the logo library: quadrants and keys, the group
// labels of NomLogo.ini and the group media file.
#include <gtest/gtest.h>

#include <filesystem>

#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "logos/logo_media.h"
#include "logo_support.h"
#include "platform/profile.h"

namespace fs = std::filesystem;
using namespace logotest;

namespace {

// Each test passes a name of its own, so the files one test leaves behind are not met by another.
fs::path Scratch(const std::string& name) { return TestDir("logos_" + name); }

}  // namespace

// The middle is (l + r) / 2 and (t + b) / 2 rounded down, and a point on the middle belongs to the
// right or lower half. For 10..21 by 10..31 the middle is 15, 20, so x = 14 is left and x = 15 is
// right. Places count 1, 2 along the top and 3, 4 along the bottom. A point outside the rectangle
// still gets the place on its side, as -5,-5 gives 1.
TEST(LogoLibrary, QuadrantsSplitAtTheIntegerMidpoints) {
  struct Case {
    int x, y, l, t, r, b, expected;
  } cases[] = {
      {0, 0, 0, 0, 100, 80, 1},     {49, 39, 0, 0, 100, 80, 1},   {50, 39, 0, 0, 100, 80, 2},
      {49, 40, 0, 0, 100, 80, 3},   {50, 40, 0, 0, 100, 80, 4},   {99, 79, 0, 0, 100, 80, 4},
      {14, 19, 10, 10, 21, 31, 1},  {15, 19, 10, 10, 21, 31, 2},  {14, 20, 10, 10, 21, 31, 3},
      {15, 20, 10, 10, 21, 31, 4},  {-5, -5, 0, 0, 100, 80, 1},   {500, 500, 0, 0, 100, 80, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(logos::HitQuadrant(c.x, c.y, c.l, c.t, c.r, c.b), c.expected) << c.x << "," << c.y;
}

// Only the capitals count: 'a' gives -1, as do the neighbours '@' and 'E', zero and negative
// codes. The free function and the static one of CLogo must agree on every key.
TEST(LogoLibrary, KeysAToDPickTheFourPlacesOfAPage) {
  struct Case {
    int key, expected;
  } cases[] = {{'A', 1}, {'B', 2}, {'C', 3}, {'D', 4}, {'@', -1}, {'E', -1}, {'a', -1}, {0, -1}, {-60, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(logos::KeyToLogoPosition(c.key), c.expected) << c.key;
    EXPECT_EQ(CLogo::KeyToLogoPosition(c.key), c.expected) << c.key;
  }
}

TEST(LogoLibrary, StartUpSetsTheLibraryAndTheCurrentFolder) {
  const fs::path pic = Scratch("start") / "PIC";
  // The trailing slash has to be dropped, because fs::path compares element by element and "PIC/"
  // is not equal to "PIC".
  logos::InitLogoLibrary(pic.string() + "/");
  EXPECT_EQ(logos::LogoLibraryFolder(), pic);
  EXPECT_EQ(logos::CurrentLogoFolder(), pic);
  // CurrentLogoFolder hands out a reference that can be assigned to, so the current folder must be
  // stored apart from the library folder.
  logos::CurrentLogoFolder() = "/elsewhere";
  EXPECT_EQ(logos::LogoLibraryFolder(), pic) << "the library folder does not follow the window";
}

// Folders named with letters no Windows-1252 character holds: the library
// folder keeps its name, and the labels, media and group files of a folder
// so named are written and read back there.
TEST(LogoLibrary, FoldersWithLettersBeyondWindows1252KeepTheirNameAndTheirFiles) {
  for (const char8_t* name : {u8"Logos Łódź", u8"Логотипы", u8"Λογότυπα"}) {
    // A path built from char8_t text is read as UTF-8, whatever the narrow encoding of the system
    // is.
    const fs::path dir = Scratch("beyond") / fs::path(name);
    SCOPED_TRACE(dir.string());
    fs::remove_all(dir);
    fs::create_directories(dir);
    logos::InitLogoLibrary(dir / "");
    EXPECT_EQ(logos::LogoLibraryFolder(), dir);
    EXPECT_EQ(logos::CurrentLogoFolder(), dir);

    ASSERT_TRUE(logos::WriteGroupLabel(dir, "a.pic", "Animaux"));
    EXPECT_TRUE(fs::exists(dir / "NomLogo.ini"));
    // A limit of 0 returns the whole label.
    EXPECT_EQ(logos::ReadGroupLabel(dir, "a.pic", 0), CString("Animaux"));

    ASSERT_TRUE(MakeGroup(3)->SaveGroupFile(dir / "a.pic", true));
    // The loader returns a raw pointer that the caller owns; the unique_ptr frees it on every way
    // out, a failed ASSERT included.
    std::unique_ptr<CLogo> read(CLogo::CLogoLoadAll(dir / "a.pic"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLogoCount(), 3);
    EXPECT_EQ(read->m_path, dir / "a.pic");
    EXPECT_EQ(CLogo().ReadGroupHeader(dir / "a.pic"), 3);

    logos::GroupMedia media;
    // Only the times are filled in. Sounds and backgrounds stay empty, and the save must still
    // succeed and give the three times back.
    media.displayTimes = {1000, 2000, 3000};
    ASSERT_TRUE(logos::SaveGroupMedia(dir / "a.pic", media));
    EXPECT_TRUE(fs::exists(dir / "a.msc"));
    logos::GroupMedia back;
    ASSERT_TRUE(logos::LoadGroupMedia(dir / "a.pic", 3, &back));
    EXPECT_EQ(back.displayTimes, media.displayTimes);
  }
}

TEST(LogoLibrary, GroupLabelsLiveInTheFoldersIniFile) {
  const fs::path dir = Scratch("labels");
  const fs::path& folder = dir;
  EXPECT_EQ(logos::ReadGroupLabel(folder, "a.pic", 0), CString()) << "no file yet";
  ASSERT_TRUE(logos::WriteGroupLabel(folder, "a.pic", "Animaux de la ferme"));
  ASSERT_TRUE(logos::WriteGroupLabel(folder, "b.pic", "Sports"));
  ASSERT_TRUE(fs::exists(dir / "NomLogo.ini"));
  EXPECT_EQ(logos::ReadGroupLabel(folder, "a.pic", 0), CString("Animaux de la ferme"));
  // The third argument caps the length: 7 characters of "Animaux de la ferme" leave "Animaux". A
  // cap beyond the end, such as 40 for "Sports", changes nothing.
  EXPECT_EQ(logos::ReadGroupLabel(folder, "a.pic", 7), CString("Animaux"));
  EXPECT_EQ(logos::ReadGroupLabel(folder, "b.pic", 40), CString("Sports"));
  // Renaming replaces, removing leaves the other label.
  ASSERT_TRUE(logos::WriteGroupLabel(folder, "a.pic", "Ferme"));
  EXPECT_EQ(logos::ReadGroupLabel(folder, "a.pic", 0), CString("Ferme"));
  // A null label removes the key, after which reading gives an empty string as for a file never
  // labelled.
  ASSERT_TRUE(logos::WriteGroupLabel(folder, "a.pic", nullptr));
  EXPECT_EQ(logos::ReadGroupLabel(folder, "a.pic", 0), CString());
  EXPECT_EQ(logos::ReadGroupLabel(folder, "b.pic", 0), CString("Sports"));
  // A label cannot smuggle a key of its own in.
  ASSERT_TRUE(logos::WriteGroupLabel(folder, "c.pic", "x\nd.pic=injected"));
  // The line break is stored as a space, so the text stays on one line as the value of c.pic and
  // no d.pic key comes into being.
  EXPECT_EQ(logos::ReadGroupLabel(folder, "d.pic", 0), CString());
  EXPECT_EQ(logos::ReadGroupLabel(folder, "c.pic", 0), CString("x d.pic=injected"));
  // Section "Description", key = file name.
  IniFile ini(dir / "NomLogo.ini");
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.Get("Description", "b.pic").value_or(""), "Sports");
  // No folder: nothing written, failure told.
  EXPECT_FALSE(logos::WriteGroupLabel(dir / "missing", "a.pic", "x"));
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// ---- media file ----

TEST(GroupMedia, MediaPathReplacesTheExtension) {
  // Only the last dot of the file name starts the extension: "/a.b/g" has its dot in the folder
  // and gains ".msc", while "y.z.pic" keeps "y.z".
  struct Case {
    const char* group;
    const char* media;
  } cases[] = {{"/a/b/g.pic", "/a/b/g.msc"}, {"/a.b/g", "/a.b/g.msc"}, {"g.PIC", "g.msc"}, {"/x/y.z.pic", "/x/y.z.msc"}};
  for (const Case& c : cases) EXPECT_EQ(logos::MediaPathFor(c.group), fs::path(c.media)) << c.group;
}

// A library copied from a system that does not tell letter cases apart: the
// media file of "G.PIC" may be "G.MSC". It is read, written in place (no
// second file beside it) and named for erasing.
TEST(GroupMedia, AMediaFileInOtherLetterCasesIsTheGroupsOwn) {
  const fs::path dir = Scratch("media_case");
  fs::remove_all(dir);
  fs::create_directories(dir);
  logos::GroupMedia m;
  m.displayTimes = {7000, 9000};
  m.sounds = {CString("a.wav"), CString()};
  m.backgrounds.assign(2, logos::Def_BackGround::Default());
  ASSERT_TRUE(logos::SaveGroupMedia(dir / "g.pic", m));
  // From here the media file exists only under its capital name, which a plain change of extension
  // to "G.msc" would miss.
  fs::rename(dir / "g.msc", dir / "G.MSC");
  EXPECT_EQ(logos::MediaPathFor(dir / "G.PIC"), dir / "G.MSC");
  logos::GroupMedia r;
  ASSERT_TRUE(logos::LoadGroupMedia(dir / "G.PIC", 2, &r));
  EXPECT_EQ(r.displayTimes, (std::vector<int>{7000, 9000}));
  // New times tell the two states apart: reading 4000 twice afterwards shows that the save reached
  // the file that the load finds.
  r.displayTimes = {4000, 4000};
  ASSERT_TRUE(logos::SaveGroupMedia(dir / "G.PIC", r));
  // This check needs a file system that tells letter cases apart; elsewhere "G.msc" would name the
  // existing "G.MSC".
  EXPECT_FALSE(fs::exists(dir / "G.msc"));
  logos::GroupMedia again;
  ASSERT_TRUE(logos::LoadGroupMedia(dir / "G.PIC", 2, &again));
  EXPECT_EQ(again.displayTimes, (std::vector<int>{4000, 4000}));
  // With no media file yet, the name is the group's with ".msc".
  EXPECT_EQ(logos::MediaPathFor(dir / "H.PIC"), dir / "H.msc");
}

TEST(GroupMedia, MissingFileGivesDefaultsForEveryLogo) {
  const fs::path dir = Scratch("media_missing");
  logos::GroupMedia m;
  // Seven old entries for a group of three: a failed load must still replace them and size every
  // list to the group, not leave or append to what was there.
  m.displayTimes = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_FALSE(logos::LoadGroupMedia(dir / "g.pic", 3, &m));
  ASSERT_EQ(m.displayTimes.size(), 3u);
  ASSERT_EQ(m.sounds.size(), 3u);
  ASSERT_EQ(m.backgrounds.size(), 3u);
  // The numbers are spelled out, so a change of the default background shows here, while tests
  // comparing with Default() would follow it.
  const int defaults[15] = {0, 1002, 0xFFFFFF, 0, 256, 1000, 150, 10, 1, 1, 0, 0xFFFFFF, 1, 128, 0xCC0020};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.displayTimes[i], 4000);
    EXPECT_TRUE(m.sounds[i].IsEmpty());
    for (int k = 0; k < 15; ++k) EXPECT_EQ(m.backgrounds[i].v[k], defaults[k]) << k;
  }
  EXPECT_TRUE(m.groupSound.IsEmpty());
  EXPECT_EQ(m.oneSoundForGroup, 0);
}

TEST(GroupMedia, RoundTripAndResizingToTheGroup) {
  const fs::path dir = Scratch("media_round");
  const fs::path group = dir / "g.pic";
  logos::GroupMedia m;
  m.displayTimes = {1500, 2500, 9000};
  m.sounds = {"", "/snd/b.wav", ""};
  m.backgrounds = {logos::Def_BackGround::Default(), logos::Def_BackGround::Default(), logos::Def_BackGround::Default()};
  // Slots hold 100 to 114, all different, so a slot lost or swapped on the way through the file is
  // noticed.
  for (int k = 0; k < 15; ++k) m.backgrounds[2].v[k] = 100 + k;
  m.groupSound = "/snd/all.mid";
  m.oneSoundForGroup = 1;
  ASSERT_TRUE(logos::SaveGroupMedia(group, m));
  ASSERT_TRUE(fs::exists(dir / "g.msc"));

  // The file holds three logos. Asking for 5 fills logos 3 and 4 with defaults (4000, no sound,
  // default background); asking for 2 drops the last. The group's own sound and flag come back in
  // each case.
  struct Case {
    int count;
  } cases[] = {{3}, {5}, {2}};
  for (const Case& c : cases) {
    logos::GroupMedia r;
    ASSERT_TRUE(logos::LoadGroupMedia(group, c.count, &r)) << c.count;
    ASSERT_EQ(r.displayTimes.size(), static_cast<std::size_t>(c.count));
    ASSERT_EQ(r.sounds.size(), static_cast<std::size_t>(c.count));
    ASSERT_EQ(r.backgrounds.size(), static_cast<std::size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(r.displayTimes[i], i < 3 ? m.displayTimes[i] : 4000) << i;
      EXPECT_EQ(r.sounds[i], i < 3 ? m.sounds[i] : CString()) << i;
      EXPECT_TRUE(r.backgrounds[i] == (i < 3 ? m.backgrounds[i] : logos::Def_BackGround::Default())) << i;
    }
    EXPECT_EQ(r.groupSound, m.groupSound);
    EXPECT_EQ(r.oneSoundForGroup, 1);
  }
}

TEST(GroupMedia, DamagedFilesGiveDefaultsAndNeverCrash) {
  const fs::path dir = Scratch("media_damaged");
  const fs::path group = dir / "g.pic";
  logos::GroupMedia m;
  m.displayTimes = {1500, 2500};
  m.sounds = {"a.wav", "b.wav"};
  m.backgrounds = {logos::Def_BackGround::Default(), logos::Def_BackGround::Default()};
  ASSERT_TRUE(logos::SaveGroupMedia(group, m));
  const std::vector<BYTE> whole = FileBytes(dir / "g.msc");
  // Every proper prefix is tried, from the empty file to one byte short. A load is all or nothing:
  // even when the times 1500 and 2500 could still be read, the result is 4000 for both.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    WriteBytes(dir / "g.msc", std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    logos::GroupMedia r;
    EXPECT_FALSE(logos::LoadGroupMedia(group, 2, &r)) << cut;
    EXPECT_EQ(r.displayTimes, std::vector<int>({4000, 4000})) << cut;
    EXPECT_EQ(r.sounds.size(), 2u);
  }
  // Another version, and an absurd count of backgrounds.
  std::vector<BYTE> other = whole;
  other[0] = 2;
  WriteBytes(dir / "g.msc", other);
  logos::GroupMedia r;
  EXPECT_FALSE(logos::LoadGroupMedia(group, 2, &r));
  std::vector<BYTE> huge = whole;
  huge[4] = 0xFF;
  huge[5] = 0xFF;
  // The inserted bytes read as 2147483647 in little-endian order. The load must refuse this and
  // leave two backgrounds, not size the list by the file.
  huge.insert(huge.begin() + 6, {0xFF, 0xFF, 0xFF, 0x7F});
  WriteBytes(dir / "g.msc", huge);
  EXPECT_FALSE(logos::LoadGroupMedia(group, 2, &r));
  EXPECT_EQ(r.backgrounds.size(), 2u);
}

TEST(GroupMedia, AFailedSaveKeepsTheOldFile) {
  const fs::path dir = Scratch("media_fail");
  // Saving does not create the missing folder; it returns false and leaves the disk as it was.
  EXPECT_FALSE(logos::SaveGroupMedia(dir / "missing" / "g.pic", logos::GroupMedia()));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // A save over an existing file leaves no temporary file beside it.
  logos::GroupMedia m;
  m.displayTimes = {7};
  ASSERT_TRUE(logos::SaveGroupMedia(dir / "g.pic", m));
  // The second save meets an existing file and must replace it, so the count below finds g.msc
  // alone.
  ASSERT_TRUE(logos::SaveGroupMedia(dir / "g.pic", m));
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}
