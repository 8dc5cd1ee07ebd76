// Output layer of a cut job: opening the cutter's road, writing command text
// and raw packets (with the coordinate-list merging and the whole-job buffer),
// the Esc abort, the raw print job and the vendor USB writes.
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdlib>
#include <cstring>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/ndecoupe.h"
#include "cutting/engine/usb_cutters.h"

#ifdef PAVRINO_HAVE_CUPS
#include <cups/cups.h>

#include "cutting/engine/cups_on_demand.h"
#endif

using namespace cutting;

std::unique_ptr<OutputDevice> cutting::g_port;
std::string cutting::g_portName;

namespace {
constexpr const char* kUsbError = "USB Error";
}

bool NDecoupe::PortIsParallel() const {
  return !g_portName.empty() && g_portName.substr(0, g_portName.size() - 1) == "LPT";
}

bool NDecoupe::OpenPort(CCutInfo* settings, bool noInitStrings, bool /*overlapped*/) {
  CutEnvironment& env = CutEnv();
  const int option = settings ? settings->m_option : -1;
  if (m_lptOutput) m_port = "LPT1";
  const bool vendorFamily =
      m_isSumma || m_isGraphtec || m_isBrontel || m_isApd || m_isRedsail || m_isDriverCutter;
  bool startup;
  if (!m_useSpooler && vendorFamily) {
    if ((m_isRedsail || m_isDriverCutter) && m_port == "USB") return OpenFtdi(settings);
    if (m_isBrontel) return true;
    startup = m_port == "USB";
  } else {
    startup = m_port == "USB" || m_useSpooler;
  }
  if (startup) {
    if (m_useSpooler) StartSpoolJob();
    ExpandZPlaceholders(m_initString);
    if (!m_initString.empty() && !noInitStrings) WriteData(m_initString, 1);
    if (m_hasPressureTemplate) SendPressureAndSpeed();
    if (!noInitStrings && option >= 0 && option <= 8) WriteData(m_speedOptions[option], 1);
    m_repeatMode = m_repeatMode && m_panel == -1;
    return true;
  }

  // The tool is at its home when the port opens: relative moves start there,
  // as they do in a file (the job rectangle is in document units, not steps).
  m_current = m_home;
  m_lineState = 0;
  m_outputIsFile = 0;
  std::string error;
  // No port chosen, or one that writes to a file: nothing can be opened; the
  // user is told which cutter it is and where its port is chosen.
  if (m_port.find_first_not_of(" \t") == std::string::npos || IsFilePort(m_port)) {
    std::string text = CutString(IsFilePort(m_port) ? 98910 : 98909);
    if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, m_model);
    m_lastError = m_model + ": no port";
    env.Message(text);
    return false;
  }
  const std::string path = ResolvePortDevice(m_port);
  // Serial roads: the COM ports and every terminal device (a USB-serial
  // adapter, a pseudo-terminal) get the model's serial frame.
  if (m_port[0] == 'C' || IsTerminalDevice(path)) {
    SerialFrame frame{m_baud, m_dataBits, m_parity, m_stopBits};
    OpenError why;
    g_port = OpenSerialPort(path, frame, env.deviceTimeoutMs, &error, &why);
    if (!g_port) {
      m_lastError = error;
      env.Message(CutString(2483) + "\n" + DescribeOpenFailure(m_port, path, why) + "\n" + CutString(98911));
      return false;
    }
    ExpandZPlaceholders(m_initString);
    if (m_model == "ZEPHRA") {
      m_bufferWholeJob = 0;
    } else {
      if (settings && settings->m_flag89) SendRouterSpeeds(settings->m_xySpeed, settings->m_zSpeed);
      if (m_isMinicut && env.ProfileInt("Cut", "SkipMini", 0) == 0) {
        WriteData("IN;FX40150,FY40150;SP0;", 1);
        env.Sleep(1000);
        std::string pressure = "IN;%pSP0;";
        m_hasPressureTemplate = 1;
        ExpandPressure(pressure);
        WriteData(pressure, 1);
        env.Sleep(2000);
        if (settings && settings->m_option == -1) settings->m_option = 1;
        WriteData("IN;FS" + std::to_string(settings ? settings->m_speed : m_speed) + ";SP0;", 1);
        env.Sleep(1000);
      }
      if (!m_initString.empty()) WriteData(m_initString, 1);
      if (m_hasPressureTemplate && !m_isMinicut) SendPressureAndSpeed();
      const int opt = settings ? settings->m_option : -1;
      if (!m_isMinicut && !m_isDgi && opt >= 0 && opt <= 8) WriteData(m_speedOptions[opt], 1);
    }
  } else {
    OpenError why;
    g_port = OpenCharacterDevice(path, env.deviceTimeoutMs, &error, &why);
    if (!g_port) {
      m_lastError = m_port + ": " + error;
      env.Message(CutString(2483) + "\n" + DescribeOpenFailure(m_port, path, why) + "\n" + CutString(98911));
      return false;
    }
    if (m_model == "ZEPHRA") {
      m_relativeMoves = 0;
      const char b = static_cast<char>(251);
      WriteBytes(1, &b);
    } else {
      ExpandZPlaceholders(m_initString);
      WriteData(m_initString, 1);
      if (m_hasPressureTemplate) SendPressureAndSpeed();
      if (option >= 0 && option <= 8) WriteData(m_speedOptions[option], 1);
    }
  }
  m_repeatMode = m_repeatMode && m_panel == -1;
  if (m_addSpace && m_panel != -1) m_repeatMode = 1;
  if (m_isRaven || m_isJsi) m_repeatMode = 1;
  return true;
}

