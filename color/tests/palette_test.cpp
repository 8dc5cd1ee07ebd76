// The palette: built-in colours, palette choice from the profile, damaged
// files, names, component texts, near colours and colour translation.

#include <gtest/gtest.h>

#include <filesystem>

#include "color/color_conv.h"
#include "color/color_lists.h"
#include "color/palette.h"
#include "color/print_colors.h"
#include "color_test_support.h"
#include "platform/message.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace palette_test {

namespace {

namespace fs = std::filesystem;

fs::path Fixture(const char* name) { return fs::path(PAVRINO_TEST_DATA) / name; }

TEST(Palette, BuiltInHasThirteenNamedColoursInOrder)
{
    // The profile is not handed to anything: while this object lives, the palette code takes its
    // settings from it.
    MemoryColorProfile profile;
    const auto e = ColorPalette::BuiltInEntries();
    ASSERT_EQ(e.size(), 13u);
    struct Row {
        int index;
        COLORREF color;
        const char* name;
    };
    const Row rows[] = {{0, RGB(255, 255, 255), "Blanc"}, {1, RGB(255, 0, 0), "Rouge"},
                        {4, RGB(192, 192, 192), "Gris p\xE2le"}, {6, RGB(0, 128, 128), "Cyan fonc\xE9"},
                        {9, RGB(0, 0, 128), "Bleu"},         {12, RGB(0, 255, 0), "Vert p\xE2le"}};
    for (const Row& r : rows) {
        EXPECT_EQ(e[r.index].color, r.color) << r.index;
        EXPECT_EQ(e[r.index].name, CString(r.name)) << r.index;
        EXPECT_EQ(e[r.index].group, CString("D\xE9" "faut"));
        EXPECT_TRUE(e[r.index].rect.IsRectNull());
    }
    // Names are chosen when BuiltInEntries is called, so a second call is needed to see the
    // English ones; e keeps the French names it was built with.
    SetStringLanguage("en");
    EXPECT_EQ(ColorPalette::BuiltInEntries()[6].name, CString("Dark cyan"));
    SetStringLanguage("fr");
}

TEST(Palette, ProfileChoosesBuiltInOrFile)
{
    MemoryColorProfile profile;
    struct Row {
        const char* value;
        std::size_t count;
        COLORREF first;
    };
    // The paths are kept in named strings because the rows hold bare pointers into them. A
    // temporary would be gone before the loop runs.
    const std::string file = Fixture("new_form.pal").string();
    const std::string missing = Fixture("missing.pal").string();
    // Four of the five values lead to the 13 built-in colours, which start with white: no value,
    // the built-in palette's name in either case, and a path where no file exists. The readable
    // file gives its own two, red first.
    const Row rows[] = {{"", 13, RGB(255, 255, 255)},
                        {"VELMORA", 13, RGB(255, 255, 255)},
                        {"velmora", 13, RGB(255, 255, 255)},
                        {file.c_str(), 2, RGB(255, 0, 0)},
                        {missing.c_str(), 13, RGB(255, 255, 255)}};
    for (const Row& r : rows) {
        profile.strings[{"Settings", "Palette"}] = r.value;
        ColorPalette p;
        std::vector<PalInfo> copy;
        p.LoadProfilePalette(copy);
        ASSERT_EQ(copy.size(), r.count) << r.value;
        EXPECT_EQ(copy[0].color, r.first) << r.value;
        // The list handed back must be the same as the palette's own, whichever source was used.
        EXPECT_EQ(copy, p.m_entries);
    }
}

TEST(Palette, NewFormMergesItsMapOldFormLeavesIt)
{
    MemoryColorProfile profile;
    ColorPalette p;
    // The first pair is unknown to the files and must survive. The second has a key that
    // new_form.pal also maps, which shows which value wins.
    p.m_map = {{RGB(1, 1, 1), RGB(2, 2, 2)}, {RGB(255, 0, 0), RGB(7, 7, 7)}};
    ASSERT_TRUE(p.LoadPaletteFile(Fixture("old_form.pal")));
    // The older form stores no map, so loading it replaces the entries and leaves both pairs.
    EXPECT_EQ(p.m_map.size(), 2u);
    ASSERT_TRUE(p.LoadPaletteFile(Fixture("new_form.pal")));
    EXPECT_EQ(p.TranslateColor(RGB(1, 1, 1)), RGB(2, 2, 2)) << "pairs already held stay";
    EXPECT_EQ(p.TranslateColor(RGB(255, 0, 0)), RGB(0, 255, 0)) << "the file's value replaces the old one";
    EXPECT_EQ(p.TranslateColor(RGB(0, 0, 255)), RGB(0, 0, 255));
    EXPECT_EQ(p.TranslateColor(RGB(3, 3, 3)), RGB(3, 3, 3)) << "without entry a colour maps to itself";
    // An empty palette is a valid file: the load succeeds and clears the entries. The map keeps
    // its three pairs, the two set at the start and the blue one merged from new_form.pal.
    ASSERT_TRUE(p.LoadPaletteFile(Fixture("count0.pal")));
    EXPECT_TRUE(p.m_entries.empty());
    EXPECT_EQ(p.m_map.size(), 3u);
}

TEST(Palette, DamagedFileIsReportedByNameAndChangesNothing)
{
    MemoryColorProfile profile;
    ScopedMessageRecorder box;
    ColorPalette p;
    p.LoadBuiltInPalette();
    p.m_map = {{RGB(1, 1, 1), RGB(2, 2, 2)}};
    // Copies taken before the load, so that a refused file can be shown to leave entries and map
    // as they were.
    const auto entries = p.m_entries;
    const auto map = p.m_map;
    EXPECT_FALSE(p.LoadPaletteFile(Fixture("int_min.pal")));
    ASSERT_EQ(box.Count(), 1u);
    // CString::Find gives -1 when the text is absent, so any other result means the message names
    // the file.
    EXPECT_NE(box.Last().text.Find("int_min.pal"), -1) << box.Last().text.GetString();
    EXPECT_EQ(p.m_entries, entries);
    EXPECT_EQ(p.m_map, map);

    // At start-up (nothing held yet) the built-in palette stands.
    profile.strings[{"Settings", "Palette"}] = Fixture("int_min.pal").string().c_str();
    ColorPalette fresh;
    // The same damaged file, this time reached through the profile: it is reported again, which
    // makes two messages, and the 13 built-in colours are used in its place.
    fresh.LoadProfilePalette();
    EXPECT_EQ(fresh.m_entries.size(), 13u);
    EXPECT_EQ(box.Count(), 2u);
    EXPECT_EQ((profile.strings[{"Settings", "Palette"}]), CString(Fixture("int_min.pal").string().c_str()))
        << "the profile is not rewritten";
}

// The component texts in the letters of the program's language: those of
// the French window, and R, G, B and C, M, Y, K in English.
TEST(Palette, ComponentTextsPerDisplayMode)
{
    struct Row {
        const char* language;
        int mode;
        COLORREF c;
        const char* text;
    };
    // Mode 1 subtracts each channel from 255, so 128 shows as 127. Mode 2 then moves the smallest
    // of the three into the fourth component: RGB(0, 155, 155) gives 255, 100, 100, hence 155, 0,
    // 0 and 100. Mode 3 has no text.
    const Row rows[] = {{"fr", 0, RGB(255, 0, 0), "R: 255, V: 0, B: 0"},
                        {"fr", 2, RGB(255, 0, 0), "C: 0, M: 255, J: 255, N: 0"},
                        {"fr", 1, RGB(128, 128, 128), "C: 127, M: 127, J: 127"},
                        {"fr", 2, RGB(128, 128, 128), "C: 0, M: 0, J: 0, N: 127"},
                        {"fr", 2, RGB(0, 155, 155), "C: 155, M: 0, J: 0, N: 100"},
                        {"fr", 3, RGB(1, 2, 3), ""},
                        {"en", 0, RGB(255, 0, 0), "R: 255, G: 0, B: 0"},
                        {"en", 1, RGB(128, 128, 128), "C: 127, M: 127, Y: 127"},
                        {"en", 2, RGB(0, 155, 155), "C: 155, M: 0, Y: 0, K: 100"},
                        {"en", 3, RGB(1, 2, 3), ""}};
    for (const Row& r : rows) {
        SetStringLanguage(r.language);
        EXPECT_EQ(FormatComponents(r.mode, r.c), CString(r.text)) << r.language << " " << r.mode;
    }
    // The colour library lists unnamed colours by their RGB components.
    SetStringLanguage("en");
    // ListText takes no display mode. An entry without a name is listed by its RGB values, with
    // letters that follow the language, and a name replaces them.
    EXPECT_EQ(ColorLibrary::ListText(MakePalInfo(RGB(9, 8, 7))), CString("R: 9, G: 8, B: 7"));
    EXPECT_EQ(ColorLibrary::ListText(MakePalInfo(RGB(9, 8, 7), "Sky")), CString("Sky"));
    SetStringLanguage("fr");
    EXPECT_EQ(ColorLibrary::ListText(MakePalInfo(RGB(9, 8, 7))), CString("R: 9, V: 8, B: 7"));
}

TEST(Palette, TypedComponentsGiveColours)
{
    struct Row {
        int mode, a, b, c, k;
        COLORREF want;
    };
    // Mode 0 ignores the fourth value, here 99. Mode 1 is 255 minus each component. Mode 2 also
    // subtracts the fourth and stops at 0: 255 - 200 - 100 falls below zero and gives 0, while 255
    // - 0 - 100 gives 155.
    const Row rows[] = {{0, 10, 20, 30, 99, RGB(10, 20, 30)},
                        {1, 255, 0, 127, 0, RGB(0, 255, 128)},
                        {2, 200, 0, 0, 100, RGB(0, 155, 155)},
                        {2, 0, 0, 0, 255, RGB(0, 0, 0)}};
    for (const Row& r : rows) EXPECT_EQ(ColorFromComponents(r.mode, r.a, r.b, r.c, r.k), r.want) << r.mode;
    // C 200, K 100 shows normalised as C 155, K 100.
    EXPECT_EQ(ComponentsOf(2, RGB(0, 155, 155)), (ColorComponents{155, 0, 0, 100}));
}

TEST(Palette, NearColourLimitIsThirtyFive)
{
    ColorPalette p;
    // With black as the sole entry, the distance is the length of the tested colour itself: 20 in
    // each channel gives the root of 1200.
    p.m_entries = {MakePalInfo(RGB(0, 0, 0))};
    EXPECT_TRUE(p.HasNearColor(RGB(20, 20, 20)));   // 34.6 -> 34
    EXPECT_FALSE(p.HasNearColor(RGB(21, 21, 21)));  // 36.4
    EXPECT_FALSE(p.IsColorAbsent(RGB(0, 0, 0)));
    // Absence is a matter of exact equality. This colour is one step from black, well inside the
    // near limit, and still counts as absent.
    EXPECT_TRUE(p.IsColorAbsent(RGB(0, 0, 1)));
}

TEST(Palette, DocumentColoursStopAt255AndSkipPresentOnes)
{
    ColorPalette p;
    // The values 0 to 253 are distinct colours, which leaves room for exactly one more below the
    // cap of 255.
    for (int i = 0; i < 254; ++i) p.m_entries.push_back(MakePalInfo(static_cast<COLORREF>(i)));
    // Refused because the colour is already there, not for lack of room. The next call takes the
    // last place, and the one after it fails on the cap.
    EXPECT_FALSE(p.AddDocumentColor(MakePalInfo(5)));
    EXPECT_TRUE(p.AddDocumentColor(MakePalInfo(1000)));
    EXPECT_FALSE(p.AddDocumentColor(MakePalInfo(1001)));
    EXPECT_EQ(p.m_entries.size(), 255u);
}

TEST(Palette, NamesFallBackToComponentText)
{
    MemoryColorProfile profile;
    ColorPalette p;
    // With no entries the name is empty. The component text is given only once the palette holds
    // something, even for a colour it lacks, as the later checks show.
    EXPECT_EQ(p.GetColorName(RGB(1, 2, 3)), CString()) << "empty palette";
    p.LoadBuiltInPalette();
    // These two go behind the 13 built-in entries, so the unnamed colour has index 13, used
    // further down, and the second red has index 14.
    p.m_entries.push_back(MakePalInfo(RGB(9, 8, 7)));
    p.m_entries.push_back(MakePalInfo(RGB(255, 0, 0), "Autre rouge"));
    EXPECT_EQ(p.GetColorName(RGB(255, 0, 0)), CString("Rouge")) << "the first entry of a colour names it";
    EXPECT_EQ(p.GetColorName(RGB(9, 8, 7)), CString("R: 9, V: 8, B: 7"));
    p.m_displayMode = 1;
    // Mode 1 complements each channel: 255 - 1, 255 - 2 and 255 - 3. The colour is not in the
    // palette at all and still gets this text.
    EXPECT_EQ(p.GetColorName(RGB(1, 2, 3)), CString("C: 254, M: 253, J: 252"));
    EXPECT_EQ(p.GetSwatchTipText(13), CString("C: 246, M: 247, J: 248"));
    // An index past the 15 entries gives an empty text and reads nothing out of bounds.
    EXPECT_EQ(p.GetSwatchTipText(99), CString());
}

// A palette kept by a drawing or a file bears the names of the session that
// wrote it: a built-in colour still under its built-in name, in either
// language, is named in the program's language; other names stay.
TEST(Palette, BuiltInNamesFollowTheLanguageOtherNamesStay)
{
    MemoryColorProfile profile;
    struct Row {
        const char* language;
        const char* red;
        const char* darkCyan;
    };
    const Row rows[] = {{"fr", "Rouge", "Cyan fonc\xE9"}, {"en", "Red", "Dark cyan"}};
    ColorPalette p;
    // Entries 0 and 1 bear the built-in name of their own colour, one in French and one in
    // English, and follow the language. The others do not qualify: a name of the user's, then two
    // built-in names on colours they do not belong to.
    p.m_entries = {MakePalInfo(RGB(255, 0, 0), "Rouge"), MakePalInfo(RGB(0, 128, 128), "Dark cyan"),
                   MakePalInfo(RGB(255, 0, 0), "Rouge vif"), MakePalInfo(RGB(1, 2, 3), "Red"),
                   MakePalInfo(RGB(0, 0, 255), "Rouge")};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.language);
        SetStringLanguage(r.language);
        EXPECT_EQ(p.GetSwatchTipText(0), CString(r.red));
        EXPECT_EQ(p.GetSwatchTipText(1), CString(r.darkCyan));
        // Looking up by colour translates in the same way as looking up by index.
        EXPECT_EQ(p.GetColorName(RGB(0, 128, 128)), CString(r.darkCyan));
        EXPECT_EQ(p.GetSwatchTipText(2), CString("Rouge vif")) << "the user's own name";
        EXPECT_EQ(p.GetSwatchTipText(3), CString("Red")) << "a built-in name on another colour";
        EXPECT_EQ(p.GetSwatchTipText(4), CString("Rouge"));
        // Translation happens when the name is asked for. Changing the entry itself would alter
        // what the palette holds with each switch of language.
        EXPECT_EQ(p.m_entries[0].name, CString("Rouge")) << "the stored name is kept";
        // The colour library's lists (the palette window's Load) name them so too.
        EXPECT_EQ(ColorLibrary::ListText(p.m_entries[0]), CString(r.red));
        EXPECT_EQ(ColorLibrary::ListText(p.m_entries[2]), CString("Rouge vif"));
    }
    SetStringLanguage("fr");
}

