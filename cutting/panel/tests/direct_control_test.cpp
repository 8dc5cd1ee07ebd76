// Direct control of the cutter from the panel: the jog buttons of the
// families (over a pseudo-terminal) and of the Graphtec cutters (on a USB
// double), the scroll bars, the pressure and speed sliders, the page feed,
// the speed limits and the orientation commands.
#include <algorithm>
#include <array>
#include <deque>
#include <cstring>
#include <cstdint>
#include <chrono>

#include "cutting/engine/output_device.h"
#include "cutting/engine/usb_cutters.h"
#include "cutting/panel/color_cut.h"
#include "cutting/tests/brontel_device.h"
#include "cutting/tests/serial_pty.h"
#include "cutting/tests/test_support.h"
#include "document/doc.h"
#include "elements/shapes/registre.h"
#include "path/path.h"

namespace cutting::test {
namespace {

// The Graphtec USB pipes: every opening and every write recorded; the read
// pipe answers with the scripted replies.
struct UsbLog {
  std::vector<std::string> writes;
  int opened = 0;
  std::deque<std::string> replies;
};

class RecordingPipe : public OutputDevice {
 public:
  RecordingPipe(UsbLog* log, bool read) : log_(log), read_(read) {}
  bool Write(const void* data, size_t size, std::string*) override {
    log_->writes.emplace_back(static_cast<const char*>(data), size);
    return true;
  }
  bool Read(void* buffer, size_t max, size_t* got, std::string* error) override {
    *got = 0;
    if (!read_ || log_->replies.empty()) {
      if (error) *error = "nothing to read";
      return false;
    }
    const std::string r = log_->replies.front().substr(0, max);
    log_->replies.pop_front();
    std::copy(r.begin(), r.end(), static_cast<char*>(buffer));
    *got = r.size();
    return true;
  }
  std::string Describe() const override { return "recording pipe"; }

 private:
  UsbLog* log_;
  bool read_;
};

class RecordingUsb : public UsbBackend {
 public:
  explicit RecordingUsb(UsbLog* log) : log_(log) {}
  bool GraphtecLibraryPresent(const std::string&) override { return present; }
  std::unique_ptr<OutputDevice> GraphtecOpenUsb(const std::string&, int, int b, int) override {
    if (b == 0) ++log_->opened;
    if (!connected) return nullptr;
    return std::make_unique<RecordingPipe>(log_, b == 1);
  }
  bool present = true;
  bool connected = true;