void NDecoupe::OutputFailed(const std::string& error) {
  m_lastError = error;
  // A cut file says itself which file and why. Before anything went out a
  // cutter could not be started; after, the cut it began stops half-way and
  // is said to.
  if (m_fileJob)
    CutEnv().Message(error);
  else
    CutEnv().Message(CutString(m_sentSome ? 98759 : 2483) + "\n" + error);
  m_abort = 1;
}

bool NDecoupe::RawWrite(const char* data, size_t size) {
  if (!g_port) {
    if (m_lastError.empty()) m_lastError = "the output is not open";
    m_abort = 1;
    return false;
  }
  std::string error;
  // A cutter that takes the commands slower than they come keeps the
  // write waiting: the window's events run meanwhile (a stop asked then
  // takes effect after this command, which goes whole).
  if (!m_lptOutput && !m_inAbortMove && m_pumpMessages)
    g_port->whileWaiting = [this] { m_pumpMessages(); };
  else
    g_port->whileWaiting = nullptr;
  const bool written = g_port->Write(data, size, &error);
  if (g_port) g_port->whileWaiting = nullptr;
  if (!written) {
    OutputFailed(error);
    return false;
  }
  if (size > 0) m_sentSome = 1;
  return true;
}

void NDecoupe::NoteStopPosition() {
  // The first command refused after a stop: the tool is where the commands
  // sent before it left it.
  if (m_userAbort && !m_stopKnown) {
    m_stopPosition = m_current;
    m_stopKnown = 1;
  }
}

