// SDoc: the document of one drawing. It owns the element list, opens and
// saves native documents, records undo steps in the elements and offers the
// selection, picking, ordering and transformation services that the view,
// the tools and the file commands call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "document/color_match_setup.h"
#include "document/fonts.h"
#include "document/frameblock.h"
#include "document/services.h"
#include "elements/elem.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CArchive;
class CDC;
class CException;
class ETextLine;
class EPath;
class OperationProgress;
struct CMesureInfo;

// Element list positions: iterators of the element list.
using ElemPos = SElemList::iterator;

// Kind bits of the selection-kind mask.
enum : int {
  kSelBitmap = 1,
  kSelText = 2,
  kSelPath = 4,
  kSelCircle = 8,
  kSelEllipse = 16,
  kSelPicture = 32,
  kSelDimension = 64,
  kSelTemplate = 128,
  kSelSuperPath = 256,
  kSelShadow = 512,
  kSelRegistre = 1024,
  kSelDrillPoint = 4096,
  kSelAllButRegistre = 5119,
  kSelAllKinds = 6143,  // every kind bit; bit 2048 is not used
};

// String ids the document uses.
enum : UINT {
  IDS_UNDO_ERASE = 2406,
  IDS_UNDO_NONE = 2431,
  IDS_UNDO_TRANSFORM = 2432,
  IDS_UNDO_POSITION = 2435,
  IDS_UNDO_INSERT = 2438,
  IDS_UNDO_ITALIC = 2471,
  IDS_UNDO_ROTATE = 2472,
  IDS_UNDO_CONDENSE = 2473,
  IDS_UNDO_MOVE = 2474,
  IDS_UNDO_MIRROR = 2477,
  IDS_UNDO_RESIZE = 2478,
  IDS_REDO = 2625,
  IDS_UNDO_CUT = 2636,
  IDS_UNDO_CLOSE_PATH = 2436,
  IDS_UNDO_PAINTING = 2487,
  IDS_UNDO_SIMPLIFY_SEGMENTS = 2521,
  IDS_UNDO_CURVE_SEGMENT = 2549,
  IDS_UNDO_GROUP = 2627,
  IDS_UNDO_BREAK_GROUP = 2629,
  IDS_UNDO_UNSNAP = 2645,
  IDS_SIMULATION = 33316,
  IDS_UNDO_STRAIGHTEN = 2637,
  IDS_UNDO_ARC_TO_SEGMENT = 2640,
  IDS_UNDO_SEGMENT_TO_ARC = 2641,
  IDS_UNDO_SNAP = 2646,
  IDS_UNDO_TO_SEGMENTS = 2657,
  IDS_UNDO_REVERSE = 2766,
  IDS_UNDO_SIMPLIFY_PATH = 2497,
  IDS_UNDO_FIT_ARCS = 2499,
  IDS_UNDO_SMOOTH_ANGLES = 2703,
  IDS_GROUP_TRANSPARENCY_WARNING = 2564,
  IDS_MASK_NEEDS_TWO = 2578,
  IDS_DUPLICATE_PATHS_WARNING = 61447,
  IDS_CLIPBOARD_TRANSFER = 2763,
  IDS_BAD_FILE_FORMAT = 2467,
  IDS_FILE_NOT_COMPATIBLE = 2494,
  IDS_FILE_DAMAGED = 90611,   // a drawing cut short or damaged: not opened
  IDS_FILE_NOT_SAVED = 90612, // a drawing that could not be written
  IDS_FILE_MISSING = 90613,   // a drawing moved or deleted since it was listed
  IDS_EMPTY_DOCUMENT = 2857,
};

// The literal warning shown when part of a document could not be read.
inline constexpr const char* kPartialFileWarning =
    "Warning File error some part of your file can be missing";

// Where the three corner registration marks of a page go: the page area
// they span (document units, top holding the low y), and for each mark the
// point its figure is moved to from (0, 0) and its outer reference point.
struct RegistrationPlacement {
  CRect area;
  CPoint origin[3];
  CPoint reference[3];
};

class SDoc : public ElemDocument {
 public:
  SDoc();
  ~SDoc() override;
  SDoc(const SDoc&) = delete;
  SDoc& operator=(const SDoc&) = delete;

  // ---- lifecycle ----
  // A new drawing in this document: no element, no history, no name, not
  // modified (the page and the window block stay as they are).
  BOOL OnNewDocument();
  // Deletes every element (with its history) and empties the undo history.
  void DeleteContents();
  BOOL OnOpenDocument(const CString& path);
  BOOL OnSaveDocument(const CString& path);
  void OnCloseDocument();
  void ReportSaveLoadException(const CString& path, const CException& e, BOOL saving, UINT promptId);
  // File Save: writes to the document's path, or asks for one when it has
  // none or must not be written over (an untitled or partly read document).
  BOOL OnFileSave();
  BOOL OnFileSaveAs();

  const CString& GetPathName() const { return m_pathName; }
  void SetPathName(const CString& path) { m_pathName = path; }
  // The file's name, else the name the drawing was given when it was made
  // (empty when none was).
  CString GetTitle() const;
  void SetTitle(const CString& title) { m_title = title; }
  // True when the next Save must ask for a name instead of writing over the path.
  bool SaveNeedsName() const { return m_saveNeedsName || m_pathName.IsEmpty(); }

