#include "platform/language_number.h"

#include <gtest/gtest.h>

#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace language_number_test {

// A number for the user: no trailing zeros, no exponent, the significant
// figures and decimals asked for at most, and the decimal mark of the
// language.
TEST(LanguageNumber, WrittenInTheLanguagesForm) {
  struct Case {
    double value;
    int digits;
    int maxDecimals;
    const char* french;
    const char* english;
  };
  const Case cases[] = {
      {12.5, 6, 15, "12,5", "12.5"},
      {3.0, 6, 15, "3", "3"},
      {0.0, 6, 15, "0", "0"},
      {-0.0000001, 6, 2, "0", "0"},
      {-2.75, 6, 15, "-2,75", "-2.75"},
      {1.0 / 3.0, 6, 15, "0,333333", "0.333333"},
      {0.001234567, 6, 15, "0,00123457", "0.00123457"},
      {123456.789, 6, 15, "123457", "123457"},
      {1234567.0, 6, 15, "1234567", "1234567"},
      {1e10, 6, 15, "10000000000", "10000000000"},
      {80.64516, 6, 2, "80,65", "80.65"},
      {50.0, 6, 2, "50", "50"},
      {2.3, 6, 15, "2,3", "2.3"},
  };
  for (const Case& c : cases) {
    SetStringLanguage("fr");
    EXPECT_EQ(LanguageNumberText(c.value, c.digits, c.maxDecimals), c.french) << c.value;
    SetStringLanguage("en");
    EXPECT_EQ(LanguageNumberText(c.value, c.digits, c.maxDecimals), c.english) << c.value;
  }
  SetStringLanguage("");
}

}  // namespace language_number_test
