/*
 * Edits what selected images carry beside their pixels: a ruler scale and the name of a sound
 * file. The commands walk the document's elements and pass them through SelectedImageOf, which
 * also reaches into templates. The ones that change an image first hand its outer element to
 * UndoSteps, since the state before the change must be saved. The sound commands then collect the
 * touched bounds and repaint once after the loop, while the ruler command repaints one mark area
 * per image.
 */
#include "raster/commands/image_notes.h"

#include <memory>
#include <vector>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/template.h"
#include "raster/bitmap.h"
#include "view/view.h"

namespace {

// The image a selected live element stands for: itself, or the image a
// selected template holds; null otherwise.
EBitmap* SelectedImageOf(SElem* e, bool* inTemplate) {
  *inTemplate = false;
  if (!e || e->m_erased || !e->IsSelected()) return nullptr;
  if (e->IsBitmap()) return static_cast<EBitmap*>(e);
  if (e->IsTemplate()) {
    // The template's own erased and selected flags decide; those of the image inside are not
    // looked at.
    SElem* inner = static_cast<CTemplate*>(e)->m_content;
    if (inner && inner->IsBitmap()) {
      *inTemplate = true;
      return static_cast<EBitmap*>(inner);
    }
  }
  return nullptr;
}

// One undo step for the whole command: the first saved element opens it.
class UndoSteps {
 public:
  UndoSteps(SDoc* doc, UINT label) : m_doc(doc), m_label(label) {}
  void Save(SElem* element) {
    if (g_nbImageUndo <= 0) return;
    // Three changed images pass true, false, false, so the second and third saves join the step
    // opened by the first.
    m_doc->SaveElementForUndo(element, false, m_label, m_newStep);
    m_newStep = false;
  }

 private:
  SDoc* m_doc;
  UINT m_label;
  bool m_newStep = true;
};

// The elements to visit; saving for undo may change the list.
std::vector<SElem*> Snapshot(SDoc* doc) { return {doc->m_elements.begin(), doc->m_elements.end()}; }

void RepaintRulerMark(SView* view, EBitmap* image) {
  if (!view) return;
  CRect b;
  image->GetBounds(&b, FALSE);
  // The mark area starts at the image's left and bottom edges and spans 3200 document units, 0.32
  // inch at 10000 units an inch.
  const int x = b.left, y = ElemBottom(b);
  CRect area = view->DocToDevRect(x, y, x + 3200, y + 3200);
  area.NormalizeRect();
  area.OffsetRect(3, -3);
  area.NormalizeRect();
  view->InvalidateArea(&area, TRUE);
}

void Repaint(SDoc* doc, SView* view, CRect dirty) {
  dirty.NormalizeRect();
  if (dirty.Width() > 0) doc->InvalidateDocRect(view, dirty.left, dirty.top, dirty.right, dirty.bottom);
}

void AddBounds(CRect& dirty, bool& any, SElem* e) {
  CRect b;
  e->GetBounds(&b, TRUE);
  b.NormalizeRect();
  // The first rectangle is copied rather than united, so the initial value of dirty has no
  // influence on the result.
  if (!any) dirty = b;
  else dirty.UnionRect(dirty, b);
  any = true;
}

// Judges by the name alone, ignoring case: "take.WAV" passes. In "a.b\take" the last dot stands
// before the last slash, so it belongs to a folder and the name has no extension.
bool IsWaveFile(const CString& path) {
  const std::string s = path.str();
  const auto dot = s.find_last_of('.');
  const auto slash = s.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return CString(s.substr(dot + 1)).CompareNoCase(CString("wav")) == 0;
}

void Attach(EBitmap* image, const CString& waveFile) {
  CString& path = image->m_pImage->m_commentFile;
  // path refers to the image's own field, so an earlier comment is replaced here. If no name can
  // be made or the copy fails, the field ends up empty.
  path = EBitmap::MakeMediaFileName(waveFile);
  if (path.IsEmpty() || !EBitmap::CopyCommentFile(waveFile, path)) path.Empty();
}

}  // namespace

void RemoveMagicRulers(SDoc* doc, SView* view) {
  if (!doc) return;
  UndoSteps undo(doc, kStrUndoRemoveRuler);
  for (SElem* e : Snapshot(doc)) {
    bool inTemplate = false;
    EBitmap* image = SelectedImageOf(e, &inTemplate);
    if (!image || image->m_pImage->m_rulerScale <= 0) continue;
    // The element of the document list is saved, so for an image in a template the whole template
    // goes into the undo step.
    undo.Save(e);
    image->m_pImage->m_rulerScale = 0;
    RepaintRulerMark(view, image);
  }
}

