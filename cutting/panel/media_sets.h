// Media sets: the named speed, pressure, picture kind and knife offset rows
// a cutter family keeps in its media file (.mmm) in the program folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cutting {

struct MediaSet {
  std::string name;  // UTF-8 here; the file holds it in the Western code page
  std::int32_t speed = 0;
  std::int32_t pressure = 0;
  std::int32_t kind = 0;
  std::int32_t knifeOffset = 0;
  bool operator==(const MediaSet&) const = default;
};

// The family flags that choose the file and the built-in table.
struct MediaFamily {
  bool drovast = false, redsail = false, sorvicGroup = false, minicut = false;
  bool creativePro = false, graphtec = false;
  // The program speaks English: the Graphtec group's table, whose names are
  // French, takes their English names (those of the generic table, row for
  // row) and keeps its settings.
  bool englishNames = false;
};

// The file the family reads and saves ("Media.mmm", "Drovast.mmm", ...).
std::string MediaFileName(const MediaFamily& f);

// The built-in table the family receives when its file is missing or
// empty, and the file it is written to (not always the file it reads).
struct BuiltInMedia {
  std::string fileName;
  std::vector<MediaSet> rows;
};
BuiltInMedia BuiltInMediaSets(const MediaFamily& f);

enum class MediaRead { ok, missing, empty, damaged };

// Reads a media file. Rows read before any damage are kept in rows; error
// names the file and what is wrong with it.
MediaRead ReadMediaFile(const std::string& path, std::vector<MediaSet>* rows, std::string* error);

// Writes version 2 with the rows whose name is not empty. The file is
// written beside under a temporary name and put in place when complete; the
// file it replaces is kept as ".bak".
bool WriteMediaFile(const std::string& path, const std::vector<MediaSet>& rows, std::string* error);

// The bytes of a media file (version 2), and the reading of such bytes.
std::string MediaFileBytes(const std::vector<MediaSet>& rows);
MediaRead ParseMediaBytes(const std::string& bytes, std::vector<MediaSet>* rows, std::string* what);

}  // namespace cutting

namespace cutting {

// What the add-media dialog offers a family and what it returns.
struct AddMediaFamily {
  bool drovast = false, creativePro = false, minicut = false, redsail = false, graphtecPro = false;
};

struct AddMediaSetup {
  int speedMin = 1, speedMax = 10, speedPos = 5;
  int thicknessMin = 1, thicknessMax = 30, thicknessPos = 15;
  int offsetMin = 0, offsetMax = 30, offsetPos = 10;
  std::vector<std::string> kinds;  // entries of the kind list, in order
};
AddMediaSetup AddMediaSetupFor(const AddMediaFamily& f);

// The row kind for the entry chosen in the kind list; current is kept when
// the entry has no kind of its own.
int AddMediaKind(const AddMediaFamily& f, int entry, int current);

// The picture numbers of the add-media dialog: the one shown first, and the
// one of an entry chosen in the kind list (current is kept when the entry
// has no picture of its own).
int AddMediaFirstPicture(const AddMediaFamily& f);
int AddMediaPicture(const AddMediaFamily& f, int entry, int current);

}  // namespace cutting