 private:
  UsbLog* log_;
};

Record Model(const char* family, const std::string& port) {
  // No start or end strings: what reaches the line is the command alone.
  return {{1, "Cutter"}, {10, "40"}, {11, "40"}, {16, family}, {24, "10"}, {25, port}, {26, "9600"},
          {27, "8"},     {29, "1"},  {30, "NONE"}, {40, "PU%x,%y;"}, {41, "PD%x,%y;"}};
}

const std::string kEtx(1, '\x03');

class DirectControlTest : public CutTest {
 protected:
  // Family cutters on the serial line, the others on USB.
  std::unique_ptr<CColorCut> Panel(const char* family) {
    PInformation record;
    record[16] = family;
    const FamilySetup f = SetupForFamily(record);
    const bool familyCutter = f.isSorvicGroup || f.isCreativePro || f.isDrovast || f.isRedsail || f.isMinicut;
    const bool serial = familyCutter || std::string(family) == "BRONTEL" || std::string(family) == "JAGUARIII";
    WriteModels({Model(family, serial ? "COM1" : "USB")});
    CutEnv().portDevices["COM1"] = pty.path;
    WriteUsbList(folder, "BRONTEL 1209 b7e1\n");  // where a Brontel cutter is looked for
    CutEnv().deviceTimeoutMs = 2000;
    auto p = std::make_unique<CColorCut>(&doc);
    EXPECT_TRUE(p->OnInitDialog());
    // What the opening sent (the orientation) is checked on its own.
    opening = usb.writes;
    usb.writes.clear();
    usb.opened = 0;
    return p;
  }
  // What the family's job start puts on the line before a command sent
  // with the Minicut start-up skipped.
  std::string Start(CColorCut& panel) {
    CutEnv().WriteProfileInt("Cut", "SkipMini", 1);
    panel.SendDirect("");
    CutEnv().WriteProfileInt("Cut", "SkipMini", 0);
    return pty.Take();
  }
  RecordingUsb* InstallUsb() {
    auto b = std::make_unique<RecordingUsb>(&usb);
    RecordingUsb* raw = b.get();
    SetUsbBackend(std::move(b));
    return raw;
  }
  SDoc doc;
  SerialPty pty;
  UsbLog usb;
  std::vector<std::string> opening;
};

TEST_F(DirectControlTest, AFamilyJogStepsAtPressAndAgainAtAnUnmarkedReleaseAndKeepsItsTotals) {
  ASSERT_FALSE(pty.path.empty());
  const std::string up = "IN;LT;SP1;\r\nPU;PR0,200;", down = "IN;LT;SP1;\r\nPU;PR0,-200;";
  struct Row {
    const char* family;
    std::string plusY, minusY;
  } rows[] = {
      {"REFINE", up, down},
      {"CREATIVEPRO", up, down},
      {"REDSAIL", "PU;PR0,200;!PG; ", "PU;PR0,-200;!PG; "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.family);
    auto panel = Panel(r.family);
    const std::string start = Start(*panel);
    int held = 0;
    // Below the start the head does not go (Sorvic group), or the total
    // stays at zero (Redsail).
    panel->OnJogMinusY(held);
    panel->OnJogMinusY(held);
    const std::string first = pty.Take();
    EXPECT_EQ(panel->m_jogTotalY, 0);
    if (std::string(r.family) == "REDSAIL") {
      EXPECT_EQ(first, start + r.minusY);
    } else {
      EXPECT_EQ(first, "");
    }
    // Up leaves the button unmarked: the press and the release each take
    // a step.
    panel->OnJogPlusY(held);
    EXPECT_EQ(held, 0);
    panel->OnJogPlusY(held);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(pty.Take(), start + r.plusY + start + r.plusY);
    EXPECT_EQ(panel->m_jogTotalY, 400);
    // Down marks it: its release only clears the mark.
    panel->OnJogMinusY(held);
    EXPECT_EQ(held, 1);
    panel->OnJogMinusY(held);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(pty.Take(), start + r.minusY);
    EXPECT_EQ(panel->m_jogTotalY, 200);
    // The line was bracketed by "SkipMini".
    EXPECT_EQ(CutEnv().ProfileInt("Cut", "SkipMini", -1), 0);
  }
}

TEST_F(DirectControlTest, SideJogsScrollBarsAndPageFeedSendTheirFamilyCommands) {
  ASSERT_FALSE(pty.path.empty());
  auto refine = Panel("REFINE");
  std::string start = Start(*refine);
  int held = 0;
  refine->OnJogMinusX(held);  // nothing below the start
  refine->OnJogMinusX(held);
  refine->OnJogPlusX(held);
  refine->OnJogPlusX(held);
  EXPECT_EQ(pty.Take(), start + "IN;LT;SP1;\r\nPU;PR200,0;" + start + "IN;LT;SP1;\r\nPU;PR200,0;");
  EXPECT_EQ(refine->m_jogTotalX, 400);
  refine->OnJogMinusX(held);
  refine->OnJogMinusX(held);
  EXPECT_EQ(pty.Take(), start + "IN;LT;SP1;\r\nPU;PR-200,0;" + start + "IN;LT;SP1;\r\nPU;PR-200,0;");
  EXPECT_EQ(refine->m_jogTotalX, 0);
  refine->OnHScroll(CColorCut::kLineBack);
  EXPECT_EQ(pty.Take(), start + "PU0,200;PG; ");
  refine->OnHScroll(CColorCut::kLineForward);
  refine->OnVScroll(CColorCut::kLineBack);
  EXPECT_EQ(pty.Take(), "");
  refine->OnPageFeed();
  EXPECT_EQ(pty.Take(), start + "IN;PU14224,0;PU;PG;");

  auto minicut = Panel("MINICUT");
  start = Start(*minicut);
  const std::string step = ";:H A L0 ECN U V10 U";
  minicut->OnJogPlusY(held);
  minicut->OnJogPlusY(held);
  EXPECT_EQ(pty.Take(), start + step + "500,0 U F @ " + start + step + "500,0 U F @ ");
  EXPECT_EQ(minicut->m_jogTotalX, 1000);
  // The vertical bar moves the media back and forward, not twice the same way.
  minicut->OnVScroll(CColorCut::kLineBack);
  EXPECT_EQ(pty.Take(), start + step + "500,0 U F @ ");
  minicut->OnVScroll(CColorCut::kPageForward);
  EXPECT_EQ(pty.Take(), start + step + "-500,0 U F @ ");
  minicut->OnHScroll(CColorCut::kLineBack);
  minicut->OnHScroll(CColorCut::kLineForward);
  EXPECT_EQ(pty.Take(), start + step + "0,500 U F @ " + start + step + "0,-500 U F @ ");
  minicut->OnPageFeed();
  EXPECT_EQ(pty.Take(), start + step + "14224,0 U F @ ");

  auto redsail = Panel("REDSAIL");
  start = Start(*redsail);
  redsail->OnJogPlusX(held);
  redsail->OnJogPlusX(held);
  redsail->OnJogMinusX(held);
  redsail->OnJogMinusX(held);
  redsail->OnHScroll(CColorCut::kLineBack);
  redsail->OnPageFeed();
  // Right marks the button; left takes its step at the press and again at
  // the release.
  EXPECT_EQ(pty.Take(), start + "PU-200,0;!PG; " + start + "PU200,0;!PG; " + start + "PU200,0;!PG; " + start +
                            "PU0,200;!PG; " + start + "IN;PU14224,0;PU;!PG;");
  EXPECT_EQ(redsail->m_jogTotalX, 200);
}

TEST_F(DirectControlTest, GraphtecJogsHoldTheHeadFromPressToRelease) {
  struct Row {
    const char* family;
    void (CColorCut::*jog)(int&);
    std::string start, stop;
  } rows[] = {
      {"HPGL", &CColorCut::OnJogPlusY, std::string("\x1B\0\x08", 3), std::string("\x1B\0\0", 3)},
      {"HPGL", &CColorCut::OnJogMinusY, std::string("\x1B\0\x04", 3), std::string("\x1B\0\0", 3)},
      {"HPGL", &CColorCut::OnJogPlusX, std::string("\x1B\0\x01", 3), std::string("\x1B\0\0", 3)},
      {"HPGL", &CColorCut::OnJogMinusX, std::string("\x1B\0\x02", 3), std::string("\x1B\0\0", 3)},
      {"GLGRAPHTECPRO", &CColorCut::OnJogPlusY, "\x1B.C21;4:", "\x1B.C21;0:"},
      {"GLGRAPHTECPRO", &CColorCut::OnJogMinusY, "\x1B.C21;8:", "\x1B.C21;0:"},
      {"GLGRAPHTECPRO1", &CColorCut::OnJogPlusX, "\x1B.C21;1:", "\x1B.C21;0:"},
      {"GLGRAPHTECPRO1", &CColorCut::OnJogMinusX, "\x1B.C21;2:", "\x1B.C21;0:"},
  };
  InstallUsb();
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.family) + " " + Visible(r.start));
    auto panel = Panel(r.family);
    usb.writes.clear();
    int held = 0;
    (panel.get()->*r.jog)(held);
    EXPECT_EQ(held, 1);
    EXPECT_TRUE(panel->UsbOpen());
    ASSERT_EQ(usb.writes.size(), 1u);
    EXPECT_EQ(usb.writes[0], r.start);
    (panel.get()->*r.jog)(held);
    EXPECT_EQ(held, 0);
    EXPECT_FALSE(panel->UsbOpen());
    ASSERT_EQ(usb.writes.size(), 2u);
    EXPECT_EQ(usb.writes[1], r.stop);
    EXPECT_EQ(pty.Take(), "");  // nothing on the serial line
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(DirectControlTest, AGraphtecJogWithoutTheUsbLibraryOrCutterSaysSoOnce) {
  RecordingUsb* backend = InstallUsb();
  auto panel = Panel("HPGL");
  struct Row {
    void (CColorCut::*jog)(int&);
    bool library;
    std::string message;
  } rows[] = {
      {&CColorCut::OnJogPlusY, false, "Plotter usb Error GITKUSBP.DLL not found"},
      {&CColorCut::OnJogMinusY, false, "usb Error " + panel->m_graphtecDllPath + "not found"},
      {&CColorCut::OnJogPlusX, true, "Plotter usb Error "},
      {&CColorCut::OnJogMinusX, true, "Plotter usb Error "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    backend->present = r.library;
    backend->connected = false;
    messages.Clear();
    int held = 0;
    (panel.get()->*r.jog)(held);
    (panel.get()->*r.jog)(held);
    EXPECT_EQ(held, 0);
    EXPECT_FALSE(panel->UsbOpen());
    EXPECT_EQ(Shown(), std::vector<std::string>{r.message}) << "the release tries again";
  }
  EXPECT_TRUE(usb.writes.empty());
}

TEST_F(DirectControlTest, SlidersSendPressureAndSpeedAndKeepThemInTheMediaRow) {
  InstallUsb();
  struct Row {
    const char* family;
    int pressure, speed;
    std::string pressureBytes, speedBytes;
  } rows[] = {
      {"HPGL", 12, 5, "FX12,0" + kEtx, "!5" + kEtx + kEtx},
      {"GLGRAPHTECPRO", 20, 33, "TC3,20,0" + kEtx, "TC1,330" + kEtx},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.family);
    auto panel = Panel(r.family);
    panel->SelectMedia(2);
    usb.writes.clear();
    panel->OnPressureReleased(r.pressure);
    panel->OnSpeedReleased(r.speed);
    EXPECT_EQ(usb.writes, (std::vector<std::string>{r.pressureBytes, r.speedBytes}));
    EXPECT_EQ(panel->MediaSets()[2].pressure, r.pressure);
    EXPECT_EQ(panel->MediaSets()[2].speed, r.speed);
    EXPECT_EQ(CutEnv().ProfileInt("Cut", "PressionGraphtec", 0), r.pressure);
    EXPECT_EQ(CutEnv().ProfileInt("Cut", "SpeedGraphtec", 0), r.speed);
    // The media file holds the new values.
    std::vector<MediaSet> stored;
    std::string error;
    ASSERT_EQ(ReadMediaFile(panel->MediaPath(), &stored, &error), MediaRead::ok) << error;
    EXPECT_EQ(stored[2].pressure, r.pressure);
    EXPECT_EQ(stored[2].speed, r.speed);
  }
  // A family cutter: nothing on USB, the value shows in the step edit.
  auto sorvic = Panel("SORVIC");
  usb.writes.clear();
  sorvic->OnPressureReleased(250);
  EXPECT_DOUBLE_EQ(sorvic->m_zStep, 250);
  EXPECT_TRUE(usb.writes.empty());
}

TEST_F(DirectControlTest, ForceAndSpeedAtTheStartOfACutAndTheKnifeOffsetReachTheJob) {
  InstallUsb();
  auto panel = Panel("HPGL");
  panel->m_pressurePos = 9;
  panel->m_speedPos = 12;  // above the standard set's 10
  panel->m_knifeOffset = 27;
  panel->SendForceAndSpeed();
  EXPECT_EQ(usb.writes, (std::vector<std::string>{"FX9,0" + kEtx, "FX9,0" + kEtx + "!10" + kEtx + kEtx}));
  EXPECT_EQ(panel->m_jobKnifeOffset, 27);

  auto pro = Panel("GLGRAPHTECPRO");
  usb.writes.clear();
  pro->m_pressurePos = 7;
  pro->m_speedPos = 30;
  pro->SendForceAndSpeed();
  EXPECT_EQ(usb.writes, (std::vector<std::string>{"TC3,7,0" + kEtx, "TC3,7,0" + kEtx + "TC1,300" + kEtx}));

  auto family = Panel("DROVAST");
  usb.writes.clear();
  family->SendForceAndSpeed();
  EXPECT_TRUE(usb.writes.empty());
  EXPECT_EQ(usb.opened, 0);
  // A Graphtec-group cutter on a serial line takes them in the job.
  WriteModels({Model("HPGL", "COM1")});
  CColorCut serial(&doc);
  ASSERT_TRUE(serial.OnInitDialog());
  serial.SendForceAndSpeed();
  serial.OnPressureReleased(4);
  serial.ApplyCutterOrientation(false);
  EXPECT_TRUE(usb.writes.empty());
  EXPECT_EQ(usb.opened, 0);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(DirectControlTest, SpeedLimitsAndOrientationOfEachFamily) {
  InstallUsb();
  struct Clamp {
    const char* family;
    int in, out;
  } clamps[] = {{"GLGRAPHTECPRO", 40, 40}, {"GLGRAPHTECPRO", 41, 5}, {"HPGL", 10, 10}, {"HPGL", 11, 5},
                {"MINICUT", 8, 8},        {"MINICUT", 9, 5},        {"REDSAIL", 400, 400}, {"SORVIC", 11, 5}};
  for (const Clamp& c : clamps) {
    auto panel = Panel(c.family);
    int speed = c.in;
    panel->ClampSpeed(speed);
    EXPECT_EQ(speed, c.out) << c.family << " " << c.in;
  }
  struct Orientation {
    const char* family;
    bool landscape;
    std::string bytes;
    int picture;
  } rows[] = {
      {"GLGRAPHTECPRO", true, "TC21,0" + kEtx + kEtx, 70}, {"GLGRAPHTECPRO", false, "TC21,1" + kEtx + kEtx, 4877},
      {"HPGL", true, "FN0" + kEtx + kEtx, 70},             {"HPGL", false, "FN1" + kEtx + kEtx, 4877},
      {"DROVAST", true, "", 61495},                        {"SORVIC", false, "", 3792},
      {"CREATIVEPRO", false, "", 13},                      {"REDSAIL", false, "", 3101},
      {"MINICUT", false, "", 4966},
  };
  // Opening a standard Graphtec panel on USB tells the cutter its
  // orientation; the Pro set is told nothing at the opening.
  auto hpgl = Panel("HPGL");
  EXPECT_EQ(opening, std::vector<std::string>{"FN1" + kEtx + kEtx});
  auto pro = Panel("GLGRAPHTECPRO");
  EXPECT_TRUE(opening.empty());
  for (const Orientation& r : rows) {
    SCOPED_TRACE(std::string(r.family) + (r.landscape ? " landscape" : " portrait"));
    auto panel = Panel(r.family);
    panel->m_materialWidth = 30;
    usb.writes.clear();
    panel->ApplyCutterOrientation(r.landscape);
    EXPECT_EQ(panel->m_bmpCutter, r.picture);
    if (r.bytes.empty()) {
      EXPECT_TRUE(usb.writes.empty());
    } else {
      EXPECT_EQ(usb.writes, std::vector<std::string>{r.bytes});
      EXPECT_DOUBLE_EQ(panel->m_materialWidth, r.landscape ? 30.0 : 12.0);
    }
  }
}

// The Brontel cutter on the bus: pause and resume go to it, and what it
// posts to the panel is taken (its pressure shown on the panel's scale).
TEST_F(DirectControlTest, BrontelPauseAndStatusMessages) {
  ScopedBrontel bus;
  auto panel = Panel("BRONTEL");
  ASSERT_TRUE(panel->CutportReady());
  EXPECT_TRUE(panel->TogglePause());
  EXPECT_FALSE(panel->TogglePause());
  EXPECT_EQ(bus.cutter->Codes(), (std::vector<int>{0x40, 0x01, 0x44, 0x45}));
  EXPECT_EQ(panel->OnCutportMessage(0x2B17, 12, 77), 1);
  EXPECT_EQ(panel->m_headSpeed, 77);
  panel->OnCutportMessage(0x2B17, 14, 100);
  EXPECT_DOUBLE_EQ(panel->m_zStep, 600);
  panel->OnCutportStatus(3, 5);
  EXPECT_DOUBLE_EQ(panel->m_zStep, 600);
  for (unsigned notice : {0x2B10u, 0x2B15u, 0x2B16u}) EXPECT_EQ(panel->OnCutportMessage(notice, 0, 0), 1) << notice;
  EXPECT_EQ(panel->OnCutportMessage(0x2B11, 0, 0), 0);
  EXPECT_TRUE(panel->OnCancel());
  EXPECT_EQ(bus.cutter->Codes().back(), 0x46);

  // While the panel waits it asks the cutter how it is; a cutter pulled
  // out is said once, and the panel no longer counts on it.
  panel = Panel("BRONTEL");
  ASSERT_TRUE(panel->CutportReady());
  const size_t asked = bus.cutter->Taken(0x43).size();
  panel->PollCutter();
  EXPECT_EQ(bus.cutter->Taken(0x43).size(), asked + 1);
  EXPECT_TRUE(Shown().empty());
  bus.cutter->unplugged = true;
  panel->PollCutter();
  panel->PollCutter();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].rfind("USB 1209:b7e1", 0), 0u) << Shown()[0];
  EXPECT_NE(Shown()[0].find("disconnected"), std::string::npos) << Shown()[0];
  EXPECT_FALSE(panel->CutportReady());
  EXPECT_EQ(bus.cutter->closes, bus.cutter->opens);
  EXPECT_TRUE(panel->OnCancel());
}

