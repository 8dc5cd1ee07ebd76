// The precision sheet: segments, rectangles, three-point arcs and circles
// made from typed coordinates (in the display unit). Each page's add button
// changes the drawing at once, one undo step each, while the sheet stays open.
// A segment page opened with a selected node of a path edits that segment
// instead: moves its ends, divides it or cuts it into dashes. The diamond
// page fills an area with a staggered grid of diamonds; the drill-point page
// places drill points and lists, changes and removes those of the drawing.
#pragma once

#include <QDialog>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class SView;
class EPath;
class CPointDrille;

namespace pavrino::app {

namespace precision_text {
inline constexpr unsigned kCaption = 2501;
inline constexpr unsigned kTooSmall = 2651;
inline constexpr unsigned kUndoLabel = 2652;
}  // namespace precision_text

class CChildFrame;

// Outils > Outils de précision: the sheet on the drawing, then the selection tool.
inline constexpr unsigned kPrecisionToolsCommand = 33180;
// The drill-point command of the engraving tools: the sheet on its drill-point page.
inline constexpr unsigned kDrillPointsCommand = 33386;
void DeclarePrecisionCommand();
void InstallPrecisionCommand(CChildFrame* child);

class CPrecisionPage : public QWidget {
 public:
  CPrecisionPage(SView* view, QWidget* parent) : QWidget(parent), view_(view) {}
  QPushButton* AddButton() const { return add_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  QLineEdit* Field(const char* name, const QString& text = "0");
  SView* view_;
  QPushButton* add_ = nullptr;
};

class CSegmentPrecision : public CPrecisionPage {
 public:
  CSegmentPrecision(SView* view, QWidget* parent);
  void OnAdd();
  // The path whose segment the page edits (null: new segments).
  EPath* EditTarget() const { return target_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FindEditTarget();
  void AddNew(double x0, double y0, double x1, double y1, int n, double s);
  void Edit(double x0, double y0, double x1, double y1, int n, double s);
  QLineEdit *x0_, *y0_, *x1_, *y1_, *count_, *spacing_;
  EPath* target_ = nullptr;
  int node_ = -1, point_ = -1, otherNode_ = -1, otherPoint_ = -1;
  bool looked_ = false;
};

class CRectPrecision : public CPrecisionPage {
 public:
  CRectPrecision(SView* view, QWidget* parent);
  void OnAdd();

 private:
  QLineEdit *x_, *y_, *height_, *length_;
};

class CArcPrecision : public CPrecisionPage {
 public:
  CArcPrecision(SView* view, QWidget* parent);
  void OnAdd();

 private:
  QLineEdit *x1_, *y1_, *x2_, *y2_, *x3_, *y3_, *count_, *cut_;
};

class CCerclePrecision : public CPrecisionPage {
 public:
  CCerclePrecision(SView* view, QWidget* parent);
  void OnAdd();

 private:
  QLineEdit *x_, *y_, *radius_, *spacing_, *count_;
  QCheckBox* close_;
};

class CPageDiamand : public CPrecisionPage {
 public:
  CPageDiamand(SView* view, QWidget* parent);
  void OnAdd();

 private:
  void Load();
  QLineEdit *height_, *width_, *across_, *down_, *spacing_;
};

class CPointPresicion : public CPrecisionPage {
 public:
  CPointPresicion(SView* view, QWidget* parent);
  void OnAdd();
  void OnDelete();
  void OnModify();
  void OnDeleteAll();
  void OnChangeAllDepths();
  QListWidget* List() const { return list_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // The n-th drill point of the page's list that is not erased, or null.
  CPointDrille* FindLivePoint(int n) const;
  void EraseLivePoint(int n);
  QString Line(const CPointDrille* p) const;
  QLineEdit *x_, *y_, *depth_;
  QListWidget* list_;
  std::vector<CPointDrille*> points_;
  bool filled_ = false;
};

class CPrecisionSheet : public QDialog {
 public:
  enum { kSegmentPage = 0, kRectanglePage, kArcPage, kCirclePage, kDiamondPage, kDrillPointPage };
  explicit CPrecisionSheet(SView* view, QWidget* parent = nullptr);
  QTabWidget* Tabs() const { return tabs_; }
  CPrecisionPage* Page(int index) const { return pages_.at(index); }

 private:
  QTabWidget* tabs_;
  std::vector<CPrecisionPage*> pages_;
};

}  // namespace pavrino::app
