// Typed and pasted text turned into the Windows-1252 bytes the text keeps.
#include <gtest/gtest.h>

#include "view/text_input.h"

namespace {

struct Case {
  const char* utf8;
  std::string bytes;
  int replaced;
};

TEST(TextInput, ConvertsToWindows1252ByTheRules) {
  const Case cases[] = {
      {"é è à ç œ", std::string("\xE9 \xE8 \xE0 \xE7 \x9C"), 0},
      {"Café — 10 € ő ł 😀\nfin", std::string("Caf\xE9 \x97 10 \x80 o ? ?\rfin"), 3},
      {"a\r\nb\nc\rd", "a\rb\rc\rd", 0},
      {"\r\n\r\n", "\r\r", 0},
      {"e\xCC\x81", "\xE9", 0},   // e + combining acute composes to é
      {"Ÿ‰™", "\x9F\x89\x99", 0},
      {"漢字", "??", 2},
      {"\xEF\xAC\x81", "f", 1},   // the fi ligature keeps its base letter
      {"", "", 0},
  };
  for (const Case& c : cases) {
    int replaced = -1;
    EXPECT_EQ(ToWindows1252(QString::fromUtf8(c.utf8), &replaced), c.bytes) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
  }
}

TEST(TextInput, BytesWithoutACharacterAreNotMadeUp) {
  // 0x81, 0x8D, 0x8F, 0x90 and 0x9D hold nothing in Windows-1252.
  for (char32_t c : {U'\u0081', U'\u008D', U'\u008F', U'\u0090', U'\u009D'}) EXPECT_EQ(Windows1252Byte(c), -1);
  EXPECT_EQ(Windows1252Byte(U'\u20AC'), 0x80);
  EXPECT_EQ(Windows1252Byte(U'\u0153'), 0x9C);
  EXPECT_EQ(Windows1252Byte(U'\u00FF'), 0xFF);
}

}  // namespace