namespace {

// A rectangle path of the drawing, from its lower left corner.
EPath* Box(int x, int y, int w, int h) {
  auto* p = new EPath();
  p->m_points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

}  // namespace

// A run on a Brontel cutter ends its strokes, waits until the cutter is
// done and then feeds the job's length out; a cutter that never says it is
// done is waited for no longer than the device time limit and not fed; a
// cutter pulled out during the wait ends it at once, said. The alignment
// check runs the job's length out and back.
TEST_F(DirectControlTest, ABrontelRunEndsItsStrokesWaitsForTheCutterAndFeeds) {
  struct Case {
    const char* name;
    int pollsToCut;  // -1: never done
    bool pulledOut;
    bool fed;
  };
  for (const Case c : {Case{"done", 3, false, true}, Case{"never done", -1, false, false},
                       Case{"pulled out", -1, true, false}}) {
    SCOPED_TRACE(c.name);
    ScopedBrontel bus;
    BrontelDevice& cutter = *bus.cutter;
    cutter.pollsToCut = c.pollsToCut < 0 ? 1 << 30 : c.pollsToCut;
    doc.m_elements.clear();
    doc.m_elements.push_back(Box(0, 0, 20000, 10000));  // 50.8 mm long: 3300 steps
    auto panel = Panel("BRONTEL");
    ASSERT_TRUE(panel->CutportReady());
    ASSERT_EQ(cutter.Codes(), (std::vector<int>{0x40, 0x01}));  // the Z step at set-up
    cutter.packets.clear();
    messages.Clear();
    panel->m_feedAfter = 1;
    CutEnv().deviceTimeoutMs = 1000;
    if (c.pulledOut) {
      // The cable goes once the job's strokes and its end are sent.
      panel->WindowHooks().pump = [&cutter](bool) {
        if (!cutter.Taken(0x42).empty()) cutter.unplugged = true;
      };
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(panel->OnOK(), CColorCut::RunResult::sent);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5));
    if (c.pulledOut) {
      EXPECT_LT(took, std::chrono::milliseconds(900));
    }
    const auto codes = cutter.Codes();
    EXPECT_GE(std::count(codes.begin(), codes.end(), 0x41), 1);
    EXPECT_EQ(cutter.Taken(0x42).size(), 1u);
    std::vector<std::array<int, 4>> records;  // code, a, b, value of the records after the strokes
    for (const auto& p : cutter.packets)
      if (p.code < 0x40) records.push_back({p.code, p.a, p.b, p.value});
    if (c.fed) {
      EXPECT_EQ(records, (std::vector<std::array<int, 4>>{{4, 1, 1, 3300}, {5, 1, 1, 3300}}));
      EXPECT_TRUE(Shown().empty());
    } else {
      EXPECT_TRUE(records.empty());
    }
    if (c.pulledOut) {
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_NE(Shown()[0].find("disconnected"), std::string::npos) << Shown()[0];
      EXPECT_FALSE(panel->CutportReady());
    } else if (c.fed) {
      cutter.packets.clear();
      EXPECT_EQ(panel->OnTestCut(), CColorCut::RunResult::sent);
      EXPECT_EQ(cutter.Codes(), (std::vector<int>{4, 4}));
      EXPECT_EQ(cutter.Taken(4)[0].b, 1);
      EXPECT_EQ(cutter.Taken(4)[1].b, 0);
      EXPECT_EQ(cutter.Taken(4)[1].value, 3300);
    }
    EXPECT_TRUE(panel->OnCancel());
    panel.reset();
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }
}

