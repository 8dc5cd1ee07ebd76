/*
 * Works through the group files of a logo folder in two separate passes that share one walk over
 * the folder. Each pass takes one group at a time and cuts its flat word list into one list per
 * logo. The rebuild feeds these lists to a database in a working folder and swaps it in only at
 * the end, so a stopped run changes nothing. The correction pass rewrites group files one by one,
 * so those done before a stop stay changed, and it does not call the rebuild itself.
 */
#include "app/logos/logo_keyword_upkeep.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "logos/db/logo_database.h"
#include "logos/logo_group.h"
#include "platform/file.h"
#include "raster/picture.h"

namespace pavrino::app {

namespace fs = std::filesystem;

namespace {

// The length test asks for at least one character before the extension: "a.pic" (5) passes, ".pic"
// (4) does not.
bool IsGroupFileName(const CString& name) {
  return name.GetLength() >= 5 && name.Right(4).CompareNoCase(".pic") == 0;
}

// The group files of a folder, as the database names them: prefix + file name.
void CollectGroups(const fs::path& dir, const CString& prefix, std::vector<CString>* out) {
  // Errors arrive in codes, not exceptions: a folder that cannot be opened gives no names, and an
  // error midway ends the walk with the names found so far. The kind of an entry has its own code,
  // so one unreadable entry is skipped without ending the loop.
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kindError;
    const CString name = CStringFromPath(it->path().filename());
    if (name.IsEmpty() || name[0] == '.') continue;
    if (it->is_regular_file(kindError) && IsGroupFileName(name)) out->push_back(prefix + name);
  }
}

// The keywords of each logo, cut from the group's flat list by its counts.
std::vector<std::vector<CString>> SplitKeywords(const std::vector<int>& counts,
                                                const std::vector<CString>& words) {
  // Counts {2, 0, 1} with words {a, b, c} give {a, b}, {} and {c}. A logo without words keeps its
  // empty list, so the index stays the logo's position. When the counts ask for more words than
  // there are, the last lists come out short or empty.
  std::vector<std::vector<CString>> logos;
  std::size_t at = 0;
  for (int count : counts) {
    std::vector<CString> mine;
    for (int k = 0; k < count && at < words.size(); ++k) mine.push_back(words[at++]);
    logos.push_back(std::move(mine));
  }
  return logos;
}

bool ContainsNoCase(const std::vector<CString>& words, const CString& w) {
  return std::any_of(words.begin(), words.end(), [&](const CString& x) { return x.CompareNoCase(w) == 0; });
}

}  // namespace

std::vector<CString> LogoGroupFiles(const fs::path& root) {
  std::vector<CString> groups;
  CollectGroups(root, CString(), &groups);
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kindError;
    const CString name = CStringFromPath(it->path().filename());
    if (name.IsEmpty() || name[0] == '.' || !it->is_directory(kindError)) continue;
    if (logos::IsGlazmorFolder(it->path())) continue;
    // Goes one level down only: folders inside a sub-folder are not searched.
    CollectGroups(it->path(), name + "/", &groups);
  }
  // Directory order differs between file systems, so sorting keeps the order of work the same. The
  // std::string makes the comparison one of text; two bare pointers would compare addresses.
  std::sort(groups.begin(), groups.end(),
            [](const CString& a, const CString& b) { return std::string(a.GetString()) < b.GetString(); });
  return groups;
}

RebuildResult RebuildLogoDatabase(const fs::path& root, const UpkeepProgress& progress) {
  RebuildResult r;
  std::error_code ec;
  if (root.empty() || !fs::is_directory(root, ec)) {
    r.error = "no such folder: " + CStringFromPath(root);
    return r;
  }
  // The new database is made beside the old one and renamed over it at the end.
  const fs::path work = root / ".LogoDBS-rebuild";
  // Clears what an interrupted run may have left. The leading dot of the name makes
  // LogoGroupFiles, which runs while this folder exists, pass over it.
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  if (ec || !logos::EnsureLogoDatabase(work, &r.error)) {
    if (r.error.IsEmpty()) r.error = "cannot create " + CStringFromPath(work);
    fs::remove_all(work, ec);
    return r;
  }
  const std::vector<CString> groups = LogoGroupFiles(root);
  const int total = static_cast<int>(groups.size());
  for (int g = 0; g < total; ++g) {
    std::vector<int> counts;
    std::vector<CString> words;
    // An unreadable group is counted and passed over, so the rebuild can end with ok true and
    // unreadable above 0.
    if (!CLogo::ReadGroupIndex(root / PathFromCString(groups[g]), &counts, &words)) {
      ++r.unreadable;
    } else {
      ++r.groups;
      const auto perLogo = SplitKeywords(counts, words);
      for (std::size_t i = 0; i < perLogo.size(); ++i) {
        // Skipped logos still use up their position: for {a, b}, {}, {c} the database receives
        // logos 1 and 3.
        if (perLogo[i].empty()) continue;
        CString error;
        if (logos::AddLogoToDatabase(work, groups[g], static_cast<int>(i) + 1, perLogo[i], false,
                                     &error) != 0) {
          r.error = error;
          fs::remove_all(work, ec);
          return r;
        }
        ++r.logos;
      }
    }
    // Asked after unreadable groups too. A false answer discards the whole rebuild, even after the
    // last group.
    if (progress && !progress(g + 1, total)) {
      r.error = "stopped";
      fs::remove_all(work, ec);
      return r;
    }
  }
  const fs::path built = logos::LogoDatabasePath(work);
  const fs::path target = logos::LogoDatabasePath(root);
  // The working folder lies inside the target folder, so this is normally a rename within one file
  // system, with no copying.
  fs::rename(built, target, ec);
  if (ec) {
    // The message is taken before the clean-up, which reuses ec.
    r.error = CString("cannot replace the database: ") + CString(ec.message());
    fs::remove_all(work, ec);
    return r;
  }
  fs::remove_all(work, ec);
  r.ok = true;
  return r;
}

