// The Brontel cutter's library at the USB boundary: a stand-in device takes
// the place of the libusb calls, keeps every byte it is sent and answers as
// a cutter does; the library and the cut job above it are the program's own.
#include <climits>
#include <cmath>
#include <thread>

#include "cutting/tests/brontel_device.h"
#include "cutting/tests/test_support.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::cutport_test {
namespace {

// A 32-bit number as it goes on the wire.
std::string Le(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
  return s;
}

std::string Header(int code, int a, int b, std::int32_t value) {
  return std::string{static_cast<char>(code), static_cast<char>(a), static_cast<char>(b), '\0'} + Le(value);
}

struct Posted {
  void* window;
  unsigned message;
  int wParam;
  long lParam;
  bool operator==(const Posted&) const = default;
};

class CutportTest : public CutTest {
 protected:
  void SetUp() override {
    CutTest::SetUp();
    SetStringLanguage("en");
    Fresh();
  }
  void TearDown() override {
    bus.reset();
    SetStringLanguage("");
    CutTest::TearDown();
  }
  // A new cutter on the bus and a library that knows nothing yet.
  void Fresh() {
    bus.reset();
    bus = std::make_unique<ScopedBrontel>();
    cutter = bus->cutter;
    WriteUsbList(folder, "GRAPHTEC 0b4d 110a\nBRONTEL 1209 b7e1\n");
    posted.clear();
    BrontelLibrary().SetPoster([this](void* w, unsigned m, int wp, long lp) { posted.push_back({w, m, wp, lp}); });
  }
  // The models: the set-up's Brontel record alone.
  void WriteBrontelModel() {
    const PInformation r = BrontelModelRecord();
    std::filesystem::remove(PlotterFilePath(folder.string()));
    ASSERT_TRUE(WritePlotter(PlotterFilePath(folder.string()), &r));
  }
  // Every handle and every bus context the library took was given back.
  void ExpectAllGivenBack() const {
    EXPECT_EQ(cutter->closes, cutter->opens);
    EXPECT_EQ(cutter->releases, cutter->claims);
    EXPECT_EQ(cutter->exits, cutter->inits);
  }
  std::unique_ptr<ScopedBrontel> bus;
  BrontelDevice* cutter = nullptr;
  std::vector<Posted> posted;
  int window = 0;  // the panel's window, as far as the library knows it
};

TEST_F(CutportTest, OpensTheListedCutterSaysHelloAndLetsItGo) {
  ASSERT_EQ(BrontelLibrary().Open(&window), 0);
  EXPECT_EQ(BrontelLibrary().Connected(), 1);
  EXPECT_EQ(BrontelLibrary().DeviceName(), "1209:b7e1");
  EXPECT_EQ(cutter->claims, 1);
  EXPECT_EQ(Visible(cutter->bytes), Visible(Header(0x40, 0, 0, 1)));
  // The cutter's head speed, then "ready", both to the panel's window.
  EXPECT_EQ(posted, (std::vector<Posted>{{&window, 0x2B17, 12, 300}, {&window, 0x2B10, 0, 0}}));

  BrontelLibrary().Disconnect();
  EXPECT_EQ(BrontelLibrary().Connected(), 0);
  EXPECT_EQ(cutter->Codes(), (std::vector<int>{0x40, 0x46}));
  ExpectAllGivenBack();
}

// Every way the cutter can fail to open: the reason the panel shows, and
// nothing of the bus left held.
TEST_F(CutportTest, ACutterThatCannotBeOpenedSaysWhyAndHoldsNothing) {
  struct Case {
    const char* name;
    std::function<void(BrontelDevice&, const std::filesystem::path&)> make;
    int result;
  };
  const Case cases[] = {
      {"not on the bus", [](BrontelDevice& d, auto&) { d.present = false; }, kCutportNoDevice},
      {"ids not listed", [](BrontelDevice&, const std::filesystem::path& f) { WriteUsbList(f, "GRAPHTEC 0b4d 110a\n"); },
       kCutportNoDevice},
      {"another product", [](BrontelDevice& d, auto&) { d.product = 0xb7e2; }, kCutportNoDevice},
      {"access refused", [](BrontelDevice& d, auto&) { d.openResult = kUsbErrorAccess; }, kCutportAccess},
      {"held by another program", [](BrontelDevice& d, auto&) { d.claimResult = kUsbErrorBusy; }, kCutportBusy},
      {"silent", [](BrontelDevice& d, auto&) { d.answers = false; }, kCutportNoAnswer},
      {"speaks something else", [](BrontelDevice& d, auto&) { d.garbled = true; }, kCutportNoAnswer},
      {"refuses the hello", [](BrontelDevice& d, auto&) { d.refused = {0x40}; }, kCutportNoAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.make(*cutter, folder);
    EXPECT_EQ(BrontelLibrary().Open(&window), c.result);
    EXPECT_EQ(BrontelLibrary().Connected(), 0);
    EXPECT_FALSE(BrontelLibrary().LastError().empty());
    EXPECT_TRUE(std::none_of(posted.begin(), posted.end(), [](const Posted& p) { return p.message == 0x2B10; }));
    ExpectAllGivenBack();
  }
}

// A job cut on the Brontel model: its strokes reach the cutter in 1/1650
// inch steps, axes exchanged, each point the step from the one before; the
// last stroke brings the head home.
TEST_F(CutportTest, AJobsStrokesReachTheCutterAsTheDrawing) {
  WriteBrontelModel();
  ASSERT_EQ(BrontelLibrary().Open(&window), 0);
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  job.m_brontelResolution = 1650;
  ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1);
  // One inch square whose lower corner is one inch along X, two along Y.
  job.MoveTo(10000, 20000);
  job.LineTo(20000, 20000);
  job.LineTo(20000, 30000);
  job.LineTo(10000, 30000);
  job.LineTo(10000, 20000);
  job.EndJob(&s, true);
  EXPECT_EQ(job.m_abort, 0) << job.m_lastError << " | " << (Shown().empty() ? "" : Shown()[0]);

  // The first stroke as bytes: five points, (y, x) each, relative.
  const std::string first = Header(0x41, 0, 0, 5) + Le(3300) + Le(1650) + Le(0) + Le(1650) + Le(1650) + Le(0) +
                            Le(0) + Le(-1650) + Le(-1650) + Le(0);
  EXPECT_EQ(Visible(cutter->bytes.substr(8, first.size())), Visible(first));
  EXPECT_EQ(cutter->Codes(), (std::vector<int>{0x40, 0x41, 0x41}));

  const auto cuts = DecodeCuts(*cutter);
  const std::vector<std::array<long long, 4>> square{
      {1650, 3300, 3300, 3300}, {3300, 3300, 3300, 4950}, {3300, 4950, 1650, 4950}, {1650, 4950, 1650, 3300}};
  ASSERT_GE(cuts.size(), square.size());
  for (size_t i = 0; i < square.size(); ++i) {
    EXPECT_EQ((std::array<long long, 4>{cuts[i].x1, cuts[i].y1, cuts[i].x2, cuts[i].y2}), square[i]) << i;
  }
  // Whatever else is cut has no length: the head's way home.
  for (size_t i = square.size(); i < cuts.size(); ++i)
    EXPECT_TRUE(cuts[i].x1 == cuts[i].x2 && cuts[i].y1 == cuts[i].y2) << i;
  EXPECT_EQ(EndPlace(*cutter), (std::pair<long long, long long>{0, 0}));
}

TEST_F(CutportTest, LongStrokesGoInPacketsOf256PointsThatCarryOn) {
  ASSERT_EQ(BrontelLibrary().Open(&window), 0);
  std::vector<int> pairs;
  for (int i = 0; i < 600; ++i) {
    pairs.push_back(i);
    pairs.push_back(-i);
  }
  BrontelLibrary().SendStroke(pairs.data(), 600);
  const auto strokes = cutter->Taken(0x41);
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_EQ(strokes[0].value, 256);
  EXPECT_EQ(strokes[1].value, 256);
  EXPECT_EQ(strokes[2].value, 88);
  EXPECT_EQ(strokes[0].a, 0);
  EXPECT_EQ(strokes[1].a, 1);
  EXPECT_EQ(strokes[2].a, 1);
  std::vector<int> back;
  for (const auto& s : strokes)
    for (const auto& [x, y] : s.points) {
      back.push_back(x);
      back.push_back(y);
    }
  EXPECT_EQ(back, pairs);
}

TEST_F(CutportTest, CommandRecordsPassAsTheyAreFilledAndOnlyTheCuttersOwnChangesAreTold) {
  ASSERT_EQ(BrontelLibrary().Open(&window), 0);
  posted.clear();
  cutter->bytes.clear();
  // The unused byte goes out as 0 whatever the record holds.
  const unsigned char feed[8] = {4, 1, 1, 0xAA, 0xD2, 0x04, 0, 0};  // value 1234
  BrontelLibrary().Command(&window, feed);
  EXPECT_EQ(Visible(cutter->bytes), Visible(Header(4, 1, 1, 1234)));
  // The program's own pressure is not told back.
  const unsigned char pressure[8] = {1, 0, 0, 0, 83, 0, 0, 0};
  BrontelLibrary().Command(nullptr, pressure);
  EXPECT_EQ(cutter->pressure, 83);
  EXPECT_TRUE(posted.empty());
  // Records coded like the library's own packets are not sent at all.
  cutter->bytes.clear();
  const unsigned char stroke[8] = {0x41, 0, 0, 0, 100, 0, 0, 0};
  BrontelLibrary().Command(&window, stroke);
  EXPECT_TRUE(cutter->bytes.empty());
  EXPECT_NE(BrontelLibrary().LastError().find("0x40"), std::string::npos);
  EXPECT_EQ(BrontelLibrary().Connected(), 1);
  // The cutter's own changes, told at the next status.
  cutter->pressure = 90;
  cutter->headSpeed = 450;
  EXPECT_TRUE(BrontelLibrary().Poll());
  EXPECT_EQ(posted, (std::vector<Posted>{{&window, 0x2B17, 12, 450}, {&window, 0x2B17, 14, 90}}));
  // A code the cutter does not know is refused; the cutter stays.
  cutter->refused = {9};
  const unsigned char unknown[8] = {9, 0, 0, 0, 0, 0, 0, 0};
  BrontelLibrary().Command(&window, unknown);
  EXPECT_NE(BrontelLibrary().LastError().find("0x09"), std::string::npos);
  EXPECT_EQ(BrontelLibrary().Connected(), 1);
}

// The cutter is done once it has cut every stroke; a paused cutter is not
// done until it is resumed and has cut them.
TEST_F(CutportTest, FinishedOnlyOnceTheCutterHasCutEverythingAndNotWhilePaused) {
  ASSERT_EQ(BrontelLibrary().Open(&window), 0);
  posted.clear();
  EXPECT_EQ(BrontelLibrary().Finished(), 1);  // nothing sent yet
  const int stroke[] = {0, 0, 100, 0};
  BrontelLibrary().SendStroke(stroke, 2);
  EXPECT_EQ(posted, (std::vector<Posted>{{&window, 0x2B15, 0, 1}}));
  BrontelLibrary().EndStrokes();
  BrontelLibrary().Pause(&window);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(BrontelLibrary().Finished(), 0) << i;
  BrontelLibrary().Resume(&window);
  std::vector<int> answers;
  for (int i = 0; i < 4; ++i) answers.push_back(BrontelLibrary().Finished());
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(posted.back(), (Posted{&window, 0x2B16, 0, 0}));
  EXPECT_EQ(cutter->Codes(), (std::vector<int>{0x40, 0x41, 0x42, 0x44, 0x45}));
}

TEST_F(CutportTest, ABusyCutterIsAskedAgainUntilItTakesThePacketOrTheTimeLimitPasses) {
  std::vector<int> pauses;
  CutEnv().sleep = [&pauses](int ms) { pauses.push_back(ms); };
  ASSERT_EQ(BrontelLibrary().Open(&window), 0);
  cutter->busyAnswers = 3;
  cutter->bytes.clear();
  const unsigned char feed[8] = {5, 1, 1, 0, 10, 0, 0, 0};
  BrontelLibrary().Command(&window, feed);
  EXPECT_EQ(Visible(cutter->bytes), Visible(Header(5, 1, 1, 10) + Header(5, 1, 1, 10) + Header(5, 1, 1, 10) +
                                            Header(5, 1, 1, 10)));
  EXPECT_EQ(cutter->Taken(5).size(), 1u);
  EXPECT_EQ(pauses, (std::vector<int>{50, 50, 50}));

  // Busy for good: given up after the time limit, the cutter let go.
  CutEnv().deviceTimeoutMs = 120;
  CutEnv().sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  cutter->busyAnswers = 1 << 30;
  const auto start = std::chrono::steady_clock::now();
  BrontelLibrary().Command(&window, feed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(BrontelLibrary().Connected(), 0);
  EXPECT_NE(BrontelLibrary().LastError().find("busy"), std::string::npos);
  ExpectAllGivenBack();
}

// The cable pulled in the middle of a job: the job stops at that stroke,
// says so once and sends nothing more; the cutter's handle is given back.
TEST_F(CutportTest, ACutterPulledOutMidJobStopsTheJobOnceAndSaysWhy) {
  WriteBrontelModel();
  ASSERT_EQ(BrontelLibrary().Open(&window), 0);
  cutter->takesPackets = 2;  // two strokes, then nothing
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1);
  for (int i = 0; i < 6; ++i) {
    job.MoveTo(i * 20000, 0);
    job.LineTo(i * 20000 + 10000, 0);
  }
  job.EndJob(&s, true);
  EXPECT_EQ(job.m_abort, 1);
  EXPECT_EQ(cutter->Taken(0x41).size(), 2u);
  EXPECT_EQ(BrontelLibrary().Connected(), 0);
  ASSERT_EQ(Shown().size(), 1u);
  std::string expected = LoadStringId(98964).GetString();
  expected.replace(expected.find("%2"), 2, job.m_lastError);
  EXPECT_EQ(Shown()[0], expected);
  EXPECT_NE(job.m_lastError.find("disconnected"), std::string::npos) << job.m_lastError;
  ExpectAllGivenBack();
}

// A job on the Brontel model with no cutter open sends nothing and says so.
TEST_F(CutportTest, AJobWithNoCutterOpenStopsAtItsFirstStroke) {
  WriteBrontelModel();
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1);
  job.MoveTo(0, 0);
  job.LineTo(10000, 0);
  job.MoveTo(20000, 0);
  job.LineTo(30000, 0);
  job.EndJob(&s, true);
  EXPECT_EQ(job.m_abort, 1);
  EXPECT_TRUE(cutter->bytes.empty());
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_NE(job.m_lastError.find("not connected"), std::string::npos);
}

