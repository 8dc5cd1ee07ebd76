// Output roads on real devices: serial ports through a socat pseudo-terminal
// pair, character devices, output files, the time limits and the refusal of
// ordinary files as ports.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "cutting/tests/test_support.h"

extern char** environ;

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::port_test {
namespace {

using Clock = std::chrono::steady_clock;

// A socat pseudo-terminal pair; the process is ended by its id.
class PtyPair {
 public:
  explicit PtyPair(const std::filesystem::path& dir) {
    a = (dir / "ttyA").string();
    b = (dir / "ttyB").string();
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    const std::string left = "pty,raw,echo=0,link=" + a;
    const std::string right = "pty,raw,echo=0,link=" + b;
    const char* argv[] = {"socat", left.c_str(), right.c_str(), nullptr};
    if (posix_spawnp(&m_pid, "socat", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      m_pid = -1;
      return;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      if (std::filesystem::exists(a) && std::filesystem::exists(b)) {
        ready = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~PtyPair() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
  }
  std::string a, b;
  bool ready = false;

 private:
  pid_t m_pid = -1;
};

bool HaveSocat() { return std::system("command -v socat > /dev/null 2>&1") == 0; }

int OpenRawReader(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

std::string ReadUntil(int fd, size_t size, int ms) {
  std::string got;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  char buf[4096];
  while (got.size() < size && Clock::now() < deadline) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      got.append(buf, static_cast<size_t>(n));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return got;
}

Record SerialHpgl(const std::string& port) {
  return {{1, "HP-GL Plotter"}, {5, "YES"}, {10, "40"}, {11, "40"}, {16, "HPGL"}, {24, "10"},
          {25, port},           {26, "19200"}, {27, "7"}, {29, "2"}, {30, "EVEN"},
          {40, "PU%x,%y;"},     {41, "PD%x,%y;"}, {42, "PU;"}, {43, "IN;PA;"}};
}

const char kSquareStream[] = "IN;PA;PU0,0;PD1016,0;PD1016,1016;PD0,1016;PD0,0;PU0,0;PU;";

void CutSquare(NDecoupe& job) {
  auto p = Polyline({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}}, true);
  job.CutPath(&p);
}

class SerialPort : public CutTest, public ::testing::WithParamInterface<int> {};

TEST_P(SerialPort, JobBytesArriveWholeAtTheSettingsOfTheModel) {
  if (!HaveSocat()) GTEST_SKIP() << "socat is not installed";
  PtyPair pty(folder);
  ASSERT_TRUE(pty.ready) << "socat did not create the pseudo-terminal pair";
  const int reader = OpenRawReader(pty.b);
  ASSERT_GE(reader, 0);
  CutEnv().portDevices["COM1"] = pty.a;
  WriteModels({SerialHpgl("COM1")});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  job.m_bufferWholeJob = GetParam();
  ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1) << job.m_lastError;

  // The line settings of the model are in force on the port.
  const int probe = open(pty.a.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(probe, &t), 0);
  close(probe);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
  // (Pseudo-terminals always keep 8 bits without parity; the frame's data
  // bits and parity are checked on the terminal record below.)
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));

  CutSquare(job);
  EXPECT_TRUE(job.EndJob(&s, true));
  EXPECT_EQ(job.m_abort, 0) << job.m_lastError;
  const std::string expected = kSquareStream;
  EXPECT_EQ(ReadUntil(reader, expected.size(), 5000), expected);
  close(reader);
}

INSTANTIATE_TEST_SUITE_P(BufferedAndDirect, SerialPort, ::testing::Values(0, 1));

// The tool is at its home when the port opens: a cutter that takes relative
// moves gets the same bytes as a file, wherever the drawing lies.
TEST_F(CutTest, SerialJobStartsItsRelativeMovesAtHomeAsAFileJobDoes) {
  if (!HaveSocat()) GTEST_SKIP() << "socat is not installed";
  Record model = SerialHpgl("COM1");
  model.erase(5);  // relative moves
  CCutInfo s = PlainSettings();
  s.m_jobRect = RECT{50000, 10000, 60000, 20000};
  const std::string expected = FileJob(model, CutSquare, s);
  ASSERT_NE(expected.find("PU0,0;"), std::string::npos) << expected;

  PtyPair pty(folder);
  ASSERT_TRUE(pty.ready) << "socat did not create the pseudo-terminal pair";
  const int reader = OpenRawReader(pty.b);
  ASSERT_GE(reader, 0);
  CutEnv().portDevices["COM1"] = pty.a;
  WriteModels({model});
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  job.m_bufferWholeJob = 0;
  ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1) << job.m_lastError;
  CutSquare(job);
  EXPECT_TRUE(job.EndJob(&s, true));
  EXPECT_EQ(ReadUntil(reader, expected.size(), 5000), expected);
  close(reader);
}

TEST_F(CutTest, DeviceThatNeverReadsFailsWithinTheTimeLimit) {
  if (!HaveSocat()) GTEST_SKIP() << "socat is not installed";
  PtyPair pty(folder);
  ASSERT_TRUE(pty.ready);
  std::string error;
  auto port = OpenSerialPort(pty.a, SerialFrame{}, 300, &error);
  ASSERT_TRUE(port) << error;
  // The message names the port and says what to check, in the program's
  // language (Windows-1252, as the other texts of the cutting engine).
  struct Case {
    const char* language;
    const char* says;
  } cases[] = {{"en", "the cutter did not take the data within 300 ms. Is it switched on"},
               {"fr", "le d\xE9" "coupeur n'a pas pris les donn\xE9" "es en 300 ms. Est-il allum\xE9"}};
  const std::string big(8 * 1024 * 1024, 'X');
  for (const Case& c : cases) {
    CutEnv().language = c.language;
    const auto start = Clock::now();
    EXPECT_FALSE(port->Write(big.data(), big.size(), &error));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(ms, 3000);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The port's name is in the message's own code page.
    EXPECT_EQ(error.rfind("Port " + Windows1252(pty.a), 0), 0u) << error;
  }
  CutEnv().language = "en";
}

TEST_F(CutTest, JobOnAStuckPortStopsAndReports) {
  if (!HaveSocat()) GTEST_SKIP() << "socat is not installed";
  PtyPair pty(folder);
  ASSERT_TRUE(pty.ready);
  CutEnv().portDevices["COM1"] = pty.a;
  CutEnv().deviceTimeoutMs = 200;
  WriteModels({SerialHpgl("COM1")});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  job.m_bufferWholeJob = 0;
  ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1);
  const auto start = Clock::now();
  for (int i = 0; i < 200000 && !job.m_abort; ++i) {
    job.MoveTo(i % 1000, 0);
    job.LineTo(i % 1000 + 5000, 5000);
  }
  EXPECT_EQ(job.m_abort, 1);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count(), 20);
  ASSERT_FALSE(Shown().empty());
  EXPECT_NE(Shown().back().find("did not take the data"), std::string::npos);
  job.EndJob(&s, true);
}

