/*
 * Carries contour settings from the program profile through the panel's fields to the contour
 * builders. LoadFromProfile() fills the fields, Settings() reads them back in document units, and
 * ApplyContour() stores them and builds, for a preview as well as for the final run. When texts
 * are to be taken apart, ApplyContour() deselects them for the general contour call, then selects
 * them again and builds their rings here. The selection flags are changed along the way, so the
 * document's selection kinds must be recomputed after each such change.
 */
#include "app/contour_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "app/app_settings.h"
#include "app/bez_config_dialog.h"
#include "app/offset_dialogs.h"
#include "app/profile_port.h"
#include "app/texts.h"
#include "app/units.h"
#include "app/text_commands.h"
#include "document/doc.h"
#include "fonts/text_contour.h"
#include "offset/contour_doc.h"
#include "offset/weld_doc.h"
#include "text/text_line.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {
QString Q(unsigned id) { return QString::fromStdString(AppText(id)); }
double ToDisplay(double units) { return DeviceToUnit(units, kUnitsPerInch, Prefs().displayUnit); }
double FromDisplay(double v) { return UnitToDevice(v, kUnitsPerInch, Prefs().displayUnit); }

// The corners of the panel as the offset engine takes them.
ContourOptions CornerOptions(const ContourSettings& s) {
  // Types 0 and 2 share join style 1 and differ only in the allowance: type 0 passes the limit,
  // never below zero, and type 2 passes none. Type 1 takes join style 2.
  ContourOptions opt;
  if (s.cornerType == 1) {
    opt.joinStyle = 2;
    opt.miterAllowance = 0;
  } else if (s.cornerType == 2) {
    opt.joinStyle = 1;
    opt.miterAllowance = 0;
  } else {
    opt.joinStyle = 1;
    opt.miterAllowance = std::max(0.0, s.cornerLimit);
  }
  return opt;
}

// The rings of every text, letter by letter: outside ones from the last in
// (with the inside too when asked), or only inside ones from the first out.
// "Contour" alone keeps to the letters' outer outlines.
void BuildTextRings(ETextLine& text, CDC* dc, const ContourSettings& s) {
  fonts::TextCutContour c;
  c.colour = s.colour;
  c.options = CornerOptions(s);
  const int n = std::max(1, s.count);
  const bool outsideLoop = s.outside || s.contourOnly;
  // "Contour only" builds outward even with "outside" unchecked. Adding "inside" to it makes no
  // inward rings; it only lifts the restriction to outer outlines.
  c.outerOnly = s.contourOnly && !s.inside;
  c.outward = outsideLoop;
  c.inward = outsideLoop ? (!s.contourOnly && s.inside) : s.inside;
  for (int i = 0; i < n; ++i) {
    // With n = 3 the outward loop takes k = 3, 2, 1 and the inward one 1, 2, 3. The ring's
    // distance is k thicknesses and its attribute is k, so the attribute tells the ring's place in
    // either order.
    const int k = outsideLoop ? n - i : i + 1;
    c.distance = s.thickness * k;
    c.attribute = k;
    fonts::ConvertTextForCutting(text, dc, c);
  }
}

// Selected live texts.
std::vector<ETextLine*> SelectedTexts(SDoc& doc) {
  // The pointers still belong to the document. The list has to be taken before the texts are
  // deselected, as it is the only record of which ones to select again.
  std::vector<ETextLine*> out;
  for (SElem* e : doc.m_elements)
    if (e && !e->m_erased && e->IsSelected() && e->IsTextLine() && e->GetTextLine()) out.push_back(e->GetTextLine());
  return out;
}
}  // namespace

