/*
 * Converts lists of cutting media between memory and a small binary file, and supplies the
 * starting values that differ by machine family. On reading, ReadMediaFile loads the whole file
 * and ParseMediaBytes walks it through a Reader; on writing, MediaFileBytes builds the bytes and
 * WriteMediaFile swaps them in through a temporary file. Text is UTF-8 in memory and one byte per
 * character in the file, so names are converted on both paths. The remaining functions are plain
 * lookups on family flags, where the first matching flag decides when several are set.
 */
#include "cutting/panel/media_sets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cutting {

namespace {

// Names in the file are in the Western code page: one byte per character.
std::string ToFileText(const std::string& utf8) {
  // Code points below 0x100 become the byte of the same value: "é" is C3 A9, which gives (3 << 6)
  // | 0x29 = 0xE9. A two-byte character above that range becomes '?'.
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      out += cp < 0x100 ? static_cast<char>(cp) : '?';
      i += 2;
    } else {
      // Characters beyond the code page.
      out += '?';
      // Step over the lead byte and then its continuation bytes, so a three- or four-byte
      // character yields one '?' rather than several. The unconditional step also guarantees
      // progress on malformed input, such as a two-byte lead at the very end.
      ++i;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

// Inverse of ToFileText for bytes of 0x80 and up: each becomes two UTF-8 bytes, so 0xE9 turns back
// into C3 A9. A '?' written for an unsupported character stays a '?'.
std::string FromFileText(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Writes four bytes, lowest first, whatever the byte order of the host: 300 becomes 2C 01 00 00.
// Shifting the unsigned copy keeps the bit pattern of negative values.
void PutInt(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Writes a length prefix and then the text. The length counts converted bytes, not UTF-8 bytes, so
// the conversion has to come first. Lengths up to 254 take one byte; 255 and up start with an FF
// marker, so 300 is written as FF 2C 01.
void PutName(std::string& out, const std::string& utf8) {
  const std::string text = ToFileText(utf8);
  const size_t n = text.size();
  if (n < 255) {
    out += static_cast<char>(n);
  } else if (n < 0xFFFE) {
    out += static_cast<char>(0xFF);
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>((n >> 8) & 0xFF);
  } else {
    // The 16-bit field holding FFFF is itself a marker that a 32-bit length follows. Lengths from
    // 0xFFFE up take this form.
    out += static_cast<char>(0xFF);
    out += static_cast<char>(0xFF);
    out += static_cast<char>(0xFF);
    PutInt(out, static_cast<std::int32_t>(n));
  }
  out += text;
}

// Cursor over a byte string. It holds a reference, so the string must outlive the reader. at_ does
// not pass the end, which is what keeps the unsigned subtractions in the bounds checks from
// wrapping.
class Reader {
 public:
  explicit Reader(const std::string& b) : b_(b) {}
  // On failure neither the cursor nor *v changes.
  bool Int(std::int32_t* v) {
    if (b_.size() - at_ < 4) return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(b_[at_ + i])) << (8 * i);
    at_ += 4;
    *v = static_cast<std::int32_t>(u);
    return true;
  }
  // Undoes PutName by widening the length step by step: one byte, then 16 bits after FF, then 32
  // bits after FFFF. *s is set only on success, but the cursor may already have moved past part of
  // the prefix on failure.
  bool Name(std::string* s) {
    if (at_ >= b_.size()) return false;
    std::uint64_t n = static_cast<unsigned char>(b_[at_++]);
    if (n == 0xFF) {
      if (b_.size() - at_ < 2) return false;
      n = static_cast<unsigned char>(b_[at_]) | (static_cast<unsigned>(static_cast<unsigned char>(b_[at_ + 1])) << 8);
      at_ += 2;
      if (n == 0xFFFF) {
        std::int32_t wide = 0;
        if (!Int(&wide) || wide < 0) return false;
        n = static_cast<std::uint64_t>(wide);
      }
    }
    // Compares against the bytes left instead of adding n to at_, so a huge stored length cannot
    // overflow the check.
    if (b_.size() - at_ < n) return false;
    *s = FromFileText(b_.substr(at_, static_cast<size_t>(n)));
    at_ += static_cast<size_t>(n);
    return true;
  }
  size_t Left() const { return b_.size() - at_; }

 private:
  const std::string& b_;
  size_t at_ = 0;
};

}  // namespace

std::string MediaFileName(const MediaFamily& f) {
  if (f.drovast) return "Drovast.mmm";
  if (f.redsail || f.sorvicGroup) return "MediaRedsail.mmm";
  if (f.minicut) return "MediaMini.mmm";
  if (f.creativePro) return "MediaCReativePro.mmm";
  return "Media.mmm";
}

// Builds the default rows for a family together with the file name they belong to. The number
// tables run parallel to the name lists by index, so inserting or reordering a name means changing
// the matching table too.
BuiltInMedia BuiltInMediaSets(const MediaFamily& f) {
  static const char* const kGeneric[13] = {
      "Card Stock heavy weight",  "Card Stock bazzil rough side up weight",
      "Card Stock medium weight", "Photo paper",
      "Light weight print paper", "Medium weight print paper",
      "Vellum",                   "Vellum embossed",
      "Repositionable stickers",  "Iron-on Transfer Film",
      "Thin inkjet magnetic film", "Sticker film",
      "Window cling film"};
  BuiltInMedia m;
  if (f.drovast) {
    static const int v[13][4] = {{1, 5, 2, 12}, {1, 1, 2, 12}, {1, 5, 2, 12}, {1, 3, 2, 12}, {2, 2, 2, 12},
                                 {2, 4, 2, 12}, {2, 3, 2, 12}, {1, 4, 2, 12}, {3, 1, 2, 12}, {2, 2, 2, 12},
                                 {1, 2, 2, 12}, {2, 2, 2, 12}, {2, 2, 2, 12}};
    m.fileName = "Drovast.mmm";
    for (int i = 0; i < 13; ++i) m.rows.push_back({kGeneric[i], v[i][0], v[i][1], v[i][2], v[i][3]});
  } else if (f.redsail) {
    static const int v[13][4] = {{25, 175, 3, 12}, {25, 160, 3, 12}, {40, 120, 4, 12}, {50, 120, 4, 12},
                                 {50, 120, 2, 12}, {55, 125, 2, 12}, {55, 125, 2, 12}, {55, 130, 4, 12},
                                 {55, 125, 2, 12}, {55, 120, 4, 12}, {35, 120, 3, 12}, {55, 120, 2, 12},
                                 {55, 125, 2, 12}};
    m.fileName = "MediaRedsail.mmm";
    for (int i = 0; i < 13; ++i) m.rows.push_back({kGeneric[i], v[i][0], v[i][1], v[i][2], v[i][3]});
  } else if (f.graphtec) {
    static const char* const names[13] = {"Cartonette support epais",
                                          "Cartonette Bazzil côté relief vers le haut",
                                          "Papier d'impression support moyen ",
                                          "Papier photo ",
                                          "Papier d'impression support leger  ",
                                          "Papier d'impression support medium ",
                                          "Papier Vélin (calque)",
                                          "Papier Vélin de relief (calque)",
                                          "Autocollants repositionnable",
                                          "Film transfert thermique",
                                          "Feuille magnétique mince (jet d'encre)",
                                          "Film autocollant (étiquettes)",
                                          "Film statique pour fenêtres"};
    static const int v[13][3] = {{1, 30, 3}, {1, 30, 3}, {1, 30, 4}, {1, 30, 4}, {1, 4, 2}, {1, 25, 2}, {1, 25, 2},
                                 {1, 30, 4}, {1, 15, 2}, {1, 30, 4}, {1, 30, 3}, {1, 1, 2},  {1, 1, 2}};
    m.fileName = "Media.mmm";
    // The numbers equal those of the last branch; the names and the last value differ. Here that
    // value is 15 for the first row and 18 for the others, where the last branch uses 15
    // throughout.
    for (int i = 0; i < 13; ++i)
      m.rows.push_back({f.englishNames ? kGeneric[i] : names[i], v[i][0], v[i][1], v[i][2], i == 0 ? 15 : 18});
  } else if (f.minicut || f.creativePro) {
    static const char* const names[15] = {"Pen Tools", "Fat Marker", "Creative Marker", "Distressing Tool",
                                          "Embossing Tool", "Piercing tools", "Light weight paper",
                                          "Medium weight  paper", "Vellum", "Vellum embossed",
                                          "Repositionable stickers", "Iron-on Transfer Film",
                                          "Thin inkjet magnetic film", "Sticker film", "Window cling film"};
    static const int v[15][4] = {{100, 5, 0, 0},  {100, 5, 1, 0},  {83, 5, 2, 0},    {200, 1, 3, 0},
                                 {250, 5, 8, 0},  {200, 3, 7, 0},  {120, 5, 4, 12},  {150, 5, 4, 12},
                                 {130, 5, 24, 10}, {150, 5, 4, 10}, {135, 5, 4, 10}, {135, 6, 4, 10},
                                 {135, 3, 4, 10}, {100, 3, 4, 10}, {100, 3, 4, 10}};
    m.fileName = f.minicut ? "MediaMini.mmm" : "MediaCReativePro.mmm";
    for (int i = 0; i < 15; ++i) m.rows.push_back({names[i], v[i][0], v[i][1], v[i][2], v[i][3]});
    // Both tool families share one table, but creativePro raises the speed of two rows: "Embossing
    // Tool" from 250 to 350 and "Piercing tools" from 200 to 300.
    if (!f.minicut) {
      m.rows[4].speed = 350;
      m.rows[5].speed = 300;
    }
  } else {
    static const int v[13][3] = {{1, 30, 3}, {1, 30, 3}, {1, 30, 4}, {1, 30, 4}, {1, 4, 2}, {1, 25, 2}, {1, 25, 2},
                                 {1, 30, 4}, {1, 15, 2}, {1, 30, 4}, {1, 30, 3}, {1, 1, 2},  {1, 1, 2}};
    m.fileName = "Media.mmm";
    for (int i = 0; i < 13; ++i) m.rows.push_back({kGeneric[i], v[i][0], v[i][1], v[i][2], 15});
  }
  return m;
}

// The output is always in version 2 layout, so rows read from a version 1 file gain a knife offset
// field when saved.
std::string MediaFileBytes(const std::vector<MediaSet>& rows) {
  std::string out;
  PutInt(out, 2);
  std::int32_t count = 0;
  // Rows without a name are not saved. The count must leave out the same rows as the loop below,
  // or a reader would expect rows that are not there.
  for (const MediaSet& r : rows) count += r.name.empty() ? 0 : 1;
  PutInt(out, count);
  for (const MediaSet& r : rows) {
    if (r.name.empty()) continue;
    PutName(out, r.name);
    PutInt(out, r.speed);
    PutInt(out, r.pressure);
    PutInt(out, r.kind);
    PutInt(out, r.knifeOffset);
  }
  return out;
}

// Appends to *rows without clearing it, and rows read before the damage stay there when the result
// is damaged. *what must be empty on entry, because the final check takes any text in it as a sign
// of damage.
MediaRead ParseMediaBytes(const std::string& bytes, std::vector<MediaSet>* rows, std::string* what) {
  Reader in(bytes);
  std::int32_t version = 0, count = 0;
  if (!in.Int(&version)) {
    if (bytes.empty()) return MediaRead::empty;
    *what = "it ends before its version";
    return MediaRead::damaged;
  }
  if (version != 1 && version != 2) {
    *what = "its version " + std::to_string(version) + " is not known";
    return MediaRead::damaged;
  }
  if (!in.Int(&count)) {
    *what = "it ends before its row count";
    return MediaRead::damaged;
  }
  if (count == 0) return MediaRead::empty;
  // A row takes at least its one-byte name length and its numbers.
  const size_t smallest = 1 + (version == 2 ? 16 : 12);
  // Dividing the bytes left avoids multiplying an untrusted count. With 40 bytes left in version
  // 2, 40 / 17 allows at most 2 rows, so a count of 3 is reported. The sign is tested first
  // because the cast would turn a negative count into a huge one.
  if (count < 0 || static_cast<std::uint64_t>(count) > in.Left() / smallest) {
    *what = "its row count " + std::to_string(count) + " does not fit its size";
    // The rows that are there are still read below.
  }
  for (std::int32_t i = 0; count > 0 && i < count; ++i) {
    MediaSet r;
    if (!in.Name(&r.name) || !in.Int(&r.speed) || !in.Int(&r.pressure) || !in.Int(&r.kind) ||
        (version == 2 && !in.Int(&r.knifeOffset))) {
      *what = "it ends inside row " + std::to_string(i + 1) + " of " + std::to_string(count);
      return MediaRead::damaged;
    }
    // Rows of the first version carry no knife offset: none is assumed.
    rows->push_back(r);
  }
  // Reached with text for a negative count, which skips the loop. A positive count that is too
  // large runs out of bytes inside the loop and returns there, with the row message in place of
  // this one.
  if (!what->empty()) return MediaRead::damaged;
  return MediaRead::ok;
}

// Any failure to open the file counts as missing and leaves *error alone. The message is set for
// damaged files only, and error may be null.
MediaRead ReadMediaFile(const std::string& path, std::vector<MediaSet>* rows, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return MediaRead::missing;
  std::ostringstream s;
  s << in.rdbuf();
  std::string what;
  const MediaRead r = ParseMediaBytes(s.str(), rows, &what);
  if (r == MediaRead::damaged && error)
    *error = "The media file " + path + " cannot be read: " + what + ". It is left as it is.";
  return r;
}

// The new content is written in full to path + ".tmp" before the target is touched, so a failed
// write leaves the existing file as it was. On failure the temporary file is removed.
bool WriteMediaFile(const std::string& path, const std::vector<MediaSet>& rows, std::string* error) {
  namespace fs = std::filesystem;
  const std::string temp = path + ".tmp";
  {
    // The inner block closes the stream before the rename, since some platforms refuse to rename a
    // file that is still open.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    const std::string bytes = MediaFileBytes(rows);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      if (error) *error = "The media file " + path + " cannot be written.";
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  // The previous file is copied, not moved, so something stays at path until the rename replaces
  // it. A failed copy does not stop the save, because the rename sets ec anew.
  if (fs::exists(path, ec)) fs::copy_file(path, path + ".bak", fs::copy_options::overwrite_existing, ec);
  fs::rename(temp, path, ec);
  if (ec) {
    // The message is built before the removal, which reuses ec and would overwrite the reason.
    if (error) *error = "The media file " + path + " cannot be written: " + ec.message() + ".";
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace cutting

namespace cutting {

// Gives the ranges, start positions and kind list for adding a media. Fields that a branch does
// not set keep the defaults of AddMediaSetup; the last branch sets only the top speed and the
// kinds.
AddMediaSetup AddMediaSetupFor(const AddMediaFamily& f) {
  AddMediaSetup s;
  const std::vector<std::string> five = {"Pen", "Thin Media  (1 line)", "Medium Media(2 lines)",
                                         "Thick Media (3 lines) ", "Custom set "};
  if (f.drovast) {
    s.speedMin = 1, s.speedMax = 7, s.speedPos = 1;
    s.thicknessMin = 1, s.thicknessMax = 7, s.thicknessPos = 3;
    s.kinds = five;
  } else if (f.creativePro) {
    s.speedMin = 10, s.speedMax = 80, s.speedPos = 30;
    s.thicknessMin = 31, s.thicknessMax = 500, s.thicknessPos = 100;
  } else if (f.redsail) {
    s.speedMin = 1, s.speedMax = 600, s.speedPos = 100;
    s.thicknessMin = 1, s.thicknessMax = 500, s.thicknessPos = 100;
    s.kinds = five;
  } else if (f.minicut) {
    s.speedMin = 1, s.speedMax = 5, s.speedPos = 3;
    s.thicknessMin = 1, s.thicknessMax = 250, s.thicknessPos = 100;
  } else {
    s.speedMax = f.graphtecPro ? 40 : 10;
    s.kinds = {"Pen", "Thin Media ", "Medium Media", "Thick Media Pink"};
  }
  // Comes after the chain because both tool families share this list of ten, while their ranges
  // above differ.
  if (f.minicut || f.creativePro)
    s.kinds = {"Pen", "Pen fat marker", "Creative marker tool", "Creative distressing tool",
               "Thin Media  (1 line)", "Medium Media(2 lines)", "Thick Media (3 lines) ", "Engraving",
               "Embossing", "Custom set "};
  return s;
}

// Translates a position in the kinds list into the stored kind. A negative entry means no choice
// and keeps the current kind.
int AddMediaKind(const AddMediaFamily& f, int entry, int current) {
  if (entry < 0) return current;
  // The tool families keep the entry itself: each entry is a tool of its own.
  if (f.redsail || f.minicut || f.creativePro) return entry;
  // Positions 2 and 3 are swapped: the medium entry is stored as 3 and the thick one as 2. Later
  // entries, such as the fifth one in the drovast list, keep the current kind.
  static const int kinds[4] = {0, 1, 3, 2};
  return entry < 4 ? kinds[entry] : current;
}

// Each number is one AddMediaPicture also gives: for entry 0 with redsail, minicut and
// creativePro, and for entry 1 with the others.
int AddMediaFirstPicture(const AddMediaFamily& f) {
  if (f.drovast) return 61496;
  if (f.redsail || f.minicut || f.creativePro) return 4903;
  return 4038;
}

int AddMediaPicture(const AddMediaFamily& f, int entry, int current) {
  if (entry < 0) return current;
  if (f.minicut || f.creativePro) {
    // Covers entries 0 to 8 of the ten-entry list; the last, "Custom set ", keeps the current
    // picture.
    static const int tools[9] = {4903, 4970, 16, 17, 4977, 4977, 4977, 4968, 6};
    return entry <= 8 ? tools[entry] : current;
  }
  switch (entry) {
    case 0: return f.redsail || f.drovast ? 4903 : 3906;
    case 1: return f.drovast ? 61496 : f.redsail ? 4228 : 4038;
    case 2: return f.redsail ? 4887 : 4041;
    case 3: return f.redsail ? 12 : 4879;
    // For redsail, entries 4 to 8 share picture 8; for the other families reaching this switch,
    // the picture stays as it is.
    default: return entry <= 8 && f.redsail ? 8 : current;
  }
}

}  // namespace cutting