bool NDecoupe::WriteData(const std::string& text, int /*flag*/) {
  if (m_abort) {
    NoteStopPosition();
    return false;
  }
  if (m_isBrontel) return true;
  if (text.empty()) return false;
  if (m_speedDelay < 0 || m_speedDelay > 2000) m_speedDelay = 0;
  if (m_speedControl) CutEnv().Sleep(m_speedDelay);

  std::string t = text;
  if (m_repeatMode && m_panel == -1) {
    if (t[0] == 'U') {
      if (m_prevEndsComma) {
        std::string pc = m_prevCommand;
        if (!pc.empty() && pc.back() == ',') pc.pop_back();
        if (!pc.empty() && pc[0] == 'D') pc.erase(0, 1);
        t = pc + " " + t;
      } else {
        t = " " + t;
      }
      m_prevEndsComma = 0;
    }
    m_prevCommand = text;
    if (m_lineState != 0) {
      m_prevEndsComma = !t.empty() && t.back() == ',';
      if (!t.empty() && t[0] == 'D') {
        t.erase(0, 1);
      } else {
        if (t.size() >= 2 && t[0] == ' ' && t[1] == 'D') t.replace(0, 2, ",");
        if (t.size() >= 3 && t[0] == ' ' && t[2] == 'D') t.replace(0, 3, ",");
      }
    } else if (t[0] == 'D') {
      m_prevEndsComma = t.back() == ',';
      t = " " + t;
    }
    if (t.empty()) return true;
  }

  if (m_port == "USB" && (m_isApd || m_isRedsail || m_isDriverCutter)) return WriteFtdi(t);
  if (m_port == "USB" && m_isSumma) return WriteSummaUsb(t);
  if (m_port == "USB" && m_isGraphtec) return WriteGraphtecUsb(t);
  if (m_port == "USB" || m_useSpooler) {
    std::string error;
    if (!m_hPrinter || !m_hPrinter->Write(t.data(), t.size(), &error)) {
      m_lastError = error.empty() ? "no print job is open" : error;
      CutEnv().Message(kUsbError);
      m_abort = 1;
      return false;
    }
    // A print job is stopped between its commands as a port job is.
    if (m_useSpooler && !m_inAbortMove && m_pumpMessages && m_pumpMessages()) {
      m_abort = 1;
      m_userAbort = 1;
    }
    return true;
  }
  if (m_bufferWholeJob && !PortIsParallel()) {
    m_bufferMarks.push_back({m_outBuffer.size(), m_current});
    m_outBuffer += t;
    m_outBufferLength += static_cast<int>(t.size());
    return true;
  }
  const bool ok = RawWrite(t.data(), t.size());
  if (!m_lptOutput && !m_inAbortMove && m_pumpMessages && m_pumpMessages()) {
    // Esc: nothing more is sent; the job's end parks the tool from where
    // the commands written so far left it.
    m_abort = 1;
    m_userAbort = 1;
  }
  return ok;
}

bool NDecoupe::WriteBytes(int count, const char* bytes) {
  if (count <= 0 || !bytes) return false;
  if (!PortIsParallel() && m_bufferWholeJob) {
    // Raw packets are kept in the buffer too, in order with the text.
    m_bufferMarks.push_back({m_outBuffer.size(), m_current});
    m_outBuffer.append(bytes, static_cast<size_t>(count));
    m_outBufferLength += count;
    return true;
  }
  if (m_abort) {
    NoteStopPosition();
    return false;
  }
  const bool ok = RawWrite(bytes, static_cast<size_t>(count));
  if (!m_lptOutput && !m_inAbortMove && m_pumpMessages && m_pumpMessages()) {
    // Esc: nothing more is sent; the job's end parks the tool from where
    // the commands written so far left it.
    m_abort = 1;
    m_userAbort = 1;
  }
  return ok;
}

bool NDecoupe::ClosePort() {
  bool result = true;
  if (m_bufferWholeJob && !PortIsParallel() && g_port && !m_outBuffer.empty()) {
    m_outBufferLength = static_cast<int>(m_outBuffer.size());
    if (!m_abort) result = DrainBuffer();
  }
  if (g_port) {
    std::string error;
    // What was still on its way when the output closed did not all arrive:
    // the job is not done.
    if (!g_port->Close(&error) && result) {
      OutputFailed(error);
      result = false;
    }
    g_port.reset();
  }
  return result;
}

void NDecoupe::RequestAbort() {
  m_abort = 1;
  m_userAbort = 1;
}