TEST_F(CutTest, MissingDeviceFailsAtOnceNamingThePortAndWhy) {
  std::string error;
  const auto start = Clock::now();
  EXPECT_FALSE(OpenSerialPort("/dev/pavrino-no-such-port", SerialFrame{}, 5000, &error));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
            500);
  EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;

  CutEnv().portDevices["COM3"] = "/dev/pavrino-no-such-port";
  WriteModels({SerialHpgl("COM3")});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  EXPECT_EQ(job.BeginJob(&s, 10000, 0), 0);
  ASSERT_EQ(Shown().size(), 1u);
  // The user reads which port failed and why, in the program's language,
  // not the system's English text, and where another port is chosen.
  EXPECT_EQ(Shown()[0], CutString(2483) + "\nPort COM3 (/dev/pavrino-no-such-port): this device does not exist on "
                                          "this computer. Is the cutter plugged in and switched on?\n"
                                          "Choose the cutter's port in Configuration > Plotter.");
  EXPECT_EQ(Shown()[0].find(std::strerror(ENOENT)), std::string::npos);
}

TEST_F(CutTest, EachReasonAPortFailsIsToldInTheProgramsLanguage) {
  struct Case {
    OpenError why;
    const char* device;
    const char* english;
    const char* french;
  };
  const Case cases[] = {
      {{OpenFailure::missing, ENOENT}, "/dev/ttyS0", "Port COM1 (/dev/ttyS0): this device does not exist",
       "Port COM1 (/dev/ttyS0) : ce p\xE9riph\xE9rique n'existe pas"},
      {{OpenFailure::refused, EACCES}, "/dev/ttyS0", "Port COM1 (/dev/ttyS0): access refused.",
       "Port COM1 (/dev/ttyS0) : acc\xE8s refus\xE9."},
      {{OpenFailure::busy, EBUSY}, "/dev/ttyS0", "Port COM1 (/dev/ttyS0): the port is already in use",
       "Port COM1 (/dev/ttyS0) : ce port est d\xE9j\xE0 utilis\xE9"},
      {{OpenFailure::noDevice, 0}, "", "Port COM1: no device is set for this port.",
       "Port COM1 : aucun p\xE9riph\xE9rique n'est associ\xE9 \xE0 ce port."},
      {{OpenFailure::other, EIO}, "COM1", "Port COM1: the port could not be opened (system error 5).",
       "Port COM1 : le port n'a pas pu \xEAtre ouvert (erreur syst\xE8me 5)."},
  };
  for (const Case& c : cases) {
    CutEnv().language = "en";
    EXPECT_EQ(DescribeOpenFailure("COM1", c.device, c.why).rfind(c.english, 0), 0u) << c.english;
    CutEnv().language = "fr";
    EXPECT_EQ(DescribeOpenFailure("COM1", c.device, c.why).rfind(c.french, 0), 0u) << c.french;
  }
  CutEnv().language = "en";

  // Through the serial opening itself: a character device that is no
  // terminal, and a line speed no port takes.
  std::string error;
  OpenError why;
  EXPECT_FALSE(OpenSerialPort("/dev/null", SerialFrame{}, 1000, &error, &why));
  EXPECT_EQ(why.kind, OpenFailure::notADevice) << error;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  SerialFrame odd;
  odd.baud = 12345;
  EXPECT_FALSE(OpenSerialPort(ptsname(master), odd, 1000, &error, &why));
  EXPECT_EQ(why.kind, OpenFailure::badSettings) << error;
  close(master);
}

