#pragma once
// CLogo: one logo group, the content of a group file (".pic").
//
// Group file layout (archive, little-endian):
//   int  header word: 2 (group price follows) or 3 (two group texts and the
//        group price follow); 2003, 2004 and 2005 are older formats that
//        this program refuses to read
//   int  kind word (at offset 4; 3 marks a locked group)
//   int  logo count
//   [2: double group price] [3: string text1, string text2, double price]
//   int  thumbnail flag; when 1: int width, int height, int bits per pixel,
//        two more ints (bytes per row, 0), then height rows of
//        ceil(width * bits / 8) bytes, top row first, BGR
//   count of keyword counts, one int each
//   count of keyword strings, one string each
//   the logos: one archived EPicture object each (logo count of them)
// A group with a price or group texts is written with header word 3, one
// without them with header word 2.

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/cstring.h"
#include "platform/gfx/raster_image.h"
#include "platform/types.h"

class CArchive;
class CDC;
class EPicture;
class ElemView;
class SDoc;
class SElem;

class CLogo {
 public:
  CLogo();
  ~CLogo();
  CLogo(const CLogo&) = delete;
  CLogo& operator=(const CLogo&) = delete;

  static constexpr int kThumbnailSize = 48;
  static constexpr int kCurrentHeaderWord = 2;
  static constexpr int kTextHeaderWord = 3;
  static constexpr int kLockedKind = 3;

  // ---- group values read by the window and the printing ----
  int m_priced = 0;
  double m_groupPrice = 0.0;
  std::vector<double> m_prices;
  std::vector<CString> m_references;
  std::filesystem::path m_path;  // the group file last read or written
  long long m_fileSize = 0;
  int m_singleGroupDrawing = 0;
  CString m_groupText1, m_groupText2;
  int m_headerWord = kCurrentHeaderWord;
  int m_kind = 0;

  int GetLogoCount() const { return static_cast<int>(m_logos.size()); }

  // ---- reading ----
  // Reads the group file with at most limit logos (all when limit < 0).
  // *ok = 1 when read, 0 for a missing, refused or damaged file; *pages is
  // the number of pages of four logos.
  void CLogoLoad(const std::filesystem::path& path, int* ok, int* pages, int limit);
  static CLogo* CLogoLoadAll(const std::filesystem::path& path);  // null when not loaded
  // Logo `index` (1..4) of page `page` (from 1); null past the end.
  SElem* find(int page, int index) const;
  SElem* GetLogoAt(int n) const;  // n from 1; null past the end
  // Reads the header into the object; returns the logo count (0 for a
  // missing, empty or refused file).
  int ReadGroupHeader(const std::filesystem::path& path);
  // The kind word of the file; 1 for a refused header word; 0 when missing.
  static int ReadGroupKind(const std::filesystem::path& path);
  // Header and keyword index without the logos.
  static bool ReadGroupIndex(const std::filesystem::path& path, std::vector<int>* counts, std::vector<CString>* keywords);
  // Reads the header word; 0 for 2003, 2004 or 2005, else 1.
  static int IsReadableHeader(int* headerWord, CArchive& ar);
  static bool IsRefusedHeaderWord(int word) { return word >= 2003 && word <= 2005; }
  // The 48 x 48 picture of the file (24 bits); false for refused headers,
  // empty, missing or damaged files and files without a picture.
  static bool ReadThumbnail(const std::filesystem::path& path, RasterImage* out);

  // ---- writing ----
  // A group file without logos, the default picture and price 0; formats
  // 2003..2005 write that older header word. 1 on success; the file is
  // deleted on failure.
  static int CreateEmptyGroupFile(const std::filesystem::path& path, int format, bool refresh);
  // Writes the kind word (3 when locked) at offset 4; 1 when written.
  static int WriteGroupKind(const std::filesystem::path& path, int kind, bool locked);
  // The whole group; refresh recomputes the thumbnail from the logos first.
  bool WriteGroup(CArchive& ar, bool refresh);
  // Writes through a temporary file renamed over the target: a failed write
  // leaves the old file.
  bool SaveGroupFile(const std::filesystem::path& path, bool refresh);

  // ---- logos ----
  int AppendLogo(EPicture* logo);  // takes ownership; returns its index from 0
  int GetFirstLogoPosition() const { return m_logos.empty() ? -1 : 0; }
  // The logo at pos; pos moves on (-1 after the last). Throws
  // std::invalid_argument for pos < 0.
  EPicture* GetNextLogo(int& pos) const;
  void InsertLogoBefore(int pos, EPicture* logo);  // takes ownership; pos past the end appends
  // single: logo n (from 1); else the logos of page n; with their keyword
  // counts, keywords, prices and references. Nonzero when something went.
  int DeleteLogos(int n, bool single);
  // Adds to the document a clone of logo (page-1)*4+index (or of its only
  // child), after moving the group's own logo to the origin and selecting it.
  bool InsertLogoIntoDocument(int page, int index, SDoc* doc);

  // ---- prices, references, keywords ----
  void CollectPrices();
  bool HasKeywords(int logo) const;  // logo from 0
  CString GetReference() const;
  void InsertKeywordCount(int index, int count);
  void InsertKeywords(int index, const std::vector<CString>& words);
  int GetKeywordCount(int logo) const;  // logo from 0
  void GetLogoKeywords(int logo, std::vector<CString>* out) const;
  const std::vector<int>& KeywordCounts() const { return m_keywordCounts; }
  const std::vector<CString>& Keywords() const { return m_keywords; }
  const RasterImage& Thumbnail() const { return m_thumbnail; }
  // Recomputes the 48 x 48 picture from the logos (white when none).
  void RefreshThumbnail();

  // ---- drawing ----
  // Page of four logos (zoom 0) or logo `pageOrLogo` alone (zoom != 0) in
  // the frame. The state byte is cleared. Returns the drawing scale of the
  // last logo drawn (device pixels per document unit), 0 when none.
  double DrawPage(BYTE* state, int zoom, const std::vector<CString>& captions, int notPresentation,
                  int notPriced, CRect frame, CDC* dc, ElemView* view, int pageOrLogo, int f1, int f2,
                  int f3);
  void DrawOnPrinterPage(const std::vector<CString>& captions, int zero, int priced, CRect frame, CDC* dc,
                         ElemView* view, int logo, int one, CRect printerPage, bool centre);
  // Logo `position` (from 1) fitted in rect: 1 drawn, -2 no such logo,
  // -3 unusable rectangle or device context.
  int DrawLogoPreview(CRect rect, double* price, CString* name, std::vector<CString>* keywords, CDC* dc,
                      int position, int flags);
  // Catalogue pages firstPage..lastPage, 20 logos a page (4 x 5); nonzero
  // when something was printed.
  int PrintCatalogue(CDC* printer, const CString& label, int left, int top, int right, int bottom,
                     int firstPage, int lastPage, int flags);

  static int KeyToLogoPosition(int key);

 private:
  void Clear();
  bool ReadFrom(CArchive& ar, int limit, bool withLogos);

  std::vector<EPicture*> m_logos;
  int m_storedCount = 0;  // logos in the file read, loaded or not
  std::vector<int> m_keywordCounts;
  std::vector<CString> m_keywords;
  RasterImage m_thumbnail;
};
