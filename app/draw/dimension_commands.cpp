/*
 * Connects the dimension-line tool to its menu commands and its two dialogs.
 * DeclareDimensionCommands loads the tool's settings and hands it the dialogs as callbacks, which
 * write to the struct they are given only once accepted. The handlers of each drawing window then
 * select one of four modes, or ask the tool to edit its settings or font, and redraw. They all
 * reach the tool through MarkerDimTool(), whichever window they belong to.
 */
#include "app/draw/dimension_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/text/font_chooser.h"
#include "app/shell/qtext.h"
#include "document/fonts.h"
#include "geometry/scalcul.h"
#include "platform/qt_text.h"
#include "tools/effects/tool_marker_dim.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr CommandId kHorizontal = 33237;
constexpr CommandId kVertical = 33238;
constexpr CommandId kSettings = 33239;
constexpr CommandId kAligned = 33240;
constexpr CommandId kAngular = 33241;
constexpr CommandId kFont = 33242;

constexpr unsigned kStrCaption = 2199;  // "Configuration des lignes-cotes"
constexpr unsigned kStrMeasure = 98400;
constexpr unsigned kStrPrecision = 98401;
constexpr unsigned kStrUnit = 98402;
constexpr unsigned kStrDynamic = 98403;
constexpr unsigned kStrIncludeUnit = 98404;
constexpr unsigned kStrSample = 98405;
constexpr unsigned kStrApply = 98406;
constexpr unsigned kStrCancel = 98407;
// The unit list in unit order: centimetre, inch, point, pica.
constexpr unsigned kUnitNames[] = {2688, 2687, 2697, 2698};

// The measure the sample shows: 83 after rounding at any precision.
constexpr double kSampleValue = 82.9999999999999;

QString FromCString(const CString& s) { return ToQString(s); }

// Null without a frame or a drawing view, so callers have to test it.
SViewWidget* ViewOf(CChildFrame* child) { return child ? child->DrawingView() : nullptr; }

struct ModeCommand {
  CommandId id;
  int mode;
};
// The mode handlers are installed by a loop over this table; an id added here must also join the
// Declare list in DeclareDimensionCommands.
constexpr ModeCommand kModes[] = {{kHorizontal, SToolMarkerDim::kHorizontal},
                                  {kVertical, SToolMarkerDim::kVertical},
                                  {kAligned, SToolMarkerDim::kAligned},
                                  {kAngular, SToolMarkerDim::kAngular}};

}  // namespace

