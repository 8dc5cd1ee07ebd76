/*
 * Builds text elements and puts them into the document: a price with raised cents, a run of
 * numbers laid out in cells, and a text stretched over the selection's box. The two dialogs check
 * what is typed and change their public members only when everything passes; the functions that
 * build the elements take plain values and check them again. New texts come from NewText in the
 * current font, are measured, scaled or moved, and are then handed to the document, which is
 * redrawn over the area touched. Bounds are stored by the elements, so RecalcBounds has to follow
 * a change of shape before they are read. The command handlers at the end convert between the
 * dialog's display units and document units.
 */
#include "app/text/generated_texts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/path/bez_config_dialog.h"
#include "app/shell/child_frame.h"
#include "app/shell/qtext.h"
#include "app/text/text_commands.h"
#include "app/shell/texts.h"
#include "color/pen_defaults.h"
#include "document/doc.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_tex.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_dc.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Undo label "Transformation sur le texte".
constexpr UINT kUndoTextTransformation = 2702;

// Texts of the two dialogs and their messages.
constexpr unsigned kStrFormatCaption = 33076001;  // "Formatage de chiffre"
constexpr unsigned kStrPrice = 33076002;          // "Prix :"
constexpr unsigned kStrModeGroup = 33076003;
constexpr unsigned kStrModePoint = 33076004;
constexpr unsigned kStrModeComma = 33076005;
constexpr unsigned kStrModeCents = 33076006;
constexpr unsigned kStrNoPrice = 33076007;        // empty price
constexpr unsigned kStrNoDecimals = 33076008;     // no digits round the mark
constexpr unsigned kStrOk = 33076009;
constexpr unsigned kStrCancel = 33076010;
constexpr unsigned kStrProduceCaption = 2251001;  // "Production de chiffre"
constexpr unsigned kStrStart = 2251002;
constexpr unsigned kStrEnd = 2251003;
constexpr unsigned kStrPrefix = 2251004;
constexpr unsigned kStrSuffix = 2251005;
constexpr unsigned kStrSpacingX = 2251006;
constexpr unsigned kStrSpacingY = 2251007;
constexpr unsigned kStrHeight = 2251008;
constexpr unsigned kStrStep = 2251009;
constexpr unsigned kStrBorder = 2251010;
constexpr unsigned kStrStepTooSmall = 2251011;
constexpr unsigned kStrTooMany = 2251012;
constexpr unsigned kStrNoHeight = 2251013;

// Element rectangles (left, bottom, right, top) in order.
CRect Ordered(const CRect& r) {
  // Document y grows upwards while CRect names its smaller y "top", so after this the top of a
  // rectangle is its lower edge on the page. The Move and Scale calls below rely on that when they
  // pass b.top.
  return CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom));
}

// Layout measures without the pen, so that line widths do not shift the letters; redraw areas are
// taken with it, so that outlines are covered too.
CRect BoundsOf(SElem* e, BOOL withPen) {
  CRect r;
  e->GetBounds(&r, withPen);
  return Ordered(r);
}

// An empty rectangle is not skipped: its corner at 0,0 would stretch the result to the origin.
// Start from the bounds of a real element, as ProduceNumbers does with its first text.
CRect Union(const CRect& a, const CRect& b) {
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

// Returns nothing, so the accept() methods can leave with "return Complain(...)", which keeps the
// dialog open with the wrong field selected for retyping.
void Complain(unsigned id, QLineEdit* edit) {
  AfxMessageBox(CString::FromUtf8(AppText(id)), MB_OK | MB_ICONEXCLAMATION);
  if (edit) {
    edit->setFocus();
    edit->selectAll();
  }
}

QPushButton* Button(unsigned text, QWidget* parent, bool isDefault) {
  auto* b = new QPushButton(QText(text), parent);
  b->setDefault(isDefault);
  b->setAutoDefault(isDefault);
  return b;
}

CString FromEdit(const QLineEdit* edit) { return CString::FromUtf8(edit->text().toStdString()); }
QString ToEdit(const CString& text) { return QString::fromStdString(text.ToUtf8()); }

// A new text of the current font at the document point (lower-left of its
// first letter), the height in inches; filled with the current brush.
std::unique_ptr<ETextLine> NewText(SView& view, CDC* dc, const CString& string, double heightInches, int x, int y) {
  const CurrentTextSettings& current = TextSettings();
  auto text = std::make_unique<ETextLine>();
  // InitText gets a pointer to this copy, not to the shared settings.
  LOGFONTA lf = current.trueTypeFont;
  text->InitText(string, heightInches, x, y, dc, &view, current.fontName, current.fontKind, &lf, false);
  text->RecalcBounds(TRUE);
  // Letters are filled only; a null pen gives them no outline.
  text->SetPenStyle(PS_NULL, 0);
  text->SetBrushColor(CurrentBrush.lbColor, 0);
  return text;
}

// The price operation of the mode on a laid-out text.
void RaisePrice(ETextLine& text, PriceMode mode, int index) {
  // The index counts only in the point and comma modes. The cents mode passes 0 whatever the
  // layout says.
  switch (mode) {
    case PriceMode::kPoint: text.SuperscriptFrom(index); break;
    case PriceMode::kComma: text.CommaSuperscriptFrom(index); break;
    case PriceMode::kCents: text.CentSuperscript(0); break;
  }
  text.RecalcBounds(TRUE);
}

}  // namespace

