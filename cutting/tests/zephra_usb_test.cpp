// The ZEPHRA byte stream, the vendor USB roads (through a scripted backend)
// and the start and end of jobs.
#include <climits>
#include <cstring>
#include <deque>

#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::zephra_usb_test {
namespace {

// ---------------------------------------------------------------- ZEPHRA

struct HexCase {
  // INT_MIN is in the table because its magnitude does not fit an int, so the text "-80000000"
  // cannot come from plainly negating the value.
  int value;
  // Upper-case digits without prefix or padding; a negative value is a minus sign and its
  // magnitude, so -3 gives "-3".
  const char* hex;
  // The pairs are padded to two digits: 0xABC gives "0A" and "BC". Negative values give "00"
  // twice, not their two's complement digits, and 0x10000 gives "00" twice as well.
  const char* high;
  const char* low;
};

class HexWords : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexWords, TextAndDigitPairs) {
  const HexCase& c = GetParam();
  EXPECT_EQ(NDecoupe::HexString(c.value), c.hex);
  std::string high, low;
  NDecoupe::SplitHexWord(c.value, &high, &low);
  EXPECT_EQ(high, c.high);
  EXPECT_EQ(low, c.low);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HexWords,
    ::testing::Values(HexCase{0, "0", "00", "00"}, HexCase{255, "FF", "00", "FF"},
                      HexCase{0x1234, "1234", "12", "34"}, HexCase{0xABC, "ABC", "0A", "BC"},
                      HexCase{0xFFFF, "FFFF", "FF", "FF"}, HexCase{0x10000, "10000", "00", "00"},
                      HexCase{-3, "-3", "00", "00"},
                      HexCase{INT_MIN, "-80000000", "00", "00"}));

// Both letter cases count as digits. 255 marks a character that is no hex digit; it cannot be
// mistaken for a value, since real digits end at 15.
TEST(ZephraDigits, DigitValues) {
  const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15},
                                        {'a', 10}, {'f', 15}, {'G', 255}, {' ', 255}};
  for (const auto& [c, v] : cases) EXPECT_EQ(NDecoupe::HexDigitValue(c), v) << c;
}

// Sets the model name directly instead of loading a configuration, so the tests see the bare move
// bytes with no start string before them. The lookups use the table that the base SetUp writes.
class ZephraTest : public CutTest {
 protected:
  void SetUp() override {
    // Has to come first: it resets the environment, writes the table and clears g_port, which
    // would drop the memory device if that were attached earlier.
    CutTest::SetUp();
    job = std::make_unique<NDecoupe>(nullptr, 10000, 1, 1, 0, 0);
    out = AttachMemoryOutput(*job);
    job->m_model = "ZEPHRA";
  }
  std::unique_ptr<NDecoupe> job;
  // Not owned: the device belongs to g_port and is gone once TearDown resets that.
  MemoryDevice* out = nullptr;
};

TEST_F(ZephraTest, PairsAreLookedUpWithTheirDigitsExchanged) {
  // The scratch table holds 255 - i at index i.
  EXPECT_EQ(NDecoupe::EncodeHexPair('0', '0'), 0xFF);
  EXPECT_EQ(NDecoupe::EncodeHexPair('F', 'F'), 0x00);
  // '1','2' is read as index 0x21 = 33, which gives 255 - 33 = 222. Without the exchange it would
  // be index 0x12 and 237.
  EXPECT_EQ(NDecoupe::EncodeHexPair('1', '2'), 255 - 0x21);
}

// A pen-up move carries a three-byte header and two groups of five bytes, a pen-down move a single
// group.
TEST_F(ZephraTest, PenUpIsThirteenBytesAndPenDownFive) {
  job->SendZephraMove(0, 0, 0);
  EXPECT_EQ(out->bytes.size(), 13u);
  job->SendZephraMove(1, 100, 100);
  EXPECT_EQ(out->bytes.size(), 18u);
  // The count is 16 although 18 bytes went out: each group adds its five bytes, which leaves one
  // for the three-byte header. Code that compares the count with a limit must not take it for the
  // exact number of bytes.
  EXPECT_EQ(job->m_zephraCount, 1 + 5 + 5 + 5);
}

