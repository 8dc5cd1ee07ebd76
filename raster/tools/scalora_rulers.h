// The rulers of known length the Scalora tool calibrates pictures with: the
// list file "syssc.drv" of the program folder and the single-ruler ".DSC"
// files the user installs into it. Both are little-endian archive files
// without a header: the list is a count and that many ruler records, a
// ".DSC" file exactly one record.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/cstring.h"

enum : int { kScaloraInch = 0, kScaloraFoot = 1, kScaloraCm = 2, kScaloraMetre = 3 };

enum : UINT {
  kStrScaloraBlue = 2725,  // "Scalora Bleu défaut"
  kStrScaloraRed = 2756,   // "Scalora Rouge Défaut"
};

struct SScalora {
  CString name;
  double length = 0.0;  // inches
  int unit = kScaloraInch;
  int tag = 0;          // 0 for a usable ruler
};

inline constexpr const char* kScaloraListFile = "syssc.drv";

// The list file's rulers in file order. A missing file gives none; a short
// or damaged file gives the rulers read before the damage. Records whose tag
// is not 0 carry nothing and are skipped.
std::vector<SScalora> LoadRulerList(const std::filesystem::path& file);
// Writes the count and every ruler whose tag is 0 (the count counts them
// all, as the file has always been written). False when it cannot be written.
bool SaveRulerList(const std::filesystem::path& file, const std::vector<SScalora>& rulers);
// The list written with one ruler more at its end.
bool AppendToRulerList(const std::filesystem::path& file, const std::vector<SScalora>& rulers,
                       const SScalora& ruler);
// The one ruler of a ".DSC" file; false when it cannot be read whole.
bool ReadRulerFile(const std::filesystem::path& file, SScalora* ruler);
// No ruler of the list has the same name (case counts), length and unit.
bool IsNewRuler(const std::vector<SScalora>& rulers, const SScalora& ruler);
// The two rulers offered when the list file holds none: the blue one of 24
// inches, the red one of 60 cm.
std::vector<SScalora> DefaultRulers();
// A custom length typed in a unit, in inches.
double LengthInInches(double value, int unit);