TEST_F(CutportTest, LengthsBecomeStepsOf1650PerInch) {
  struct Case {
    double length;
    int flag;
    int steps;
  };
  const Case cases[] = {{25.4, 1, 1650},   {1.0, 0, 1650},     {50.8, 1, 3300},       {0.0, 1, 0},
                        {-5.0, 1, 0},      {NAN, 1, 0},        {1e12, 1, INT_MAX},    {0.1, 1, 6},
                        {2.5, 0, 4125}};
  for (const Case& c : cases)
    EXPECT_EQ(BrontelLibrary().LengthValue(c.length, c.flag), c.steps) << c.length << " " << c.flag;
}

TEST_F(CutportTest, TheSetUpsBrontelRecordIsFoundOnlyWithItsCutterOnTheBus) {
  EXPECT_TRUE(BrontelLibrary().DevicePresent());
  cutter->present = false;
  EXPECT_FALSE(BrontelLibrary().DevicePresent());
  cutter->present = true;
  WriteUsbList(folder, "SUMMA 099f 0100\n");
  EXPECT_FALSE(BrontelLibrary().DevicePresent());
  ExpectAllGivenBack();

  // The record makes a Brontel job, relative, with nothing opened on a port.
  WriteBrontelModel();
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1);
  EXPECT_EQ(job.m_abort, 0);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(job.m_isBrontel, 1);
  EXPECT_EQ(job.m_relativeMoves, 1);
  EXPECT_EQ(g_port, nullptr);
  job.EndJob(&s, true);
}

}  // namespace
}  // namespace cutting::test::cutport_test