TEST_F(ZephraTest, LongRunsRepeatTheHeaderAndTheLastPoint) {
  // Puts the count past the point where the stream repeats its header, without sending thousands
  // of bytes first. The pen-down move then takes 13 bytes instead of 5: header, last point, new
  // point.
  job->m_zephraCount = 3001;
  job->SendZephraMove(1, 200, 400);
  ASSERT_EQ(out->bytes.size(), 13u);
  EXPECT_EQ(out->bytes.substr(0, 3), std::string("\xA0\x0D\xFB"));
  // E(00), then the last point's bytes as kept (none sent yet: zero bytes).
  EXPECT_EQ(out->bytes.substr(3, 5), std::string("\xFF\0\0\0\0", 5));
  out->bytes.clear();
  // Set again so that the pen-up move meets the same condition. It grows by three bytes, from 13
  // to 16, and not by the eight that a pen-down move gains.
  job->m_zephraCount = 3001;
  job->SendZephraMove(0, 0, 0);
  EXPECT_EQ(out->bytes.size(), 16u);
}

// The last two bytes of a group are x. For 7, half is 3, split into "00" and "03": index 0x00
// gives FF and index 0x30 = 48 gives 255 - 48 = CF. 131072 halves to 65536, one more than 16 bits
// hold, and is held at 65535, whose pairs FF FF become 00 00. The strings are built with an
// explicit length because a zero byte would otherwise end them.
TEST_F(ZephraTest, CoordinatesAreHalvedAndStrayPointsHeldAtTheEdge) {
  // A point beyond the stream's range goes to its far edge, not back to 0.
  const std::pair<int, std::string> cases[] = {
      {7, std::string("\xFF\xFF\xFF\xFF\xCF", 5)},   // 3 -> pair 03 -> index 0x30
      {-3, std::string("\xFF\xFF\xFF\xFF\xFF", 5)},  // 0
      {131072, std::string("\xFF\xFF\xFF\x00\x00", 5)},
      {900000, std::string("\xFF\xFF\xFF\x00\x00", 5)},
      {131070, std::string("\xFF\xFF\xFF\x00\x00", 5)}};
  for (const auto& [x, bytes] : cases) {
    out->bytes.clear();
    // A low count keeps the repeated header out, so each case yields just the five bytes of its
    // point.
    job->m_zephraCount = 10;
    job->SendZephraMove(1, x, 0);
    EXPECT_EQ(Visible(out->bytes), Visible(bytes)) << x;
  }
}

TEST_F(CutTest, ZephraJobTooLargeForTheStreamIsRefusedBeforeAnythingIsWritten) {
  // 40 steps per millimetre: 1 inch = 1016 steps, so 129 inches (1290000
  // units) reach 131064 steps and 130 inches 132080.
  WriteModels({{{1, "ZEPHRA"}, {10, "40"}, {11, "40"}, {16, "ZEPHRA"}, {24, "10"}}});
  struct Case {
    LONG right;
    int started;
  } cases[] = {{1290000, 1}, {1300000, 0}};
  for (const Case& c : cases) {
    CCutInfo s = PlainSettings();
    // The right edge alone decides the outcome: nothing is drawn, so the refusal must come from
    // the job rectangle at the start.
    s.m_jobRect = {0, 0, c.right, 10000};
    NDecoupe job(&s, 10000, 1, 1, 0, 0);
    // One file name per case, so that the file of the accepted job cannot be taken for output of
    // the refused one.
    const auto path = folder / ("z" + std::to_string(c.right) + ".cut");
    EXPECT_EQ(job.BeginFileJob(path.string(), &s, 10000), c.started) << c.right;
    // Also called after a refused start, to show that ending such a job does not create the file
    // either.
    job.EndJob(&s, true);
    if (c.started) continue;
    EXPECT_FALSE(std::filesystem::exists(path));
    // 131071 is the largest coordinate whose half still fits 16 bits: 131071 / 2 = 65535.
    EXPECT_NE(job.m_lastError.find("131071"), std::string::npos) << job.m_lastError;
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), job.m_lastError);
  }
}

