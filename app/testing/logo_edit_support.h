// Helpers of the logo-editing and sound-chooser window tests: answering a file
// dialog by typing, wave files of a chosen format, and stand-in programs.
#pragma once

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QtTest/QTest>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace pavrino::app::testing {

inline void TypeFileNameInto(QFileDialog* dlg, const std::filesystem::path& file) {
  auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(QString::fromStdString(file.string()));
  QTest::keyClick(edit, Qt::Key_Return);
}

// A RIFF WAVE file with a 44-byte header and dataBytes bytes of silence.
inline void MakeWave(const std::filesystem::path& file, int channels, int rate, int bits, std::uint32_t dataBytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  const std::uint32_t block = static_cast<std::uint32_t>(channels * bits / 8);
  out << "RIFF";
  u32(36 + dataBytes);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * block);
  u16(static_cast<std::uint16_t>(block));
  u16(static_cast<std::uint16_t>(bits));
  out << "data";
  u32(dataBytes);
  out << std::string(dataBytes, '\0');
}

// An executable shell script (a stand-in for a system program).
inline std::filesystem::path MakeScript(const std::filesystem::path& file, const std::string& body) {
  {
    std::ofstream out(file, std::ios::trunc);
    out << "#!/bin/sh\n" << body << "\n";
  }
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return file;
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace pavrino::app::testing