// ---------------------------------------------------------------------------
// Prices

std::optional<PriceLayout> LayOutPrice(const CString& typed, PriceMode mode) {
  CString price = typed;
  price.Trim();
  if (price.IsEmpty()) return std::nullopt;
  PriceLayout out;
  // "12" gives "12A" with index 2, the place of the added letter. No decimal mark is needed in
  // this mode, so this comes before the search for one.
  if (mode == PriceMode::kCents) {
    out.text = price + "A";
    out.index = price.GetLength();
    return out;
  }
  // The first point or comma is the mark; -1 means none was found. "12" (mark -1), ".99" (mark 0)
  // and "12." (mark 2, the last index) all end in nullopt below.
  int mark = -1;
  for (int i = 0; i < price.GetLength() && mark < 0; ++i)
    if (price[i] == '.' || price[i] == ',') mark = i;
  // Digits before the mark and after it.
  if (mark <= 0 || mark >= price.GetLength() - 1) return std::nullopt;
  // For "12.99" the mark is at 2. The point mode gives "1299", where index 2 is the first 9; the
  // comma mode gives "12199", where index 2 is the 1 standing in for the comma.
  out.index = mark;
  if (mode == PriceMode::kPoint) {
    out.text = price.Left(mark) + price.Mid(mark + 1);
  } else {
    out.text = price;
    out.text.SetAt(mark, '1');
  }
  return out;
}

CFormatChiffre::CFormatChiffre(QWidget* parent) : FramedDialog(parent) {
  setObjectName("FORMATCHIFFRE");
  setWindowTitle(QText(kStrFormatCaption));
  setModal(true);
  auto* priceRow = new QHBoxLayout;
  priceRow->addWidget(new QLabel(QText(kStrPrice), this));
  price_ = new QLineEdit(this);
  price_->setObjectName("price");
  priceRow->addWidget(price_);
  auto* group = new QGroupBox(QText(kStrModeGroup), this);
  auto* radios = new QVBoxLayout(group);
  auto* buttons = new QButtonGroup(this);
  const unsigned texts[3] = {kStrModePoint, kStrModeComma, kStrModeCents};
  const char* names[3] = {"point", "comma", "cents"};
  // Both arrays follow the values of PriceMode: Preset() uses the mode as an index into modes_,
  // and accept() casts the index back to a mode. A new mode needs its entry at the same position
  // everywhere.
  for (int i = 0; i < 3; ++i) {
    modes_[i] = new QRadioButton(QText(texts[i]), group);
    modes_[i]->setObjectName(names[i]);
    buttons->addButton(modes_[i], i);
    radios->addWidget(modes_[i]);
  }
  ok_ = Button(kStrOk, this, true);
  ok_->setObjectName("ok");
  auto* cancel = Button(kStrCancel, this, false);
  cancel->setObjectName("cancel");
  connect(ok_, &QPushButton::clicked, this, &CFormatChiffre::accept);
  connect(cancel, &QPushButton::clicked, this, &CFormatChiffre::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok_);
  row->addWidget(cancel);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 10, 14, 14);
  col->addLayout(priceRow);
  col->addWidget(group);
  col->addLayout(row);
  Preset();
}