// A table that repeats a value lacks another one, so two different pairs would be sent as the same
// byte. The loader has to refuse such a file and say why.
TEST_F(CutTest, ZephraTableFileMustBeAPermutation) {
  std::array<BYTE, 256> table{};
  std::string error;
  const std::string shipped = std::string(PAVRINO_SOURCE_DIR) + "/data/cutting/zephra_table.txt";
  ASSERT_TRUE(NDecoupe::LoadZephraTable(shipped, &table, &error)) << error;
  std::array<bool, 256> seen{};
  // With 256 entries and 256 possible bytes, finding every value means that none occurs twice.
  for (BYTE b : table) seen[b] = true;
  for (bool s : seen) EXPECT_TRUE(s);

  const auto bad = folder / "bad.txt";
  {
    // Entry 7 is written as 8, so 8 occurs twice and 7 is missing. The inner block closes the
    // stream, which flushes the file before the loader reads it; opening it again below empties
    // it.
    std::ofstream f(bad);
    for (int i = 0; i < 256; ++i) f << std::hex << (i == 7 ? 8 : i) << ' ';
  }
  EXPECT_FALSE(NDecoupe::LoadZephraTable(bad.string(), &table, &error));
  EXPECT_NE(error.find("twice"), std::string::npos);
  {
    std::ofstream f(bad);
    f << "00 01 02";
  }
  EXPECT_FALSE(NDecoupe::LoadZephraTable(bad.string(), &table, &error));
  EXPECT_NE(error.find("3 entries"), std::string::npos);
  {
    // Text that is not hexadecimal is refused too; the wording of that error is left open.
    std::ofstream f(bad);
    f << "00 zz";
  }
  EXPECT_FALSE(NDecoupe::LoadZephraTable(bad.string(), &table, &error));
}

// ---------------------------------------------------------------- USB roads

// A device that records what is written and answers reads from a script.
class ScriptedDevice : public OutputDevice {
 public:
  bool Write(const void* data, size_t size, std::string* error) override {
    if (failWrites) {
      if (error) *error = "unplugged";
      return false;
    }
    written.append(static_cast<const char*>(data), size);
    return true;
  }
  bool Read(void* buffer, size_t max, size_t* got, std::string* error) override {
    // Noted before the script is consulted, so failed reads are counted as well.
    readSizes.push_back(max);
    if (replies.empty()) {
      if (error) *error = "no reply";
      *got = 0;
      return false;
    }
    std::string r = replies.front();
    // The last reply stays and is repeated for ever. A script of one "0" thus plays a cutter that
    // never has room, while an empty script makes each read fail.
    if (replies.size() > 1) replies.pop_front();
    // Copies no more than the caller has room for. The rest of a longer reply is dropped, not kept
    // for the next read.
    const size_t n = std::min(max, r.size());
    std::memcpy(buffer, r.data(), n);
    *got = n;
    return true;
  }
  std::string Describe() const override { return "scripted"; }
  std::string written;
  std::deque<std::string> replies;
  std::vector<size_t> readSizes;
  bool failWrites = false;
};

// Kept outside the backend, which SetUsbBackend owns, so that a test can set failures and read the
// record without going through the backend.
struct Shared {
  std::string graphtecWritten;
  std::vector<std::string> ftdiOpened;
  // 0 lets the device open; any other number makes the opening fail and is reported as the failed
  // step.
  int ftdiFailStep = 0;
};