// A port or output file that fails while in use names itself and says why
// in the program's language, not in the system's English words.
TEST_F(CutTest, FailuresWhileSendingAreToldInTheProgramsLanguage) {
  struct Case {
    const char* what;
    std::function<std::string(std::string* error)> fail;  // gives the name the message starts with
    const char* english;
    const char* french;
    int err;
  };
  int master = -1;
  const Case cases[] = {
      {"a device that takes no more data",
       [](std::string* error) {
         auto full = OpenCharacterDevice("/dev/full", 1000, error);
         EXPECT_TRUE(full) << *error;
         if (full) {
           EXPECT_FALSE(full->Write("PU;", 3, error));
         }
         return std::string("Port /dev/full");
       },
       ": the data could not be sent (system error 28).",
       " : les donn\xE9" "es n'ont pas pu \xEAtre envoy\xE9" "es (erreur syst\xE8me 28).", ENOSPC},
      {"a serial line whose other end hung up",
       [&master](std::string* error) {
         master = posix_openpt(O_RDWR | O_NOCTTY);
         EXPECT_GE(master, 0);
         grantpt(master);
         unlockpt(master);
         const std::string line = ptsname(master);
         auto port = OpenSerialPort(line, SerialFrame{}, 1000, error);
         EXPECT_TRUE(port) << *error;
         close(master);
         if (port) {
           EXPECT_FALSE(port->Write("PU;", 3, error));
         }
         return "Port " + line;
       },
       ": the connection to the device failed (input/output error). Check the cable and the cutter.",
       " : la liaison avec le p\xE9riph\xE9rique a \xE9" "chou\xE9 (erreur d'entr\xE9" "e/sortie).", EIO},
      {"an output file in a folder that does not exist",
       [this](std::string* error) {
         const std::string path = (folder / "no-such-folder" / "job.plt").string();
         EXPECT_FALSE(CreateOutputFile(path, error));
         return "File " + Windows1252(path);
       },
       ": the file could not be created (system error 2).",
       " : le fichier n'a pas pu \xEAtre cr\xE9\xE9 (erreur syst\xE8me 2).", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* language : {"en", "fr"}) {
      CutEnv().language = language;
      std::string error;
      std::string name = c.fail(&error);
      const bool fr = language == std::string("fr");
      if (fr) name.replace(0, name.find(' '), name.rfind("File", 0) == 0 ? "Fichier" : "Port");
      EXPECT_EQ(error.rfind(name + (fr ? c.french : c.english), 0), 0u) << error;
      EXPECT_EQ(error.find(std::strerror(c.err)), std::string::npos) << error;
    }
  }
  CutEnv().language = "en";

  // Through a job: the message shown says which port failed and why.
  CutEnv().portDevices["LPT1"] = "/dev/full";
  Record model = SerialHpgl("LPT1");
  WriteModels({model});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  job.m_bufferWholeJob = 0;
  if (job.BeginJob(&s, 10000, 0) == 1) CutSquare(job);
  job.EndJob(&s, true);
  EXPECT_EQ(job.m_abort, 1);
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().front(), CutString(2483) + "\nPort /dev/full: the data could not be sent (system error 28).");
}

