#include "document/doc_clipboard.h"

#include <cstring>
#include <exception>
#include <memory>

#include "color/format_level.h"
#include "document/doc.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#ifdef PAVRINO_HAVE_PATH
#include "path/path.h"
#include "path/path_nodes.h"
#endif

namespace {

// The smallest record an element can have: its kind code and the end mark
// of an empty attribute block.
constexpr std::size_t kSmallestRecord = 4 + 3;

// Writes at the program's own level whatever a save in progress has set.
class OwnFormatLevel {
 public:
  OwnFormatLevel() : saved_(g_formatLevel) { g_formatLevel = 107; }
  ~OwnFormatLevel() { g_formatLevel = saved_; }

 private:
  int saved_;
};

void PutInt(CMemFile& f, std::int32_t v) {
  std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                       static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  f.Write(b, 4);
}

bool GetInt(CMemFile& f, std::int32_t& v) {
  std::uint8_t b[4];
  if (f.GetLength() - f.GetPosition() < 4 || f.Read(b, 4) != 4) return false;
  v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                (static_cast<std::uint32_t>(b[2]) << 16) |
                                (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}

// Coordinates of pasted elements stay within 50,000 inches of the origin, so
// that moving them to the origin and about the page never overflows.
constexpr int kFarthest = 500000000;

bool Near(const CPoint& p) { return p.x >= -kFarthest && p.x <= kFarthest && p.y >= -kFarthest && p.y <= kFarthest; }

// Whether an element read from outside can be used as it is: a path starts
// with a move, its points are exactly the ones its nodes consume and lie in
// reach (its bounds are then
// computed from them); every element's bounds lie in reach.
bool GeometryHolds(SElem* e) {
#ifdef PAVRINO_HAVE_PATH
  if (auto* path = dynamic_cast<EPath*>(e)) {
    if (!PathNodesHold(path->m_kinds, path->m_points.size())) return false;
    for (const CPoint& p : path->m_points)
      if (!Near(p)) return false;
    path->RecalcBounds(1);
  }
#endif
  CRect bounds;
  e->GetBounds(&bounds, FALSE);
  return Near(CPoint(bounds.left, bounds.top)) && Near(CPoint(bounds.right, bounds.bottom));
}

struct ListOwner {
  SElemList list;
  ~ListOwner() {
    for (SElem* e : list) delete e;
  }
};

}  // namespace

int ClipboardKindOf(SElem* e) {
  if (!e) return kClipNone;
  if (e->IsCircle()) return kClipCircle;
  if (e->IsEllipse()) return kClipEllipse;
  if (e->IsPath()) return kClipPath;
  if (e->IsBitmap()) return kClipBitmap;
  if (e->IsTextLine()) return kClipText;
  if (e->IsPicture()) return kClipPicture;
  if (e->IsDimensionLines()) return kClipDimensionLines;
  if (e->IsSuperPath()) return kClipCompoundPath;
  if (e->IsShadow()) return kClipShadow;
  if (e->IsRegistre()) return kClipRegistration;
  if (e->IsTemplate()) return kClipTemplate;
  return kClipNone;
}

const char* ClipboardClassName(int kind) {
  switch (kind) {
    case kClipCircle: return "ECircle";
    case kClipEllipse: return "EEllipse";
    case kClipPath: return "EPath";
    case kClipBitmap: return "EBitmap";
    case kClipText: return "ETextLine";
    case kClipPicture: return "EPicture";
    case kClipDimensionLines: return "CLignesCotes";
    case kClipCompoundPath: return "CSuperPath";
    case kClipShadow: return "CShadow";
    case kClipRegistration: return "CRegistre";
    case kClipTemplate: return "CTemplate";
    default: return nullptr;
  }
}

bool WriteClipboardRecord(const SElemList& elements, ClipboardRecord& out,
                          const std::function<bool()>& keepGoing) {
  OwnFormatLevel level;
  CMemFile file;
  PutInt(file, 0);  // the count, written once known
  int count = 0;
  for (SElem* e : elements) {
    if (keepGoing && !keepGoing()) return false;
    const int kind = ClipboardKindOf(e);
    if (kind == kClipNone) continue;
    PutInt(file, kind);
    e->WriteAttributeBlock(&file, 0);
    ++count;
  }
  file.Seek(0, CFile::begin);
  PutInt(file, count);
  std::vector<BYTE> data = file.Detach();
  out.bytes.assign(data.begin(), data.end());
  out.count = count;
  return true;
}

bool ReadClipboardRecord(const std::uint8_t* data, std::size_t size, SElemList& out, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (!data && size) return fail("no data");
  CMemFile file(data, size);
  std::int32_t count = 0;
  if (!GetInt(file, count)) return fail("shorter than its count");
  if (count < 0) return fail("negative count");
  if (static_cast<std::uint64_t>(count) > (size - 4) / kSmallestRecord) return fail("count beyond the data");
  ListOwner read;
  try {
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t kind = 0;
      if (!GetInt(file, kind)) return fail("record cut short");
      const char* name = ClipboardClassName(kind);
      if (!name) return fail("unknown kind code");
      CRuntimeClass* cls = CRuntimeClass::FromName(name);
      if (!cls) return fail("element class not in this program");
      std::unique_ptr<CObject> object(cls->CreateObject());
      auto* element = dynamic_cast<SElem*>(object.get());
      if (!element || ClipboardKindOf(element) != kind) return fail("class does not match its kind code");
      object.release();
      read.list.push_back(element);
      int bytes = 0;
      element->ReadAttributeBlock(&file, &bytes);
      if (!GeometryHolds(element)) return fail("geometry out of reach or points not matching the nodes");
    }
  } catch (const CException&) {
    return fail("attribute block does not read");
  } catch (const std::exception&) {
    return fail("attribute block does not read");
  }
  if (file.GetPosition() != file.GetLength()) return fail("bytes after the last record");
  out.splice(out.end(), read.list);
  return true;
}