namespace cutting::test::cutport_test {
namespace {

// The program's own bus: whatever is plugged in here is listed, and a
// device that is not there is not opened.
TEST(UsbBus, TheRealBusListsWhatIsThereAndOpensNothingElse) {
  UsbLink bus;
  EXPECT_EQ(UsbLink::Describe(kUsbErrorAccess), "access denied");
  const int init = bus.Init();
  if (init != kUsbOk) GTEST_SKIP() << "no USB here: " << UsbLink::Describe(init);
  std::vector<UsbDevice> devices;
  EXPECT_EQ(bus.ListDevices(&devices), kUsbOk);
  for (const UsbDevice& d : devices) {
    EXPECT_GE(d.vendor, 0);
    EXPECT_LE(d.vendor, 0xFFFF);
    EXPECT_GE(d.bus, 0);
  }
  UsbDeviceHandle handle = &bus;
  EXPECT_EQ(bus.Open({0x1209, 0xb7e1, 250, 250}, &handle), kUsbErrorNoDevice);
  EXPECT_EQ(handle, nullptr);
  // Counted: the context stays for the second user.
  EXPECT_EQ(bus.Init(), kUsbOk);
  bus.Exit();
  EXPECT_EQ(bus.ListDevices(&devices), kUsbOk);
  bus.Exit();
  EXPECT_EQ(bus.ListDevices(&devices), kUsbErrorInvalidParam);
}

// The shipped device list names a Brontel cutter, by an id that the
// system's USB id list gives to no other device (so no other device is
// taken for the cutter).
TEST(BrontelUsbId, TheShippedIdIsListedAndBelongsToNoKnownDevice) {
  const std::string data = std::string(PAVRINO_SOURCE_DIR) + "/data";
  const std::vector<UsbId> ids = UsbIdsFor(data, "BRONTEL");
  ASSERT_EQ(ids.size(), 1u);
  const std::filesystem::path known = "/usr/share/misc/usb.ids";
  if (!std::filesystem::exists(known)) GTEST_SKIP() << "usb.ids is not installed";
  std::ifstream in(known);
  std::string line;
  bool inVendor = false;
  int products = 0;
  char vendor[8], product[8];
  std::snprintf(vendor, sizeof vendor, "%04x", ids[0].vendor);
  std::snprintf(product, sizeof product, "%04x", ids[0].product);
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != '\t') {
      if (inVendor) break;
      inVendor = line.rfind(vendor, 0) == 0;
      continue;
    }
    if (!inVendor || line.size() < 5 || line[1] == '\t') continue;
    ++products;
    EXPECT_NE(line.substr(1, 4), product) << line;
  }
  // The vendor is there, with products of its own: the list was read.
  EXPECT_GT(products, 10);
}

}  // namespace
}  // namespace cutting::test::cutport_test