TEST_F(CutTest, PortNamesNeverOpenOrdinaryFiles) {
  const auto victim = folder / "victim.txt";
  {
    std::ofstream(victim) << "keep me";
  }
  std::string error;
  EXPECT_FALSE(OpenCharacterDevice(victim.string(), 1000, &error));
  EXPECT_NE(error.find("not a device"), std::string::npos) << error;
  EXPECT_FALSE(OpenSerialPort(victim.string(), SerialFrame{}, 1000, &error));

  // A model whose port names the file: the job does not start and the file stays.
  WriteModels({SerialHpgl(victim.string())});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  EXPECT_EQ(job.BeginJob(&s, 10000, 0), 0);
  EXPECT_EQ(ReadFile(victim), "keep me");
}

struct FrameCase {
  SerialFrame frame;
  tcflag_t size;
  tcflag_t parityBits;  // PARENB, PARODD, CMSPAR as set
  bool twoStop;
  speed_t speed;
};

class SerialFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(SerialFrames, TerminalRecordFollowsTheModel) {
  const FrameCase& c = GetParam();
  termios t{};
  t.c_iflag = IXON | IXOFF;
  std::string error;
  ASSERT_TRUE(ApplySerialFrame(c.frame, &t, &error)) << error;
  EXPECT_EQ(t.c_cflag & CSIZE, c.size);
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityBits);
  EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop);
  EXPECT_EQ(cfgetospeed(&t), c.speed);
  EXPECT_EQ(cfgetispeed(&t), c.speed);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SerialFrames,
    ::testing::Values(
        FrameCase{{9600, 8, 0, 0}, CS8, 0, false, B9600},
        FrameCase{{19200, 7, 2, 2}, CS7, PARENB, true, B19200},
        FrameCase{{4800, 7, 1, 0}, CS7, PARENB | PARODD, false, B4800},
        FrameCase{{38400, 8, 3, 1}, CS8, PARENB | PARODD | CMSPAR, true, B38400},
        FrameCase{{115200, 6, 4, 0}, CS6, PARENB | CMSPAR, false, B115200},
        FrameCase{{2400, 5, 0, 0}, CS5, 0, false, B2400}));

TEST(SerialFrame, UnknownBaudRateIsRefused) {
  termios t{};
  std::string error;
  EXPECT_FALSE(ApplySerialFrame(SerialFrame{12345, 8, 0, 0}, &t, &error));
  EXPECT_NE(error.find("12345"), std::string::npos);
  // An empty model record gives baud 0: refused, not silently 9600.
  EXPECT_FALSE(ApplySerialFrame(SerialFrame{0, 0, 0, 0}, &t, &error));
}

struct PortNameCase {
  const char* name;
  const char* device;
};

class PortNames : public CutTest, public ::testing::WithParamInterface<PortNameCase> {};