TEST(Palette, WrittenPaletteReadsBackWithAnIdentityMap)
{
    MemoryColorProfile profile;
    const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "palette_model";
    fs::create_directories(dir);
    ColorPalette p;
    p.LoadBuiltInPalette();
    // Makes 14 entries with 13 distinct colours. The file must keep both reds as entries but give
    // the map one pair per colour, hence the 13 expected below.
    p.m_entries.push_back(p.m_entries[1]);  // red twice
    ASSERT_EQ(p.WritePalette(dir / "out.pal"), PaletteFileError::None);
    ColorPalette back;
    back.m_map = {};
    ASSERT_TRUE(back.LoadPaletteFile(dir / "out.pal"));
    EXPECT_EQ(back.m_entries, p.m_entries);
    EXPECT_EQ(back.m_map.size(), 13u);
    // The palette was written without mappings of its own, so each colour is stored as mapping to
    // itself.
    for (const auto& [from, to] : back.m_map) EXPECT_EQ(from, to);

    // The default palette: the profile names it, an empty one reads back empty.
    SetPaletteFolder(dir / "Palette");
    ColorPalette empty;
    // Saving does two things: it writes DEFAULT.pal in the palette folder and puts that path into
    // the profile, where the next LoadProfilePalette finds it.
    ASSERT_TRUE(empty.SaveDefaultPalette());
    EXPECT_EQ((profile.strings[{"Settings", "Palette"}]), CString((dir / "Palette" / "DEFAULT.pal").string().c_str()));
    ColorPalette reread;
    reread.LoadProfilePalette();
    // A saved empty palette must stay empty. Falling back to the 13 built-in colours is for files
    // that cannot be used.
    EXPECT_TRUE(reread.m_entries.empty());
    // The folder is kept outside the palette objects, so it is cleared for the tests that follow.
    SetPaletteFolder({});
}

