/*
 * Checks CString against fixed results: formatting, extraction, search, case mapping, trimming,
 * editing, buffer access and conversion between Windows-1252 and UTF-8 or UTF-16. Where one call
 * has many edge inputs, a small struct holds the input beside the result and a loop runs the
 * table, with a trace naming the failing row in all but the format table. The tests share no state
 * and can run in any order. Accented letters are written as escapes, so the results do not depend
 * on the encoding of the source.
 */
#include "platform/cstring.h"

#include <gtest/gtest.h>

#include "platform/exceptions.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cstring_test {

namespace {

struct FormatCase {
  const char* expected;
  CString actual;
};

TEST(CStringFormat, PrintfSemantics) {
  // Arguments are taken by value, so a string literal arrives as a plain const char*, which is
  // what a printf-style %s needs.
  auto fmt = [](auto... args) {
    CString s;
    s.Format(args...);
    return s;
  };
  // The row with two numbers combines precision and width: %3.2d makes 5 into "05" and pads it to
  // " 05", then %23.3f puts 18 blanks before the five characters of "1.250".
  const FormatCase cases[] = {
      {"42", fmt("%d", 42)},
      {"-7", fmt("%d", -7)},
      {"3.141593", fmt("%f", 3.14159265)},
      {"2.500", fmt("%.3f", 2.5)},
      {" 05                  1.250", fmt("%3.2d%23.3f", 5, 1.25)},
      {" 05", fmt("%3.2d", 5)},
      {"ff|FF|0x1f", fmt("%x|%X|%#x", 255, 255, 31)},
      {"[  ab]", fmt("[%4s]", "ab")},
      {"[ab  ]", fmt("[%-4s]", "ab")},
      {"100%", fmt("%d%%", 100)},
      {"1e+06", fmt("%g", 1e6)},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.actual, c.expected);
}

TEST(CStringFormat, LongOutputAndAppend) {
  CString s;
  const std::string big(1000, 'x');
  s.Format("<%s>", big.c_str());
  EXPECT_EQ(s.GetLength(), 1002);
  EXPECT_EQ(s.Left(2), "<x");
  EXPECT_EQ(s.Right(2), "x>");
  s.AppendFormat("%d", 12);
  EXPECT_EQ(s.Right(3), ">12");
  CString from;
  // Both temporaries live until the end of the full expression, so their pointers stay valid while
  // Format reads them.
  from.Format("%s and %s", CString("a").GetString(), static_cast<const char*>(CString("b")));
  EXPECT_EQ(from, "a and b");
}

struct ExtractCase {
  int first, count;
  const char* mid;
};

TEST(CStringExtract, MidLeftRightClampLikeTheFramework) {
  const CString s("abcdef");
  // A negative start is moved to 0 with the count left whole: {-3, 2} gives "ab", not the empty
  // overlap of positions -3 and -2. A count past the end is cut, so {4, 10} gives the two
  // characters left.
  const ExtractCase cases[] = {
      {0, 3, "abc"}, {2, 2, "cd"}, {4, 10, "ef"}, {6, 1, ""}, {10, 2, ""}, {-3, 2, "ab"}, {2, -1, ""}, {0, 6, "abcdef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << "," << c.count);
    EXPECT_EQ(s.Mid(c.first, c.count), c.mid);
  }
  EXPECT_EQ(s.Mid(3), "def");
  EXPECT_EQ(s.Left(0), "");
  EXPECT_EQ(s.Left(-1), "");
  EXPECT_EQ(s.Left(99), "abcdef");
  EXPECT_EQ(s.Right(2), "ef");
  EXPECT_EQ(s.Right(99), "abcdef");
  EXPECT_EQ(s.Right(-2), "");
}

TEST(CStringSearch, FindAndReverseFind) {
  const CString path("C:\\VLM\\fonts\\arial.vlm");
  EXPECT_EQ(path.Find('\\'), 2);
  EXPECT_EQ(path.Find('\\', 3), 6);
  EXPECT_EQ(path.ReverseFind('\\'), 12);
  EXPECT_EQ(path.Mid(path.ReverseFind('\\') + 1), "arial.vlm");
  EXPECT_EQ(path.Find("fonts"), 7);
  EXPECT_EQ(path.Find("fonts", 8), -1);
  EXPECT_EQ(path.Find('z'), -1);
  EXPECT_EQ(path.ReverseFind('z'), -1);
  EXPECT_EQ(path.Find('C', 100), -1);
  // The earliest position in the string counts, not the order within the set: ':' at 1 is found
  // although '.' comes first in the argument.
  EXPECT_EQ(path.FindOneOf(".:"), 1);
  EXPECT_EQ(CString().Find('a'), -1);
}

TEST(CStringCase, UpperLowerAndNoCaseCoverWindows1252Letters) {
  // "été œuvre ÿ" in Windows-1252
  CString s("\xE9t\xE9 \x9Cuvre \xFF \xDF \xF7");
  CString up(s);
  // Capitals lie at differing distances: E9 to C9 is 0x20, 9C to 8C is 0x10 and FF to 9F is 0x60,
  // so flipping one bit as in ASCII would not do.
  up.MakeUpper();
  EXPECT_EQ(up, "\xC9T\xC9 \x8CUVRE \x9F \xDF \xF7");  // ß and ÷ have no capital
  CString down(up);
  down.MakeLower();
  EXPECT_EQ(down, "\xE9t\xE9 \x9Cuvre \xFF \xDF \xF7");
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_EQ(CString("\xC9l\xE9phant").CompareNoCase("\xE9L\xC9PHANT"), 0);
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
  EXPECT_LT(CString("ABC").Compare("abc"), 0);
  EXPECT_EQ(CString("x").Compare("x"), 0);
}

struct TrimCase {
  const char* in;
  const char* both;
  const char* left;
  const char* right;
};

TEST(CStringTrim, Table) {
  const TrimCase cases[] = {
      {"  a b  ", "a b", "a b  ", "  a b"},
      {"\t\r\nx\n", "x", "x\n", "\t\r\nx"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"x", "x", "x", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CString(c.in).Trim(), c.both);
    EXPECT_EQ(CString(c.in).TrimLeft(), c.left);
    EXPECT_EQ(CString(c.in).TrimRight(), c.right);
  }
  EXPECT_EQ(CString("xxaxx").Trim('x'), "a");
  EXPECT_EQ(CString("0012.500").TrimRight("0").TrimRight('.'), "0012.5");
}

TEST(CStringEdit, ReplaceRemoveInsertDelete) {
  CString s("a.b.c");
  EXPECT_EQ(s.Replace('.', ','), 2);
  EXPECT_EQ(s, "a,b,c");
  EXPECT_EQ(s.Replace(",", "--"), 2);
  EXPECT_EQ(s, "a--b--c");
  EXPECT_EQ(s.Replace("", "x"), 0);
  EXPECT_EQ(s.Remove('-'), 4);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(s.Insert(1, "XY"), 5);
  EXPECT_EQ(s, "aXYbc");
  EXPECT_EQ(s.Insert(99, '!'), 6);
  EXPECT_EQ(s, "aXYbc!");
  EXPECT_EQ(s.Delete(1, 2), 4);
  EXPECT_EQ(s, "abc!");
  EXPECT_EQ(s.Delete(3, 50), 3);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(s.Delete(7, 1), 3);
}

TEST(CStringEdit, TokenizeWalksAllTokens) {
  const CString s(";a;;bc;d");
  int pos = 0;
  std::vector<std::string> got;
  // pos must be tested before the token is stored: -1 marks the call that found nothing. The last
  // token, "d", ends with the string and still has to leave pos at another value, or it would be
  // lost.
  for (CString t = s.Tokenize(";", pos); pos != -1; t = s.Tokenize(";", pos)) got.push_back(t.str());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "bc", "d"}));
}