TEST_F(DirectControlTest, TheJaguarOriginAndMicroAdjustmentGoToTheCutter) {
  ASSERT_FALSE(pty.path.empty());
  EXPECT_EQ(CColorCut::AasOriginCommand(2500, 5000), "\x1B.D1;508;254:");  // half an inch is 508/40 mm
  EXPECT_EQ(CColorCut::AasOriginCommand(0, 0), "\x1B.D1;0;0:");
  auto panel = Panel("JAGUARIII");
  const std::string start = Start(*panel);
  EXPECT_EQ(panel->SendRegistrationOrigin(10000, 20000, 2.7, -1.2), CColorCut::RunResult::sent);
  EXPECT_EQ(pty.Take(), start + "\x1B.D1;2032;1016:");
  EXPECT_EQ(panel->m_microX, 2);
  EXPECT_EQ(panel->m_microY, -1);
  EXPECT_EQ(CutEnv().ProfileInt("Cut", "MicroX", 0), 2);
  EXPECT_EQ(CutEnv().ProfileInt("Cut", "MicroY", 0), -1);
}

// A Jaguar panel starts with the micro-adjustment of its last registration
// and, when the drawing has registration marks, asks whether they align the
// job; other cutters and drawings without marks are not asked.
TEST_F(DirectControlTest, AJaguarPanelTakesItsMicroAdjustmentAndAsksToUseTheDrawingsMarks) {
  struct Case {
    const char* family;
    int marks;
    int answer;
    bool asked;
    int useRegistration, useWeed;
  };
  const Case cases[] = {{"JAGUARIII", 4, IDYES, true, 1, 0},
                        {"JAGUARIII", 4, IDNO, true, 0, 1},
                        {"JAGUARIII", 0, IDYES, false, 0, 1},
                        {"HPGL", 4, IDYES, false, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " with " + std::to_string(c.marks) + " marks");
    SDoc::DeleteListObjects(doc.m_elements);
    for (int k = 0; k < c.marks; ++k) {
      auto* m = new CRegistre();
      m->m_heightInches = 5;
      m->m_widthInches = 7;
      doc.m_elements.push_back(m);
    }
    CutEnv().WriteProfileInt("Cut", "MicroX", 7);
    CutEnv().WriteProfileInt("Cut", "MicroY", -3);
    CutEnv().WriteProfileInt("Cut", "UseWeed", 1);
    messages.Clear();
    messages.Answer(c.answer);
    auto panel = Panel(c.family);
    int questions = 0;
    for (const auto& m : messages.Messages())
      if ((m.type & 0xF) == MB_YESNO && std::string(m.text.GetString()).find("alignment") != std::string::npos)
        ++questions;
    EXPECT_EQ(questions, c.asked ? 1 : 0);
    EXPECT_EQ(panel->m_useRegistration, c.useRegistration);
    EXPECT_EQ(CutEnv().ProfileInt("Cut", "UseWeed", -1), c.useWeed);
    const bool jaguar = std::string(c.family) == "JAGUARIII";
    EXPECT_EQ(panel->m_microX, jaguar ? 7 : 0);
    EXPECT_EQ(panel->m_microY, jaguar ? -3 : 0);
  }
  SDoc::DeleteListObjects(doc.m_elements);
}

