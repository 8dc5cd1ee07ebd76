/*
 * Runs the window that finds which font a drawn letter belongs to. Toggle opens it as a panel of
 * the main frame and then hands it the package path. A search passes the document and the window
 * itself to the font code, and the window takes the results through its host and progress methods.
 * Each list row has its font name at the same index of m_names. Painting the sample grid looks
 * that name up in the package and leaves its record in m_currentRecord, which Perfect Match uses
 * later. The writing_ flag mutes the control signals while the code itself fills the controls.
 */
#include "app/text/font_identification.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <system_error>

#include "app/shell/app_settings.h"
#include "app/shell/child_frame.h"
#include "app/shell/command_pictures.h"
#include "app/shell/main_frame.h"
#include "app/shell/profile_port.h"
#include "app/shell/qtext.h"
#include "document/doc.h"
#include "path/path.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Not an owner: the constructor sets it, and the destructor clears it only while it still points
// to the same window.
RecherchePolice* g_identification = nullptr;

// The layout markers of the window: the area left of the selection preview
// (W x H) and the preview's own size (w x h), in pixels.
constexpr int kMarkerW = 453, kMarkerH = 88;
constexpr int kPreviewW = 113, kPreviewH = 68;
// Size before the sample strip is added; OnListSelChange later makes the height 205 + 150 = 355.
constexpr int kWidth = 600, kHeight = 205;

struct CharButton {
  char c;
  int id;
};

// The character buttons and their control ids.
std::vector<CharButton> CharacterButtons() {
  std::vector<CharButton> b = {{'A', 4376}, {'B', 4378}, {'C', 4380}, {'D', 4389}, {'E', 4677}, {'F', 4393},
                               {'G', 4395}, {'H', 4407}, {'I', 4409}, {'J', 4413}, {'K', 4416}, {'L', 4418},
                               {'M', 4420}, {'N', 4422}, {'O', 4464}, {'P', 4410}, {'Q', 4411}, {'R', 4466},
                               {'S', 4468}, {'T', 4470}, {'U', 4415}, {'V', 4472}, {'W', 4474}, {'X', 4476},
                               {'Y', 4478}, {'Z', 4480}, {'a', 4482}, {'b', 4484}};
  // These two runs of ids join without a gap: 'c' to 'z' take 4423 to 4446, and '0' to '9' take
  // 4447 to 4456. 'a' and 'b' stand in the table because their ids lie outside the run.
  for (char c = 'c'; c <= 'z'; ++c) b.push_back({c, 4423 + (c - 'c')});
  for (char c = '0'; c <= '9'; ++c) b.push_back({c, 4447 + (c - '0')});
  return b;
}

QString Text(const CString& s) { return ToQString(s); }