// Stands in for the vendor libraries: each opening hands out a new ScriptedDevice. The replies are
// copied at that moment, so a test must fill them before the job loads its configuration or
// begins.
class ScriptedBackend : public UsbBackend {
 public:
  // The pointer is not owned and must outlive the backend. The fixture ensures this, as TearDown
  // removes the backend before the fixture's members are destroyed.
  explicit ScriptedBackend(Shared* s) : m_s(s) {}
  std::vector<std::string> FtdiDescriptions() override { return descriptions; }
  std::unique_ptr<OutputDevice> FtdiOpen(const std::string& d, int, int* step,
                                         std::string* error) override {
    // Recorded before the failure check, so refused attempts appear in the list too.
    m_s->ftdiOpened.push_back(d);
    if (m_s->ftdiFailStep) {
      *step = m_s->ftdiFailStep;
      *error = "scripted failure";
      return nullptr;
    }
    return std::make_unique<ScriptedDevice>();
  }
  bool SummaLibraryPresent(const std::string&) override { return true; }
  std::unique_ptr<OutputDevice> SummaOpenPipe(const std::string&, const std::string& pipe) override {
    if (summaFails) return nullptr;
    auto d = std::make_unique<ScriptedDevice>();
    // The replies go to the pipe that the job reads from; on another pipe a read fails with "no
    // reply".
    if (pipe == "PIPE02") d->replies = summaReplies;
    return d;
  }
  bool GraphtecLibraryPresent(const std::string&) override { return graphtecPresent; }
  std::unique_ptr<OutputDevice> GraphtecOpenUsb(const std::string&, int, int b, int) override {
    auto d = std::make_unique<ScriptedDevice>();
    if (b == 1) d->replies = {"14 byte reply.."};
    return d;
  }
  std::vector<std::string> descriptions;
  std::deque<std::string> summaReplies;
  bool summaFails = false;
  bool graphtecPresent = true;

 private:
  Shared* m_s;
};

class UsbTest : public CutTest {
 protected:
  // Returns a raw pointer because ownership moves to SetUsbBackend. It is valid until the backend
  // is replaced, at the latest in TearDown.
  ScriptedBackend* Install() {
    auto b = std::make_unique<ScriptedBackend>(&shared);
    ScriptedBackend* raw = b.get();
    SetUsbBackend(std::move(b));
    return raw;
  }
  Shared shared;
};

TEST_F(UsbTest, SummaReadsNoMoreThanItsReplyBufferAndWaitsForRoom) {
  ScriptedBackend* usb = Install();
  // A cutter that first reports 10 free bytes, then a reply far longer than
  // the reply buffer.
  usb->summaReplies = {"10", std::string(200, '9')};
  // Key 16 names the family and key 25 the port. The two together make LoadCutterConfig open the
  // vendor pipes, before any job begins.
  WriteModels({{{1, "SUMMA D60"}, {16, "SUMMA"}, {25, "USB"}, {10, "40"}, {11, "40"}}});
  NDecoupe job(nullptr, 10000, 1, 1, 0, 0);
  ASSERT_TRUE(job.LoadCutterConfig());
  auto* reader = dynamic_cast<ScriptedDevice*>(job.m_hReadPipe.get());
  auto* writer = dynamic_cast<ScriptedDevice*>(job.m_hWritePipe.get());
  ASSERT_TRUE(reader && writer);
  const std::string command(40, 'A');
  EXPECT_TRUE(job.WriteSummaUsb(command));
  EXPECT_EQ(writer->written, command);
  // The first reply, 10, is less than the 40 bytes of the command, so the job asks again. The
  // second is cut to the buffer and still reads as a huge number, so the command goes out whole
  // after exactly two reads.
  ASSERT_EQ(reader->readSizes.size(), 2u);
  // One byte of the buffer stays free for the terminating zero.
  for (size_t n : reader->readSizes) EXPECT_LE(n, sizeof(job.m_replyBuf) - 1);
}