// The constructor already calls this with the default members, so a caller that sets m_price or
// m_mode afterwards must call it again before exec().
void CFormatChiffre::Preset() {
  price_->setText(ToEdit(m_price));
  modes_[static_cast<int>(m_mode)]->setChecked(true);
}

void CFormatChiffre::accept() {
  PriceMode mode = PriceMode::kPoint;
  for (int i = 0; i < 3; ++i)
    if (modes_[i]->isChecked()) mode = static_cast<PriceMode>(i);
  const CString price = FromEdit(price_);
  // LayOutPrice gives nullopt for an empty price and for a missing mark alike. Testing for empty
  // first lets each case have its own message. The price is stored as typed, since LayOutPrice
  // trims it again.
  CString trimmed = price;
  trimmed.Trim();
  if (trimmed.IsEmpty()) return Complain(kStrNoPrice, price_);
  if (!LayOutPrice(price, mode)) return Complain(kStrNoDecimals, price_);
  m_price = price;
  m_mode = mode;
  QDialog::accept();
}

SElem* FormatNumbers(SView& view, QWidget* parent) {
  SDoc* doc = view.GetDocument();
  if (!doc) return nullptr;
  // Only the first target is changed, even when several texts are selected.
  const std::vector<ETextLine*> targets = TargetTexts(view);
  ETextLine* target = targets.empty() ? nullptr : targets.front();
  CFormatChiffre dlg(parent);
  if (target) dlg.m_price = target->GetString();
  dlg.Preset();
  if (dlg.exec() != QDialog::Accepted) return nullptr;
  const std::optional<PriceLayout> price = LayOutPrice(dlg.m_price, dlg.m_mode);
  if (!price) return nullptr;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  const bool typing = view.CurrentToolId() == kTextToolId;
  // The text cursor is removed before the text under it changes and shown again once the new
  // bounds and the redraw area are known. Both steps depend on the same flag, so they stay paired.
  if (typing) DeleteTextCursor(&view, dc);
  CRect area;
  SElem* result = nullptr;
  if (target) {
    // The old bounds are kept and joined with the new ones below; a text that gets shorter would
    // otherwise leave its old end on the screen.
    area = BoundsOf(target, TRUE);
    // Must come before SetString, so that undo gets the text as it was.
    doc->SaveElementForUndo(target, false, kUndoTextTransformation, true);
    target->SetString(price->text, dc, &view, 0);
    target->RecalcBounds(TRUE);
    RaisePrice(*target, dlg.m_mode, price->index);
    // The new string may be shorter than the old one, so the caret is brought back into range: a
    // count of 4 allows 0 to 3. The inner max keeps the upper limit at 0 for a count of 0, as
    // std::clamp needs limits in order.
    target->m_caret = std::clamp(target->m_caret, 0, std::max(0, target->GetCount() - 1));
    area = Union(area, BoundsOf(target, TRUE));
    result = target;
  } else {
    std::unique_ptr<ETextLine> made = NewText(view, dc, price->text, TextSettings().height, 0, 0);
    RaisePrice(*made, dlg.m_mode, price->index);
    doc->DeselectAll(&view);
    made->Select(TRUE);
    // The document receives a raw pointer, so the unique_ptr has to give the text up first.
    result = made.release();
    doc->AddElement(result, true);
    area = BoundsOf(result, TRUE);
  }
  view.RebuildTracker();
  view.InvalidateSelectionMarks();
  doc->InvalidateDocRect(&view, area.left, area.top, area.right, area.bottom);
  if (typing) ShowTextCursor(*doc, &view, dc, false, true);
  doc->SetModified(TRUE);
  return result;
}

// ---------------------------------------------------------------------------
// Numbered texts