// False, after saying so, when the package cannot be read: a damaged
// package would otherwise list no font and leave the user guessing why. A
// missing one (neither in the font folder nor beside the program) is said
// before it is opened, since opening it would leave an empty package in the
// font folder.
bool PackageReadable(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code form does not throw, so a path that cannot be examined counts as missing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::filesystem::path shown = std::filesystem::absolute(path, ec);
    if (ec) shown = path;
    CString text;
    text.Format(LoadStringId(IDS_FILE_MISSING).GetString(), CStringFromPath(shown).GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  fonts::CListeFontFile package;
  package.Open(path);
  if (!package.IsDamaged()) return true;
  CString text;
  text.Format(LoadStringId(IDS_FILE_DAMAGED).GetString(), CStringFromPath(package.Path()).GetString());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// Opens the package when it is there; opening a missing one would make an
// empty one in its place.
bool OpenExistingPackage(fonts::CListeFontFile& package, const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  return package.Open(path);
}

}  // namespace

// One list for the whole program, made at the first call and living until exit. It therefore
// outlives the window, whose destructor has to empty it.
std::vector<fonts::ListeFonte>& IdentificationCandidates() {
  static std::vector<fonts::ListeFonte> candidates;
  return candidates;
}

RecherchePolice* RecherchePolice::Instance() { return g_identification; }

void RecherchePolice::Toggle(CMainFrame* mainFrame) {
  if (!mainFrame) return;
  if (mainFrame->Panel(kMsgFontIdentification)) {
    ProgramProfile().WriteInt("Preference", "ShowColorPalette", 0);
    mainFrame->ClosePanel(kMsgFontIdentification);
    return;
  }
  const std::filesystem::path package = fonts::FontFolderPackage(Folders().vlm);
  // The cast relies on this panel id being opened with a factory that makes a RecherchePolice. The
  // path is set afterwards because the constructor neither takes nor reads it.
  auto* panel = static_cast<RecherchePolice*>(mainFrame->OpenPanel(kMsgFontIdentification, [mainFrame](QWidget* parent) {
    return new RecherchePolice(mainFrame, parent);
  }));
  if (!panel) return;
  panel->SetPackagePath(package);
  panel->ProgressBar()->hide();
}

RecherchePolice::RecherchePolice(CMainFrame* mainFrame, QWidget* parent)
    : FramedDialog(parent, 8, 3), m_mainFrame(mainFrame) {
  g_identification = this;
  setWindowTitle(QText(kStrIdentificationCaption));
  setObjectName("RecherchePolice");
  setModal(false);
  setFixedSize(kWidth, kHeight);

  // The character buttons, 16 to a row.
  int i = 0;
  // The 62 buttons fill four rows, the last ending at y = 96, just above the results box at 100.
  // Button 17, for example, goes to column 1 of row 1, at x = 31, y = 32.
  for (const CharButton& cb : CharacterButtons()) {
    auto* b = new QPushButton(QString(QChar(cb.c)), this);
    b->setObjectName(QString("char%1").arg(cb.id));
    b->setGeometry(8 + (i % 16) * 23, 10 + (i / 16) * 22, 22, 20);
    b->setAutoDefault(false);
    // Copied for the lambda, since cb refers into a temporary vector that is gone after the loop.
    const char c = cb.c;
    connect(b, &QPushButton::clicked, this, [this, c] { OnCharacterButton(c); });
    charButtons_.push_back(b);
    ++i;
  }
  letterEdit_ = new QLineEdit(this);
  letterEdit_->setGeometry(388, 10, 30, 22);
  connect(letterEdit_, &QLineEdit::textChanged, this, [this] { OnLetterChange(); });
  search_ = new QPushButton(QText(kStrIdentificationSearch), this);
  search_->setGeometry(376, 38, 70, 24);
  search_->setDefault(true);
  connect(search_, &QPushButton::clicked, this, [this] { OnOK(); });
  trace_ = new QPushButton(this);
  trace_->setObjectName("traceFromBitmap");
  trace_->setGeometry(422, 10, 24, 22);
  trace_->setIcon(CommandPicture(cmd::kContourCut, {QSize(16, 16)}));
  {
    // The tooltip of the Contour Cut command: the text after its line break.
    const QString prompt = Text(LoadStringId(33448));
    // A prompt without a line break gives an empty tooltip.
    trace_->setToolTip(prompt.section('\n', 1));
  }
  trace_->setAutoDefault(false);
  connect(trace_, &QPushButton::clicked, this, [this] { OnTraceFromBitmap(); });
  cancel_ = new QPushButton(QText(kStrIdentificationCancel), this);
  cancel_->setGeometry(376, 66, 70, 24);
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });

  auto* selectionBox = new QGroupBox(QText(kStrIdentificationSelection), this);
  selectionBox->setGeometry(kMarkerW - 4, 4, kPreviewW + 10, kMarkerH - 2);
  selectionBox->lower();

  auto* results = new QGroupBox(QText(kStrIdentificationResults), this);
  results->setGeometry(6, 100, 440, 100);
  results->lower();
  // The three buttons beside the results as wide as their longest text
  // needs in the program's font, the list giving way to their left.
  int buttonsW = 130;
  for (UINT text : {kStrIdentificationNewSearch, kStrIdentificationPerfectMatch, kStrIdentificationAllFonts})
    buttonsW = std::max(buttonsW, ButtonWidthForText(this, QText(text)));
  // With the least width of 130 the buttons start at x = 310 and the list is 290 wide, from 14 to
  // 304, which leaves a gap of 6.
  const int buttonsX = 440 - buttonsW, listW = buttonsX - 6 - 14;
  list_ = new QListWidget(this);
  list_->setGeometry(14, 118, listW, 76);
  // Fires for code changes of the row as well as for the user's; writing_ lets only those through
  // that are not made by the list methods below.
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    if (!writing_) OnListSelChange();
  });
  // The progress bar and the picture share the list's place. Begin and End swap the list and the
  // bar; the picture, made after the list and so lying over it, stays until a search or the
  // listing of all fonts hides it.
  progress_ = new QProgressBar(this);
  progress_->setGeometry(14, 148, listW, 18);
  progress_->hide();
  picture_ = new QPushButton(this);
  picture_->setGeometry(14, 118, listW, 76);
  picture_->setIcon(CommandPicture(cmd::kFontIdentification, {QSize(48, 48)}));
  picture_->setIconSize(QSize(48, 48));
  picture_->setFlat(true);
  picture_->setAutoDefault(false);
  newSearch_ = new QPushButton(QText(kStrIdentificationNewSearch), this);
  newSearch_->setGeometry(buttonsX, 118, buttonsW, 24);
  newSearch_->setAutoDefault(false);
  connect(newSearch_, &QPushButton::clicked, this, [this] { OnNewSearch(); });
  perfect_ = new QPushButton(QText(kStrIdentificationPerfectMatch), this);
  perfect_->setGeometry(buttonsX, 144, buttonsW, 24);
  perfect_->setAutoDefault(false);
  connect(perfect_, &QPushButton::clicked, this, [this] { OnPerfectMatch(); });
  allFonts_ = new QPushButton(QText(kStrIdentificationAllFonts), this);
  allFonts_->setGeometry(buttonsX, 170, buttonsW, 24);
  allFonts_->setAutoDefault(false);
  connect(allFonts_, &QPushButton::clicked, this, [this] { OnShowAllFonts(); });
  // The caption over the letters searched takes a second line when it needs it.
  auto* label = new QLabel(QText(kStrIdentificationSearched), this);
  label->setWordWrap(true);
  label->setGeometry(452, 100, 146, 34);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  searchedLabel_ = new QLabel(this);
  searchedLabel_->setObjectName("searchedLetters");
  searchedLabel_->setGeometry(452, 136, 146, 18);

  // Taken before the window grows: the sample strip is placed from this height, whatever the
  // height becomes later.
  m_initialClient = rect();
  // The letter chosen last.
  const std::string last = ProgramProfile().GetString("Fonte", "Identification", "G");
  // Clearing the letter field stores an empty string, so an empty value also falls back to G.
  m_letter = last.empty() ? CString("G") : CString(last.substr(0, 1));
  WriteControls();

  // The selection preview follows the drawing's selection.
  selectionWatch_ = new QTimer(this);
  // The selection is polled, and RepaintPreview makes each tick cheap on the screen by repainting
  // only when its stamp has changed. The timer is a child of the window and goes with it.
  selectionWatch_->setInterval(300);
  connect(selectionWatch_, &QTimer::timeout, this, [this] { RepaintPreview(); });
  selectionWatch_->start();
}

