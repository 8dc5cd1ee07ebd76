// Shared helpers of the cut engine tests: a scratch program folder with
// model records, and jobs whose output is captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/ndecoupe.h"
#include "cutting/engine/usb_cutters.h"
#include "path/path_settings.h"
#include "platform/message.h"
#include "platform/profile.h"

namespace cutting::test {

using Record = std::map<int, std::string>;

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Escapes control and high bytes so that failures print readably.
inline std::string Visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// Fresh environment, an empty profile in a scratch folder, recorded messages
// and a scratch program folder for each test.
class CutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CutEnvironment& env = CutEnv();
    env.ResetToDefaults();
    env.sleep = [](int) {};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder per process: the plain and the sanitized test programs may
    // run at the same time.
    folder = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "cutting" /
             std::to_string(::getpid()) /
             (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "cutting");
    env.programFolder = folder.string();
    SetProfileFolder(folder / "profile");
    CutResolution = 5;
    // A known substitution table: entry i is 255 - i.
    std::ofstream t(folder / "cutting" / "zephra_table.txt");
    for (int i = 0; i < 256; ++i) t << std::hex << (255 - i) << (i % 16 == 15 ? "\n" : " ");
    SetUsbBackend(nullptr);
    ResetBrontelLibrary();
    SetUsbLink(nullptr);
    g_port.reset();
    g_portName.clear();
  }
  void TearDown() override {
    g_port.reset();
    if (!HasFailure()) {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
    SetUsbBackend(nullptr);
    ResetBrontelLibrary();
    SetUsbLink(nullptr);
  }

  void WriteModels(const std::vector<Record>& models) {
    std::ofstream f(folder / "cutting" / "plotters.cfg", std::ios::binary);
    int n = 0;
    for (const Record& r : models) {
      f << "[model " << n++ << "]\n";
      for (const auto& [k, v] : r) f << k << '=' << v << '\n';
    }
  }

  // Settings of a plain run: no option, no panel, no weeding, no feed.
  static CCutInfo PlainSettings() {
    CCutInfo s;
    s.m_option = -1;
    s.m_panel = -1;
    s.m_pressure = 100;
    s.m_speed = 30;
    s.m_materialWidth = 5;
    s.m_weed = 0;
    s.m_feedAfterCut = 0;
    return s;
  }

  // Runs a file job of model 1 and returns the bytes of the file.
  template <class F>
  std::string FileJob(const Record& model, F draw, CCutInfo settings = PlainSettings(),
                      std::function<void(NDecoupe&)> prepare = nullptr) {
    WriteModels({model});
    NDecoupe job(&settings, 10000, 1, 1, 0, 0);
    if (prepare) prepare(job);
    const auto path = folder / "job.cut";
    EXPECT_EQ(job.BeginFileJob(path.string(), &settings, 10000), 1);
    draw(job);
    job.EndJob(&settings, true);
    return ReadFile(path);
  }

  // Texts of the message boxes shown so far, in order.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& m : messages.Messages()) texts.push_back(m.text.GetString());
    return texts;
  }

  std::filesystem::path folder;
  ScopedMessageRecorder messages;
};

// Points a started or unstarted job's output at memory.
inline MemoryDevice* AttachMemoryOutput(NDecoupe& job) {
  job.m_lptOutput = 1;
  job.m_port = "LPT1";
  g_portName = "LPT1";
  auto device = std::make_unique<MemoryDevice>();
  MemoryDevice* raw = device.get();
  g_port = std::move(device);
  return raw;
}

// A memory-output job drawing with "PU"/"PD" moves ended by ";", at unit
// scale and with absolute coordinates.
class MemoryJobTest : public CutTest {
 protected:
  void SetUp() override {
    CutTest::SetUp();
    job = std::make_unique<NDecoupe>(nullptr, 10000, 1, 1, 0, 0);
    out = AttachMemoryOutput(*job);
    job->m_movePrefix = "PU";
    job->m_moveSuffix = ";";
    job->m_drawPrefix = "PD";
    job->m_drawSuffix = ";";
    job->m_scaleX = job->m_scaleY = 1;
    job->m_relativeMoves = 0;
  }
  std::unique_ptr<NDecoupe> job;
  MemoryDevice* out = nullptr;
};

inline cutting::CutPath Polyline(std::vector<CPoint> pts, bool closed = false) {
  std::vector<int> kinds(pts.size(), cutting::CutPath::kLine);
  if (!kinds.empty()) kinds[0] = cutting::CutPath::kMove;
  return cutting::CutPath::FromArrays(kinds, pts, closed);
}

}  // namespace cutting::test
