// A document window: rulers above and left of the drawing area, guide lines,
// and the document it shows. The drawing area stays a plain page until the
// view takes its place.
#pragma once

#include <QWidget>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/shell/command_router.h"
#include "app/shell/document_port.h"
#include "app/shell/guides.h"
#include "app/shell/rulers.h"

class QScrollBar;
class SDoc;
class SViewWidget;

namespace pavrino::app {

class CChildFrame;
class CMainFrame;
class ViewCommands;

// One ruler bar. A bar 40 pixels high or more is the vertical ruler.
class CMyCDialogBar : public QWidget {
 public:
  CMyCDialogBar(CChildFrame& frame, bool vertical, QWidget* parent);
  bool IsVertical() const { return vertical_; }
  // The cursor mark, in this ruler's pixels along its axis; INT_MIN for none.
  void SetMark(int pos);
  int Mark() const { return mark_; }
  int Paints() const { return paints_; }
  // The labels of the last painting: where each one is anchored along the
  // ruler (its tick, in the view's pixels along the ruler) and what it
  // reads, with a minus for the red ones below 0.
  const std::vector<std::pair<int, QString>>& Labels() const { return labels_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  CChildFrame& frame_;
  bool vertical_;
  int mark_;
  int paints_ = 0;
  std::vector<std::pair<int, QString>> labels_;
};

// The drawing area of a document window until the view exists: the page on
// a grey desk, the guides, guide dragging and the cursor marks.
class PageArea : public QWidget {
 public:
  PageArea(CChildFrame& frame, QWidget* parent);
  const ViewMapping& Mapping() const { return mapping_; }
  void SetMapping(const ViewMapping& m);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void FitPage();
  CChildFrame& frame_;
  ViewMapping mapping_;
  bool fitted_ = false;
  std::pair<int, int> drag_{-1, -1};
};

class CChildFrame : public QWidget, public CommandTarget {
 public:
  CChildFrame(std::unique_ptr<ShellDocument> doc, CMainFrame* main, QWidget* parent = nullptr);
  ~CChildFrame() override;

  ShellDocument& Document() const { return *doc_; }
  CMainFrame* MainFrame() const { return main_; }
  PageArea* View() const { return area_; }
  CMyCDialogBar* HorizontalRuler() const { return hRuler_; }
  CMyCDialogBar* VerticalRuler() const { return vRuler_; }
  GuideLines& Guides() { return guides_; }
  std::time_t StartTime() const { return startTime_; }
  void SetStartTime(std::time_t t) { startTime_ = t; }
  int Version() const { return version_; }
  void SetVersion(int v) { version_ = v; }

  bool RulersShown() const { return showRulers_; }
  void OnToggleRulers();
  void AttachView();
  void EnsureRulersDrawn();
  void DrawRulers();
  bool RulersDrawn() const { return rulersDrawn_; }
  // Moves the cursor marks to a point of the drawing area (its pixels).
  void DrawCursorMarks(QPoint viewPoint);
  void ResetCursorMarks();

  std::pair<int, int> HitTestGuides(int x, int y, double scaleX, double scaleY) const {
    return guides_.HitTest(x, y, scaleX, scaleY);
  }
  std::pair<int, int> GetGuidePositions(int i, int j) const { return guides_.GetPositions(i, j); }
  void SetGuidePositions(int i, int j, int x, int y);
  void AddGuide(bool vertical, COLORREF colour, double position);
  void SnapRectToGuides(CRect& r) const { guides_.SnapRect(r); }
  // Replaces every guide at once (the guide dialog's live preview) and repaints.
  void ReplaceGuides(const GuideLines& guides);

  // The guide-line dialog: edits a copy of the guides and the magnetic-guide
  // setting, may preview through ReplaceGuides, true on OK.
  using GuideDialog = std::function<bool(CChildFrame& frame, GuideLines& guides, bool& magnetic)>;
  static void SetGuideDialog(GuideDialog dialog);
  // Runs the dialog; on OK the frame takes the edited guides, on Cancel it
  // gets back the guides it had before, whatever the preview showed.
  void OnGuideLines();

  // The printable area (document units, y upward) and whether it is shown.
  CRect PrintableArea() const { return printableArea_; }
  void SetPrintableArea(const CRect& r) { printableArea_ = r; }
  bool ShowsPrintableArea() const { return showPrintable_; }
  void SetShowsPrintableArea(bool on) { showPrintable_ = on; }

  // The display unit the rulers label in.
  static int DisplayUnit();
  // Device point of the drawing area -> document point.
  CPoint DevToDoc(QPoint p) const;
  // Title for the window: the file name, else the name the drawing was
  // given when it was made ("Pav1"), else "Untitled".
  QString Title() const;
  // The drawing's view, when the document is a drawing.
  SViewWidget* DrawingView() const { return view_; }
  // The commands of that view (the router's first target), null without one.
  CommandTarget* ViewTarget() const;

 private:
  void AttachView(SDoc& doc);
  // The scroll bars show the view's scroll geometry and hand their actions
  // to it.
  void SyncScrollBars();
  void OnScrollAction(QScrollBar* bar, int action);

  std::unique_ptr<ShellDocument> doc_;
  CMainFrame* main_;
  GuideLines guides_;
  CMyCDialogBar* hRuler_;
  CMyCDialogBar* vRuler_;
  PageArea* area_;
  SViewWidget* view_ = nullptr;
  QScrollBar* hScroll_ = nullptr;
  QScrollBar* vScroll_ = nullptr;
  std::unique_ptr<ViewCommands> viewCommands_;
  bool showRulers_ = true;
  bool rulersDrawn_ = false;
  int version_ = 10;
  std::time_t startTime_;
  QPoint lastVMark_, lastHMark_;
  CRect printableArea_;
  bool showPrintable_ = false;
};

inline constexpr int kRulerThickness = 20;

}  // namespace pavrino::app