int ProduceNumbers(SView& view, const NumberRun& run) {
  SDoc* doc = view.GetDocument();
  // Written as !(height > 0) so that a NaN height is refused as well as zero and negative ones. A
  // step of at least 1 is needed for the division that follows.
  if (!doc || run.start == run.end || run.step < 1 || !(run.height > 0)) return 0;
  // Worked out in 64 bits, since the distance between two ints can exceed an int. From 1 to 10 by
  // 3 gives 9 / 3 + 1 = 4 texts (1, 4, 7, 10); by 4 it gives 3 (1, 5, 9), and the end itself is
  // not reached.
  const long long count = std::llabs(static_cast<long long>(run.end) - run.start) / run.step + 1;
  if (count > kMostNumbers) return 0;
  const int direction = run.end > run.start ? 1 : -1;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  // The texts at the origin first, to know the widest.
  std::vector<std::unique_ptr<ETextLine>> texts;
  int widest = 0;
  for (long long i = 0; i < count; ++i) {
    CString number;
    number.Format("%d", static_cast<int>(run.start + direction * i * run.step));
    // The run's height is in document units, 10000 to the inch, while NewText expects inches.
    texts.push_back(NewText(view, dc, run.prefix + number + run.suffix, run.height / 10000.0, 0, 0));
    widest = std::max(widest, BoundsOf(texts.back().get(), FALSE).Width());
  }
  // Cells in rows from the page's top-left corner.
  const int cellW = std::max(1, widest + std::max(0, run.spacingX));
  // The row height comes from the requested character height and not from the measured texts, so
  // it does not depend on which characters occur.
  const int cellH = std::max(1, static_cast<int>(std::lround(run.height)) + std::max(0, run.spacingY));
  const int columns = std::max(1, (doc->m_pageWidth + std::max(0, run.spacingX)) / cellW);
  const int halfX = std::max(0, run.spacingX) / 2, halfY = std::max(0, run.spacingY) / 2;
  doc->DeselectAll(&view);
  CRect area;
  bool first = true;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Rows fill from left to right, then downwards. With 4 columns, text 6 lands in column 2 of
    // row 1, whose bottom edge is two cell heights below the top of the page.
    const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    // The cell's lower-left corner; the text sits in it after half the gaps.
    const int cellLeft = col * cellW, cellBottom = doc->m_pageHeight - (row + 1) * cellH;
    ETextLine* text = texts[i].release();
    const CRect b = BoundsOf(text, FALSE);
    // Moves the lower-left corner of the measured box, not the text's own origin, so each number
    // starts at the same distance from its cell's edge.
    text->Move(b.left, b.top, cellLeft + halfX, cellBottom + halfY);
    text->RecalcBounds(TRUE);
    text->Select(TRUE);
    // The flag is true for the first text only; every later text and frame passes false, which
    // keeps the whole run one undo step.
    doc->AddElement(text, first);
    first = false;
    area = i == 0 ? BoundsOf(text, TRUE) : Union(area, BoundsOf(text, TRUE));
    if (run.border) {
      auto* frame = new EPath();
      const int l = cellLeft, bo = cellBottom, r = cellLeft + cellW, t = cellBottom + cellH;
      // The first corner is repeated at the end, so four lines close the rectangle. m_kinds holds
      // one entry for each point and must stay the same length.
      frame->m_points = {{l, bo}, {r, bo}, {r, t}, {l, t}, {l, bo}};
      frame->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
      frame->m_closed = 1;
      frame->SetPenColor(CurrentPen.lopnColor, 0);
      // No fill, so that the frame leaves the number in its cell visible.
      frame->SetBrushStyle(BS_NULL, 0);
      frame->RecalcBounds(1);
      frame->Select(TRUE);
      doc->AddElement(frame, false);
      area = Union(area, BoundsOf(frame, TRUE));
    }
  }
  // Done once after the loop, because the elements were selected one by one with Select(TRUE).
  doc->RecomputeSelectionKinds(doc->m_elements);
  view.RebuildTracker();
  doc->InvalidateDocRect(&view, area.left, area.top, area.right, area.bottom);
  doc->SetModified(TRUE);
  return static_cast<int>(count);
}