TEST_F(UsbTest, SummaWaitHasATimeLimit) {
  ScriptedBackend* usb = Install();
  // The single reply repeats, so there is never room and the time limit alone can end the wait.
  usb->summaReplies = {"0"};
  WriteModels({{{1, "SUMMA D60"}, {16, "SUMMA"}, {25, "USB"}}});
  NDecoupe job(nullptr, 10000, 1, 1, 0, 0);
  ASSERT_TRUE(job.LoadCutterConfig());
  job.m_summaWaitLimitMs = 50;
  int sleeps = 0;
  // Counts the pauses instead of making them, to show that the job pauses between its questions.
  CutEnv().sleep = [&](int) { ++sleeps; };
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(60)) {
  }
  EXPECT_FALSE(job.WriteSummaUsb("PU0,0;"));
  // Besides returning false, the failed write marks the whole job as aborted.
  EXPECT_EQ(job.m_abort, 1);
  EXPECT_GE(sleeps, 1);
}

TEST_F(UsbTest, SummaPipeThatCannotOpenStopsTheStart) {
  ScriptedBackend* usb = Install();
  usb->summaFails = true;
  WriteModels({{{1, "SUMMA D60"}, {16, "SUMMA"}, {25, "USB"}}});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  EXPECT_EQ(job.BeginJob(&s, 10000, 0), 0);
  EXPECT_EQ(Shown().back(),
            "SUMMA usb Error please check your cable or open your cutter");
}

struct GraphtecCase {
  const char* family;
  std::string setup;
};

class GraphtecSetup : public UsbTest, public ::testing::WithParamInterface<GraphtecCase> {};

TEST_P(GraphtecSetup, CommandsSentWhenTheCutterConnects) {
  Install();
  CutEnv().WriteProfileInt("Cut", "PressionGraphtec", 5);
  CutEnv().WriteProfileInt("Cut", "SpeedGraphtec", 5);
  WriteModels({{{1, "CE5000"}, {16, GetParam().family}, {25, "USB"}}});
  NDecoupe job(nullptr, 10000, 1, 1, 0, 0);
  // Must be set before the configuration is loaded, because the commands go out while the cutter
  // connects; it is the 25 in "FC25".
  job.m_addSpaceGap = 25;  // the knife offset
  ASSERT_TRUE(job.LoadCutterConfig());
  auto* writer = dynamic_cast<ScriptedDevice*>(job.m_hWritePipe.get());
  ASSERT_TRUE(writer);
  // Visible turns the ETX bytes into text, so a mismatch can be read in the test log.
  EXPECT_EQ(Visible(writer->written), Visible(GetParam().setup));
  EXPECT_TRUE(job.m_isGraphtec);
}

// The literals are broken after "\x03" where an F or another hex digit follows, since the escape
// would otherwise swallow it. The second family sends the profile's 5 as "TC1,50" in place of
// "!5", and the third sends nothing beyond the opening bracket.
INSTANTIATE_TEST_SUITE_P(
    Table, GraphtecSetup,
    ::testing::Values(
        GraphtecCase{"GLGRAPHTEC",
                     "[FC25\x03" "FX5,0\x03" "!5\x03" "FY1\x03" "FE0\x03" "TB72,0,0\x03" "FC25\x03"},
        GraphtecCase{"GLGRAPHTECPRO", "[FC25\x03" "FX5,0\x03" "FX5,0\x03TC1,50\x03" "FY1\x03"
                                      "FE0\x03" "TB72,0,0\x03" "FC25\x03"},
        GraphtecCase{"GLGRAPHTECPRO1", "["}));

// The library is looked for before a pipe is opened, and its absence gets a message of its own
// instead of a cable error.
TEST_F(UsbTest, GraphtecWithoutItsLibraryDoesNotStart) {
  ScriptedBackend* usb = Install();
  usb->graphtecPresent = false;
  WriteModels({{{1, "CE5000"}, {16, "CRAFTROBO"}, {25, "USB"}}});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  EXPECT_EQ(job.BeginJob(&s, 10000, 0), 0);
  EXPECT_EQ(Shown().back(), "Graphtec usb Error GITKUSBP.DLL not found");
}