CContourPanel::CContourPanel(ViewSource activeView, QWidget* parent)
    : FramedDialog(parent, 8, 3), activeView_(std::move(activeView)) {
  setObjectName("CContourPanel");
  setWindowTitle(Q(offset_text::kContourCaption));
  setModal(false);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(Q(offset_text::kContourThickness), this), 0, 0);
  thickness_ = new QLineEdit(this);
  thickness_->setObjectName("edit3152");
  grid->addWidget(thickness_, 0, 1);
  grid->addWidget(new QLabel(Q(offset_text::kContourCount), this), 1, 0);
  count_ = new QSpinBox(this);
  count_->setObjectName("edit3154");
  count_->setRange(1, 100);
  grid->addWidget(count_, 1, 1);
  outside_ = new QCheckBox(Q(offset_text::kContourOutside), this);
  outside_->setObjectName("check3156");
  inside_ = new QCheckBox(Q(offset_text::kContourInside), this);
  inside_->setObjectName("check3157");
  only_ = new QCheckBox(Q(offset_text::kContourOnly), this);
  only_->setObjectName("check3218");
  grid->addWidget(outside_, 2, 0);
  grid->addWidget(inside_, 2, 1);
  grid->addWidget(only_, 3, 0);
  separate_ = new QCheckBox(Q(offset_text::kContourSeparateText), this);
  separate_->setObjectName("check4339");
  grid->addWidget(separate_, 3, 1);
  auto* box = new QGroupBox(Q(offset_text::kContourCorners), this);
  auto* corners = new QGridLayout(box);
  corners_ = new QButtonGroup(this);
  const unsigned names[3] = {offset_text::kContourMiter, offset_text::kContourRound, offset_text::kContourBevel};
  for (int k = 0; k < 3; ++k) {
    auto* b = new QRadioButton(Q(names[k]), box);
    b->setObjectName(QString("radio%1").arg(4225 + k));
    // The button's id is the corner type itself: Settings() reads it with checkedId(), and the
    // profile stores the same number.
    corners_->addButton(b, k);
    corners->addWidget(b, 0, k);
  }
  corners->addWidget(new QLabel(Q(offset_text::kContourLimit), box), 1, 0);
  limit_ = new QLineEdit(box);
  limit_->setObjectName("edit4222");
  corners->addWidget(limit_, 1, 1, 1, 2);
  grid->addWidget(box, 4, 0, 1, 2);
  apply_ = new QPushButton(Q(offset_text::kContourApply), this);
  apply_->setObjectName("apply");
  grid->addWidget(apply_, 5, 0, 1, 2);

  // Loaded before the signals are connected, so filling the fields while the panel is being built
  // starts no preview.
  LoadFromProfile();
  auto preview = [this] {
    // Of the signals below, only the spin box's valueChanged also fires when code sets the value;
    // the others answer to the user alone.
    if (!loading_) ApplyContour(false);
  };
  // editingFinished comes on Enter or when the field loses focus, so half-typed numbers are not
  // built.
  connect(thickness_, &QLineEdit::editingFinished, this, preview);
  connect(limit_, &QLineEdit::editingFinished, this, preview);
  connect(count_, qOverload<int>(&QSpinBox::valueChanged), this, preview);
  for (QCheckBox* c : {outside_, inside_, only_, separate_}) connect(c, &QCheckBox::clicked, this, preview);
  connect(corners_, &QButtonGroup::idClicked, this, preview);
  connect(apply_, &QPushButton::clicked, this, [this] { ApplyContour(true); });
}

void CContourPanel::reject() {
  if (window() != this) {
    window()->close();  // a tab of the effect sheet: the sheet closes
    return;
  }
  FramedDialog::reject();
}

void CContourPanel::LoadFromProfile() {
  loading_ = true;
  ProfileStore& p = ProgramProfile();
  thickness_->setText(QString::number(ToDisplay(p.GetInt("Preference", "Outline", 1))));
  // The count is not kept in the profile; it starts at 1 each time.
  count_->setValue(1);
  bool out = p.GetInt("Preference", "CheckOutline", 1) != 0;
  const bool in = p.GetInt("Preference", "CheckInline", 0) != 0;
  const bool only = p.GetInt("Preference", "CheckContourOnly", 0) != 0;
  // With all three sides off there would be nothing to build, so the outside is taken.
  if (!out && !in && !only) out = true;
  outside_->setChecked(out);
  inside_->setChecked(in);
  only_->setChecked(only);
  limit_->setText(QString::number(ToDisplay(p.GetInt("Preference", "OngletLimite", 10500))));
  // The clamp keeps the id within the three buttons; for any other id button() returns null, and
  // the next line would dereference it.
  const int type = std::clamp(p.GetInt("Preference", "TypeCoin", 0), 0, 2);
  corners_->button(type)->setChecked(true);
  loading_ = false;
}