TEST(CStringOps, ConcatenationComparisonAndAccess) {
  CString a("ab");
  const CString b = a + "c" + CString("d") + 'e';
  EXPECT_EQ(b, "abcde");
  EXPECT_EQ("x" + a, "xab");
  EXPECT_EQ('y' + a, "yab");
  a += "z";
  a += 'q';
  EXPECT_EQ(a, "abzq");
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE(CString("a") != "b");
  EXPECT_EQ(b[std::size_t{1}], 'b');
  EXPECT_EQ(b.GetAt(4), 'e');
  EXPECT_THROW(b.GetAt(5), CInvalidArgException);
  EXPECT_THROW(b.GetAt(-1), CInvalidArgException);
  EXPECT_TRUE(CString().IsEmpty());
  EXPECT_EQ(CString('-', 3), "---");
  EXPECT_EQ(CString("abcdef", 3), "abc");
  const std::string raw("a\0b", 3);
  EXPECT_EQ(CString(raw).GetLength(), 3);
  EXPECT_EQ(CString(raw).str(), raw);
}

TEST(CStringBuffer, GetBufferReleaseBuffer) {
  CString s("abc");
  // The size leaves out the terminator: 10 characters need 11 bytes, hence the bound given to
  // snprintf.
  char* p = s.GetBuffer(10);
  EXPECT_EQ(std::string(p, 3), "abc");  // contents kept
  std::snprintf(p, 11, "%s", "hello");
  s.ReleaseBuffer();
  EXPECT_EQ(s, "hello");
  EXPECT_EQ(s.GetLength(), 5);
  // Asking for 0 does not shorten the text: "hello" is still there, becomes "Jello" and is then
  // cut to two characters by the explicit length.
  p = s.GetBuffer(0);
  p[0] = 'J';
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, "Je");
  p = s.GetBufferSetLength(4);
  p[2] = 'x';
  p[3] = 'y';
  s.ReleaseBuffer(4);
  EXPECT_EQ(s, "Jexy");
}