TEST_F(UsbTest, GraphtecTextGetsEtxAfterAnExclamationMark) {
  Install();
  WriteModels({{{1, "CE5000"}, {16, "GLGRAPHTECPRO1"}, {25, "USB"}}});
  NDecoupe job(nullptr, 10000, 1, 1, 0, 0);
  ASSERT_TRUE(job.LoadCutterConfig());
  auto* writer = dynamic_cast<ScriptedDevice*>(job.m_hWritePipe.get());
  // Drops the bracket sent on connecting, so that just the two texts below are compared.
  writer->written.clear();
  job.WriteGraphtecUsb("M100,100,");
  // The first text ends in a comma and passes unchanged; this one begins with an exclamation mark
  // and gets the closing ETX.
  job.WriteGraphtecUsb("!5");
  EXPECT_EQ(Visible(writer->written), Visible("M100,100,!5\x03"));
}

TEST_F(UsbTest, FtdiDeviceIsChosenByDescription) {
  ScriptedBackend* usb = Install();
  // The wanted name, given by key 65, stands in the middle, so picking simply the first or the
  // last device would fail the test.
  usb->descriptions = {"FT232R", "TRENVO DC330", "Other"};
  WriteModels({{{1, "Redsail"}, {16, "REDSAIL"}, {25, "USB"}, {65, "TRENVO DC330"}}});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  EXPECT_EQ(job.BeginJob(&s, 10000, 0), 1);
  ASSERT_EQ(shared.ftdiOpened.size(), 1u);
  EXPECT_EQ(shared.ftdiOpened[0], "TRENVO DC330");
  auto* device = dynamic_cast<ScriptedDevice*>(job.m_ftHandle.get());
  ASSERT_TRUE(device);
  // The model has no start string under key 43; these commands come from the REDSAIL handling
  // itself.
  EXPECT_EQ(device->written, "IN;PA;");
  // No description matches: the last device is opened.
  usb->descriptions = {"A", "B"};
  NDecoupe other(&s, 10000, 1, 1, 0, 0);
  EXPECT_EQ(other.BeginJob(&s, 10000, 0), 1);
  // The list keeps the openings of both jobs, so the newest is at the back.
  EXPECT_EQ(shared.ftdiOpened.back(), "B");
}

TEST_F(UsbTest, FtdiFailuresNameTheirStep) {
  ScriptedBackend* usb = Install();
  usb->descriptions = {"A"};
  WriteModels({{{1, "Redsail"}, {16, "REDSAIL"}, {25, "USB"}}});
  const std::pair<int, const char*> steps[] = {
      {1, "Redsail USB error. Plese check the data cable!"},
      {2, "Redsail USB error. Can't set this baud rate"},
      {5, "Error can't set the time outs "}};
  for (const auto& [step, text] : steps) {
    // Stays set until changed, so it is assigned anew for each pass. The messages pile up
    // likewise, which is why the last one is compared.
    shared.ftdiFailStep = step;
    CCutInfo s = PlainSettings();
    NDecoupe job(&s, 10000, 1, 1, 0, 0);
    EXPECT_EQ(job.BeginJob(&s, 10000, 0), 0);
    EXPECT_EQ(Shown().back(), text);
  }
}

// ---------------------------------------------------------------- job frame

TEST_F(CutTest, UsbPortWithoutAPrintQueueStopsAtTheFirstWrite) {
  WriteModels({{{1, "Plotter"}, {16, "HPGL"}, {25, "USB"}, {40, "PU%x,%y;"}, {41, "PD%x,%y;"},
                {43, "IN;"}}});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  EXPECT_EQ(job.BeginJob(&s, 10000, 0), 1);
  // BeginJob has returned 1 all the same: the port fails when the start string "IN;" is written,
  // after the start was accepted. A caller has to look at m_abort as well as at the result.
  EXPECT_EQ(job.m_abort, 1);
  EXPECT_EQ(Shown().back(), "USB Error");
  EXPECT_FALSE(job.EndJob(&s, true));
}