void TakeRulerOfSelectedImage(SDoc* doc) {
  // Reset before the checks, so a null document or a selection without images leaves no active
  // ruler.
  MagicRulerScale = 0.0;
  MagicRulerUnit = 0;
  if (!doc) return;
  // Walked from the end of the list, where the topmost element is. A plain image stops the walk
  // even with scale 0, so a ruler on a lower image is not picked up.
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
    bool inTemplate = false;
    EBitmap* image = SelectedImageOf(*it, &inTemplate);
    if (!image) continue;
    MagicRulerScale = image->m_pImage->m_rulerScale;
    MagicRulerUnit = image->m_pImage->m_rulerUnit;
    // A plain image ends the walk; one held by a template may still be
    // replaced by a selected image lower down.
    if (!inTemplate) return;
  }
}

EBitmap* MakeCommentPlaceholder() {
  auto image = std::make_unique<EBitmap>();
  RasterImage& pixels = image->m_pImage->m_bitmap;
  if (!pixels.Create(150, 150, 24, ColorOrder::BGR, VIEW_TOP_LEFT)) return nullptr;
  pixels.SetResolution(150, 150);
  pixels.Fill(RGB(210, 210, 210));
  // Without a drawing context the placeholder stays a plain grey square and is still returned.
  if (std::unique_ptr<CImageDC> dc = pixels.CreateDC()) {
    dc->SetTextColor(RGB(0, 0, 0));
    RECT r{0, 0, 150, 150};
    dc->DrawText(CString("C"), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->Release();
  }
  if (!image->SetupAfterLoad()) return nullptr;
  image->SetPrintable(FALSE);
  return image.release();
}

bool AttachSoundComment(SDoc* doc, SView* view, const CString& waveFile) {
  if (!doc || !IsWaveFile(waveFile)) return false;
  UndoSteps undo(doc, kStrUndoJoinComment);
  CRect dirty;
  bool any = false, found = false;
  for (SElem* e : Snapshot(doc)) {
    if (!e || e->m_erased || !e->IsSelected()) continue;
    bool inTemplate = false;
    EBitmap* image = SelectedImageOf(e, &inTemplate);
    // An empty template does not count as found. One whose content is something other than an
    // image does, and so prevents the placeholder although nothing is attached to it.
    if (e->IsTemplate() && !static_cast<CTemplate*>(e)->HasContent()) continue;
    if (e->IsTemplate()) found = true;
    if (!image) continue;
    found = true;
    undo.Save(e);
    Attach(image, waveFile);
    AddBounds(dirty, any, image);
    doc->SetModified(TRUE);
  }
  if (!found) {
    if (EBitmap* placeholder = MakeCommentPlaceholder()) {
      Attach(placeholder, waveFile);
      AddBounds(dirty, any, placeholder);
      // Save did not run when nothing was found, so the true passed here opens this command's undo
      // step.
      doc->AddElement(placeholder, true);
      doc->SetModified(TRUE);
    }
  }
  if (any) Repaint(doc, view, dirty);
  return true;
}

void RemoveSoundComments(SDoc* doc, SView* view) {
  if (!doc) return;
  UndoSteps undo(doc, kStrUndoRemoveComments);
  CRect dirty;
  bool any = false;
  for (SElem* e : Snapshot(doc)) {
    bool inTemplate = false;
    EBitmap* image = SelectedImageOf(e, &inTemplate);
    // Images without a comment are passed over before Save, so a selection of such images adds no
    // undo step and leaves the document unmodified.
    if (!image || image->m_pImage->m_commentFile.IsEmpty()) continue;
    undo.Save(e);
    image->m_pImage->m_commentFile.Empty();
    AddBounds(dirty, any, image);
    doc->SetModified(TRUE);
  }
  if (any) Repaint(doc, view, dirty);
}

bool ImageOrImageTemplateSelected(SDoc* doc) {
  if (!doc) return false;
  // The document's own answer comes first; the loop is needed for images held by templates.
  if (doc->IsBitmapSelected()) return true;
  for (SElem* e : doc->m_elements) {
    bool inTemplate = false;
    if (SelectedImageOf(e, &inTemplate)) return true;
  }
  return false;
}
