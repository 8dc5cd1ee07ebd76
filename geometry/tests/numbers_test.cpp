/*
 * Checks the numeric helpers: rounding, number texts, remainders, random draws, unit conversion,
 * character mapping, six-byte reals and the math error handler. Most tests walk a table of inputs
 * and expected results and print the failing input. Some depend on process-wide settings (the
 * random seed, the pixel query, the string folder and language), so a test that needs one sets it
 * before its first lookup. The last test reads a real from an archive, which adds the end-of-data
 * case to the plain decoding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "platform/cstring.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace {

// Halves move towards plus infinity, as with floor(x + 0.5): -2.5 gives floor(-2.0) = -2, while
// -2.6 gives floor(-2.1) = -3.
TEST(Round, HalvesGoUp) {
  const struct {
    double in;
    int out;
  } cases[] = {{2.5, 3}, {-2.5, -2}, {-2.6, -3}, {0.49999, 0}, {0.5, 1}, {-0.5, 0}, {1e6 + 0.4, 1000000}};
  for (const auto& c : cases) EXPECT_EQ(SCalcul::Round(c.in), c.out) << c.in;
}

// Values no int holds (a damaged cutter record, a matrix of a damaged
// drawing) are held at the ends of the range; not a number is 0.
TEST(Round, ValuesOutOfRangeAreHeld) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // The cases next to the ends separate rounding from holding: 2147483646.6 reaches the largest
  // int by ordinary rounding, and -2147483647.6 likewise reaches the smallest.
  const struct {
    double in;
    int out;
  } cases[] = {{1.66406e10, kMax},          {-1.66406e10, kMin},       {2147483646.6, kMax},
               {2147483647.0, kMax},        {-2147483648.4, kMin},     {-2147483647.6, -2147483648},
               {HUGE_VAL, kMax},            {-HUGE_VAL, kMin},         {1e300, kMax},
               {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(SCalcul::Round(c.in), c.out) << c.in;
}

TEST(RoundDecimals, KeepsTheFortyNineThreshold) {
  // The value is rounded in units of the last decimal kept: 1.2549 to two places is 125.49 units,
  // so 125, and 1.2551 is 125.51, so 126. Halves go up for both signs (12.5 to 13, -2.5 to -2),
  // and a count of -1 acts as 0.
  const struct {
    double in;
    int n;
    double out;
  } cases[] = {{1.256, 2, 1.26},  {1.2551, 2, 1.26}, {1.2549, 2, 1.25}, {1.249, 2, 1.25},
               {-1.256, 2, -1.26}, {1.25, 1, 1.3},    {2.5, 0, 3.0},     {-2.5, 0, -2.0},
               {7.0, 3, 7.0},      {-0.004, 2, -0.0}, {3.14159, -1, 3.0}};
  for (const auto& c : cases) {
    double x = c.in;
    SCalcul::RoundDecimals(&x, c.n);
    // EXPECT_NEAR treats -0.0 and 0.0 as equal, so the sign of a zero result is not checked.
    EXPECT_NEAR(x, c.out, 1e-9) << c.in << " to " << c.n;
  }
}

// A count of decimals or a value no int holds (a damaged dimension label)
// keeps the same rule instead of overflowing.
TEST(RoundDecimals, ManyDecimalsAndHugeValuesKeepTheRule) {
  // Scaled by the power of ten, these values leave the range of int: 2.5 with 10 decimals is
  // 2.5e10. With 400 decimals the power itself is past the largest double, and the value must come
  // back unchanged.
  const struct {
    double in;
    int n;
    double out;
  } cases[] = {{2.5, 10, 2.5},
               {-1.25, 12, -1.25},
               {0.123456789012345, 11, 0.12345678901},
               {0.123456789016, 11, 0.12345678902},
               {3e9 + 0.256, 2, 3e9 + 0.26},
               {-5e12 - 0.5, 1, -5e12 - 0.5},
               {1e300, 2, 1e300},
               {1.5, 400, 1.5}};
  for (const auto& c : cases) {
    double x = c.in;
    SCalcul::RoundDecimals(&x, c.n);
    // The tolerance grows with the value because neighbouring doubles near 1e300 lie about 1e284
    // apart, which no fixed small bound could allow for.
    EXPECT_NEAR(x, c.out, std::fabs(c.out) * 1e-15) << c.in << " to " << c.n;
  }
  double nan = std::nan("");
  SCalcul::RoundDecimals(&nan, 2);
  // A NaN compares unequal even to itself, hence isnan instead of a comparison.
  EXPECT_TRUE(std::isnan(nan));
}

TEST(FormatDecimals, TrailingBlankAndCRounding) {
  const struct {
    double x;
    int n;
    const char* text;
  } cases[] = {{3.14159, 2, "3.14 "},
               {1.5, 0, "2 "},
               {2.0, 3, "2.000 "},
               {-0.125, 1, "-0.1 "},
               {0.5, 15, "0.500000000000000 "},
               // A damaged count of decimals: no more than a double holds,
               // not a text of gigabytes.
               {0.5, 20, "0.500000000000000 "},
               {0.5, 1310720000, "0.500000000000000 "}};
  for (const auto& c : cases) {
    CString out;
    SCalcul::FormatDecimals(out, c.x, c.n);
    EXPECT_STREQ(out.GetString(), c.text);
  }
}

// A count below zero writes no decimals, and says nothing.
TEST(FormatDecimals, NegativeCountIsNoDecimalsAndNoMessage) {
  for (int n : {-1, -2, -1000}) {
    // The recorder exists before the call and is made anew for each count, so a message from one
    // pass cannot show up in the next.
    ScopedMessageRecorder rec;
    CString out;
    SCalcul::FormatDecimals(out, 2.25, n);
    EXPECT_EQ(rec.Count(), 0u) << n;
    EXPECT_STREQ(out.GetString(), "2 ") << n;
  }
}

TEST(FormatFixed6, TruncatesTheFraction) {
  // Digits past the sixth are cut, not rounded. The sign survives the cut: -0.0000001 has only
  // zeros left to show but keeps its minus.
  const struct {
    double x;
    const char* text;
  } cases[] = {{3.5, "3.500000"}, {-0.25, "-0.250000"}, {-0.0000001, "-0.000000"}, {1.0000005, "1.000000"},
               {0.5, "0.500000"},  {123456.75, "123456.750000"}};
  for (const auto& c : cases) {
    CString out;
    SCalcul::FormatFixed6(out, c.x);
    EXPECT_STREQ(out.GetString(), c.text) << c.x;
  }
}

TEST(DigitCount, CountsTheMinusSign) {
  // The smallest int has ten digits and a sign, hence 11. It is an edge case because its positive
  // counterpart does not fit in an int; that is also why it is spelled as a subtraction.
  const struct {
    int v, n;
  } cases[] = {{0, 1}, {7, 1}, {-7, 2}, {12345, 5}, {-2147483647 - 1, 11}};
  for (const auto& c : cases) EXPECT_EQ(SCalcul::DigitCount(c.v), c.n) << c.v;
}

TEST(Modulo, SignFollowsTheOperandsAndZeroDivisorGivesZero) {
  // The size is the remainder of the absolute values, negative when the signs of a and b differ.
  // This is not C's %, where 7 % -3 is 1 and -7 % -3 is -1; here they give -1 and 1.
  const struct {
    int a, b, r;
  } cases[] = {{7, -3, -1}, {-7, 3, -1}, {-7, -3, 1}, {7, 3, 1}, {6, 3, 0}, {2, 5, 2}, {7, 0, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(SCalcul::ModuloInt(c.a, c.b), c.r) << c.a << " " << c.b;
    EXPECT_DOUBLE_EQ(SCalcul::ModuloD(c.a, c.b), c.r) << c.a << " " << c.b;
  }
  EXPECT_NEAR(SCalcul::ModuloD(7.5, 2.0), 1.5, 1e-12);
}

TEST(RandomBetween, DrawRuleAndBounds) {
  // k = 32767 / (hi - lo); lo + r / k.
  EXPECT_EQ(SCalcul::RandomBetweenFrom(0, 0, 255), 0);
  EXPECT_EQ(SCalcul::RandomBetweenFrom(32767, 0, 255), 255);  // k = 128
  // The whole-number division makes k = 32767 / 2430 = 13, and 32767 / 13 = 2520 lies above hi.
  // Callers with wide ranges cannot count on hi as a limit.
  EXPECT_EQ(SCalcul::RandomBetweenFrom(32767, 0, 2430), 2520);  // k = 13: overshoot kept
  EXPECT_EQ(SCalcul::RandomBetweenFrom(1000, 5, 5), 5);           // lo = hi: no division by zero
  // Here 32767 / 100000 would make k zero; the draw is then added to lo undivided, so values above
  // 32767 are not reached.
  EXPECT_EQ(SCalcul::RandomBetweenFrom(32767, 0, 100000), 32767);  // wider than the generator
  std::srand(7);
  for (int i = 0; i < 2000; ++i) {
    // For these ranges the largest draw lands on hi: 125 to 255 has k = 252, and 32767 / 252 =
    // 130, which gives 255.
    const int a = SCalcul::RandomBetween(0, 255), b = SCalcul::RandomBetween(125, 255), c = SCalcul::RandomBetween(0, 3);
    ASSERT_TRUE(a >= 0 && a <= 255) << a;
    ASSERT_TRUE(b >= 125 && b <= 255) << b;
    ASSERT_TRUE(c >= 0 && c <= 3) << c;
  }
  EXPECT_EQ(SCalcul::RandomBetween(9, 9), 9);
}

TEST(Units, DeviceToUnitAndBack) {
  // A length of 10000 at 10000 device units per inch is one inch, so each value is the number of
  // units in an inch. Code 4, the pixel, is left out because its size depends on a query, tested
  // below.
  const struct {
    double length;
    int unit;
    double value;
  } cases[] = {{10000, 0, 2.54}, {10000, 1, 1.0}, {10000, 2, 72}, {10000, 3, 6}, {10000, 5, 25.4}, {5000, 0, 1.27}};
  for (const auto& c : cases) {
    EXPECT_NEAR(SCalcul::DeviceToUnit(c.length, 10000, c.unit), c.value, 1e-9) << c.unit;
    EXPECT_NEAR(SCalcul::UnitToDevice(c.value, 10000, c.unit), c.length, 1e-6) << c.unit;
  }
  // An unknown unit code yields 0 in both directions instead of an error.
  for (int bad : {6, -1, 100}) {
    EXPECT_EQ(SCalcul::DeviceToUnit(10000, 10000, bad), 0.0);
    EXPECT_EQ(SCalcul::UnitToDevice(1, 10000, bad), 0.0);
  }
}

TEST(Units, PixelUnitAsksTheWindowEachCall) {
  // Static, so the lambda can read it without a capture.
  static int ppi = 120;
  SetPixelsPerInchQuery([] { return ppi; });
  EXPECT_DOUBLE_EQ(SCalcul::DeviceToUnit(10000, 10000, 4), 120);
  // Changing the variable without installing the query again shows that the answer is not cached.
  // A resolution of 0 gives 0 rather than a division by zero.
  ppi = 0;
  EXPECT_EQ(SCalcul::UnitToDevice(5, 10000, 4), 0.0);
  // Without a query the conversion falls back to 96 pixels per inch. Removing it also keeps later
  // tests from depending on this one.
  SetPixelsPerInchQuery(nullptr);
  EXPECT_DOUBLE_EQ(SCalcul::DeviceToUnit(10000, 10000, 4), 96);
}

TEST(Units, NamesFromTheStringTable) {
  SetStringTableFolder(std::filesystem::path(PAVRINO_SOURCE_DIR) / "data" / "strings");
  const struct {
    int unit;
    const char* name;
  } cases[] = {{0, "cm"}, {1, "\""}, {2, "Point"}, {3, "Picas"}, {4, "Pixel"}, {5, "mm"}, {6, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_STREQ(SCalcul::GetUnitName(c.unit).GetString(), c.name) << c.unit;
  // The resolution command's status text in both tables (Windows-1252 once loaded).
  SetStringLanguage("fr");
  // The expected bytes are Windows-1252, where an e with an acute accent is the single byte E9,
  // not the two bytes of UTF-8.
  EXPECT_STREQ(LoadStringId(33189).GetString(), "R\xe9solution des courbes de B\xe9zier");
  SetStringLanguage("en");
  EXPECT_STREQ(LoadStringId(33189).GetString(), "Setting the Bezier curves resolution.");
  EXPECT_STREQ(SCalcul::GetUnitName(1).GetString(), "\"");
  SetStringLanguage("");
}

TEST(ConvertLength, UnitsAndZero) {
  SetStringTableFolder(std::filesystem::path(PAVRINO_SOURCE_DIR) / "data" / "strings");
  // The number is value * a / b, then converted: 24 inches in unit 1 are 2 feet, and 8 * 1 / 4 =
  // 2. A zero b does not divide. These unit codes differ from those of DeviceToUnit: 0 is the inch
  // here, not the centimetre.
  const struct {
    double a, b, value;
    int unit;
    double number;
    const char* text;
  } cases[] = {{1, 1, 24, 1, 2, "'"},      {1, 1, 0, 1, 0, ""},         {1, 1, 0, 7, 0, ""},
               {1, 1, 3, 7, 3, ""},         {1, 1, 2, 0, 2, "\""},       {1, 1, 1, 2, 2.54, "cm"},
               {1, 1, 100, 3, 2.54, "m"},   {10000, 0, 1, 0, 10000, "\""}, {1, 4, 8, 0, 2, "\""}};
  for (const auto& c : cases) {
    // Both outputs start with values no case expects, so a call that leaves one unwritten fails.
    double number = -1;
    CString text = "x";
    SCalcul::ConvertLength(c.a, c.b, c.value, c.unit, &number, &text);
    EXPECT_NEAR(number, c.number, 1e-9);
    EXPECT_STREQ(text.GetString(), c.text);
  }
}

TEST(Conversions, LengthsAndAngles) {
  EXPECT_NEAR(SCalcul::CmToInch(2.54), 1, 1e-12);
  EXPECT_NEAR(SCalcul::InchToCm(1), 2.54, 1e-12);
  EXPECT_NEAR(SCalcul::CmToMm(1.5), 15, 1e-12);
  EXPECT_NEAR(SCalcul::MmToCm(15), 1.5, 1e-12);
  EXPECT_NEAR(SCalcul::InchToMm(1), 25.4, 1e-12);
  EXPECT_NEAR(SCalcul::MmToInch(25.4), 1, 1e-12);
  EXPECT_NEAR(SCalcul::RadToDeg(PI), 180, 1e-12);
  EXPECT_NEAR(SCalcul::DegToRad(90), HALF_PI, 1e-12);
  EXPECT_DOUBLE_EQ(TWO_PI, 2 * 3.141592653589793);
  EXPECT_DOUBLE_EQ(DEG_PER_RAD, 180 / 3.141592653589793);
  EXPECT_EQ(SCalcul::MinD(2, -3), -3);
  EXPECT_EQ(SCalcul::MaxD(2, -3), 2);
}

TEST(OemCharToAnsi, CodePage437Letters) {
  const struct {
    int code;
    unsigned char out;
  } cases[] = {{65, 'A'}, {32, ' '}, {127, 127}, {128, 0xC7}, {130, 0xE9}, {154, 0xDC}, {152, 0xFF}, {200, ' '},
               {10, ' '}, {155, ' '}};
  for (const auto& c : cases) {
    // The helper writes a character and a terminator, so its buffer needs two bytes; the question
    // marks would expose a missing terminator.
    char buf[2] = {'?', '?'};
    SCalcul::OemCharToAnsi(buf, c.code);
    // Plain char may be signed, and 0xC7 would then compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), c.out) << c.code;
    EXPECT_EQ(buf[1], '\0');
  }
}

TEST(Real48, DecodesSixByteReals) {
  // The first byte is the exponent with a bias of 129, the top bit of the last byte is the sign,
  // and the bits below it start the fraction: 0x84 gives 2^3 = 8 and 0x20 adds a quarter, so 10.
  const struct {
    BYTE b[6];
    double v;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, 0.0},
      {{0x81, 0, 0, 0, 0, 0x00}, 1.0},
      {{0x81, 0, 0, 0, 0, 0x80}, -1.0},
      {{0x82, 0, 0, 0, 0, 0x40}, 3.0},    // 2 * 1.5
      {{0x80, 0, 0, 0, 0, 0x00}, 0.5},
      {{0x84, 0, 0, 0, 0, 0x20}, 10.0},   // 8 * 1.25
      {{0, 0xFF, 0xFF, 0, 0, 0x80}, 0.0}, // exponent 0 is zero whatever the rest
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SCalcul::DecodeReal48(c.b), c.v);
}

TEST(MathErrorHandler, OverflowAndTotalLossYieldZero) {
  const struct {
    int type;
    int handled;
    double retval;
  } cases[] = {{MathException::Overflow, 1, 0.0}, {MathException::TotalLoss, 1, 0.0}, {MathException::Domain, 0, 9.0},
               {MathException::Singularity, 0, 9.0}, {MathException::Underflow, 0, 9.0},
               {MathException::PartialLoss, 0, 9.0}};
  for (const auto& c : cases) {
    MathException e;
    e.type = c.type;
    // Starting from 9 tells a result the handler set to 0 from one it left alone.
    e.retval = 9.0;
    EXPECT_EQ(MathErrorHandler(&e), c.handled) << c.type;
    EXPECT_EQ(e.retval, c.retval) << c.type;
  }
}

}  // namespace

#include "platform/archive.h"
#include "platform/exceptions.h"

namespace {

TEST(Real48, ReadFromArchiveAndShortStream) {
  // One whole real (2 * 1.5 = 3) and two bytes of a second, so the next read runs out of data and
  // must throw instead of decoding a partial value.
  const BYTE data[8] = {0x82, 0, 0, 0, 0, 0x40, 0x81, 0};
  CArchive ar(data, sizeof data);
  EXPECT_DOUBLE_EQ(SCalcul::ReadReal48(ar), 3.0);
  EXPECT_THROW(SCalcul::ReadReal48(ar), CArchiveException);  // two bytes left
}

}  // namespace