RecherchePolice::~RecherchePolice() {
  // Every close forgets the candidates.
  IdentificationCandidates().clear();
  // If another window has registered itself meanwhile, its entry must stay.
  if (g_identification == this) g_identification = nullptr;
}

// Found by the button's text, case included; null for a character without a button, such as '&'.
QPushButton* RecherchePolice::CharacterButton(char c) const {
  for (QPushButton* b : charButtons_)
    if (b->text() == QString(QChar(c))) return b;
  return nullptr;
}

// Asked afresh at each use instead of being stored, so that a closed or changed drawing leaves no
// stale pointer here. Null without a frame, an active child or its drawing view.
SDoc* RecherchePolice::ActiveDocument() const {
  if (!m_mainFrame) return nullptr;
  CChildFrame* child = m_mainFrame->ActiveChild();
  if (!child || !child->DrawingView()) return nullptr;
  return child->DrawingView()->View().GetDocument();
}

void RecherchePolice::OnTraceFromBitmap() {
  if (!m_mainFrame) return;
  CChildFrame* child = m_mainFrame->ActiveChild();
  if (!child || !child->DrawingView()) return;
  SetCurrentTool(&child->DrawingView()->View(), nullptr, kToolColBmp, TRUE);
  SToolTakeColBmp& tool = TakeColBmpTool();
  tool.SetModeByName(LoadStringId(2414), 30.0);
  // A letter is traced where it is clicked, not as a whole picture.
  tool.m_wholeImage = 0;
}

void RecherchePolice::WriteControls() {
  writing_ = true;
  // Text that is already right is not set again, since setText would move the cursor to the end.
  // The muted signal keeps OnLetterChange from writing the profile.
  if (letterEdit_->text() != Text(m_letter)) letterEdit_->setText(Text(m_letter));
  searchedLabel_->setText(Text(m_searched));
  writing_ = false;
}