TEST(Palette, PrintingTranslatesThroughTheDocumentThenThePalette)
{
    MemoryColorProfile profile;
    ColorMapPairs docMap = {{RGB(255, 0, 0), RGB(0, 0, 255)}};
    const ColorMapPairs* active = nullptr;
    // The lambda captures active by reference, so assigning the pointer later switches the
    // document without registering again.
    SetActiveDocumentColorMap([&] { return active; });
    ColorPalette window;
    window.m_map = {{RGB(255, 0, 0), RGB(0, 255, 0)}};

    // No window, no document: the profile's palette (a file with red -> green).
    profile.strings[{"Settings", "Palette"}] = Fixture("new_form.pal").string().c_str();
    EXPECT_EQ(TranslateColor(RGB(255, 0, 0)), RGB(0, 255, 0));
    // The profile's palette is held between calls. Red coming back unchanged shows that a new
    // value in the profile drops the one held.
    profile.strings[{"Settings", "Palette"}] = "Velmora";
    EXPECT_EQ(TranslateColor(RGB(255, 0, 0)), RGB(255, 0, 0)) << "reloaded when the profile names another";

    SetOpenColorPalette(&window);
    // The profile now names the built-in palette, which leaves red alone, so this green can only
    // come from the open window.
    EXPECT_EQ(TranslateColor(RGB(255, 0, 0)), RGB(0, 255, 0));
    active = &docMap;
    // Window and document both map red. The document is asked first, so blue wins over the
    // window's green.
    EXPECT_EQ(TranslateColor(RGB(255, 0, 0)), RGB(0, 0, 255));
    EXPECT_EQ(TranslateColor(RGB(1, 2, 3)), RGB(1, 2, 3));
    // Both registrations lead to locals of this test and must be undone before these go out of
    // scope, or a later translation would follow dangling references.
    SetOpenColorPalette(nullptr);
    SetActiveDocumentColorMap(nullptr);
}

}  // namespace

}  // namespace palette_test