DProductionchiffre::DProductionchiffre(QWidget* parent) : FramedDialog(parent) {
  setObjectName("DProductionchiffre");
  setWindowTitle(QText(kStrProduceCaption));
  setModal(true);
  auto* grid = new QGridLayout;
  // The numbers are the control ids: they become the object names and are the keys that Edit()
  // looks up in Preset() and accept().
  const std::pair<int, unsigned> fields[] = {{3983, kStrStart},    {4116, kStrEnd},      {3876, kStrPrefix},
                                             {4117, kStrSuffix},   {3882, kStrSpacingX}, {4120, kStrSpacingY},
                                             {4118, kStrHeight},   {4806, kStrStep}};
  int row = 0;
  for (const auto& [id, label] : fields) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    grid->addWidget(new QLabel(QText(label), this), row, 0);
    grid->addWidget(edit, row, 1);
    edits_.emplace_back(id, edit);
    ++row;
  }
  border_ = new QCheckBox(QText(kStrBorder), this);
  border_->setObjectName("4807");
  grid->addWidget(border_, row, 1);
  ok_ = Button(kStrOk, this, true);
  ok_->setObjectName("ok");
  auto* cancel = Button(kStrCancel, this, false);
  cancel->setObjectName("cancel");
  connect(ok_, &QPushButton::clicked, this, &DProductionchiffre::accept);
  connect(cancel, &QPushButton::clicked, this, &DProductionchiffre::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 10, 14, 14);
  col->addLayout(grid);
  col->addLayout(buttons);
  Preset();
}

// Gives null for an id that is not in the constructor's table. Preset() and accept() use the
// result without a test, so their ids must match that table.
QLineEdit* DProductionchiffre::Edit(int id) const {
  for (const auto& [i, edit] : edits_)
    if (i == id) return edit;
  return nullptr;
}

void DProductionchiffre::Preset() {
  Edit(3983)->setText(QString::number(m_start));
  Edit(4116)->setText(QString::number(m_end));
  Edit(3876)->setText(ToEdit(m_prefix));
  Edit(4117)->setText(ToEdit(m_suffix));
  Edit(3882)->setText(FormatGeneral(m_spacingX));
  Edit(4120)->setText(FormatGeneral(m_spacingY));
  Edit(4118)->setText(FormatGeneral(m_height));
  Edit(4806)->setText(QString::number(m_step));
  border_->setChecked(m_border);
}

// The fields are checked one at a time and the first bad one ends the attempt with a message and
// the focus on it. The members are written only after the last check, so a refused entry leaves
// them as they were.
void DProductionchiffre::accept() {
  auto integer = [this](int id) {
    const auto v = TypedInteger(Edit(id)->text());
    if (!v) Complain(kStrEnterInteger, Edit(id));
    return v;
  };
  auto real = [this](int id) {
    const auto v = TypedNumber(Edit(id)->text());
    if (!v) Complain(kStrEnterNumber, Edit(id));
    return v;
  };
  const auto start = integer(3983);
  if (!start) return;
  const auto end = integer(4116);
  if (!end) return;
  const auto spacingX = real(3882);
  if (!spacingX) return;
  const auto spacingY = real(4120);
  if (!spacingY) return;
  const auto height = real(4118);
  if (!height) return;
  // Letters of no height would make no numbers at all.
  if (!(*height > 0)) return Complain(kStrNoHeight, Edit(4118));
  const auto step = integer(4806);
  if (!step) return;
  // Has to come before the count, which divides by the step.
  if (*step < 1) return Complain(kStrStepTooSmall, Edit(4806));
  // Same formula as in ProduceNumbers, so a run accepted here is not turned down there for its
  // length. From 1 to 10000 by 1 is just allowed; from 0 to 10000 makes 10001 and is refused.
  if (std::llabs(static_cast<long long>(*end) - *start) / *step + 1 > kMostNumbers)
    return Complain(kStrTooMany, Edit(4116));
  m_start = *start;
  m_end = *end;
  m_step = *step;
  m_spacingX = *spacingX;
  m_spacingY = *spacingY;
  m_height = *height;
  m_prefix = FromEdit(Edit(3876));
  m_suffix = FromEdit(Edit(4117));
  m_border = border_->isChecked();
  QDialog::accept();
}

// ---------------------------------------------------------------------------
// A text over the selection