bool NDecoupe::DrainBuffer() {
  // The buffer goes out in pieces of whole commands; between two pieces the
  // caller's pump runs, so a wait window and the panel's abort stay usable.
  constexpr size_t kPiece = 512;
  m_draining = 1;
  size_t sent = 0, mark = 0;
  const size_t total = m_outBuffer.size();
  bool ok = true;
  while (sent < total) {
    size_t end = sent + kPiece;
    while (mark < m_bufferMarks.size() && m_bufferMarks[mark].offset <= sent) ++mark;
    size_t next = mark;
    while (next < m_bufferMarks.size() && m_bufferMarks[next].offset < end) ++next;
    // End at the start of the first command past the piece (whole commands).
    end = next < m_bufferMarks.size() ? m_bufferMarks[next].offset : total;
    if (end <= sent) end = total;
    ok = RawWrite(m_outBuffer.data() + sent, end - sent);
    if (!ok) break;
    sent = end;
    if (sent >= total) break;
    const bool stop = m_userAbort || (m_pumpMessages && m_pumpMessages());
    if (!stop) continue;
    // Stopped between two commands: the tool goes up and home from where the
    // commands sent so far left it, then the end string.
    CPoint at = m_current;
    for (const BufferMark& m : m_bufferMarks)
      if (m.offset >= sent) {
        at = m.position;
        break;
      }
    m_bufferWholeJob = 0;
    m_abort = 0;
    m_inAbortMove = 1;
    m_current = m_lastPoint = at;
    RaiseAndMoveTo(m_home.x, m_home.y);
    if (!m_endString.empty()) WriteData(m_endString, 1);
    m_inAbortMove = 0;
    m_abort = 1;
    m_userAbort = 1;
    m_stopKnown = 1;
    m_stopPosition = m_current;
    m_bufferWholeJob = 1;
    break;
  }
  m_draining = 0;
  m_outBuffer.clear();
  m_bufferMarks.clear();
  return ok;
}

bool NDecoupe::StartSpoolJob() {
  std::string error;
  m_hPrinter = OpenRawPrintJob(m_printerName, "My Document", CutEnv().deviceTimeoutMs, &error);
  if (!m_hPrinter) {
    m_lastError = error;
    CutEnv().Message(kUsbError);
    // Nothing is written to a job that never started (the reason stays).
    m_abort = 1;
    return false;
  }
  return true;
}

bool NDecoupe::EndSpoolJob() {
  if (!m_hPrinter) return false;
  std::string error;
  const bool ok = m_hPrinter->Close(&error);
  m_hPrinter.reset();
  if (!ok) {
    // The job never reached the queue: said, not taken for a cut.
    m_lastError = error;
    CutEnv().Message(kUsbError);
    m_abort = 1;
  }
  return ok;
}