void RecherchePolice::OnCharacterButton(char c) {
  m_letter = CString(c);
  // writing_ is deliberately left alone: the change of text runs OnLetterChange, which stores the
  // letter in the profile.
  letterEdit_->setText(Text(m_letter));
}

void RecherchePolice::OnLetterChange() {
  if (writing_) return;
  const CString typed = CString::FromUtf8(letterEdit_->text().toStdString());
  // Only the first character counts. With "G" in the field, typing H before it gives "HG" and the
  // letter H, while typing it behind gives "GH" and the letter stays G.
  m_letter = typed.IsEmpty() ? CString() : typed.Left(1);
  if (typed.GetLength() > 1) {
    writing_ = true;
    letterEdit_->setText(Text(m_letter));
    writing_ = false;
  }
  ProgramProfile().WriteString("Fonte", "Identification", m_letter.str());
}

// The rows and m_names have to be emptied together, as a row number is used as an index into
// m_names. The signal is muted because clearing changes the current row, which would otherwise
// grow the window.
void RecherchePolice::ClearList() {
  writing_ = true;
  list_->clear();
  writing_ = false;
  m_names.clear();
  // No candidate any more: the samples of the one shown go too.
  InvalidateSampleGrid();
}

void RecherchePolice::InvalidateSampleGrid() {
  // The strip starts a little above the old lower edge, at y = 204 - 10 = 194. The height passed
  // runs past the window's end, where Qt clips it. Before the window has grown there is no strip
  // to repaint.
  if (m_grown) update(QRect(0, m_initialClient.bottom() - 10, width(), height()));
}

// The line is what the user reads; the name is kept apart because DrawSampleGrid must find exactly
// that name in the package.
void RecherchePolice::AddLine(const CString& line, const CString& name) {
  writing_ = true;
  list_->addItem(Text(line));
  writing_ = false;
  m_names.push_back(name);
}

void RecherchePolice::SelectFirstLine() {
  if (list_->count() == 0) return;
  // Muted and then called by hand, so that OnListSelChange runs exactly once, even when row 0 is
  // already current and no signal would come.
  writing_ = true;
  list_->setCurrentRow(0);
  writing_ = false;
  OnListSelChange();
}

// Must be paired with End, or the list stays hidden. A negative count becomes 0, and with the
// range 0 to 0 Qt shows a busy bar without a percentage.
void RecherchePolice::Begin(int steps) {
  progress_->setRange(0, std::max(steps, 0));
  progress_->setValue(0);
  list_->hide();
  progress_->show();
}

// Held at the maximum, so more steps than announced leave the bar full.
void RecherchePolice::Step() { progress_->setValue(std::min(progress_->value() + 1, progress_->maximum())); }

void RecherchePolice::End() {
  progress_->hide();
  list_->show();
}

void RecherchePolice::OnOK() {
  picture_->hide();
  SDoc* doc = ActiveDocument();
  if (!doc) return;
  if (!PackageReadable(m_packagePath)) return;
  fonts::IdentifyFontFromSelection(*doc, *this);
  // Several lines left means that another letter can narrow them: G and then a make "Ga". With one
  // line or none the search is over, and the next letter starts a new string.
  if (list_->count() > 1)
    m_searched += m_letter;
  else
    m_searched = CString();
  WriteControls();
}

void RecherchePolice::OnNewSearch() {
  IdentificationCandidates().clear();
  ClearList();
  m_searched = CString();
  WriteControls();
}

// Changes only what is listed: the candidates and the letters searched so far are kept.
void RecherchePolice::OnShowAllFonts() {
  if (!PackageReadable(m_packagePath)) return;
  fonts::CListeFontFile package;
  package.Open(m_packagePath);
  ClearList();
  std::vector<CString> names;
  package.ListNames(names);
  // No likeness to show here, so the line is the bare name.
  for (const CString& n : names) AddLine(n, n);
  picture_->hide();
  SelectFirstLine();
}

void RecherchePolice::OnListSelChange() {
  if (!m_grown) {
    // The values are taken before the resize: the baseline is 205 + 5 = 210 and the right limit
    // 600 - 50 = 550. This happens once, as m_grown is not reset afterwards.
    m_gridBaseline = m_initialClient.height() + 5;
    m_gridRight = width() - 50;
    setFixedSize(width(), height() + kGrowth);
    m_grown = 1;
    update();
  }
  InvalidateSampleGrid();
}