  BOOL IsModified() const { return m_modified; }
  void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }
  void SetModified(BOOL modified);

  void InvalidateDocRect(DocView* view, int left, int top, int right, int bottom);
  static SElemList& DeleteListObjects(SElemList& list);
  // Deletes one element for good; returns the element that followed it.
  SElem* RemoveElement(SElem* element);
  void CleanMemory();
  void GetSelectedElements(SElemList& list);

  // The view that operations without a view argument repaint.
  void SetActiveView(DocView* view) { m_activeView = view; }
  DocView* GetActiveView() const { return m_activeView; }
  // The window whose block the file carries (null: the document's own).
  void SetFrameBlock(IDocFrameBlock* frame) { m_frame = frame; }
  IDocFrameBlock& FrameBlock() { return m_frame ? *m_frame : m_ownFrame; }
  CChildFrameBlock& OwnFrameBlock() { return m_ownFrame; }

  // ---- native file ----
  void Serialize(CArchive& ar);
  void ReadElements(CArchive& ar);
  void SetElementSchemas();
  // Whole-document stream in memory (used by open, save and the clipboard).
  std::vector<std::uint8_t> StoreToBytes();
  // Result of the last read.
  enum class ReadResult { ok, notCompatible, partial, badClass };
  ReadResult LoadFromBytes(const std::vector<std::uint8_t>& bytes, const CString& fileName = CString());
  // The same from an archive open for loading.
  ReadResult LoadFromArchive(CArchive& ar, const CString& fileName);
  ReadResult GetLastReadResult() const { return m_readResult; }

  // ---- element kinds of the libraries above the document ----
  // Whether an element read from a file stays in the document (images whose
  // picture could not be rebuilt do not); installed by the image code.
  static std::function<bool(SElem*)> s_keepLoadedElement;
  // Makes an image element from a picture file (File Open of a .bmp file);
  // null with a message in *error when it cannot be read. The path is as
  // OnOpenDocument takes it: the file system's own (UTF-8) bytes.
  static std::function<SElem*(const CString& path, CString* error)> s_loadImageFile;
  // Mirrors an image element with its own operations (horizontal: left to
  // right) across the line through (x1, y1), (x2, y2), then shifts it.
  static std::function<void(SElem*, bool horizontal, int x1, int y1, int x2, int y2, int dx, int dy)> s_mirrorImage;
  // Removes the elements that s_keepLoadedElement refuses.
  void DropUnloadedElements();

  // ---- fonts carried in the file ----
  // Gathers the fonts that the texts of an element use; installed by the text code.
  static std::function<void(SElem*, std::vector<FontUse>&)> s_fontCollector;
  std::vector<FontUse> CollectFontUses(const SElemList& list) const;
  void SaveVectorFonts(const SElemList& list, CArchive& ar);
  void SaveTrueTypeFonts(const SElemList& list, CArchive& ar);
  void LoadVectorFonts(CArchive& ar);
  void LoadTrueTypeFonts(CArchive& ar);

  // ---- insertion and undo recording ----
  void AddElement(SElem* element, bool newStep);
  void AddElementAtHead(SElem* element, bool newStep);
  void InsertElementAfter(ElemPos pos, SElem* element, bool newStep);
  void InsertElementBefore(ElemPos pos, SElem* element, bool newStep);
  void AppendElement(SElem* element);
  // An element appended without a record (a text being started) joins the
  // history as an insertion of its own: undoing it takes the element away.
  void RecordTextInsertion(SElem* element);
  void AddElementList(SElemList& list, bool newStep);
  void AddElementListAtHead(SElemList& list, bool newStep);
  void SaveElementForUndo(SElem* element, bool erase, UINT label, bool newStep);
  void SaveSelectionForUndo(bool erase, UINT label, bool newStep);
  void SaveAllForUndo(bool erase, UINT label, bool newStep);
  void SaveSelectionMoveForUndo(int fromX, int fromY, int toX, int toY, bool erase, UINT label,
                                bool newStep);
  void SaveSelectionScaleForUndo(double sx, double sy, bool erase, UINT label, bool newStep);
  void ClearRedoHistories();
  void TrimUndoHistory();
  // The trim visits the elements that may hold an undo history (an index
  // the recording keeps), not the whole list. An element given a history by
  // other means joins the index here; ForgetHistoryIndex makes the next trim
  // walk the whole list and build the index again.
  void NoteHistory(SElem* element);
  void ForgetHistoryIndex() { m_historyIndexKnown = false; }
  // Around many records of one command: the redo histories are cleared once
  // (at the begin) and the selection mask is rebuilt once (at the end).
  void BeginRecordBatch();
  void EndRecordBatch();

  // ---- undo, redo, revert ----
  void Undo(DocView* view);
  void Redo(DocView* view);
  CString GetUndoMenuText() const;
  CString GetRedoMenuText() const;
  void RevertLastStep(DocView* view);
  void DuplicateSelection(UINT label);
  void RemoveEmptyTexts();
  // Decides whether a text element is blank; installed by the text code.
  static std::function<bool(SElem*)> s_isBlankText;

  // ---- selection ----
  void AddSelectionKind(SElem* element);
  void RecomputeSelectionKinds(const SElemList& list) { RebuildSelectionKindMask(list); }
  // Sets the mask from the selected live elements of the list; returns it.
  int RebuildSelectionKindMask(const SElemList& list);
  // One bit of the mask each, as 0 or 1.
  int IsBitmapSelected() const { return (m_selectionKinds & kSelBitmap) ? 1 : 0; }
  int IsTextSelected() const { return (m_selectionKinds & kSelText) ? 1 : 0; }
  int IsPathSelected() const { return (m_selectionKinds & kSelPath) ? 1 : 0; }
  int IsCircleSelected() const { return (m_selectionKinds & kSelCircle) ? 1 : 0; }
  int IsEllipseSelected() const { return (m_selectionKinds & kSelEllipse) ? 1 : 0; }
  int IsGroupSelected() const { return (m_selectionKinds & kSelPicture) ? 1 : 0; }
  int IsDimensionLinesSelected() const { return (m_selectionKinds & kSelDimension) ? 1 : 0; }
  int IsTemplateSelected() const { return (m_selectionKinds & kSelTemplate) ? 1 : 0; }
  int IsCompoundPathSelected() const { return (m_selectionKinds & kSelSuperPath) ? 1 : 0; }
  int IsShadowSelected() const { return (m_selectionKinds & kSelShadow) ? 1 : 0; }
  int IsRegistrationSelected() const { return (m_selectionKinds & kSelRegistre) ? 1 : 0; }
  // The widest pen among the selected paths (erased ones too), at least 1.
  int GetMaxSelectedPathWidth() const;
  // The topmost selected live bitmap, or null.
  SElem* GetSelectedBitmap() const;
  bool HasBitmap() const;
  // A live shadow, a group (even erased) holding a shadow at any depth, or a
  // template (even erased) whose content holds a shadow.
  bool HasEffectElements() const;
  // The live compound path whose fitted text is the given text, or null.
  SElem* FindCompoundPath(ETextLine* text) const;
  // Whether a live group's bounds without pen are exactly the rectangle.
  bool HasPictureWithBounds(const CRect& bounds) const;
  // Type questions of classes above the document, installed by their code:
  // a group holding a shadow at any depth; a template whose content is a
  // shadow or a group holding one.
  static std::function<bool(SElem*)> s_groupHasShadow;
  static std::function<bool(SElem*)> s_templateHasPicture;
  void DeselectAll(DocView* view);
  void ClearSelection();
  void DeselectList(SElemList& list);
  void UnselectList(SElemList& list);
  void SelectAll();
  void InvertSelection();
  bool SelectSimilar();
  void LockSelection();
  void UnlockAll();
  bool HasLockedElements() const;
  void FillSelection();
  void UnfillSelection();
  void ResetAllTags();
  void TagSelection();
  void SelectTagged();
  void SetAllElementsFlag(int value);
  void RestoreTagged(int key);
  void SetSelectionGroupKey(int key);
  void EraseGroup(DocView* view, int key);
  void SetSelectionPassMark(int value);
  void ClearEditFlags();
  CRect GetListBounds(const SElemList& list, bool includeBitmaps, bool withPen) const;
  CRect GetDocumentBounds(bool includeBitmaps, bool withPen) const;
  CRect GetSelectionBounds(bool includeTemplates, int partsOption, bool withPen);
  void InvalidateSelectionBounds(DocView* view);
  void InvalidateSelectionArea(DocView* view);
  void MoveSelection(int fromX, int fromY, int toX, int toY, bool record);

  // ---- z-order and navigation ----
  void SendSelectionBackward(DocView* view);
  void BringSelectionForward(DocView* view);
  void SendSelectionToBack(DocView* view);
  void BringSelectionToFront(DocView* view);
  void SelectNextElement(DocView* view);
  void SelectPreviousElement(DocView* view);
  // The bottommost and topmost elements not erased, or null.
  SElem* LowestLive() const;
  SElem* HighestLive() const;

  // ---- picking from the top ----
  SElem* SelectElementAt(DocView* view, int x, int y, int flags);
  void SelectInRect(DocView* view, const CRect& rect, int flags);
  void SelectSameStyleAt(DocView* view, int x, int y, bool byPen);
  int HitTestSelectedAt(DocView* view, int x, int y, bool outlineOnly);
  // The topmost live element whose outline, or whose node or handle, is
  // under the point. They only look: the drawing is left unmarked, whoever
  // then changes the element marks it.
  SElem* HitTestElementFromTop(DocView* view, int x, int y);
  SElem* DragHandleFromTop(DocView* view, int x, int y, BYTE mode);

  // ---- selection queries and list copies ----
  bool HasSelection() const { return m_selectionKinds != 0; }
  SElem* GetTopSelectedElement() const;
  SElem* GetTopSelectedAny() const { return GetTopSelectedElement(); }
  SElem* GetTopSelectedPath() const;
  SElem* GetTopSelectedPathElement() const;
  SElem* GetTopSelectedCircle() const;
  SElem* GetFirstSelectedElement() const;
  SElem* FindTextInEditMode() const;
  SElem* FindSelectedText() const;
  SElem* FindSelectedTextOwner() const;
  SElem* CloneElement(SElem* element) const { return element ? element->Clone() : nullptr; }
  void CopySelection(SElemList& list);
  void CopySelectionFlat(SElemList& list);
  static void CopyListWithHistory(const SElemList& source, SElemList& target, bool withHistory);
  static void CopyListSelected(const SElemList& source, SElemList& target, bool withHistory);

  // ---- moving, scaling, copies ----
  void MoveAllElements(int fromX, int fromY, int toX, int toY, bool withTemplates);
  void ScaleAllElements(double factor, int x, int y, bool withTemplates);
  void MoveList(SElemList& list, int fromX, int fromY, int toX, int toY);
  void RotateListForCut(SElemList& list, int x, int y, double angle);
  void ResetReferenceBounds();
  int MoveSelectionTo(DocView* view, int x, int y, bool withUndo);
  void MultipleCopiesInLine(DocView* view, int count, int gap1, int gap2, int direction);
  void MultipleCopiesOnCircle(DocView* view, int count, int ax, int ay, int px, int py,
                              double step, bool rotate);

  // ---- resizing ----
  // handle: the tracker's hit code of the handle that was dragged (0 top-left,
  // 1 top-right, 2 bottom-right, 3 bottom-left, 4 top, 5 right, 6 bottom,
  // 7 left, 8 inside).
  void ResizeSelectionToTracker(DocView* view, int left, int top, int right, int bottom, int handle);
  void ScaleSelection(double factor, int recordUndo);
  void ScaleSelectionWithUndo(double factor) { ScaleSelection(factor, 1); }
  void ScaleSelectionToRect(int left, int bottom, int right, int top, double sx, double sy,
                            int recordUndo);
  // Scales the whole drawing so that the selection gets the real width
  // (display units) the user entered; false when nothing changed.
  bool ApplyRealScale(DocView* view, double enteredWidth);

  // ---- mirror, rotate, slant, delete ----
  void DeleteSelection(DocView* view);
  void MirrorSelection(int axis, int recordUndo);
  void RotateSelection(int x, int y, double angle, int recordUndo);
  void RotateList(SElemList& list, int x, int y, double angle, int recordUndo);
  void SkewSelection(int x, int y, double slant, int recordUndo);
  SElem* ReplaceCircleByPath(SElem* element);
  SElem* ReplaceEllipseByPath(SElem* element);
  // Turns a circle into an ellipse of the same bounds with its style: the
  // circle is marked erased and the ellipse joins the current undo step.
  static std::function<SElem*(SDoc&, SElem*)> s_circleToEllipse;
  // One circle outside and one inside a circle element at the distance (the
  // concentric-circles command): the outer one goes just before the circle,
  // the inner one (made only when the distance is below the radius) just
  // after it, both joining the current undo step; their bounds are united
  // into rect.  In preview nothing is added: the 100-point path forms of the
  // circles go to contours (owned by the caller), as they do in both modes.
  void MakeConcentricCircles(CRect& rect, DocView* view, bool preview, double distance, bool outer,
                             bool inner, SElem* circle, COLORREF colour, int tag,
                             std::vector<EPath*>* contours = nullptr);

  // ---- the shapes' view of the document ----
  SElemList& ElementList() override { return m_elements; }
  void AddElementToDocument(SElem* element, bool newStep) override { AddElement(element, newStep); }
  void InsertElementAfterElement(SElem* after, SElem* element, bool newStep) override;
  void SaveElementForUndoEntry(SElem* element, bool erase, UINT label, bool newStep) override {
    SaveElementForUndo(element, erase, label, newStep);
  }
  void MarkModified() override { SetModified(TRUE); }
  void InvalidateDocumentRect(ElemView* view, const CRect& r) override;

  // ---- clipboard (the record itself: document/doc_clipboard.h) ----
  // The selected live elements, bottom first (the document keeps them).
  std::vector<SElem*> SelectedLiveElements() const;
  // Cut: the selected elements the clipboard record carries are erased and
  // deselected as one undo step (label 2636); the others (drill points) stay
  // selected in place.
  void EraseCutSelection(DocView* view);
  // Paste: the elements join the document as one undo step (label 2438), are
  // moved so that the lower-left corner of their bounds lies on the origin
  // (templates stay where they are) and become the selection. The document
  // owns them afterwards; the list is left empty.
  void PasteElements(DocView* view, SElemList& list);
  // Paste of the internal clipboard: a selected clone of each item, one undo
  // step each, then placed as above.
  void PasteElementCopies(DocView* view, const std::vector<SElem*>& items);

  // ---- exports ----
  // The elements a container stands for in exports (a shadow its shadowed
  // element, a compound path its text and path parts, a registration mark
  // its marks); installed by the shape code.  False for other elements.
  static std::function<bool(SElem*, std::vector<SElem*>&)> s_exportParts;
  // Moves the element list aside and refills it with what an export at
  // that format level writes: the live elements (the selected ones only
  // when selectionOnly is set), containers replaced by their parts below
  // level 100.  Nothing when the list is empty.
  void SaveListForExport(int level, int selectionOnly);
  // Moves the element list aside and refills it with the selected live
  // elements, whole and in order (printing or mailing the selection).
  void PrepareSelectionList() { SaveListForExport(100, 1); }
  // Puts the element list back as it was before SaveListForExport.
  void RestoreSavedList();
  // Writes the document to the path at the current format level without
  // taking the path as its own or changing its modified state.
  BOOL SaveCopyTo(const CString& path);
  // ---- colour matching ----
  // Reads the set-up from the profile ("Preference": "UseColorProfiledwFlags",
  // "UseColorProfileRender", "UseColorProfileProofingIntent" default 0; the
  // three profile names default to what the set-up holds).
  void LoadColorMatchSettings();
  // Writes the six values under the same keys.
  void SaveColorMatchSettings() const;
  // Elements store their bounds as saved bounds, texts recompute theirs.
  void RefreshStoredBounds();
  // The open-path walk: selects the next open path whose place in the list
  // is at least *counter (skipping one that starts where the last one
  // shown did, unless restart is set), gives its first point, keeps it in
  // *lastPoint and advances the counter.  Past the last open path it gives
  // that path's first point again and sets the counter back to 0.  False
  // when the drawing has no open path.
  bool FindNextOpenPath(DocView* view, CPoint& point, CPoint* lastPoint, bool restart, int* counter);

  // ---- holding elements, inserting a document ----
  // Holding the elements starts a cutting session (and the other uses of the
  // held list): its warnings are shown afresh.
  void HoldElements();
  CRect MergeHeldElements(int moveToOrigin, const CRect* target);
  // Adds the elements of a drawing file; *told (when given) says the user
  // has already been told the file could not be read, or not all of it:
  // when it is false and nothing was added, the file holds no element.
  CRect InsertDocumentFile(const CString& path, bool* told = nullptr);
  void CollectLiveElements(SElemList& list) const;

  // ---- path commands: groups, attributes, joining, conversions, colours ----
  // What the document needs of the group element, which lives above it
  // (installed by the image and group code; tests install doubles).
  struct GroupOps {
    std::function<SElem*(int kind)> make;  // an empty group (0 plain, 1 with transparency)
    std::function<void(SElem* group, SElem* element, DocView* view)> addCopy;
    std::function<int(SElem* group)> count;
    std::function<SElem*(SElem* group, int index)> at;
    // Empties the child array without deleting the children.
    std::function<void(SElem* group)> releaseChildren;
    // Appends clones of every leaf child, nested groups searched.
    std::function<void(SElem* group, SElemList& out)> collectLeafCopies;
    std::function<void(SElem* group)> selectWithChildren;
    std::function<void(SElem* group)> markChildrenAsMask;
    // A direct child of the group clips the ones above it.
    std::function<bool(SElem* group)> hasMaskedChild;
    // Colour cut and colour list helpers of the group.
    std::function<void(SElem* group, SElemList& out, bool selectedOnly)> copyChildren;
    std::function<void(SElem* group, SElemList& out, COLORREF colour)> collectCopiesByColor;
    std::function<void(SElem* group)> prepareForCut;
    std::function<void(SElem* group, std::vector<COLORREF>& colours)> collectColors;
    std::function<void(SElem* group)> outlineFromFill;
    std::function<void(SElem* group)> fillFromOutline;
  };
  static GroupOps s_groupOps;
  // What the text element adds to the colour services (installed by the text code).
  static std::function<void(SElem* text, std::vector<COLORREF>& colours)> s_textColors;
  static std::function<void(SElem* text)> s_textSolidifyNullPens;
  static std::function<void(SDoc& doc, SElem* text, SElemList& out, COLORREF colour)> s_textPathsOfColor;
  // Shows the element list dialog with the lines (installed by the app).
  static std::function<void(DocView* view, const std::vector<CString>& lines)> s_showLines;

  // Grouping (mask: the bottom element becomes the mask; kind 1: with
  // transparency) and breaking the selected groups one level or all levels.
  void GroupSelection(int mask, DocView* view, int kind);
  void BreakGroups(DocView* view, int allLevels);
  // The selection (two elements at least, else a message) becomes one group
  // whose bottom element clips the others.
  void MaskSelection(DocView* view);
  // Some group of the list, erased or not, holds a clipping child.
  bool HasMaskedGroup() const;
  // The selected groups that clip give their children back, unmasked, in one
  // undo step.
  void CancelSelectionMasks(DocView* view);

  // Pen and fill attributes of the selection (and the text in edit while the
  // text tool is current). One undo step for all changed elements, none when
  // nothing changes.
  void ApplyPenColor(DocView* view, COLORREF colour, bool selectionTool);
  void ApplyBrushColor(DocView* view, COLORREF colour);
  void SetPenColorFromBrush(DocView* view);
  void SetBrushColorFromPen(DocView* view);
  CRect ApplyBrushStyle(int style);
  CRect ApplyPenWidth(int width);
  CRect SetPenStyle(int style);
  void SetPenRescale(BOOL flag);
  BOOL GetPenRescale(int* count) const;

  // Closing and joining open paths.
  void CloseSelectedPaths(DocView* view);
  // Joins each open path to the nearest open path end within 500 units; one
  // undo step, the absorbed paths are erased.
  void JoinAllOpenPaths();
  // Chains open paths whose ends meet within the tolerance. With record the
  // change is one undo step and absorbed paths are erased (kept for undo);
  // without it they are deleted for good.
  void JoinPathEnds(DocView* view, int tolerance, bool record = false);
  // Chains the paths of a list of the caller's: closed ones first, in the
  // order they were completed, then the rest.
  void ChainListPaths(DocView* view, int tolerance, SElemList& list, int closeAll);

  // Conversions and direction of the selected paths.
  void ReverseSelectedPaths(DocView* view);
  void ConvertSelectionToSegments(DocView* view);
  void ConvertSelectionToBeziers(DocView* view);
  void SplitSelectionIntoSmallSegments(DocView* view);
  // Merges short segments and fits arcs on the selected paths, with the
  // tolerances scaled to each path's size.
  void SimplifySelectedPaths(DocView* view);
  // Fits arcs to the selected paths within the tolerance (document units).
  void ConvertSelectionToArcs(DocView* view, int tolerance);
  // Regroups each run of short segments of the selected paths that stays
  // within the tolerance of a straight line into one segment.
  void MergeSelectedShortSegments(DocView* view, int tolerance);
  // Rounds the corners of the selected paths (and of paths with selected
  // nodes: only the corner at the first one) that turn by more than
  // "Preference" "ANGLE" degrees, with the radius "Preference" "RAYON" in
  // ten-thousandths of the display unit; one undo step, none when nothing
  // changes.
  void SmoothSmallAngles(DocView* view);
  // Replaces each selected path by a copy refitted as Bezier curves and
  // segments, placed where the path was in the drawing order.
  void ConvertSelectionToBeziersAndSegments(DocView* view);

  // ---- cut order and the cut contours ----
  // Prepares the selection (the whole drawing with selectAll) for cutting
  // in one undo step (2406). Groups are broken into their leaves and texts
  // into the outlines of their letters, circles and ellipses become paths.
  // With orderOnly the selected paths come first in the list, innermost
  // first (left to right among equals), each turned so that nested outlines
  // alternate in direction: clockwise at even depth, counter-clockwise at
  // odd depth; selected elements without a path form are erased. Without
  // it each selected closed path is erased and replaced by its contour at
  // distance (document units): outside for an outline at even depth (an
  // outer edge), inside for one at odd depth (a hole); open paths stay.
  void SortForColorCut(DocView* view, BYTE selectAll, int distance, BYTE orderOnly);
  // The cut order of two elements by their nesting depths (the number of
  // selected paths around each): negative when a comes first.
  static int CompareCutOrder(SElem* a, int depthA, SElem* b, int depthB);
  // Installed by the path operations: whether the outline of inner lies
  // inside outer; and the contour of a closed path at a distance, outside
  // or inside (new paths for the caller).
  static std::function<bool(EPath* inner, EPath* outer)> s_pathLiesInside;
  static std::function<void(EPath& path, double distance, bool outside, std::vector<EPath*>& out)> s_pathContour;

  // ---- contour preview, the cutting panel's elements, outer or hole ----
  // Adds, selected and without undo, the contour of element at |distance|:
  // outside when distance is above 0, inside below 0, the outline itself at
  // 0. The element stays erased (the preview stands in for it). Repaints
  // the element's area and the preview's, and the selection.
  void PreviewContour(DocView* view, double distance, SElem* element);
  // The last element of the list (the top of the drawing) is erased and
  // deselected; an empty list is left alone.
  void DiscardLastElement();
  // The preview `preview`, appended without a record, goes into the history
  // in the place of `replaced`: when `replaced` arrived in the latest step,
  // `preview` takes that arrival over (undone, it goes as `replaced` would
  // have; `replaced`, erased, keeps no part in the step); otherwise the
  // preview's arrival is a step of its own.
  void KeepPreviewInHistory(SElem* preview, SElem* replaced);
  // Every element the cutting panel marked (m_cutPanelMark) is erased.
  void EraseCutPanelElements();
  // TRUE when element is an outer shape among the selection: enclosed by an
  // even number (0 included) of the other selected live elements; FALSE
  // for a hole.
  BOOL IsOuterInSelection(DocView* view, SElem* element);
  // TRUE when element is enclosed by an even number of the other selected
  // live items of list. With prepare every item is first made live and
  // selected.
  template <class List>
  static BOOL HasEvenConnectionCount(List& list, SElem* element, bool prepare) {
    if (prepare)
      for (SElem* item : list) {
        item->m_erased = 0;
        item->Select(1);
      }
    int count = 0;
    for (SElem* item : list)
      if (item != element && !item->m_erased && item->IsSelected() && element->ConnectsTo(item)) ++count;
    return count % 2 == 0;
  }

  // Colours of the drawing and the fill-order sort.
  void CollectDrawingColors(std::vector<COLORREF>& colours, int option, int selectedOnly);
  void SortByColor(DocView* view);

  // Colour cut: copies of the elements to cut, and the preview preparation.
  void CollectColorCutPaths(SElemList& source, SElemList& target, bool onlySelected);
  void CollectPathsOfColor(SElemList& source, SElemList& target, COLORREF colour, bool noOffset);
  void CollectPathsOfDepth(SElemList& source, SElemList& target, double depth);
  static void CopyGroup(SElemList& source, SElemList& target, int key);
  // Prepares the copies for the preview; the first preparation of a cutting
  // session that finds identical paths says so (once: the session's later
  // preparations, one per colour chosen, do not repeat it).
  void PrepareColorCut();
  bool HasDuplicatePaths() const;

  // Corner registration marks of print and cut. The page is the printer's
  // page in document units; a landscape page is at most 74,000 high, a
  // portrait one with the width limit at most 80,700 wide. Adding erases the
  // marks in place (undone with the first new mark) and adds the origin,
  // top-left and bottom-right corners of the size given, one undo step each;
  // all three carry the vertical and horizontal distances between their
  // reference points, in inches.
  static RegistrationPlacement PlaceRegistrationMarks(const CRect& page, int size, bool landscape, bool widthLimit);
  void AddRegistrationMarks(DocView* view, int size, const CRect& page, bool landscape, bool widthLimit);
  void EraseRegistrationMarks();
  // The distances of the first live corner mark; false (outputs untouched)
  // without one.
  bool GetRegistrationMarkSize(float& vertical, float& horizontal) const;

  // Straight-line scissors: the closed shapes the line crosses are cut into
  // pieces (one undo step for what is cut; a line that cuts nothing goes to
  // the bridge cut), or a horizontal line adds weed lines between the shapes
  // with a frame round them, grouped (one step; 1 when added).
  void CutClosedShapesAlongLine(DocView* view, CDC* dc, int x1, int y1, int x2, int y2);
  int AddWeedLines(DocView* view, CDC* dc, int x1, int y1, int x2, int y2);
  // A segment typed on the precision sheet, with the pen given (null: default).
  void AddSegment(DocView* view, int x1, int y1, int x2, int y2, const LOGPEN* pen = nullptr);
  // Removes [a, b] from a list of free intervals.
  static void SubtractInterval(std::vector<std::pair<int, int>>& free, int a, int b);
  // A stencil bridge along the line from (x1, y1) to (x2, y2): a band of the
  // width "Settings" "Bridge" cuts the ring between an outline and the
  // outline inside it, or joins two outlines lying apart, or widens a single
  // outline; with `join`, two nested outlines are joined into one contour
  // along the line instead. Done by s_bridgeCut; nothing when it is unset.
  void MakeBridge(DocView* view, CDC* dc, int x1, int y1, int x2, int y2, int join);
  // The bridge operation (installed by the offset engine's code), and the
  // character outlines of a text as temporary paths (installed by the code
  // that has them).
  static std::function<void(SDoc&, DocView*, CDC*, int x1, int y1, int x2, int y2, int join)> s_bridgeCut;
  static std::function<void(SElem* text, DocView*, CDC*, std::vector<EPath*>& out)> s_textOutlines;

  // ---- erasing ----
  // The element or path segment under the client point: a path of three
  // nodes or more loses the segment (the part before it becomes a new path
  // in the same step; a remainder without a segment is erased), a template
  // frame loses its content, anything else is erased; a click inside a
  // closed path (outside wireframe display) erases it. One undo step (2406);
  // true when something was erased. With eraserSetting 1 what remains of a
  // closed outline closes again over the gap.
  bool EraseAtPoint(DocView* view, CDC* dc, int x, int y, int eraserSetting);
  // What the client rectangle covers: elements wholly inside are erased; a
  // path with a node in it loses every segment with an end in it (segments
  // keep their kind; the runs left, and a closed outline's closing line,
  // chained end to end); an ellipse it crosses is cut along its edges. One
  // undo step; true when something was erased.
  bool EraseInRect(DocView* view, const CRect& deviceRect);
  // Every live element whose outline has the colour and pen style of the
  // one under the point, in one undo step.
  bool EraseSameOutline(DocView* view, CDC* dc, int x, int y);
  // The colouring tool's click (client point): of the live elements under
  // it, a picture takes the click and is answered with *bitmapHit set and
  // nothing changed; otherwise the innermost one (its bounds inside all the
  // others') takes the current brush, becomes the only selection and is
  // closed when it is an open path, in one undo step (2487). Locked elements
  // stay as they are. The element coloured, or null.
  SElem* FillAtPoint(DocView* view, int x, int y, bool* bitmapHit);

  // ---- snapping, joining and splitting path ends ----
  // The snap tool: the first two path ends (from the top) in the client
  // rectangle are joined; a single arc closed on itself becomes a circle.
  // One undo step (2646); the join's answer, 0 when fewer than two ends.
  int JoinEndsInRect(DocView* view, int left, int top, int right, int bottom);
  // Snaps the dropped end of the path onto its own other end or another
  // open path's end in the client rectangle; one undo step (2646). The
  // join's answer, 0 when nothing was joined.
  int SnapPoint(DocView* view, int left, int top, int right, int bottom, SElem* path);
  // The unsnap and scissors tools: a closed path whose start is hit opens
  // there; a node hit opens a closed path at it or cuts an open path in
  // two. One undo step (2645); 1 when a path was split.
  int SplitPathInRect(DocView* view, int left, int top, int right, int bottom);
  int SplitPathAtPoint(DocView* view, int x, int y);
  // The scissors' cut at a node the caller has just put on the path (the
  // caller recorded the path in the current undo step): an open path is cut
  // in two there, a closed one opens there. The new piece joins the same
  // step. 1 when the path was cut.
  int CutPathAtNode(DocView* view, EPath* path, int node);

  // The break and node tools: the arc (ArcToLine), or the arc or curve
  // (CurveToLine), under the client point becomes a line on the topmost
  // path that has one; one undo step (2640).
  void ArcToLineAtPoint(DocView* view, int x, int y);
  void CurveToLineAtPoint(DocView* view, int x, int y);
  // The point editing tool's Ctrl+click: on the topmost path with a segment
  // under the client point, an arc segment becomes a line (2640) or a line
  // becomes the arc through the point (2641); one undo step. 1 when a path
  // changed.
  int ToggleArcAtPoint(DocView* view, int x, int y);
  // The point editing tool's Delete key: every live path with selected
  // nodes loses them, joined over the gap; a path that would keep fewer
  // than two nodes is erased whole. One undo step (2406); 1 when a path
  // changed.
  int DeleteSelectedNodes(DocView* view);
  // The vertical-horizontal tool: the line segment within 3 pixels of the
  // client point is made vertical or horizontal, keeping its end nearer the
  // point; one undo step (2637). 1 when a segment changed.
  int StraightenSegmentAt(DocView* view, CDC* dc, int x, int y);

  // ---- chaining polylines, building paths ----
  // Closes or joins the open polylines of a list (nearest end first); the
  // joined paths become polylines, absorbed ones are deleted.
  void ChainOpenPaths(DocView* view, int tolerance, SElemList& list);
  // One red path per contour of the points (counts[j] points each), its
  // start snapped onto its end, arcs fitted when asked; one undo step each.
  int AddContourPaths(const std::vector<CPoint>& points, const std::vector<int>& counts, BYTE fitArcs);

  // Node marks (drawn with the raster operation; twice with NOT-XOR erases
  // them) and direction marks. DrawSelectedNodes: true when one was drawn.
  bool DrawSelectedNodes(DocView* view, CDC* dc, int rop);
  void DrawAllNodes(DocView* view, CDC* dc, int rop);
  void DrawPathDirections(DocView* view, CDC* dc);
  // The marks of the ends of the selected open paths: a circle of 5 pixels
  // round the first point and one of 3 round the last (when it differs),
  // with the device context's pen and brush; paths with neither end in the
  // client area are left out.
  void DrawOpenPathEnds(DocView* view, CDC* dc);
  // The cut simulation: the blade runs along each selected path, text,
  // ellipse and circle in drawing order (wait paces it; null: no pause).
  // The progress window, when given, steps once per element and its Cancel
  // stops after the element being shown; false when cancelled.
  bool SimulateCutting(DocView* view, CDC* dc, OperationProgress* progress, void (*wait)(int milliseconds));

  // Where the next open path of the cut starts: point, the start shown last
  // time (updated), restart and the running index (updated); false when the
  // drawing has no open path.
  bool FindNextOpenPath(DocView* view, CPoint& point, CPoint& lastPoint, bool restart, int& index);

  // ---- measurements ----
  // One record (length and surface in the display unit, angle in degrees)
  // per live selected path or circle, back first, scaled by the ruler's
  // scale when it has one; their start points go to m_workPoints and their
  // bounds to *bounds.
  std::vector<CMesureInfo> CollectMeasurements(CRect* bounds);
  // The records numbered on screen and listed by the measurement dialog;
  // when it answers "Ajouter" the table goes into the drawing as text.
  void ShowMeasurements(DocView* view, CDC* dc);
  static CString MeasurementTable(const std::vector<CMesureInfo>& records);
  // Installed by the program: the dialog (true for "Ajouter") and the text
  // the table becomes in the drawing.
  static std::function<bool(DocView*, const std::vector<CMesureInfo>&)> s_measurementDialog;
  static std::function<void(DocView*, const CString&)> s_addTableText;

  // Property lines of the selected elements with the counts of the drawing.
  std::vector<CString> PropertyLines(DocView* view) const;
  void ShowProperties(DocView* view);

  // ---- justification and alignment of the selection ----
  // The justification bar and Tools > Manipulate. Each moves the selected
  // live elements so that their named side or centre lies on the selection's
  // own bounds or, with page, on the page ("Preference" "Justification": 0
  // the sign page, 1 the printer page the view holds). A single selected
  // text aligns its lines inside itself instead. One undo step each (label
  // 2437, the vertical centring 2508; CenterSelection only with
  // recordUndo); nothing selected records nothing. The caller looks after
  // the text caret.
  static constexpr UINT kUndoAlign = 2437;
  static constexpr UINT kUndoCenterJustify = 2508;
  int CountSelected() const;
  void CenterSelection(DocView* view, bool page, CDC* dc, bool recordUndo);
  void CenterSelectionVertically(DocView* view, bool page, CDC* dc);
  void AlignSelectionLeft(DocView* view, CDC* dc, bool page);
  void AlignSelectionRight(DocView* view, CDC* dc, bool page);
  void AlignSelectionTop(DocView* view, CDC* dc);
  void AlignSelectionBottom(DocView* view, CDC* dc);
  // Every selected text of several lines: its lines on its left edge, then
  // the width each line lacks shared among its spaces. One undo step (2437).
  void JustifyTextSpacing(DocView* view);
  // The page the page variants align on, in document units.
  CRect JustificationPage(DocView* view) const;
  // What the text element adds: its lines aligned inside it (how: 0 left,
  // 1 centre, 2 right at x; 3 top, 4 bottom, 5 vertical centre at y), its
  // spaces widened to the text's width; the printer page of a view.
  static std::function<void(SElem* text, int how, int coordinate)> s_alignTextLines;
  static std::function<void(SElem* text)> s_justifyTextSpaces;
  // The text element's own slant of all its characters about (x, y), the
  // slant in radians; without it a text does not lean.
  static std::function<void(SElem* text, int x, int y, double slant)> s_skewText;
  static std::function<CRect(DocView* view)> s_printerPageOf;

  // ---- members ----
  int m_selectionKinds = 0;
  double m_selectionDepth = 0.0;
  std::vector<CPoint> m_markers;
  std::vector<CPoint> m_workPoints;
  int m_currentMarker = -1;
  int m_undoStep = 0;
  int m_redoSteps = 0;
  std::vector<UINT> m_undoLabels;
  SElemList m_elements;
  SElemList m_holdList;
  SElemList m_savedList;
  bool m_duplicatePathsWarned = false;  // the warning of this cutting session was shown
  int m_handleMargin = 6;
  int m_fileVersion = 10;
  int m_pageWidth = 110000;
  int m_pageHeight = 85000;
  COLORREF m_pageColor = 0xFFFFFF;
  int m_pageFormat = 0;
  int m_noPrinter = 0;
  ColorMatchSetup m_colorMatch;

 private:
  SElem* Snapshot(SElem* element, UINT label);
  int ConvertNodeAtPoint(DocView* view, int x, int y, bool curvesToo);
  bool RecordInsertion(SElem* element, bool newStep);
  void FinishPaste(DocView* view);
  // Set while a list is inserted: the redo histories were cleared once for all.
  bool m_redoCleared = false;
  bool m_recordBatch = false;
  // True while no element of the document or of the hold list has a redo
  // history: set when they are all cleared, cleared again by anything that
  // can give an element one (an undo, a copy with its histories, an element
  // arriving with one). Insertions then skip the walk over the document.
  bool m_redoHistoriesEmpty = false;
  // An element joins the document without being recorded.
  void NoteArrival(SElem* element) {
    if (!element->m_redoList.empty()) m_redoHistoriesEmpty = false;
    if (element->m_stepNumber != 0) NoteHistory(element);
  }
  // An element the document put into its list itself.
  void NoteJoined() {
    if (m_historyIndexKnown) m_historyIndexListSize += 1;
  }
  // Every element that may hold an undo history, while m_historyIndexKnown
  // (and the list has the size the index was kept for: anything else that
  // adds or removes elements leaves the index to be built again). Elements
  // deleted by any code leave it as they end (ElementEnded).
  std::unordered_set<SElem*> m_historyHolders;
  bool m_historyIndexKnown = true;
  std::size_t m_historyIndexListSize = 0;
  bool m_watchingElements = false;
  SDoc* m_nextWatching = nullptr;  // the next document of this thread that keeps an index
  static void ElementEnded(SElem* element);
  void StopWatchingElements();
  void TrimByWalk(int drop);
  void TrimByIndex(int drop);
  void OpenStep(UINT label);
  bool MayRecordBitmap() const;
  void ReplaceInList(SElem* old, SElem* replacement);
  SElem* ReplaceByPath(SElem* element);
  void MakeCopies(DocView* view, int count, const std::function<void(SElemList&, int)>& place);
  BOOL SaveTo(const CString& path);
  BOOL OpenImageFile(const CString& path);

  CString m_pathName;
  CString m_title;  // of a drawing without a file
  BOOL m_modified = FALSE;
  bool m_saveNeedsName = false;
  // The file a partly read document came from: saving over it asks first.
  CString m_partialSource;
  ReadResult m_readResult = ReadResult::ok;
  DocView* m_activeView = nullptr;
  IDocFrameBlock* m_frame = nullptr;
  CChildFrameBlock m_ownFrame;
};

// Sort orders of records: by the first int (crossing points by x), and by
// the magnitude of the double 16 bytes in (ascending).
int CompareIntPairsByFirst(const void* a, const void* b);
int CompareByMagnitude(const void* a, const void* b);

// Available physical memory in bytes.
std::uint64_t AvailablePhysicalMemory();