std::string NDecoupe::SelectDriverPlotter(const std::string& model, const std::string& current) {
  std::vector<std::string> matching;
  int largestQueue = 0;
#ifdef PAVRINO_HAVE_CUPS
  cups_dest_t* dests = nullptr;
  const int n = CupsAvailable() ? PAVRINO_CUPS(cupsGetDests)(&dests) : 0;
  for (int i = 0; i < n; ++i) {
    const std::string name = dests[i].name ? dests[i].name : "";
    if (name.find(model) == std::string::npos) continue;
    matching.push_back(name);
    cups_job_t* jobs = nullptr;
    const int queued = PAVRINO_CUPS(cupsGetJobs)(&jobs, name.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    if (queued > largestQueue) largestQueue = queued;
    PAVRINO_CUPS(cupsFreeJobs)(queued > 0 ? queued : 0, jobs);
  }
  if (dests) PAVRINO_CUPS(cupsFreeDests)(n, dests);
#endif
  if (CutEnv().ProfileInt("Cut", "SorvicMessage", 1) != 1) return current;
  if (largestQueue <= 2) {
    for (const auto& m : matching)
      if (m == current) return current;
    return model;
  }
  // More than two jobs wait: the choice of another printer is made in the
  // cutting panel; the job keeps the current one.
  return current;
}

void NDecoupe::CancelPrinterJobs(const std::string& printer, int jobCount) {
#ifdef PAVRINO_HAVE_CUPS
  if (!CupsAvailable()) return;
  cups_job_t* jobs = nullptr;
  // Only this user's jobs: other people's documents in the queue stay.
  const int n = PAVRINO_CUPS(cupsGetJobs)(&jobs, printer.c_str(), 1, CUPS_WHICHJOBS_ACTIVE);
  for (int i = 0; i < n && i < jobCount; ++i) PAVRINO_CUPS(cupsCancelJob)(printer.c_str(), jobs[i].id);
  PAVRINO_CUPS(cupsFreeJobs)(n > 0 ? n : 0, jobs);
#else
  (void)printer;
  (void)jobCount;
#endif
}

std::string NDecoupe::ReadPlotterFileList(const std::string& folder) {
  std::map<std::string, std::string> values;  // "SECTION\KEY" in upper case -> value
  // The file is written as "Config.cfg" and read as "config.cfg": find it
  // whatever the case of its name.
  std::filesystem::path file = std::filesystem::path(folder) / "config.cfg";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "config.cfg") {
      file = entry.path();
      break;
    }
  }
  std::ifstream in(file);
  std::string line, section;
  auto upper = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
  };
  auto trim = [](std::string t) {
    const auto a = t.find_first_not_of(" \t\r");
    const auto b = t.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = upper(trim(line.substr(1, line.find(']') - 1)));
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = trim(line.substr(eq + 1));
    if (value.size() > 455) value.resize(455);
    values[section + "\\" + upper(trim(line.substr(0, eq)))] = value;
  }
  auto get = [&](const std::string& key) -> std::string {
    auto it = values.find(key);
    return it == values.end() ? std::string("ABSENT") : it->second;
  };
  const int count = std::atoi(get("INFO\\COUNT").c_str());
  const std::string selText = get("INFO\\SEL");
  const int sel = selText == "ABSENT" ? -1 : std::atoi(selText.c_str());
  auto usable = [&](int i) -> std::string {
    const std::string type = upper(get("PLOTTER\\TYPE" + std::to_string(i)));
    const std::string file = get("FILE\\FILE" + std::to_string(i));
    if (type == "ABSENT" || file == "ABSENT" || file.empty()) return std::string();
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) ? file : std::string();
  };
  if (count <= 0) return std::string();
  if (sel >= 0 && sel < count) {
    const std::string f = usable(sel);
    if (!f.empty()) return f;
  }
  for (int i = count - 1; i >= 0; --i) {
    const std::string f = usable(i);
    if (!f.empty()) return f;
  }
  return std::string();
}

bool NDecoupe::WriteFtdi(const std::string& text) {
  if (m_abort) return false;
  if (!m_ftHandle && !OpenFtdi(nullptr)) {
    m_abort = 1;
    return false;
  }
  std::string error;
  if (!m_ftHandle->Write(text.data(), text.size(), &error)) {
    m_lastError = error;
    CutEnv().Message("Apd Write time out!");
    return false;
  }
  return true;
}

bool NDecoupe::OpenFtdi(CCutInfo*) {
  CutEnvironment& env = CutEnv();
  const auto names = Usb().FtdiDescriptions();
  std::string description;
  for (const auto& n : names) {
    description = n;
    if (n == m_printerName) break;
  }
  int step = 0;
  std::string error;
  m_ftHandle = Usb().FtdiOpen(description, m_baud, &step, &error);
  if (!m_ftHandle) {
    m_lastError = error;
    static const char* messages[] = {
        "Redsail USB error. Plese check the data cable!",
        "Redsail USB error. Can't set this baud rate",
        "Error can't set Byte Stop Bit and parity , Please chcek your configuratio",
        "Error can't set the flow control , Please chcek your configuratio",
        "Error can't set the time outs "};
    env.Message(messages[(step >= 1 && step <= 5) ? step - 1 : 0]);
    return false;
  }
  const std::string init = "IN;PA;";
  m_ftHandle->Write(init.data(), init.size(), &error);
  return true;
}