// Also reached by Escape, through reject. It runs inside a handler of the window itself, so the
// close goes through PostClosePanel and not ClosePanel as in Toggle. A window that is not the
// registered panel is only hidden.
void RecherchePolice::OnCancel() {
  if (m_mainFrame && m_mainFrame->Panel(kMsgFontIdentification) == this)
    m_mainFrame->PostClosePanel(kMsgFontIdentification);
  else
    hide();
}

void RecherchePolice::OnPerfectMatch() {
  const int row = list_->currentRow();
  SDoc* doc = ActiveDocument();
  // m_currentRecord starts at -1 and is filled in when the sample grid is painted, so nothing is
  // added before that.
  if (row < 0 || m_letter.IsEmpty() || m_currentRecord < 0 || !doc) return;
  fonts::CListeFontFile package;
  if (!OpenExistingPackage(package, m_packagePath)) return;
  if (!fonts::AddPerfectMatch(*doc, package, m_currentRecord, m_letter[0])) return;
  // m_mainFrame needs no test here: ActiveDocument returned a document, which it does only with a
  // frame.
  CChildFrame* child = m_mainFrame->ActiveChild();
  if (child && child->DrawingView()) {
    SView& view = child->DrawingView()->View();
    // Stands for the whole drawing. The limits are halved so that the width still fits an int:
    // 1073741823 + 1073741824 = 2147483647.
    doc->InvalidateDocRect(&view, INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
    child->DrawingView()->update();
  }
}

void RecherchePolice::RepaintPreview() {
  // A stamp of the selection: what is selected and where.
  unsigned long long stamp = 1469598103934665603ULL;
  if (SDoc* doc = ActiveDocument()) {
    for (SElem* e : doc->m_elements) {
      if (e->m_erased || !e->IsSelected()) continue;
      CRect r;
      e->GetBounds(&r, FALSE);
      // The address tells which element it is and the four sides where it lies. Multiplying after
      // each value makes their order count too.
      for (long long v : {static_cast<long long>(reinterpret_cast<std::uintptr_t>(e)), static_cast<long long>(r.left),
                          static_cast<long long>(r.top), static_cast<long long>(r.right),
                          static_cast<long long>(r.bottom)})
        stamp = (stamp ^ static_cast<unsigned long long>(v)) * 1099511628211ULL;
    }
  }
  // Without this the window would be repainted at every tick of the timer.
  if (stamp == selectionStamp_) return;
  selectionStamp_ = stamp;
  update(m_previewRect.adjusted(-2, -2, 2, 2));
}

void RecherchePolice::paintEvent(QPaintEvent* e) {
  FramedDialog::paintEvent(e);
  QPainter p(this);
  DrawSelectionPreview(p);
  // Both corners belong to the rectangle, from (453, 20) to (566, 88). RepaintPreview reads it to
  // know what to invalidate.
  m_previewRect = QRect(QPoint(kMarkerW, kMarkerH - kPreviewH), QPoint(kMarkerW + kPreviewW, kMarkerH));
  if (m_grown) DrawSampleGrid(p);
}

void RecherchePolice::DrawSelectionPreview(QPainter& p) {
  SDoc* doc = ActiveDocument();
  if (!doc) return;
  std::vector<std::unique_ptr<EPath>> shapes;
  if (!fonts::CollectLetterShapes(*doc, shapes, false)) return;
  CRect b;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    CRect r;
    shapes[i]->GetBounds(&r, FALSE);
    r.NormalizeRect();
    if (i == 0)
      b = r;
    else
      b |= r;
  }
  // Whole-number quotients, the larger setting the scale. For a selection of 1130 x 340 they are
  // 10 and 5, so r = 13.5; the shape is drawn about 84 x 25 pixels and centred with dx = 14 and dy
  // = 21.
  const int qx = b.Width() / kPreviewW, qy = b.Height() / kPreviewH;
  double r = 1.35 * std::max(qx, qy);
  // A selection smaller than the preview in both directions: the real
  // quotients, so that it still fills the preview.
  if (r <= 0) r = 1.35 * std::max(static_cast<double>(b.Width()) / kPreviewW, static_cast<double>(b.Height()) / kPreviewH);
  // Still 0 only when the selection has neither width nor height; the divisions below need a
  // scale.
  if (r <= 0) return;
  const int dx = static_cast<int>(std::fabs((b.Width() / r - kPreviewW) / 2));
  const int dy = static_cast<int>(std::fabs((b.Height() / r - kPreviewH) / 2));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  for (auto& s : shapes) {
    // The shapes belong to the local vector and go with it, so they can be flattened in place. The
    // minus sign below turns the drawing's upward y into the window's downward y; b.top, the
    // smallest y after normalizing, lands at the bottom.
    s->ConvertToPolyline(1.0);
    QPolygon poly;
    for (const CPoint& q : s->m_points)
      poly << QPoint(static_cast<int>((q.x - b.left) / r) + kMarkerW + dx,
                     static_cast<int>(-(q.y - b.top) / r) + kMarkerH - dy);
    if (poly.size() > 1) p.drawPolyline(poly);
  }
}