SElem* AddTextFittedToSelection(SView& view, const CString& string) {
  SDoc* doc = view.GetDocument();
  if (!doc || string.IsEmpty()) return nullptr;
  // Ordered first, so that width and height come out positive and box.top is the lower edge, where
  // the text starts.
  const CRect box = Ordered(doc->GetSelectionBounds(true, 0, true));
  const int H = box.Height();
  if (box.IsRectEmpty() || box.Width() <= 0 || H <= 0) return nullptr;
  ViewDC dcHolder(view);
  CDC* dc = dcHolder.get();
  // In the current font and its kind: a face name read as a vector font's
  // file would give no letters.
  std::unique_ptr<ETextLine> text = NewText(view, dc, string, H / 10000.0, box.left, box.top);
  CRect b = BoundsOf(text.get(), FALSE);
  // One factor for both directions brings the letters to the box's height: a text 8000 high in a
  // box of 10000 is scaled by 1.25. A text without height keeps factor 1 and is dropped by the
  // test below, which also protects the two divisions that follow it.
  text->Scale(b.left, b.top, b.Height() != 0 ? static_cast<double>(H) / b.Height() : 1.0, FALSE);
  text->RecalcBounds(TRUE);
  b = BoundsOf(text.get(), FALSE);
  if (b.Width() <= 0 || b.Height() <= 0) return nullptr;  // nothing to see in this font
  // Stretched onto the box in both directions, however near the two factors
  // are (a fitting to the box's bounds would keep the proportions within a
  // hundredth and leave the letters up to 1 % short or over).
  text->ScaleChars(static_cast<double>(box.Width()) / b.Width(), static_cast<double>(H) / b.Height());
  text->RecalcBounds(TRUE);
  // Measured again because the stretching may have moved the lower-left corner as well as the
  // size.
  b = BoundsOf(text.get(), FALSE);
  text->Move(b.left, b.top, box.left, box.top);
  text->RecalcBounds(TRUE);
  // The document gets a clone; the text worked on here is destroyed with its unique_ptr on return.
  SElem* added = text->Clone();
  // Left unselected, so that the user's selection stays as it was.
  added->Select(FALSE);
  doc->AddElement(added, true);  // "Insertion d'un élément"
  const CRect area = BoundsOf(added, TRUE);
  doc->InvalidateDocRect(&view, area.left, area.top, area.right, area.bottom);
  doc->SetModified(TRUE);
  return added;
}

// ---------------------------------------------------------------------------
// Commands

void DeclareGeneratedTextCommands() {
  for (CommandId id : {cmd::kFormatNumbers, cmd::kProduceNumbers}) Router().Declare(id);
}

void InstallGeneratedTextCommands(CChildFrame* child) {
  // Looked up at each command and not once at installation, so the handlers must allow for a child
  // without a drawing view. They hold child as a plain pointer, which has to stay valid as long as
  // they can be called.
  auto view = [child]() -> SView* { return child->DrawingView() ? &child->DrawingView()->View() : nullptr; };
  child->OnCommand(cmd::kFormatNumbers, [child, view] {
    if (SView* v = view()) FormatNumbers(*v, child->window());
  });
  child->OnCommand(cmd::kProduceNumbers, [child, view] {
    SView* v = view();
    if (!v) return;
    CurrentTextSettings& current = TextSettings();
    // current is a reference, so this changes the shared text settings themselves: a height above
    // 500 inches becomes 3 and stays so even if the dialog is cancelled.
    if (current.height > 500) current.height = 3;
    DProductionchiffre dlg(child->window());
    // The dialog shows lengths in the user's display unit. 2500 document units are a quarter of an
    // inch, and the text height goes from inches to document units before it is converted.
    dlg.m_spacingX = v->ToDisplayUnit(2500);
    dlg.m_spacingY = v->ToDisplayUnit(2500);
    dlg.m_height = v->ToDisplayUnit(current.height * 10000.0);
    dlg.Preset();
    if (dlg.exec() != QDialog::Accepted) return;
    // Equal ends make nothing, and the dialog opens with 1 and 1, so accepting it unchanged adds
    // no text.
    if (dlg.m_start != dlg.m_end) {
      NumberRun run;
      run.start = dlg.m_start;
      run.end = dlg.m_end;
      run.step = dlg.m_step;
      // Spacings are whole document units, so the cast drops any fraction; the height stays a
      // double.
      run.spacingX = static_cast<int>(v->FromDisplayUnit(dlg.m_spacingX));
      run.spacingY = static_cast<int>(v->FromDisplayUnit(dlg.m_spacingY));
      run.prefix = dlg.m_prefix;
      run.suffix = dlg.m_suffix;
      run.height = v->FromDisplayUnit(dlg.m_height);
      run.border = dlg.m_border;
      ProduceNumbers(*v, run);
    }
    v->InvalidateArea(nullptr, TRUE);
  });
}

}  // namespace pavrino::app