TEST_F(DirectControlTest, RegistrationMarksOfTheDrawingAgreeOrAreNotUsed) {
  auto mark = [](double h, double w) {
    auto* m = new CRegistre();
    m->m_heightInches = h;
    m->m_widthInches = w;
    return m;
  };
  for (int k = 0; k < 3; ++k) doc.m_elements.push_back(mark(5, 7));
  auto panel = Panel("HPGL");
  double a = -1, b = -1;
  EXPECT_FALSE(panel->GetRegistrationMarks(a, b)) << "three marks";
  doc.m_elements.push_back(mark(5, 7));
  EXPECT_TRUE(panel->GetRegistrationMarks(a, b));
  EXPECT_DOUBLE_EQ(a, 50000);
  EXPECT_DOUBLE_EQ(b, 70000);
  static_cast<CRegistre*>(doc.m_elements.back())->m_widthInches = 6;
  EXPECT_FALSE(panel->GetRegistrationMarks(a, b)) << "a mark that disagrees";
}

// Printed 3 mm squares (1181 units) on the drawing's left and right edges
// stand for the marks: their union's size, when there are three, or four
// in two pairs side by side.
TEST(RegistrationSquares, ThreeOrFourSquaresOnTheEdgesOfTheDrawingAreFound) {
  constexpr int S = 1181;
  struct Case {
    const char* name;
    std::vector<std::array<int, 4>> boxes;  // x, y, w, h
    bool found;
    double width, height;
  };
  const std::vector<std::array<int, 4>> artwork = {{5000, 5000, 20000, 10000}};
  auto with = [&](std::vector<std::array<int, 4>> squares) {
    squares.insert(squares.begin(), artwork.begin(), artwork.end());
    return squares;
  };
  const Case cases[] = {
      {"three, two left one right", with({{0, 0, S, S}, {0, 20000, S, S}, {30000, 0, S, S}}), true, 30000 + S, 20000 + S},
      {"four in two pairs", with({{0, 0, S, S}, {0, 20000, S, S}, {30000, 0, S, S}, {30000, 20000, S, S}}), true,
       30000 + S, 20000 + S},
      {"four whose lower edges do not pair", with({{0, 0, S, S}, {0, 20000, S, S}, {30000, 100, S, S}, {30000, 20000, S, S}}),
       false, 0, 0},
      {"only two", with({{0, 0, S, S}, {30000, 0, S, S}}), false, 0, 0},
      {"a square away from the edges does not count", with({{0, 0, S, S}, {12000, 0, S, S}, {30000, 0, S, S}}), false, 0,
       0},
      {"squares 40 units too big do not count", with({{0, 0, S + 41, S + 41}, {0, 20000, S, S}, {30000, 0, S, S}}),
       false, 0, 0},
      {"a square drawn twice counts once", with({{0, 0, S, S}, {0, 0, S, S}, {30000, 0, S, S}}), false, 0, 0},
      {"nothing", {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SElemList live;
    for (const auto& b : c.boxes) live.push_back(Box(b[0], b[1], b[2], b[3]));
    double w = -1, h = -1;
    EXPECT_EQ(FindRegistrationSquares(live, w, h), c.found) << c.name;
    if (c.found) {
      EXPECT_DOUBLE_EQ(w, c.width) << c.name;
      EXPECT_DOUBLE_EQ(h, c.height) << c.name;
    }
    for (SElem* e : live) delete e;
  }
}

// Without any mark the panel takes the squares; a single mark keeps them out.
TEST_F(DirectControlTest, PrintedSquaresStandForMarksOnlyWhenTheDrawingHasNone) {
  constexpr int S = 1181;
  for (const auto& b : std::vector<std::array<int, 4>>{{0, 0, S, S}, {0, 20000, S, S}, {30000, 0, S, S}})
    doc.m_elements.push_back(Box(b[0], b[1], b[2], b[3]));
  auto panel = Panel("HPGL");
  double a = -1, b = -1;
  ASSERT_TRUE(panel->GetRegistrationMarks(a, b));
  EXPECT_DOUBLE_EQ(a, 20000 + S);
  EXPECT_DOUBLE_EQ(b, 30000 + S);
  auto* mark = new CRegistre();
  mark->m_heightInches = 5;
  mark->m_widthInches = 7;
  doc.m_elements.push_back(mark);
  EXPECT_FALSE(panel->GetRegistrationMarks(a, b));
}

TEST_F(DirectControlTest, GraphtecMarkReadingAndTheCuttersAnswer) {
  InstallUsb();
  CutEnv().unitMode = 1;  // inches
  auto standard = Panel("HPGL");
  EXPECT_EQ(standard->MarkReadingCommand(7, 5), "TB99" + kEtx + "TB55,1" + kEtx + "TB23,3556,2540" + kEtx);
  auto pro = Panel("GLGRAPHTECPRO");
  EXPECT_EQ(pro->MarkReadingCommand(7, 5), "TB99" + kEtx + "TB55,1" + kEtx + "TB223,7112,5080," + kEtx);
  CutEnv().unitMode = 5;  // millimetres: 25.4 mm is one inch, 508 twentieths
  EXPECT_EQ(standard->MarkReadingCommand(25.4, 12.7), "TB99" + kEtx + "TB55,1" + kEtx + "TB23,508,254" + kEtx);

  struct Row {
    std::deque<std::string> replies;
    bool warn;
  } rows[] = {{{"0"}, false}, {{"  0\r"}, false}, {{"3"}, true}, {{"12345678"}, true}, {{}, false}, {{"abc"}, false}};
  standard->m_markWidth = 25.4;
  standard->m_markHeight = 12.7;
  for (const Row& r : rows) {
    usb.writes.clear();
    usb.replies = r.replies;
    EXPECT_EQ(standard->ReadGraphtecMarks(), r.warn) << (r.replies.empty() ? "no reply" : r.replies.front());
    EXPECT_EQ(usb.writes, (std::vector<std::string>{"TB99" + kEtx + "TB55,1" + kEtx + "TB23,508,254" + kEtx, "V"}));
  }
  // The Pro set asks nothing back.
  usb.writes.clear();
  usb.replies = {"3"};
  EXPECT_FALSE(pro->ReadGraphtecMarks());
  EXPECT_EQ(usb.writes.size(), 1u);
}

}  // namespace
}  // namespace cutting::test