// Besides drawing, this sets the record that OnPerfectMatch works with. The package is opened and
// read again at each painting, and the early returns leave the count of drawn characters at 0.
void RecherchePolice::DrawSampleGrid(QPainter& p) {
  samplesDrawn_ = 0;
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(m_names.size())) return;
  fonts::CListeFontFile package;
  if (!OpenExistingPackage(package, m_packagePath)) {
    m_currentRecord = -1;
    return;
  }
  std::vector<CString> names;
  package.ListNames(names);
  // The position in the package's own list of names is what GetRecordOffset needs; the row number
  // will not do, since the results are a list of their own. Of equal names the first is taken.
  const auto it = std::find(names.begin(), names.end(), m_names[static_cast<std::size_t>(row)]);
  if (it == names.end()) return;
  m_currentRecord = package.GetRecordOffset(static_cast<int>(it - names.begin()));
  fonts::MatchingPolygone reader;
  std::vector<CPoint> pts;
  std::vector<int> counts;
  std::vector<std::uint8_t> kinds;
  // The scale: the tallest of A, J and n 25 pixels high.
  int top = INT_MIN, bottom = INT_MAX;
  for (char c : {'A', 'J', 'n'}) {
    if (!reader.ReadSignatureCharacter(package.File(), m_currentRecord, -1, c, pts, counts, kinds, false)) continue;
    for (const CPoint& q : pts) {
      top = std::max(top, q.y);
      bottom = std::min(bottom, q.y);
    }
  }
  // Without those letters, or with no height, there is nothing to scale by.
  if (top == INT_MIN || top == bottom) return;
  // The height is the span of the three letters together: if the highest point is 800 and the
  // lowest -200, s = 25 / 1000 = 0.025.
  const double s = 25.0 / std::abs(top - bottom);
  long long E = 0;
  int rowOffset = 30;
  p.setPen(QPen(Qt::black, 1));
  for (const char* c = kSampleText; *c; ++c) {
    // E is the pen position in font units, so 8 / s is a gap of 8 pixels. With s = 0.025 that is
    // 320 units. The gap is added before the read, so a character the font lacks still leaves it.
    E += static_cast<long long>(8.0 / s);
    if (!reader.ReadSignatureCharacter(package.File(), m_currentRecord, -1, *c, pts, counts, kinds, false)) continue;
    int xmin = pts[0].x, xmax = xmin;
    for (const CPoint& q : pts) {
      xmin = std::min(xmin, q.x);
      xmax = std::max(xmax, q.x);
    }
    std::size_t first = 0;
    // pts holds the outlines one after another and counts their lengths; first is where the
    // current one starts. The test against pts.size() stops a count that runs past the points, and
    // a negative count moves nothing.
    for (int n : counts) {
      QPolygon poly;
      for (int k = 0; k < n && first + static_cast<std::size_t>(k) < pts.size(); ++k) {
        const CPoint& q = pts[first + static_cast<std::size_t>(k)];
        poly << QPoint(static_cast<int>(q.x * s + static_cast<double>(E) * s),
                       static_cast<int>(-q.y * s + m_gridBaseline + rowOffset));
      }
      first += static_cast<std::size_t>(std::max(n, 0));
      if (poly.size() > 1) p.drawPolyline(poly);
    }
    ++samplesDrawn_;
    // Continuing with s = 0.025, a character 600 wide brings E to 320 + 600 + 900 = 1820, or 45.5
    // pixels.
    E += std::abs(xmin - xmax) + 900;
    // Tested after drawing, so the character that passes the limit stays on its row and the next
    // one starts the row 40 pixels lower. At s = 0.025 the limit of 550 pixels is reached at E =
    // 22000.
    if (m_gridRight < E * s) {
      E = 0;
      rowOffset += 40;
    }
  }
}

}  // namespace pavrino::app