bool NDecoupe::WriteSummaUsb(const std::string& text) {
  if (m_abort) return false;
  if (!text.empty()) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_summaWaitLimitMs);
    while (true) {
      if (!m_hReadPipe) break;
      // The reply buffer holds 15 characters and the terminating zero.
      const size_t want = std::min(text.size(), sizeof(m_replyBuf) - 1);
      size_t got = 0;
      std::string error;
      if (!m_hReadPipe->Read(m_replyBuf, want, &got, &error)) break;
      m_replyBuf[got] = '\0';
      CutEnv().Sleep(40);
      const unsigned long freeSpace = std::strtoul(m_replyBuf, nullptr, 10);
      if (freeSpace >= text.size()) break;
      if (std::chrono::steady_clock::now() > deadline) {
        m_lastError = "the SUMMA cutter did not free its buffer in time";
        CutEnv().Message("SUMMA usb Error: the cutter did not answer in time");
        m_abort = 1;
        return false;
      }
    }
  }
  std::string error;
  if (!m_hWritePipe || !m_hWritePipe->Write(text.data(), text.size(), &error)) {
    m_lastError = error.empty() ? "the SUMMA pipe is not open" : error;
    m_abort = 1;
    return false;
  }
  return true;
}

bool NDecoupe::WriteGraphtecUsb(const std::string& text) {
  if (m_abort) return false;
  std::string t = text;
  if (t.find('!') != std::string::npos) t += '\x03';
  std::string error;
  if (!m_hWritePipe || !m_hWritePipe->Write(t.data(), t.size(), &error)) {
    m_lastError = error.empty() ? "the Graphtec USB handle is not open" : error;
    m_abort = 1;
    return false;
  }
  return true;
}

bool NDecoupe::SetupGraphtecUsb(PInformation* info) {
  CutEnvironment& env = CutEnv();
  if (m_hWritePipe) return true;
  if ((*info)[25] != "USB" || m_lptOutput) return true;
  if (!Usb().GraphtecLibraryPresent(m_graphtecDll)) {
    env.Message("Graphtec usb Error GITKUSBP.DLL not found");
    return false;
  }
  m_hUsbLib = 1;
  m_hWritePipe = Usb().GraphtecOpenUsb(m_graphtecDll, 0, 0, 0);
  m_hUsb = Usb().GraphtecOpenUsb(m_graphtecDll, 0, 1, 0);
  if (!m_hWritePipe || !m_hUsb) {
    m_hWritePipe.reset();
    m_hUsb.reset();
    env.Message("CraftRobo Error");
  }
  std::string error;
  if (m_hWritePipe && m_hWritePipe->Write("[", 1, &error) && m_hUsb) {
    char reply[14];
    size_t got = 0;
    m_hUsb->Read(reply, sizeof reply, &got, &error);
  }
  if (m_isGraphtecPro1) return true;
  const std::string etx(1, '\x03');
  const int force = env.ProfileInt("Cut", "PressionGraphtec", 5);
  const int speed = env.ProfileInt("Cut", "SpeedGraphtec", 5);
  const std::string offset = "FC" + std::to_string(m_addSpaceGap) + etx;
  const std::string forceCmd = "FX" + std::to_string(force) + ",0" + etx;
  WriteGraphtecUsb(offset);
  WriteGraphtecUsb(forceCmd);
  if ((*info)[16] == "GLGRAPHTECPRO") {
    WriteGraphtecUsb(forceCmd + "TC1," + std::to_string(10 * speed) + etx);
  } else {
    WriteGraphtecUsb("!" + std::to_string(speed));
  }
  WriteGraphtecUsb("FY1" + etx);
  WriteGraphtecUsb("FE0" + etx);
  WriteGraphtecUsb("TB72,0,0" + etx);
  WriteGraphtecUsb(offset);
  return true;
}

