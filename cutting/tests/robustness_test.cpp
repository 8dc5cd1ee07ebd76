// Untrusted configuration text: model records, templates and tables with
// random content never crash the engine and keep their invariants.
#include <random>

#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::robustness_test {
namespace {

std::string RandomText(std::mt19937& rng, size_t maxLength) {
  static const char alphabet[] = "%\\pxyzZDUanrsoq0123456789,;= \n\x03\xC8";
  std::uniform_int_distribution<size_t> len(0, maxLength);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
  std::string s(len(rng), ' ');
  for (char& c : s) c = alphabet[pick(rng)];
  return s;
}

TEST(Robustness, EscapeDecodingNeverGrowsTheText) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    const std::string in = RandomText(rng, 24);
    const std::string out = NDecoupe::DecodeEscapes(in);
    EXPECT_LE(out.size(), in.size()) << Visible(in);
  }
}

TEST_F(CutTest, RandomTemplatesAndRecordsStartAFileJobSafely) {
  std::mt19937 rng(777);
  for (int i = 0; i < 150; ++i) {
    Record r;
    for (int k : {0, 1, 3, 5, 7, 8, 10, 11, 14, 15, 16, 17, 24, 40, 41, 42, 43, 45, 47, 48, 52,
                  53, 58})
      r[k] = RandomText(rng, 12);
    r[16] = i % 2 ? "HPGL" : "DIKA";
    r[1] = "Random " + std::to_string(i);
    WriteModels({r});
    CCutInfo s = PlainSettings();
    NDecoupe job(&s, 10000, 1, 1, 0, 0);
    const auto path = folder / "random.cut";
    ASSERT_EQ(job.BeginFileJob(path.string(), &s, 10000), 1);
    auto p = Polyline({{0, 0}, {5000, 0}, {5000, 5000}, {0, 0}}, true);
    job.CutPath(&p);
    job.EndJob(&s, true);
    // A template without a placeholder stops the job: then nothing but the
    // start of the file was written.
    if (job.m_abort) {
      EXPECT_EQ(ReadFile(path).find("5000"), std::string::npos);
    }
  }
}

TEST_F(CutTest, GarbledModelFileGivesOnlyValidRecords) {
  std::mt19937 rng(99);
  std::ofstream f(folder / "cutting" / "plotters.cfg", std::ios::binary);
  for (int i = 0; i < 2000; ++i) {
    switch (rng() % 4) {
      case 0: f << "[" << RandomText(rng, 8) << "]\n"; break;
      case 1: f << (rng() % 200) - 50 << "=" << RandomText(rng, 10) << "\n"; break;
      case 2: f << RandomText(rng, 30) << "\n"; break;
      default: f << "99999999999999999999=x\n=y\n"; break;
    }
  }
  f.close();
  const int n = GetNbPlotter(folder.string());
  PInformation info;
  for (int i = 0; i < n; ++i) EXPECT_TRUE(GetPlotterInfo(folder.string(), i, &info));
  EXPECT_FALSE(GetPlotterInfo(folder.string(), n, &info));
}

}  // namespace
}  // namespace cutting::test::robustness_test