// ---------------------------------------------------------------------------
// The document's side of Cut and Paste

std::vector<SElem*> SDoc::SelectedLiveElements() const {
  std::vector<SElem*> out;
  for (SElem* e : m_elements)
    if (!e->m_erased && e->IsSelected()) out.push_back(e);
  return out;
}

void SDoc::EraseCutSelection(DocView* view) {
  if (view) view->DiscardTracker();
  // What the record cannot carry was not copied: it keeps its place.
  std::vector<SElem*> kept;
  for (SElem* e : m_elements) {
    if (e->m_erased || !e->IsSelected() || ClipboardKindOf(e) != kClipNone) continue;
    e->Select(FALSE);
    kept.push_back(e);
  }
  SaveSelectionForUndo(true, IDS_UNDO_CUT, true);
  for (SElem* e : kept) e->Select(TRUE);
  RebuildSelectionKindMask(m_elements);
}

void SDoc::FinishPaste(DocView* view) {
  MergeHeldElements(1, nullptr);
  RebuildSelectionKindMask(m_elements);
  // One repaint of the new elements with their handles (the view brings its
  // picture up to date at once, so a second one would only cost time).
  InvalidateSelectionBounds(view);
}

void SDoc::PasteElements(DocView* view, SElemList& list) {
  if (view) view->DiscardTracker();
  HoldElements();
  if (!list.empty()) AddElementList(list, true);
  FinishPaste(view);
}

void SDoc::PasteElementCopies(DocView* view, const std::vector<SElem*>& items) {
  if (view) view->DiscardTracker();
  HoldElements();
  for (SElem* item : items) {
    SElem* copy = item ? item->Clone() : nullptr;
    if (!copy) continue;
    copy->Select(TRUE);
    AddElement(copy, true);
  }
  FinishPaste(view);
}