TEST_F(CutTest, JobStartScales) {
  WriteModels({{{1, "Plotter"}, {10, "40"}, {11, "40"}, {16, "HPGL"}, {24, "10"},
                {25, "LPT1"}, {40, "PU%x,%y;"}, {41, "PD%x,%y;"}},
               {{1, "Brontel"}, {10, "40"}, {11, "40"}, {16, "BRONTEL"}, {24, "10"},
                {40, "PU%x,%y;"}, {41, "PD%x,%y;"}}});
  CCutInfo s = PlainSettings();
  // Lets the LPT1 port open without a printer; what is written to it is discarded.
  CutEnv().portDevices["LPT1"] = "/dev/null";
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  // With 0 as the second argument the scale is the bare number of steps per inch, 40 x 25.4 =
  // 1016. The media length is 40 times the 10 of key 24.
  EXPECT_EQ(job.BeginJob(&s, 0, 0), 1);
  EXPECT_DOUBLE_EQ(job.m_scaleX, 40 * 25.4);
  EXPECT_DOUBLE_EQ(job.m_mediaLength, 400);
  job.EndJob(&s, false);
  // The fourth argument picks the model, counted from 1. This one gets 0.1 although its keys 10
  // and 11 also say 40, so the scale of this family does not follow them.
  NDecoupe brontel(&s, 10000, 1, 2, 0, 0);
  EXPECT_EQ(brontel.BeginJob(&s, 10000, 0), 1);
  EXPECT_NEAR(brontel.m_scaleX, 0.1, 1e-12);
  EXPECT_NEAR(brontel.m_scaleY, 0.1, 1e-12);
  // A model without a pressure template asks the caller's settings for no pressure.
  EXPECT_EQ(s.m_pressure, -1);
}

TEST_F(CutTest, PageFeedWithAnFTemplateFeedsTheRestOfTheMedia) {
  Record r{{1, "Plotter"}, {5, "YES"}, {10, "40"}, {11, "40"}, {16, "HPGL"}, {24, "10"},
           {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {42, "END;"}, {43, "IN;"}, {45, "F%p;"}};
  WriteModels({r});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 1, 0);
  const auto path = folder / "feed.cut";
  ASSERT_EQ(job.BeginFileJob(path.string(), &s, 10000), 1);
  job.MoveTo(0, 0);
  // 10000 units are one inch, and at 40 steps per millimetre 40 x 25.4 = 1016 steps.
  job.LineTo(10000, 0);
  job.EndJob(&s, true);
  // Media 10 inches = 400 x 10 x 2.54 = 10160 steps less the 1016 cut, in
  // resolution units: (10160 - 1016) / 40 = 228.6 -> 228; the end string follows.
  EXPECT_EQ(ReadFile(path), "IN;PU0,0;PD1016,0;PU1016,0;F228;END;");
}

