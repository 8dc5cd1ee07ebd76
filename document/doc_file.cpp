// The document object: construction, new, open, save and close, the native
// file stream, and the small element-list helpers.
#include <cerrno>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <vector>

#include "document/archive_util.h"
#include "document/doc.h"
#include "document/drawing_room.h"
#include "document/doc_util.h"
#include "document/undo_record.h"
#include "elements/format_level.h"
#include "elements/shapes/shapes.h"
#include "path/path.h"
#include "path/path_settings.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/gfx/drawing_threads.h"
#include "platform/large_pages.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"

using docutil::BoundsOf;
using docutil::IsLive;
using docutil::UniteSkipNull;

namespace {

DocApp g_silentApp;
DocApp* g_docApp = nullptr;

// Messages of this file, in the string tables.
constexpr UINT kCompoundFileMessage = 90617;   // a compound file: not opened
constexpr UINT kEmbeddedItemsMessage = 90618;  // embedded objects of other programs are left out
constexpr UINT kReplaceDamagedMessage = 90616; // saving a partly read drawing over its own file

bool HasCompoundFileSignature(const std::uint8_t* head, std::size_t size) {
  static const std::uint8_t kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  return size >= 8 && std::equal(kMagic, kMagic + 8, head);
}

// Bytes read from the file at a time while a drawing is parsed.
constexpr int kReadBufferSize = 256 * 1024;

// Page sizes come back from the file as inches times 10000.
int InchesToUnits(double inches) {
  const double units = inches * 10000.0;
  if (!std::isfinite(units) || units > std::numeric_limits<int>::max() ||
      units < std::numeric_limits<int>::min())
    AfxThrowArchiveException(CArchiveException::badSchema);
  return StoredUnitsToInt(units);
}

// The file version written at a format level; -1 for a level no document has.
int FileVersionForLevel(int level, int newest) {
  switch (level) {
    case 71: return 6;
    case 72: return 7;
    case 80: return 8;
    case 90: return 9;
    default: return (level >= 100 && level <= 107) ? newest : -1;
  }
}

// Sets the window block's version for one read or write and puts it back.
class FrameVersionScope {
 public:
  FrameVersionScope(IDocFrameBlock& frame, int version, int restore) : m_frame(frame), m_restore(restore) {
    m_frame.SetFileVersion(version);
  }
  ~FrameVersionScope() { m_frame.SetFileVersion(m_restore); }

 private:
  IDocFrameBlock& m_frame;
  int m_restore;
};

}  // namespace

DocApp& GetDocApp() { return g_docApp ? *g_docApp : g_silentApp; }
void SetDocApp(DocApp* app) { g_docApp = app; }

std::function<void(SElem*, std::vector<FontUse>&)> SDoc::s_fontCollector;
std::function<bool(SElem*)> SDoc::s_keepLoadedElement;
std::function<SElem*(const CString&, CString*)> SDoc::s_loadImageFile;
std::function<void(SElem*, bool, int, int, int, int, int, int)> SDoc::s_mirrorImage;

