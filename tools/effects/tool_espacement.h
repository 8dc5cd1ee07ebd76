// The letter-spacing tool: a handle at the bottom-right corner of a text
// spreads or squeezes its letters, a handle at the bottom-left corner its
// lines; small squares on the characters and on the lines select them. The
// handles follow the pointer while the button is held, the text changes at
// the release, in one undo step. Selected characters are dragged sideways by
// their markers, nudged by the arrow keys (one move per repaint) and turned
// by 2 degrees with Shift+Left and Shift+Right.
//
// A text laid on a circle spreads round its circle: while the handle is
// dragged the markers go round the circle, and at the release every letter
// turns about the centre to its marker. A text laid along a path (a compound
// path) offers the letter handle alone: at the release its straight source
// text is respaced and laid along the path again.
#pragma once

#include <functional>
#include <vector>

#include "platform/types.h"
#include "text/text_records.h"
#include "tools/tool.h"

class CDC;
class CSuperPath;
class ETextLine;
class SView;

class SToolEspacement : public STool {
 public:
  SToolEspacement();

  void Deactivate(SView* view, CDC* dc) override;
  const char* GetName() const override { return "SToolEspacement"; }
  void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  // Arrows: the selected characters move by the key's repeat count in
  // pixels; Shift+Left / Shift+Right turn them by −2 / +2 degrees. A move
  // waiting for its repaint drops further keys. Each change is one undo step.
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

  // Takes a text to space (nothing with null); with clear the records are
  // emptied first.
  void AttachText(SView* view, CDC* dc, int clear, ETextLine* text);
  // Takes the text shown along a compound path: only its letter handle is
  // offered, the outline view is switched on until the tool is left.
  void AttachCompound(SView* view, CSuperPath* compound);
  void Detach(SView* view);
  ETextLine* Text() const { return m_text; }
  CSuperPath* Compound() const { return m_compound; }

  // The handles and markers (the view's repaint calls it while the tool is
  // current).
  void DrawOverlay(SView* view, CDC* dc, int flag);

  // One record per character (x, y its origin; the handle its position
  // being dragged) and one per line (a copy of its first character's).
  void BuildRecords(ETextLine* text, int rebuildLines, int keepPoints);
  // The ink width of the widest selected line (document units), or the
  // width of the text's bounds when none is selected or all are empty.
  int GetSelectedWidth();
  // The gap below the selected line (inches).
  double GetSelectedGap();
  bool HasSingleLineSelected() const;
  int LastSelectedLine() const;
  bool AnyCharacterSelected() const;
  double GetCharSpan() const;
  double GetArcSpan(double cx, double cy) const;
  // Both toggle the record they find; −1 when none lies within 10 pixels.
  int HitCharacter(SView* view, int x, int y);
  int HitLine(SView* view, int x, int y);

  // The handle rectangles a press grabs (client pixels) for a handle point
  // given in document units.
  static CRect LetterHandleHitBox(SView* view, CPoint point);
  static CRect LineHandleHitBox(SView* view, CPoint point);

  // Letter spacing: the k-th character of every line moves by k × (delta ÷
  // the widest line's character count); the first of each line stays.
  void ApplyCharacterDrag(int delta);
  // Line spacing: line L moves by (L − 1) × (delta ÷ (lines − 1)).
  void ApplyLineDrag(int delta);
  // A text on a circle: the k-th marker goes round the centre by k × the
  // angle of an arc of |dx|, the way the letters read for a drag to the
  // right (clockwise over the top; the other way round for a text written
  // with a reversed radius).
  void ApplyCircleDrag(int dx);
  // A text along a path: its source's letter gaps grow together so that the
  // line becomes 2 × delta longer; it is laid along the path again. False
  // when nothing changed.
  bool RespacePathText(SView* view, int delta);
  // The selected characters move by (dx, dy) document units, each with the
  // rest of its line unless flags hold MK_SHIFT; a line's first character
  // never moves.
  void MoveSelectedCharacters(SView* view, int dx, int dy, UINT flags);
  // Only the selected characters move (the keys).
  void NudgeSelectedCharacters(SView* view, int dx, int dy);
  // Each selected character turns about the centre of its box.
  void RotateSelectedCharacters(SView* view, double degrees);

  // The spacing panel's changes (inches); both return the damaged rectangle
  // in document units and leave the records and handles up to date.
  // The ink width of the selected lines becomes the new width; with none
  // selected, the widest line is respaced until the whole text is that wide.
  CRect SetCharacterSpacing(SView* view, double oldWidth, double newWidth);
  // The lines below the last selected one move so that the gap after it
  // grows by new − old; nothing without a selected line.
  CRect SetLineSpacing(SView* view, double oldGap, double newGap);

  // Told when the tool lets its text go (the panel closes then).
  std::function<void()> m_onDetach;
  // Told when the values or the line selection changed (the panel shows them).
  std::function<void()> m_onValues;

  // The values the spacing panel shows (inches).
  double m_width = 0.0;
  double m_gap = 0.0;

  std::vector<CSpacing> m_chars;
  std::vector<CSpacing> m_lines;
  CPoint m_letterPoint;
  CPoint m_linePoint;
  int m_letterGrabbed = 0;
  int m_lineGrabbed = 0;
  int m_dragged = 0;
  int m_lineCount = 0;
  int m_widestCount = 0;
  int m_charsMoved = 0;
  int m_keyBusy = 0;  // a key's move waits for its repaint

 private:
  // False (and detached) when the text is no longer in the view's drawing;
  // records rebuilt when the text changed under the tool.
  bool KeepLiveText(SView* view);
  void TakeHandlePoints();
  // Record i takes its character's place again.
  void FollowChar(std::size_t i);
  void StorePanelValues();
  void DrawLetterHandle(SView* view, CDC* dc, CPoint point);
  void DrawLineHandle(SView* view, CDC* dc, CPoint point);
  void DrawMarkers(SView* view, CDC* dc);

  ETextLine* m_text = nullptr;
  CPoint m_lastPointer;
  CPoint m_pressPoint;
  int m_lineOffset = 0;
  CSuperPath* m_compound = nullptr;  // the compound path whose text is spaced
  bool m_savedWireframe = false;     // the outline view before a path text came
  int m_stepRecorded = 0;  // the undo step the press recorded, 0 when none
};

// The registered spacing tool (created on first use).
SToolEspacement& SpacingTool();
