// The ZEPHRA cutter's byte stream: fixed five-byte packets whose coordinate
// bytes pass through a substitution table.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/ndecoupe.h"

using namespace cutting;

namespace {

std::array<BYTE, 256> BuiltInTable() {
  // Our own permutation: an odd multiplier modulo 256 visits every value once.
  std::array<BYTE, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<BYTE>((i * 167 + 0x5B) & 0xFF);
  return t;
}

}  // namespace

// The file holds 256 hexadecimal words, with # starting a comment; a word's position is its index.
// The table is filled in a local copy, so a failed load leaves the caller's table untouched.
bool NDecoupe::LoadZephraTable(const std::string& path, std::array<BYTE, 256>* table,
                               std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return false;
  }
  std::array<BYTE, 256> t{};
  std::array<bool, 256> seen{};
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      char* end = nullptr;
      const long v = std::strtol(w.c_str(), &end, 16);
      // The count is tested before the word is stored, so a 257th entry is refused instead of
      // written past the end.
      if (*end != '\0' || v < 0 || v > 255 || count >= 256) {
        if (error) *error = path + ": bad entry \"" + w + "\"";
        return false;
      }
      // Values are compared as numbers, so "0A" and "a" count as the same one.
      if (seen[static_cast<size_t>(v)]) {
        if (error) *error = path + ": value " + w + " appears twice";
        return false;
      }
      seen[static_cast<size_t>(v)] = true;
      t[static_cast<size_t>(count++)] = static_cast<BYTE>(v);
    }
  }
  if (count != 256) {
    if (error) *error = path + ": " + std::to_string(count) + " entries instead of 256";
    return false;
  }
  *table = t;
  return true;
}

const std::array<BYTE, 256>& NDecoupe::ZephraTable() {
  static std::array<BYTE, 256> table;
  // This start value differs from an empty folder name, so the first call fills the table even
  // when programFolder is empty.
  static std::string loadedFrom = "\x01";
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  const std::string folder = CutEnv().programFolder;
  if (loadedFrom != folder) {
    // The folder is noted before loading, so a file that fails is not read again at each call; the
    // built-in table serves until the folder changes.
    loadedFrom = folder;
    const std::string path = (std::filesystem::path(folder) / "cutting" / "zephra_table.txt").string();
    if (folder.empty() || !LoadZephraTable(path, &table, nullptr)) table = BuiltInTable();
  }
  return table;
}

std::string NDecoupe::HexString(int value) {
  // In the wider type even the smallest int can be negated without overflow.
  long long v = value;
  std::string sign;
  if (v < 0) {
    sign = "-";
    v = -v;
  }
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), digits[v % 16]);
    v /= 16;
  } while (v > 0);
  return sign + s;
}

// The number is padded to four digits and cut in two: 300 is "12C", then "012C", giving "01" and
// "2C". Negative values and those above FFFF give "00" twice.
void NDecoupe::SplitHexWord(int value, std::string* high, std::string* low) {
  const std::string h = HexString(value);
  if (h.empty() || h.size() > 4 || h[0] == '-') {
    *high = "00";
    *low = "00";
    return;
  }
  const std::string padded = std::string(4 - h.size(), '0') + h;
  *high = padded.substr(0, 2);
  *low = padded.substr(2, 2);
}

BYTE NDecoupe::HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<BYTE>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<BYTE>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<BYTE>(c - 'a' + 10);
  return 255;
}

// The second digit is the high one: '1' and 'A' give index 10 * 16 + 1 = 161. The mask keeps the
// index inside the table even for a character that is no hex digit.
BYTE NDecoupe::EncodeHexPair(char first, char second) {
  const int index = HexDigitValue(second) * 16 + HexDigitValue(first);
  return ZephraTable()[static_cast<size_t>(index & 0xFF)];
}

void NDecoupe::WriteZephraHeader() {
  const char header[3] = {static_cast<char>(0xA0), 0x0D, static_cast<char>(0xFB)};
  WriteBytes(3, header);
}

void NDecoupe::WriteZephraPacket(const BYTE packet[5]) {
  char bytes[5];
  for (int i = 0; i < 5; ++i) bytes[i] = static_cast<char>(packet[i]);
  WriteBytes(5, bytes);
}

void NDecoupe::SendZephraMove(int kind, int x, int y) {
  m_lineState = 0;
  // The count starts at 1 after a header and grows by 5 a packet, so it reaches 3001 after 600
  // packets and the next call starts a new block.
  if (m_zephraCount > 3000) {
    WriteZephraHeader();
    m_zephraCount = 1;
  }
  if (kind != 0 && kind != 1) return;
  const BYTE e00 = EncodeHexPair('0', '0');
  if (kind == 0) {
    WriteZephraHeader();
    m_zephraCount = 1;
    const BYTE eff = EncodeHexPair('F', 'F');
    const BYTE marker[5] = {e00, eff, eff, eff, eff};
    WriteZephraPacket(marker);
    m_zephraCount += 5;
  }
  // The count is 1 here only when the block was just renewed in mid-line: the last point is sent
  // again so that the line goes on from it. After a kind 0 move the marker has already raised the
  // count to 6.
  if (m_zephraCount == 1) {
    const BYTE resume[5] = {e00, m_zephraLastPoint[0], m_zephraLastPoint[1], m_zephraLastPoint[2],
                            m_zephraLastPoint[3]};
    WriteZephraPacket(resume);
    m_zephraCount += 5;
  }
  // A stray point beyond the stream's range goes to its nearest edge rather
  // than to 0 (jobs that reach past it are refused when they start).
  x = std::clamp(x, 0, kZephraLimit - 1);
  y = std::clamp(y, 0, kZephraLimit - 1);
  std::string yh, yl, xh, xl;
  // Y goes before X, and both are halved with the remainder dropped: 601 gives 300, so "01" and
  // "2C".
  SplitHexWord(y / 2, &yh, &yl);
  SplitHexWord(x / 2, &xh, &xl);
  const BYTE packet[5] = {e00, EncodeHexPair(yh[0], yh[1]), EncodeHexPair(yl[0], yl[1]),
                          EncodeHexPair(xh[0], xh[1]), EncodeHexPair(xl[0], xl[1])};
  WriteZephraPacket(packet);
  m_zephraCount += 5;
  // The bytes are kept as already encoded, so the resume packet can send them without another pass
  // through the table.
  for (int i = 0; i < 4; ++i) m_zephraLastPoint[i] = packet[i + 1];
}