void SDoc::DropUnloadedElements() {
  if (!s_keepLoadedElement) return;
  for (auto it = m_elements.begin(); it != m_elements.end();) {
    SElem* e = *it;
    if (e && !s_keepLoadedElement(e)) {
      delete e;
      it = m_elements.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------------------
// Construction and destruction

SDoc::SDoc() {
  InstallUndoRecordHandler();
  RegisterShapeClasses();
  m_pageColor = static_cast<COLORREF>(GetProfileInt("Preference", "PageC", 0xFFFFFF));
  m_pageHeight = static_cast<int>(GetProfileInt("Preference", "PageH", static_cast<int>(8.5 * 10000.0)));
  m_pageWidth = static_cast<int>(GetProfileInt("Preference", "PageW", static_cast<int>(11.0 * 10000.0)));
  m_pageFormat = static_cast<int>(GetProfileInt("Preference", "PageF", 0));
  if (m_pageHeight < 10000) m_pageHeight = 10000;
  if (m_pageWidth < 10000) m_pageWidth = 10000;
  m_noPrinter = 0;
}

SDoc::~SDoc() {
  StopWatchingElements();
  for (SElem* e : m_elements) {
    DeleteListObjects(e->m_undoList);
    DeleteListObjects(e->m_redoList);
  }
  if (m_savedList.empty()) {
    DeleteListObjects(m_elements);
  } else {
    DeleteListObjects(m_savedList);
    m_elements.clear();
  }
  DeleteListObjects(m_holdList);
}

BOOL SDoc::OnNewDocument() {
  DeleteContents();
  m_pathName.Empty();
  m_partialSource.Empty();
  m_saveNeedsName = false;
  m_readResult = ReadResult::ok;
  m_modified = FALSE;
  return TRUE;
}

void SDoc::DeleteContents() {
  // A list moved aside for an export holds the document's own elements; the
  // list in use then holds parts that belong to them.
  if (m_savedList.empty()) {
    DeleteListObjects(m_elements);
  } else {
    m_elements.clear();
    DeleteListObjects(m_savedList);
  }
  DeleteListObjects(m_holdList);
  m_selectionKinds = 0;
  m_markers.clear();
  m_workPoints.clear();
  m_currentMarker = -1;
  m_undoStep = 0;
  m_redoSteps = 0;
  m_undoLabels.clear();
  m_historyHolders.clear();
  m_historyIndexKnown = true;
  m_historyIndexListSize = 0;
  m_redoHistoriesEmpty = true;
}

CString SDoc::GetTitle() const {
  if (m_pathName.IsEmpty()) return m_title;
  return CDocFonts::FileNamePart(m_pathName);
}

void SDoc::SetModified(BOOL modified) {
  if (IsModified() != modified) SetModifiedFlag(modified);
}

// ---------------------------------------------------------------------------
// Open

// A picture file opened as a drawing: one image element in a new drawing,
// recorded for undo. The document takes no path: saving asks for a name, so
// that the picture file is never written over with a drawing.
BOOL SDoc::OpenImageFile(const CString& path) {
  m_undoStep = 0;
  m_redoSteps = 0;
  m_undoLabels.clear();
  CString error;
  SElem* image = s_loadImageFile(path, &error);
  if (!image) {
    AfxMessageBox(error.IsEmpty() ? LoadStringId(IDS_BAD_FILE_FORMAT) : error, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  AddElement(image, true);
  m_pathName = path;
  m_saveNeedsName = true;
  SetModified(TRUE);
  return TRUE;
}

void ReadyRoomForDrawing(std::uintmax_t fileBytes) {
  const auto room = static_cast<std::size_t>(fileBytes) * 2;
  platform::ReserveHeapOnLargePages(room, room);
}

BOOL SDoc::OnOpenDocument(const CString& path) {
  const CString ext = path.Right(3);
  std::error_code ec;
  const bool native = ext.CompareNoCase("ovn") == 0 || ext.CompareNoCase("rvx") == 0;
  if (!native && ext.CompareNoCase("bmp") == 0 && s_loadImageFile) return OpenImageFile(path);
  const std::filesystem::path file(path.str());
  if (native && !std::filesystem::exists(file, ec) && HasStringId(IDS_FILE_MISSING)) {
    // Moved or deleted since it was listed: said so, with its name.
    CString text;
    text.Format(LoadStringId(IDS_FILE_MISSING).GetString(), CStringFromPath(file).GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (!native || !std::filesystem::is_regular_file(file, ec)) {
    AfxMessageBox(IDS_BAD_FILE_FORMAT, MB_OK);
    return FALSE;
  }
  m_undoStep = 0;
  m_redoSteps = 0;
  m_undoLabels.clear();

  // The room the drawing is read into, made ready while the file is read.
  const std::uintmax_t fileBytes = std::filesystem::file_size(file, ec);
  if (!ec) ReadyRoomForDrawing(fileBytes);

  // The file is read as it is parsed, through the archive's buffer: no copy
  // of the whole file is made first.
  ReadResult result;
  try {
    CFile in(file, CFile::modeRead | CFile::shareDenyWrite);
    std::uint8_t head[8] = {};
    const UINT got = in.Read(head, sizeof head);
    if (HasCompoundFileSignature(head, got)) {
      AfxMessageBox(kCompoundFileMessage, MB_OK);
      return FALSE;
    }
    in.SeekToBegin();
    CArchive ar(&in, CArchive::load, kReadBufferSize);
    result = LoadFromArchive(ar, path);
  } catch (const CException& e) {
    ReportSaveLoadException(path, e, FALSE, 0);
    return FALSE;
  } catch (const std::bad_alloc&) {
    ReportSaveLoadException(path, CMemoryException(), FALSE, 0);
    return FALSE;
  }
  switch (result) {
    case ReadResult::ok:
      m_pathName = path;
      m_saveNeedsName = false;
      m_modified = FALSE;
      return TRUE;
    case ReadResult::notCompatible:
      // The newer file is never opened under its own path: a later save
      // would replace it with an empty drawing.
      return FALSE;
    case ReadResult::badClass:
      AfxMessageBox(IDS_FILE_NOT_COMPATIBLE, MB_OK);
      return FALSE;
    case ReadResult::partial:
      // What could be read is shown, but the original file is never written
      // over by it: the document is untitled and modified.
      m_partialSource = path;
      m_pathName.Empty();
      m_saveNeedsName = true;
      m_modified = TRUE;
      return TRUE;
  }
  return FALSE;
}

SDoc::ReadResult SDoc::LoadFromBytes(const std::vector<std::uint8_t>& bytes, const CString& fileName) {
  CArchive ar(bytes.data(), bytes.size());
  return LoadFromArchive(ar, fileName);
}

SDoc::ReadResult SDoc::LoadFromArchive(CArchive& ar, const CString& fileName) {
  m_readResult = ReadResult::ok;
  ar.m_strFileName = fileName;
  try {
    Serialize(ar);
  } catch (...) {
    // The old-layout switch lives for one document only.
    g_oldFileFlag = false;
    throw;
  }
  return m_readResult;
}

void SDoc::ReportSaveLoadException(const CString& path, const CException& e, BOOL saving, UINT promptId) {
  // Damaged or unwritable files are told in the user's language, with the
  // file's name; the stream's own wording (English) is for the error log.
  const bool archive = dynamic_cast<const CArchiveException*>(&e) != nullptr;
  const bool file = dynamic_cast<const CFileException*>(&e) != nullptr;
  UINT id = 0;
  if (saving && (file || archive)) id = IDS_FILE_NOT_SAVED;
  if (!saving && archive) id = IDS_FILE_DAMAGED;
  if (id != 0 && HasStringId(id)) {
    CString text;
    // The path holds the file system's bytes; the message shows its characters.
    text.Format(LoadStringId(id).GetString(), CStringFromPath(std::filesystem::path(path.str())).GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CString text = e.GetErrorMessage().Left(255);
  text += "\n";
  if (promptId) text += LoadStringId(promptId);
  AfxMessageBox(text, MB_OK);
}

// ---------------------------------------------------------------------------
// Save

BOOL SDoc::SaveTo(const CString& path) {
  try {
    // A drawing the user made read-only is not replaced: the new file would
    // be renamed over it whatever its own permissions say.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(path.str()), ec);
    if (!ec && fs::is_regular_file(status) &&
        (status.permissions() & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
            fs::perms::none)
      throw CFileException(CFileException::accessDenied, EACCES, CStringFromPath(fs::path(path.str())));
    AtomicFileWriter writer(std::filesystem::path(path.str()));
    {
      CArchive ar(&writer.File(), CArchive::store);
      ar.m_strFileName = path;
      Serialize(ar);
      ar.Close();
    }
    writer.Commit();
  } catch (const CException& e) {
    ReportSaveLoadException(path, e, TRUE, 0);
    return FALSE;
  }
  return TRUE;
}

namespace {

bool SameFile(const CString& a, const CString& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(std::filesystem::path(a.str()), std::filesystem::path(b.str()), ec);
  return (!ec && same) || a == b;
}

}  // namespace

BOOL SDoc::OnSaveDocument(const CString& path) {
  const bool empty = std::none_of(m_elements.begin(), m_elements.end(), [](SElem* e) { return IsLive(e); });
  if (empty && AfxMessageBox(IDS_EMPTY_DOCUMENT, MB_YESNO) != IDYES) return FALSE;
  // Whoever saves a partly read document over its own file is asked first;
  // the answer that writes nothing is the default.
  if (!m_partialSource.IsEmpty() && SameFile(path, m_partialSource) &&
      AfxMessageBox(kReplaceDamagedMessage, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return FALSE;
  if (!SaveTo(path)) return FALSE;
  m_partialSource.Empty();
  m_pathName = path;
  m_saveNeedsName = false;
  SetModified(FALSE);
  return TRUE;
}

namespace {

CString FolderOf(const CString& path) {
  const int cut = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
  return cut < 0 ? CString() : path.Left(cut);
}

}  // namespace

// The documents folder follows the document's file. An untitled document
// (a cancelled Save As) leaves the folder as it was rather than emptying it.
static void FollowDocumentsFolder(const CString& path) {
  const CString folder = FolderOf(path);
  if (folder.IsEmpty()) return;
  GetDocApp().SetDocumentsFolder(folder);
  WriteProfileString("Settings", "DSave", folder.GetString());
}

BOOL SDoc::OnFileSave() {
  CString path = m_pathName;
  BOOL ok = FALSE;
  if (!SaveNeedsName() || GetDocApp().AskSaveAsPath(*this, path)) ok = OnSaveDocument(path);
  FollowDocumentsFolder(m_pathName);
  return ok;
}

BOOL SDoc::OnFileSaveAs() {
  CString path = m_pathName;
  BOOL ok = FALSE;
  if (GetDocApp().AskSaveAsPath(*this, path)) ok = OnSaveDocument(path);
  FollowDocumentsFolder(m_pathName);
  return ok;
}

void SDoc::OnCloseDocument() { m_undoLabels.clear(); }

std::vector<std::uint8_t> SDoc::StoreToBytes() {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    Serialize(ar);
    ar.Close();
  }
  return mem.Detach();
}

// ---------------------------------------------------------------------------
// The document stream

void SDoc::SetElementSchemas() {
  const UINT schema = static_cast<UINT>(g_formatLevel) | VERSIONABLE_SCHEMA;
  for (SElem* e : m_elements) e->SetRuntimeSchema(schema);
}

std::vector<FontUse> SDoc::CollectFontUses(const SElemList& list) const {
  std::vector<FontUse> uses;
  if (!s_fontCollector) return uses;
  for (SElem* e : list)
    if (IsLive(e)) s_fontCollector(e, uses);
  return uses;
}

void SDoc::SaveVectorFonts(const SElemList& list, CArchive& ar) {
  CDocFonts::SaveVectorFonts(CollectFontUses(list), ar);
}

void SDoc::SaveTrueTypeFonts(const SElemList& list, CArchive& ar) {
  CDocFonts::SaveTrueTypeFonts(CollectFontUses(list), ar);
}

void SDoc::LoadVectorFonts(CArchive& ar) { CDocFonts::LoadVectorFonts(ar); }
void SDoc::LoadTrueTypeFonts(CArchive& ar) { CDocFonts::LoadTrueTypeFonts(ar); }

void SDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Every element class records the level its elements are written at.
    SetElementSchemas();
    const int v = FileVersionForLevel(g_formatLevel, m_fileVersion);
    if (v >= 0) {
      ar << v;
      if (v > 8) ar << 0 << CString();
      if (v > 4) ar << m_pageFormat;
      if (v > 0) ar << static_cast<int>(m_pageColor);
      if (v > 1) ar << m_pageWidth / 10000.0;
      if (v > 2) ar << m_pageHeight / 10000.0;
      if (v > 3) ar << static_cast<BYTE>(g_displayUnit & 0xFF);
      {
        FrameVersionScope scope(FrameBlock(), v, m_fileVersion);
        FrameBlock().Serialize(ar);
      }
      SElemList live;
      CollectLiveElements(live);
      // Elements whose class has no record at this level are saved in the
      // older form they stand for (a compound path as its path and text, a
      // shadow as its source, ...) rather than as records without a body.
      SElemList older;
      struct OlderForms {
        SElemList& list;
        ~OlderForms() { DeleteListObjects(list); }
      } ownOlder{older};
      for (auto it = live.begin(); it != live.end();) {
        SElemList replacement;
        if (AppendOlderForm(*it, g_formatLevel, replacement)) {
          for (SElem* r : replacement) older.push_back(r);
          live.splice(it, replacement);
          it = live.erase(it);
        } else {
          ++it;
        }
      }
      // Their records carry the level like every other; the classes get back
      // the schemas they had once the stream is written.
      std::vector<std::pair<CRuntimeClass*, UINT>> schemas;
      for (SElem* r : older) {
        schemas.emplace_back(r->GetRuntimeClass(), r->GetRuntimeClass()->m_wSchema);
        r->SetRuntimeSchema(static_cast<UINT>(g_formatLevel) | VERSIONABLE_SCHEMA);
      }
      struct SchemaRestore {
        std::vector<std::pair<CRuntimeClass*, UINT>>& list;
        ~SchemaRestore() {
          for (auto it = list.rbegin(); it != list.rend(); ++it) it->first->SetRuntimeSchema(it->second);
        }
      } restoreSchemas{schemas};
      if (v > 7) {
        ar << g_embedFonts;
        if (g_embedFonts) {
          SaveVectorFonts(live, ar);
          SaveTrueTypeFonts(live, ar);
        }
      }
      ar.WriteCount(live.size());
      for (SElem* e : live) ar.WriteObject(e);
      if (v > 6) {
        ar.WriteCount(m_markers.size());
        for (const CPoint& p : m_markers) ar << static_cast<int>(p.x) << static_cast<int>(p.y);
        ar << m_currentMarker;
      }
    }
    ar << static_cast<DWORD>(0);  // no embedded items
    return;
  }

  // Loading.
  m_noPrinter = 0;
  int v = 0;
  ar >> v;
  if (v < 0 || v > m_fileVersion) {
    AfxMessageBox(IDS_FILE_NOT_COMPATIBLE, MB_OK);
    m_readResult = ReadResult::notCompatible;
    g_oldFileFlag = false;
    return;
  }
  if (v > 8) {
    int reserved = 0;
    CString reservedText;
    ar >> reserved >> reservedText;
  }
  if (v > 4) ar >> m_pageFormat;
  if (v > 0) {
    int color = 0;
    ar >> color;
    m_pageColor = static_cast<COLORREF>(color);
  }
  double inches = 0.0;
  if (v > 1) {
    ar >> inches;
    m_pageWidth = InchesToUnits(inches);
  }
  if (v > 2) {
    ar >> inches;
    m_pageHeight = InchesToUnits(inches);
  }
  if (v > 3) {
    BYTE unit = 0;
    ar >> unit;
    g_displayUnit = unit;
  }
  {
    FrameVersionScope scope(FrameBlock(), v, m_fileVersion);
    FrameBlock().Serialize(ar);
  }
  if (v > 7) {
    int fontFlag = 0;
    ar >> fontFlag;
    if (fontFlag) {
      LoadVectorFonts(ar);
      LoadTrueTypeFonts(ar);
      CDocFonts::FontSystem().RefreshFontList();
    }
  }
  try {
    ReadElements(ar);
    if (v > 6) {
      const ULONGLONG count = ar.ReadCount();
      docarchive::CheckCount(ar, count, 8);
      std::vector<CPoint> markers;
      markers.reserve(static_cast<std::size_t>(count));
      for (ULONGLONG i = 0; i < count; ++i) {
        int x = 0, y = 0;
        ar >> x >> y;
        markers.emplace_back(x, y);
      }
      int current = -1;
      ar >> current;
      m_markers = std::move(markers);
      m_currentMarker = current;
    }
  } catch (const CArchiveException& e) {
    m_elements.remove(nullptr);
    DropUnloadedElements();
    GetDocApp().LogError(e.GetErrorMessage().Left(255));
    g_oldFileFlag = false;
    // A class this program does not know as an element (or at a schema no
    // element class has) is a file this version cannot read.
    if (e.m_cause == CArchiveException::badClass || e.m_cause == CArchiveException::badSchema) {
      m_readResult = ReadResult::badClass;
    } else {
      m_readResult = ReadResult::partial;
      AfxMessageBox(CString(kPartialFileWarning), MB_OK);
    }
    return;
  } catch (const CFileException& e) {
    m_elements.remove(nullptr);
    DropUnloadedElements();
    GetDocApp().LogError(e.GetErrorMessage().Left(255));
    g_oldFileFlag = false;
    m_readResult = ReadResult::partial;
    AfxMessageBox(CString(kPartialFileWarning), MB_OK);
    return;
  } catch (const CMemoryException& e) {
    m_elements.remove(nullptr);
    DropUnloadedElements();
    GetDocApp().LogError(e.GetErrorMessage().Left(255));
    g_oldFileFlag = false;
    m_readResult = ReadResult::partial;
    AfxMessageBox(CString(kPartialFileWarning), MB_OK);
    return;
  }
  // Images whose pictures could not be rebuilt leave the drawing.
  DropUnloadedElements();
  g_oldFileFlag = false;
  DWORD items = 0;
  ar >> items;
  if (items != 0 && m_readResult == ReadResult::ok) {
    // Embedded objects of other programs are not kept; the drawing is, and
    // the file is not written over by what was read.
    m_readResult = ReadResult::partial;
    AfxMessageBox(kEmbeddedItemsMessage, MB_OK);
  }
}

namespace {

// The bounds of the paths of a list just read, worked out on the drawing
// threads a run of paths at a time (each path's on its own, as it would
// have been while it was read).
void WorkOutPathBounds(std::vector<EPath*>& paths) {
  constexpr std::size_t kRun = 32;
  const int runs = static_cast<int>((paths.size() + kRun - 1) / kRun);
  std::exception_ptr failure;
  std::mutex failureMutex;
  RunOnDrawingThreads(runs, [&](int r) {
    const std::size_t first = static_cast<std::size_t>(r) * kRun, last = std::min(paths.size(), first + kRun);
    try {
      for (std::size_t i = first; i < last; ++i) paths[i]->RecalcBounds(1);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
  });
  paths.clear();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void SDoc::ReadElements(CArchive& ar) {
  ForgetHistoryIndex();  // what is read may carry steps of its own
  const ULONGLONG count = ar.ReadCount();
  docarchive::CheckCount(ar, count, 2);
  // The paths of the list leave their bounds to be worked out here, all at
  // once, when the list is read (or its reading stops).
  std::vector<EPath*> awaitingBounds;
  std::vector<EPath*>* const outer = g_pathsAwaitingBounds;
  g_pathsAwaitingBounds = &awaitingBounds;
  const auto readAll = [&] {
    for (ULONGLONG i = 0; i < count; ++i) {
      // Each entry is an element of its own: a reference to an object read
      // before (an element of the list, or one held inside another element)
      // is a damaged file, refused by the archive.
      CObject* object = ar.ReadOwnedObject(RUNTIME_CLASS(SElem));
      auto* element = dynamic_cast<SElem*>(object);
      // No element at all is a damaged file too.
      if (!element || element->IsUndo()) {
        if (object && !element) AfxThrowArchiveException(CArchiveException::badClass);
        AfxMessageBox(CString(kPartialFileWarning), MB_OK);
        m_readResult = ReadResult::partial;
        return;
      }
      m_elements.push_back(element);
    }
  };
  try {
    readAll();
  } catch (...) {
    g_pathsAwaitingBounds = outer;
    WorkOutPathBounds(awaitingBounds);
    throw;
  }
  g_pathsAwaitingBounds = outer;
  WorkOutPathBounds(awaitingBounds);
}

// ---------------------------------------------------------------------------
// Repaint and list helpers

void SDoc::InsertElementAfterElement(SElem* after, SElem* element, bool newStep) {
  auto it = std::find(m_elements.begin(), m_elements.end(), after);
  if (it == m_elements.end())
    AddElement(element, newStep);
  else
    InsertElementAfter(it, element, newStep);
}

void SDoc::InvalidateDocumentRect(ElemView* view, const CRect& r) {
  InvalidateDocRect(dynamic_cast<DocView*>(view), r.left, r.top, r.right, r.bottom);
}

void SDoc::InvalidateDocRect(DocView* view, int left, int top, int right, int bottom) {
  if (!view) return;
  if (right <= left || bottom <= top) return;
  CRect device = view->DocToDevRect(left, top, right, bottom);
  device.NormalizeRect();
  CRect visible = view->GetVisibleArea();
  visible.NormalizeRect();
  CRect area;
  if (!area.IntersectRect(device, visible)) area = visible;
  area.NormalizeRect();
  area.InflateRect(m_handleMargin + 1, m_handleMargin + 1);
  view->InvalidateArea(&area, TRUE);
}

SElemList& SDoc::DeleteListObjects(SElemList& list) {
  if (list.empty()) return list;
  for (SElem* e : list) delete e;
  list.clear();
  return list;
}

SElem* SDoc::RemoveElement(SElem* element) {
  auto it = std::find(m_elements.begin(), m_elements.end(), element);
  if (it == m_elements.end()) return nullptr;
  auto next = std::next(it);
  SElem* following = next == m_elements.end() ? nullptr : *next;
  DeleteListObjects(element->m_undoList);
  DeleteListObjects(element->m_redoList);
  delete element;
  m_elements.erase(it);
  SetModified(TRUE);
  return following;
}

void SDoc::CleanMemory() {
  ForgetHistoryIndex();
  m_markers.clear();
  m_currentMarker = -1;
  for (SElem* e : m_elements) {
    DeleteListObjects(e->m_undoList);
    DeleteListObjects(e->m_redoList);
    e->m_stepNumber = 0;
  }
  m_undoStep = 0;
  m_redoSteps = 0;
  m_undoLabels.clear();
  for (auto it = m_elements.begin(); it != m_elements.end();) {
    if ((*it)->m_erased) {
      delete *it;
      it = m_elements.erase(it);
    } else {
      ++it;
    }
  }
}

void SDoc::GetSelectedElements(SElemList& list) {
  for (SElem* e : m_elements)
    if (IsLive(e) && e->IsSelected()) list.push_back(e);
}

// ---------------------------------------------------------------------------
// Holding elements, inserting a document

void SDoc::HoldElements() {
  m_duplicatePathsWarned = false;
  if (m_elements.empty()) return;
  m_holdList.splice(m_holdList.end(), m_elements);
  ForgetHistoryIndex();
}

CRect SDoc::MergeHeldElements(int moveToOrigin, const CRect*) {
  const CRect r = GetDocumentBounds(true, false);
  CRect result;
  if (!r.IsRectNull()) {
    for (SElem* e : m_holdList) e->Select(FALSE);
    SelectAll();
    if (moveToOrigin) {
      MoveAllElements(r.left, r.top, 0, 0, false);
      result = GetDocumentBounds(true, true);
    } else {
      result = GetDocumentBounds(true, true);
    }
  }
  m_elements.splice(m_elements.begin(), m_holdList);
  ForgetHistoryIndex();  // the held elements come back with their histories
  SetModified(TRUE);
  return result;
}

void SDoc::CollectLiveElements(SElemList& list) const {
  for (SElem* e : m_elements)
    if (IsLive(e)) list.push_back(e);
}

CRect SDoc::InsertDocumentFile(const CString& path, bool* told) {
  const int unit = g_displayUnit;
  CRect result;
  if (told) *told = false;
  {
    SDoc other;
    // The reading tells the user itself why a file cannot be opened, or
    // that not all of it could be read.
    const bool opened = other.OnOpenDocument(path);
    if (told) *told = !opened || other.m_readResult == ReadResult::partial;
    if (!opened) {
      g_displayUnit = unit;
      return CRect();
    }
    for (SElem* e : other.m_elements) {
      SElem* clone = e->Clone();
      if (clone) {
        AddElement(clone, true);
        result = UniteSkipNull(result, BoundsOf(clone, true));
      }
      delete e;
    }
    other.m_elements.clear();
  }
  g_displayUnit = unit;
  result.NormalizeRect();
  return result;
}