struct Utf8Case {
  const char* utf8;
  const char* cp1252;
};

TEST(CStringConversion, Utf8ToWindows1252Table) {
  const Utf8Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},            // été
      {"\xE2\x82\xAC" "5", "\x80" "5"},              // €5
      {"\xC5\x93uvre", "\x9Cuvre"},                  // œuvre
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},    // “q”
      {"\xC5\xB8", "\x9F"},                          // Ÿ
      {"\xE4\xB8\xAD", "?"},                         // a CJK character
      {"\xF0\x9F\x98\x80!", "?!"},                   // an emoji
      {"\xC2\x80", "?"},                             // U+0080: not in the code page
      {"\xC2\x81", "\x81"},                          // unassigned byte kept
      {"a\xC3", "a?"},                               // cut short
      {"\xFFz", "?z"},                               // invalid byte
      {"\xC0\xAF", "??"},                            // overlong form
      {"\xED\xA0\x80", "???"},                       // surrogate encoded in UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(CString::FromUtf8(c.utf8).str(), std::string(c.cp1252));
  }
}

TEST(CStringConversion, EveryByteRoundTripsThroughUtf8AndUtf16) {
  std::string all;
  // Zero is left out. Unassigned bytes such as 0x81 are in, so the conversions must map them to
  // something they can map back.
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  const CString s(all);
  const std::string utf8 = s.ToUtf8();
  EXPECT_EQ(CString::FromUtf8(utf8).str(), all);
  EXPECT_EQ(CString::FromUtf16(s.ToUtf16()).str(), all);
  EXPECT_EQ(CString("\x80").ToUtf8(), "\xE2\x82\xAC");
  EXPECT_EQ(CString("\xE9").ToUtf8(), "\xC3\xA9");
  // The emoji is a surrogate pair, two UTF-16 units, yet gives one '?'.
  EXPECT_EQ(CString::FromUtf16(u"\u00E9\u4E2D\U0001F600").str(), "\xE9??");
}

}  // namespace

}  // namespace cstring_test