TEST_F(CutTest, EndWithoutFinalParksAndSendsTheEndString) {
  Record r{{1, "Plotter"}, {5, "YES"}, {10, "40"}, {11, "40"}, {16, "HPGL"}, {24, "10"},
           {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {42, "END;"}, {43, "IN;"}, {45, "PG%p;"}};
  CCutInfo s = PlainSettings();
  // Weeding, feeding and panel lines are all asked for, so their absence from the output shows
  // that passing false to EndJob leaves them out. What remains is the pen-up move to 0,0 and the
  // end string.
  s.m_weed = 1;
  s.m_feedAfterCut = 1;
  s.m_jobRect = RECT{0, 0, 10000, 10000};
  WriteModels({r});
  NDecoupe job(&s, 10000, 1, 1, 1, 0);
  job.m_panelLines = 3;
  const auto path = folder / "test.cut";
  ASSERT_EQ(job.BeginFileJob(path.string(), &s, 10000), 1);
  job.MoveTo(0, 0);
  job.LineTo(10000, 0);
  job.EndJob(&s, false);
  EXPECT_EQ(ReadFile(path), "IN;PU0,0;PD1016,0;PU0,0;END;");
}

class PanelLines : public CutTest, public ::testing::WithParamInterface<const char*> {};

// Makes the same cut twice, with m_panelLines 1 and then 2, and compares where the last line ends.
// A difference would mean that the two lines are scaled or rounded in different ways.
TEST_P(PanelLines, NearAndFarLinesEndTogetherAtAnyStepsPerMillimetre) {
  Record r{{1, "Plotter"}, {5, "YES"}, {10, GetParam()}, {11, GetParam()}, {16, "HPGL"}, {24, "10"},
           {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {42, "END;"}, {43, "IN;"}};
  WriteModels({r});
  // The last pen-down of the end sequence: the panel line's far end.
  auto lineEnd = [&](int which) {
    CCutInfo s = PlainSettings();
    s.m_panel = 101;
    NDecoupe job(&s, 10000, 1, 1, 1, 0);
    job.m_panelLines = which;
    job.m_panelMode = 0;
    const auto path = folder / ("lines" + std::to_string(which) + ".cut");
    EXPECT_EQ(job.BeginFileJob(path.string(), &s, 10000), 1);
    job.MoveTo(0, 0);
    job.LineTo(30000, 0);
    job.EndJob(&s, true);
    const std::string text = ReadFile(path);
    const auto at = text.rfind("PD");
    // EXPECT and not ASSERT, because ASSERT leaves by a plain return and this lambda returns a
    // string.
    EXPECT_NE(at, std::string::npos) << text;
    // Keeps "PD" and x, up to the comma. The y is left out because the two lines lie at different
    // heights.
    return text.substr(at, text.find(',', at) - at);
  };
  EXPECT_EQ(lineEnd(1), lineEnd(2));
}

INSTANTIATE_TEST_SUITE_P(StepsPerMillimetre, PanelLines, ::testing::Values("20", "40", "100"));

TEST_F(CutTest, NoOutputEndWritesNothing) {
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  MemoryDevice* out = AttachMemoryOutput(job);
  job.m_noOutput = 1;
  // Gives the job something it would send, so the empty output is due to m_noOutput.
  job.m_endString = "END;";
  job.EndJob(&s, true);
  EXPECT_EQ(out->bytes, "");
  EXPECT_TRUE(g_port);  // the port stays open
}

}  // namespace
}  // namespace cutting::test::zephra_usb_test

namespace cutting::test::zephra_usb_test {
namespace {

TEST_F(CutTest, RawPrintJobToAnUnknownQueueFailsWithAReason) {
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  auto job = OpenRawPrintJob("pavrino-no-such-queue", "My Document", 5000, &error);
  EXPECT_FALSE(job);
  EXPECT_FALSE(error.empty());
  // A generous bound, meant to catch a call that hangs and not to measure speed.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                             start)
                .count(),
            30);
  EXPECT_FALSE(OpenRawPrintJob("", "My Document", 5000, &error));
}

TEST_F(CutTest, SpoolerJobThatCannotStartWritesNothing) {
  WriteModels({{{1, "APD Cutter"}, {16, "APD"}, {25, "COM1"}, {65, "pavrino-no-such-queue"},
                {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {43, "IN;"}}});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  EXPECT_EQ(job.BeginJob(&s, 10000, 0), 1);
  // The spooler is used although key 25 says COM1; key 65 holds the name of the queue.
  EXPECT_EQ(job.m_useSpooler, 1);
  EXPECT_EQ(job.m_abort, 1);
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().front(), "USB Error");
  EXPECT_FALSE(job.m_lastError.empty());
  // The start returned 1, so the failure reaches the caller through m_abort, m_lastError and this
  // result.
  EXPECT_FALSE(job.EndJob(&s, true));
}

}  // namespace
}  // namespace cutting::test::zephra_usb_test