// A pair with a word but no replacement counts as work, since it removes that word.
bool KeywordCorrections::IsEmpty() const {
  if (!keywordToAdd.IsEmpty()) return false;
  return std::none_of(corrections.begin(), corrections.end(),
                      [](const auto& c) { return !c.first.IsEmpty(); });
}

// The first pair that matches wins and its result is not matched again, so the pairs A to B and B
// to A swap the two words. With cat to dog, {Cat, dog, CAT} becomes {dog}. Trimming and dropping
// duplicates happen even when no pair matches, so a list can change without a correction.
std::vector<CString> CorrectLogoKeywords(const std::vector<CString>& words, const KeywordCorrections& c) {
  std::vector<CString> out;
  for (const CString& w : words) {
    CString now = w;
    for (const auto& [from, to] : c.corrections) {
      if (!from.IsEmpty() && now.CompareNoCase(from) == 0) {
        now = to;
        break;
      }
    }
    now.TrimLeft();
    now.TrimRight();
    if (!now.IsEmpty() && !ContainsNoCase(out, now)) out.push_back(now);
  }
  CString add = c.keywordToAdd;
  add.TrimLeft();
  add.TrimRight();
  if (!add.IsEmpty() && !ContainsNoCase(out, add)) out.push_back(add);
  return out;
}

CorrectionResult CorrectFolderKeywords(const fs::path& folder, const KeywordCorrections& c,
                                       const UpkeepProgress& progress) {
  CorrectionResult r;
  if (c.IsEmpty()) return r;
  const std::vector<CString> groups = LogoGroupFiles(folder);
  const int total = static_cast<int>(groups.size());
  for (int g = 0; g < total; ++g) {
    const fs::path path = folder / PathFromCString(groups[g]);
    std::unique_ptr<CLogo> old(CLogo::CLogoLoadAll(path));
    if (!old) {
      ++r.failed;
    } else {
      const auto perLogo = SplitKeywords(old->KeywordCounts(), old->Keywords());
      std::vector<std::vector<CString>> corrected;
      int changed = 0;
      for (int i = 0; i < old->GetLogoCount(); ++i) {
        // A logo beyond the stored counts is treated as having no keywords, so it can still
        // receive the keyword to add.
        const std::vector<CString> before =
            i < static_cast<int>(perLogo.size()) ? perLogo[static_cast<std::size_t>(i)] : std::vector<CString>{};
        corrected.push_back(CorrectLogoKeywords(before, c));
        const auto& after = corrected.back();
        // Compared with == and not without case, so a correction that only changes capitals is
        // also written.
        const bool same = before.size() == after.size() &&
                          std::equal(before.begin(), before.end(), after.begin(),
                                     [](const CString& a, const CString& b) { return a == b; });
        if (!same) ++changed;
      }
      if (changed > 0) {
        // The group object keeps its keyword lists to itself: a new group is
        // made of copies of the logos with the corrected lists.
        CLogo fresh;
        // Group data is carried over member by member; one left out here would be saved with the
        // value of a new group.
        fresh.m_priced = old->m_priced;
        fresh.m_groupPrice = old->m_groupPrice;
        fresh.m_prices = old->m_prices;
        fresh.m_references = old->m_references;
        fresh.m_groupText1 = old->m_groupText1;
        fresh.m_groupText2 = old->m_groupText2;
        fresh.m_headerWord = old->m_headerWord;
        fresh.m_kind = old->m_kind;
        bool copied = true;
        int pos = old->GetFirstLogoPosition();
        while (pos >= 0) {
          EPicture* logo = old->GetNextLogo(pos);
          auto* copy = logo ? dynamic_cast<EPicture*>(logo->Clone()) : nullptr;
          // One logo that cannot be copied gives up the whole group: its file is left as it was
          // and counted as failed.
          if (copy == nullptr) {
            copied = false;
            break;
          }
          fresh.AppendLogo(copy);
        }
        for (const auto& words : corrected) {
          // The count goes in even when it is 0. Without it, the words of later logos would be
          // given to the wrong ones when the list is cut by counts.
          fresh.InsertKeywordCount(-1, static_cast<int>(words.size()));
          if (!words.empty()) fresh.InsertKeywords(-1, words);
        }
        if (copied && fresh.SaveGroupFile(path, true)) {
          ++r.groupsChanged;
          r.logosChanged += changed;
        } else {
          ++r.failed;
        }
      }
    }
    // Stopping undoes nothing: the result counts the groups handled so far.
    if (progress && !progress(g + 1, total)) break;
  }
  return r;
}

}  // namespace pavrino::app