ContourSettings CContourPanel::Settings() const {
  ContourSettings s;
  double t = ParseDoubleText(thickness_->text().toStdString()).value_or(0.0);
  // Also reached when the text is not a number, since that reads as 0.
  if (t <= 0) t = 0.2;  // in the display unit, as the panel shows it
  s.thickness = FromDisplay(t);
  s.count = count_->value();
  s.outside = outside_->isChecked();
  s.inside = inside_->isChecked();
  s.contourOnly = only_->isChecked();
  // checkedId() is -1 when no button is checked, which then counts as type 0.
  s.cornerType = std::max(0, corners_->checkedId());
  s.cornerLimit = s.cornerType > 0 ? 0.0 : FromDisplay(ParseDoubleText(limit_->text().toStdString()).value_or(0.0));
  return s;
}

void CContourPanel::SaveToProfile(const ContourSettings& s) const {
  ProfileStore& p = ProgramProfile();
  // Lengths are stored as whole document units with the fraction dropped: 12.7 is kept as 12.
  p.WriteInt("Preference", "Outline", static_cast<int>(s.thickness));
  p.WriteInt("Preference", "OngletLimite", static_cast<int>(s.cornerLimit));
  p.WriteInt("Preference", "TypeCoin", s.cornerType);
  p.WriteInt("Preference", "CheckOutline", s.outside ? 1 : 0);
  p.WriteInt("Preference", "CheckInline", s.inside ? 1 : 0);
  p.WriteInt("Preference", "CheckContourOnly", s.contourOnly ? 1 : 0);
}

void CContourPanel::ApplyContour(bool final) {
  SViewWidget* w = activeView_ ? activeView_() : nullptr;
  if (w == nullptr) return;
  SView& view = w->View();
  SDoc* doc = view.GetDocument();
  if (doc == nullptr) return;
  const ContourSettings s = Settings();
  // Previews store the settings too, so they are remembered even if Apply is never pressed.
  SaveToProfile(s);
  auto dc = view.CreateClientDC();
  // Texts taken apart stay out of the welded rings.
  std::vector<ETextLine*> texts;
  if (separate_->isChecked()) texts = SelectedTexts(*doc);
  for (ETextLine* t : texts) t->Select(FALSE);
  doc->RecomputeSelectionKinds(doc->m_elements);
  // Asked while the separate texts are deselected, so it tells whether anything besides them is
  // selected. It decides below whether the old construction paths go and whether the texts open an
  // undo step of their own.
  const bool others = doc->HasSelection();
  ::ApplyContour(*doc, &view, dc.get(), s, final, view.m_constructionPaths);
  // With only texts to build, the list is emptied here, so the preview rings added below do not
  // pile up on those of the last preview.
  if (!others) view.m_constructionPaths.clear();
  for (ETextLine* t : texts) t->Select(TRUE);
  if (!texts.empty() && s.thickness >= 0.001) {
    if (final) {
      // In the contour's step (one of its own when only texts were selected):
      // the letters keep their rings, then give them up as paths.
      bool newStep = !others;
      for (ETextLine* t : texts) {
        // Saved before the rings are built, because building changes the text itself. With two
        // texts and nothing else selected, the first call opens the step and the second joins it,
        // so one undo takes back both.
        doc->SaveElementForUndo(t, false, IDS_UNDO_CONTOUR, newStep);
        newStep = false;
        BuildTextRings(*t, dc.get(), s);
        AddTextOutlinePaths(*doc, view, t, dc.get(), true);
      }
      doc->SetModified(TRUE);
    } else {
      for (ETextLine* t : texts) {
        // The preview builds its rings on a clone, so the text in the drawing stays as it is and
        // needs no undo entry.
        std::unique_ptr<ETextLine> copy(static_cast<ETextLine*>(t->Clone()));
        BuildTextRings(*copy, dc.get(), s);
        std::vector<EPath*> rings;
        copy->ConvertToPaths(&view, dc.get(), rings, TRUE, TRUE, -1);
        for (EPath* r : rings) {
          r->Select(FALSE);
          view.m_constructionPaths.emplace_back(r);
        }
      }
    }
  }
  // The texts were selected again after the last recompute, so the kinds are brought up to date
  // before the tracker is rebuilt.
  doc->RecomputeSelectionKinds(doc->m_elements);
  view.RebuildTracker();
  w->RedrawAll();
}

}  // namespace pavrino::app
