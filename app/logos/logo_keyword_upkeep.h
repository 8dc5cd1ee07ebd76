// Upkeep of the logo keywords of a logo folder, without windows:
// - rebuilding the folder's logo database from the keywords that the group
//   files themselves hold (the database is only an index of them);
// - correcting keywords in every group file (a word becomes another, or goes)
//   and adding one keyword to every logo.
// The groups of a folder are its own ".pic" files and those of its
// sub-folders; the database names them relative to the folder, with '/'.
#pragma once

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/cstring.h"

namespace pavrino::app {

// Called after each group with (groups done, groups in all); false stops.
using UpkeepProgress = std::function<bool(int done, int total)>;

// The group files of a folder and of its sub-folders (not hidden ones, not the
// Glazmor pattern collection), relative to the folder, sorted.
std::vector<CString> LogoGroupFiles(const std::filesystem::path& folder);

struct RebuildResult {
  bool ok = false;
  int groups = 0;        // group files indexed
  int logos = 0;         // logos recorded (those with keywords)
  int unreadable = 0;    // group files whose keyword index could not be read
  CString error;         // why it failed (ok false)
};

// Builds the database of the folder anew from the group files and puts it in
// place of the old one in one step: a failure leaves the old database as it
// was. Each logo with keywords gets its position (from 1) and its keywords.
RebuildResult RebuildLogoDatabase(const std::filesystem::path& folder, const UpkeepProgress& progress = {});

struct KeywordCorrections {
  // (word, replacement): a keyword equal to the word (without case) becomes
  // the replacement; an empty replacement removes it. Empty words are ignored.
  std::vector<std::pair<CString, CString>> corrections;
  // Added to every logo that does not carry it yet; ignored when empty.
  CString keywordToAdd;
  bool IsEmpty() const;
};

// The keywords of one logo after the corrections (each word kept once).
std::vector<CString> CorrectLogoKeywords(const std::vector<CString>& words, const KeywordCorrections& c);

struct CorrectionResult {
  int groupsChanged = 0;
  int logosChanged = 0;
  int failed = 0;  // group files that could not be read or written
};

// Applies the corrections to every group file of the folder; a group file is
// only written again when one of its logos changed.
CorrectionResult CorrectFolderKeywords(const std::filesystem::path& folder, const KeywordCorrections& c,
                                       const UpkeepProgress& progress = {});

}  // namespace pavrino::app