// Sets the controls first and connects their signals afterwards, so the initial values do not each
// refresh the sample; one call at the end fills it. The choices are read back through the getters
// after exec.
CDlgSetupLignesCotes::CDlgSetupLignesCotes(int precision, int unit, int dynamic, int includeUnit, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QText(kStrCaption));
  precision_ = new QComboBox(this);
  // Index n - 1 stands for n decimals: the third entry, index 2, is "0.000" in the language's
  // decimals.
  for (int n = 1; n <= SToolMarkerDim::kMostDecimals; ++n) precision_->addItem(LanguageDecimals("0." + QString(n, '0')));
  // A precision out of range leaves the list without a selection (-1) instead of picking a wrong
  // entry.
  precision_->setCurrentIndex(precision >= 1 && precision <= SToolMarkerDim::kMostDecimals ? precision - 1 : -1);
  unit_ = new QComboBox(this);
  for (unsigned id : kUnitNames) unit_->addItem(QText(id));
  // The list index is the unit number itself, so the order of kUnitNames matters, and the bound 3
  // is its last index.
  unit_->setCurrentIndex(unit >= 0 && unit <= 3 ? unit : -1);
  dynamic_ = new QCheckBox(QText(kStrDynamic), this);
  dynamic_->setChecked(dynamic != 0);
  includeUnit_ = new QCheckBox(QText(kStrIncludeUnit), this);
  includeUnit_->setChecked(includeUnit != 0);

  auto* measure = new QGroupBox(QText(kStrMeasure), this);
  auto* form = new QFormLayout(measure);
  form->addRow(QText(kStrPrecision), precision_);
  form->addRow(QText(kStrUnit), unit_);
  auto* example = new QGroupBox(QText(kStrSample), this);
  sample_ = new QLabel(example);
  sample_->setMinimumWidth(160);
  auto* exampleLayout = new QVBoxLayout(example);
  exampleLayout->addWidget(sample_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* apply = buttons->addButton(QText(kStrApply), QDialogButtonBox::AcceptRole);
  buttons->addButton(QText(kStrCancel), QDialogButtonBox::RejectRole);
  apply->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(measure);
  layout->addWidget(dynamic_);
  layout->addWidget(includeUnit_);
  layout->addWidget(example);
  layout->addWidget(buttons);

  // Only the controls that change the sample are connected; the dynamic option plays no part in
  // its text.
  connect(precision_, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
  connect(unit_, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
  connect(includeUnit_, &QCheckBox::toggled, this, [this] { UpdateSample(); });
  UpdateSample();
}

// Turns the index back into a number of decimals: index 2 gives 3, and no selection (-1) gives 0.
int CDlgSetupLignesCotes::Precision() const { return precision_->currentIndex() + 1; }
int CDlgSetupLignesCotes::Unit() const { return unit_->currentIndex(); }
int CDlgSetupLignesCotes::Dynamic() const { return dynamic_->isChecked() ? 1 : 0; }
int CDlgSetupLignesCotes::IncludeUnit() const { return includeUnit_->isChecked() ? 1 : 0; }
QString CDlgSetupLignesCotes::SampleText() const { return sample_->text(); }

void CDlgSetupLignesCotes::UpdateSample() {
  CString number;
  SCalcul::FormatDecimals(number, kSampleValue, std::max(Precision(), 0));
  // The measure in the language's decimals ("83,000" in French).
  QString text = LanguageDecimals(FromCString(number));
  // Unit() is -1 while no unit is selected, and no name is looked up then.
  if (IncludeUnit() && Unit() >= 0) text += " " + FromCString(SCalcul::GetUnitName(Unit()));
  sample_->setText(text);
}

void DeclareDimensionCommands() {
  SToolMarkerDim& tool = MarkerDimTool();
  tool.LoadSettings();
  // Returning false tells the tool that the dialog was cancelled, with s untouched. The callback
  // receives no window, so the active one becomes the parent.
  tool.SetSettingsDialog([](SToolMarkerDim::Settings& s) {
    CDlgSetupLignesCotes dlg(s.precision, s.unit, s.dynamic, s.writeUnit, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return false;
    s.precision = dlg.Precision();
    s.unit = dlg.Unit();
    s.dynamic = dlg.Dynamic();
    s.writeUnit = dlg.IncludeUnit();
    return true;
  });
  tool.SetFontDialog([](SToolMarkerDim::FontChoice& f) {
    CDlgPolice dlg(QApplication::activeWindow());
    dlg.m_lf = f.logFont;
    // Underline and strike-out are handed over as separate 0 or 1 members besides the font
    // structure, whose own fields are flag bytes.
    dlg.m_underline = f.logFont.lfUnderline ? 1 : 0;
    dlg.m_strikeOut = f.logFont.lfStrikeOut ? 1 : 0;
    dlg.SetInitialFont(f.height, f.trueType, CString("0123456789"), f.name, CDocFonts::VectorFontFolder(), f.unit);
    if (dlg.exec() != QDialog::Accepted) return false;
    // The unit is not among the arguments, so f.unit keeps its value whatever font is chosen.
    dlg.GetChosenFont(f.height, f.trueType, f.name, f.logFont);
    return true;
  });
  for (CommandId id : {kHorizontal, kVertical, kAligned, kAngular, kSettings, kFont}) Router().Declare(id);
}

void InstallDimensionCommands(CChildFrame* child) {
  for (const ModeCommand& m : kModes) {
    // The mode is copied into the handler, which runs long after the loop has ended.
    child->OnCommand(m.id, [child, mode = m.mode] {
      SViewWidget* w = ViewOf(child);
      if (!w) return;
      SToolMarkerDim& tool = MarkerDimTool();
      SetCurrentTool(&w->View(), nullptr, kToolMarkerDim, TRUE);
      // Set after the tool is made current, so the mode picked here comes after whatever the
      // activation does.
      tool.m_mode = mode;
      tool.LoadSettings();
      w->RedrawAll();
    });
    child->OnUpdate(m.id, [mode = m.mode](CmdUI& ui) {
      SToolMarkerDim& tool = MarkerDimTool();
      // Only the entry of the active mode is ticked: with kVertical current, the horizontal,
      // aligned and angular ones are not.
      if (GetCurrentToolId() == kToolMarkerDim) {
        ui.SetCheck(tool.m_mode == mode);
      } else {
        // This handler does more than refresh the tick: while another tool is current, each update
        // also reloads the dimension settings.
        tool.LoadSettings();
        ui.SetCheck(false);
      }
    });
  }
  child->OnCommand(kSettings, [child] {
    SViewWidget* w = ViewOf(child);
    // The tool comes first in the condition, so the dialog is offered even without a drawing; with
    // w tested first it would not open then. The second test guards the redraw.
    if (MarkerDimTool().EditSettings(w ? &w->View() : nullptr) && w) w->RedrawAll();
  });
  child->OnUpdate(kSettings, [](CmdUI& ui) { ui.Enable(true); });
  child->OnCommand(kFont, [child] {
    SViewWidget* w = ViewOf(child);
    // Same order of tests as for the settings, for the same reason.
    if (MarkerDimTool().ChooseFont(w ? &w->View() : nullptr) && w) w->RedrawAll();
  });
  // Sets neither the enabled state nor the tick, unlike the settings entry, which enables itself
  // explicitly.
  child->OnUpdate(kFont, [](CmdUI&) {});
}

}  // namespace pavrino::app