TEST_P(PortNames, MapToDevicesOnly) {
  EXPECT_EQ(ResolvePortDevice(GetParam().name), GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortNames,
    ::testing::Values(PortNameCase{"COM1", "/dev/ttyS0"}, PortNameCase{"COM12", "/dev/ttyS11"},
                      PortNameCase{"com2", "/dev/ttyS1"}, PortNameCase{"LPT1", "/dev/lp0"},
                      PortNameCase{"LPT2", "/dev/lp1"}, PortNameCase{"/dev/usb/lp0", "/dev/usb/lp0"},
                      PortNameCase{"/dev/../etc/passwd", ""}, PortNameCase{"C:\\cut.txt", ""},
                      PortNameCase{"COMX", ""}, PortNameCase{"COM0", ""},
                      PortNameCase{"/tmp/file", ""}, PortNameCase{"", ""}));

TEST_F(CutTest, PortMapOverridesTheUsualNames) {
  CutEnv().portDevices["COM1"] = "/dev/ttyUSB0";
  EXPECT_EQ(ResolvePortDevice("COM1"), "/dev/ttyUSB0");
  EXPECT_EQ(ResolvePortDevice("COM2"), "/dev/ttyS1");
}

TEST_F(CutTest, WholeJobBufferIsSentOnAnyNonParallelDevice) {
  // A printer-class style port (neither COM nor LPT) in whole-job mode: the
  // buffer must still reach the device when the port closes.
  if (!HaveSocat()) GTEST_SKIP() << "socat is not installed";
  PtyPair pty(folder);
  ASSERT_TRUE(pty.ready);
  const int reader = OpenRawReader(pty.b);
  ASSERT_GE(reader, 0);
  CutEnv().portDevices["USBLP"] = pty.a;
  WriteModels({SerialHpgl("USBLP")});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  job.m_bufferWholeJob = 1;
  ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1) << job.m_lastError;
  CutSquare(job);
  job.EndJob(&s, true);
  const std::string expected = kSquareStream;
  EXPECT_EQ(ReadUntil(reader, expected.size(), 5000), expected);
  close(reader);
}

// A port whose bytes outlive it: the job's end closes and frees the port.
class KeptDevice : public OutputDevice {
 public:
  explicit KeptDevice(std::shared_ptr<std::string> b) : m_bytes(std::move(b)) {}
  bool Write(const void* data, size_t size, std::string*) override {
    m_bytes->append(static_cast<const char*>(data), size);
    return true;
  }
  std::string Describe() const override { return "kept"; }

 private:
  std::shared_ptr<std::string> m_bytes;
};
std::shared_ptr<std::string> AttachKeptOutput(NDecoupe& job) {
  AttachMemoryOutput(job);
  auto bytes = std::make_shared<std::string>();
  g_port = std::make_unique<KeptDevice>(bytes);
  return bytes;
}

TEST_F(CutTest, EscDuringAWriteStopsTheJobAndItsEndParksTheTool) {
  Record r = SerialHpgl("LPT1");
  WriteModels({r});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  job.LoadCutterConfig();
  auto out = AttachKeptOutput(job);
  job.m_lptOutput = 0;  // a port write, not a file
  job.m_movePrefix = "PU";
  job.m_moveSuffix = ";";
  job.m_relativeMoves = 0;
  job.m_scaleX = job.m_scaleY = 1;
  ASSERT_FALSE(job.m_endString.empty());
  int pumps = 0;
  job.m_pumpMessages = [&] { return ++pumps == 2; };
  job.MoveTo(100, 100);
  job.MoveTo(200, 200);  // Esc arrives during this write
  job.MoveTo(300, 300);  // nothing more is written
  EXPECT_EQ(job.m_abort, 1);
  EXPECT_EQ(*out, "PU100,100;PU200,200;");
  // The end of a stopped job still parks the tool and sends the end string.
  job.EndJob(&s, true);
  EXPECT_EQ(*out, "PU100,100;PU200,200;PU0,0;" + job.m_endString);
  EXPECT_EQ(job.m_abort, 1);
}

// Sum of the relative moves of a stream ("PUx,y;" and "PDx,y;").
CPoint RelativeSum(const std::string& stream) {
  CPoint at(0, 0);
  size_t i = 0;
  while ((i = stream.find('P', i)) != std::string::npos) {
    int x = 0, y = 0;
    if (std::sscanf(stream.c_str() + i, "P%*1[UD]%d,%d", &x, &y) == 2) {
      at.x += x;
      at.y += y;
    }
    ++i;
  }
  return at;
}

void ManySquares(NDecoupe& job) {
  for (int k = 0; k < 40; ++k) {
    const int x = (k % 8) * 12000, y = (k / 8) * 12000;
    auto p = Polyline({{x, y}, {x + 10000, y}, {x + 10000, y + 10000}, {x, y + 10000}, {x, y}}, true);
    job.CutPath(&p);
  }
}

// A stop while a job goes to the cutter, written directly or drained from the
// whole-job buffer: only whole commands, then the tool home, the end string,
// the port closed; the next job goes out whole.
class StoppedSerialJob : public CutTest, public ::testing::WithParamInterface<int> {};

TEST_P(StoppedSerialJob, EndsWithWholeCommandsHomeAndTheEndString) {
  if (!HaveSocat()) GTEST_SKIP() << "socat is not installed";
  Record model = SerialHpgl("COM1");
  model.erase(5);  // relative moves: the home move depends on where the stop left the tool
  model[42] = "END;";
  CCutInfo s = PlainSettings();
  const std::string whole = FileJob(model, ManySquares, s);
  ASSERT_GT(whole.size(), 1500u);

  PtyPair pty(folder);
  ASSERT_TRUE(pty.ready) << "socat did not create the pseudo-terminal pair";
  int reader = OpenRawReader(pty.b);
  ASSERT_GE(reader, 0);
  CutEnv().portDevices["COM1"] = pty.a;
  WriteModels({model});
  {
    NDecoupe job(&s, 10000, 1, 1, 0, 0);
    job.m_bufferWholeJob = GetParam();
    int pumps = 0;
    job.m_pumpMessages = [&] { return ++pumps == 3; };
    ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1) << job.m_lastError;
    ManySquares(job);
    job.EndJob(&s, true);
    EXPECT_EQ(job.m_abort, 1);
    EXPECT_FALSE(g_port) << "the port stays open after the stop";
  }
  const std::string got = ReadUntil(reader, whole.size(), 1500);
  ASSERT_GE(got.size(), 4u);
  ASSERT_LT(got.size(), whole.size()) << "the stop sent the whole job";
  ASSERT_EQ(got.substr(got.size() - 4), "END;") << got;
  // Everything before the parking move is a prefix of the whole job ending on
  // a command's end.
  const std::string cut = got.substr(0, got.size() - 4);
  const auto park = cut.rfind("PU", cut.size() - 2);
  ASSERT_NE(park, std::string::npos);
  const std::string sent = cut.substr(0, park);
  EXPECT_EQ(whole.compare(0, sent.size(), sent), 0) << got;
  EXPECT_EQ(sent.back(), ';');
  // The tool is back home: the relative moves add up to nothing.
  const CPoint at = RelativeSum(got);
  EXPECT_EQ(at.x, 0) << got;
  EXPECT_EQ(at.y, 0) << got;

  close(reader);

  // The next job goes out whole (socat ends with its first writer: a new pair).
  std::filesystem::create_directories(folder / "next");
  PtyPair again(folder / "next");
  ASSERT_TRUE(again.ready);
  reader = OpenRawReader(again.b);
  ASSERT_GE(reader, 0);
  CutEnv().portDevices["COM1"] = again.a;
  NDecoupe next(&s, 10000, 1, 1, 0, 0);
  next.m_bufferWholeJob = GetParam();
  ASSERT_EQ(next.BeginJob(&s, 10000, 0), 1) << next.m_lastError;
  ManySquares(next);
  next.EndJob(&s, true);
  EXPECT_EQ(ReadUntil(reader, whole.size(), 5000), whole);
  close(reader);
}

INSTANTIATE_TEST_SUITE_P(DirectAndDrained, StoppedSerialJob, ::testing::Values(0, 1));

TEST_F(CutTest, AbortRequestedBeforeTheBufferIsSentSendsNothing) {
  Record r = SerialHpgl("COM1");
  WriteModels({r});
  CCutInfo s = PlainSettings();
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  job.LoadCutterConfig();
  auto out = AttachKeptOutput(job);
  job.m_lptOutput = 0;
  job.m_port = g_portName = "COM1";
  job.m_bufferWholeJob = 1;
  CutSquare(job);
  job.RequestAbort();
  job.EndJob(&s, true);
  EXPECT_EQ(*out, "");
}

}  // namespace
}  // namespace cutting::test::port_test
