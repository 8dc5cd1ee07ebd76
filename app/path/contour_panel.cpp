#include "app/path/contour_panel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QTimer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/shell/app_settings.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/profile_port.h"
#include "app/shell/prompt_parts.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "app/shell/units.h"
#include "app/text/text_commands.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "fonts/text_contour.h"
#include "geometry/scalcul.h"
#include "offset/contour_doc.h"
#include "offset/weld_doc.h"
#include "color/gradient.h"
#include "raster/tools/raster_tool.h"
#include "text/text_line.h"
#include "tools/tool_color.h"
#include "view/color_profile.h"
#include "view/view_widget.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {
double ToDisplay(double units) { return DeviceToUnit(units, kUnitsPerInch, Prefs().displayUnit); }
double FromDisplay(double v) { return UnitToDevice(v, kUnitsPerInch, Prefs().displayUnit); }

// The corners of the panel as the offset engine takes them.
ContourOptions CornerOptions(const ContourSettings& s) {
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
// The colours of contours along a gradient: the selection's colours, then
// the ramp between each two neighbouring stops of the gradient the user
// confirms in the gradient editor (the first and last pairs left out when
// their stops sit at the same place); empty when the editor is cancelled.
std::vector<COLORREF> GradientColours(SDoc& doc, SView& view) {
  auto* tool = dynamic_cast<SToolColGradient*>(FindTool(kToolColGradient));
  if (tool == nullptr || tool->EditGradient(&view) != 1 || tool->Gradient() == nullptr) return {};
  std::vector<COLORREF> list;
  doc.CollectDrawingColors(list, 0, 1);
  const SGradient& g = *tool->Gradient();
  const auto& stops = g.m_colors;
  std::vector<DWORD> ramp;
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    const bool outerPair = i == 0 || i + 2 == stops.size();
    if (outerPair && static_cast<int>(stops[i].m_position) == static_cast<int>(stops[i + 1].m_position)) continue;
    const COLORREF a = stops[i].m_color, b = stops[i + 1].m_color;
    g.BuildColorRamp(100, GetRValue(a), GetGValue(a), GetBValue(a), GetRValue(b), GetGValue(b), GetBValue(b), &ramp, TRUE);
  }
  list.insert(list.end(), ramp.begin(), ramp.end());
  return list;
}

// The rings of the text at each distance of the count; false when goOn
// stopped them (the text then holds some of them).
bool BuildTextRings(ETextLine& text, CDC* dc, const ContourSettings& s,
                    const std::function<bool()>& goOn = {}) {
  fonts::TextCutContour c;
  c.goOn = goOn;
  c.colour = s.colour;
  c.options = CornerOptions(s);
  const int n = std::max(1, s.count);
  const bool outsideLoop = s.outside || s.contourOnly;
  c.outerOnly = s.contourOnly && !s.inside;
  c.outward = outsideLoop;
  c.inward = outsideLoop ? (!s.contourOnly && s.inside) : s.inside;
  for (int i = 0; i < n; ++i) {
    const int k = outsideLoop ? n - i : i + 1;
    c.distance = s.thickness * k;
    c.attribute = k;
    if (fonts::ConvertTextForCutting(text, dc, c) < 0) return false;
  }
  return true;
}

// The picture of a corner button: a thick corner drawn with the join the
// button stands for.
QIcon CornerPicture(Qt::PenJoinStyle join) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 0), 7, Qt::SolidLine, Qt::FlatCap, join));
  const QPointF corner[3] = {QPointF(4, 22), QPointF(12, 6), QPointF(20, 22)};
  p.drawPolyline(corner, 3);
  return QIcon(pm);
}

// Selected live texts.
std::vector<ETextLine*> SelectedTexts(SDoc& doc) {
  std::vector<ETextLine*> out;
  for (SElem* e : doc.m_elements)
    if (e && !e->m_erased && e->IsSelected() && e->IsTextLine() && e->GetTextLine()) out.push_back(e->GetTextLine());
  return out;
}
}  // namespace

// A preview built in steps: no window shows, but the program takes its
// events every few milliseconds. The user's keys and clicks that come
// meanwhile are held, and stop the preview; they are given back, in their
// order, once it is gone (the preview's work then no longer under them).
class ContourPreviewSteps : public QObject, public OperationProgress {
 public:
  ContourPreviewSteps() {
    clock_.start();
    qApp->installEventFilter(this);
  }
  ~ContourPreviewSteps() override { GiveBack(); }
  // Takes no more events in, and gives back those held.
  void GiveBack() {
    qApp->removeEventFilter(this);
    for (auto& [to, e] : held_)
      if (to) QCoreApplication::postEvent(to, e.release());
    held_.clear();
  }
  // Asked elsewhere to make way (another preview, or the final contour).
  void GiveUp() { givenUp_ = true; }

  bool Open(unsigned, int, int) override { return true; }
  void SetPos(int) override {}
  void Step() override {}
  bool PollCancel() override {
    if (!givenUp_ && clock_.elapsed() >= kEventsEveryMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      clock_.restart();
    }
    return givenUp_;
  }
  void Close() override {}

 protected:
  bool eventFilter(QObject* to, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Shortcut:  // the command of a key, run once the preview is gone
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        givenUp_ = true;
        [[fallthrough]];
      case QEvent::KeyRelease:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
        held_.emplace_back(QPointer<QObject>(to), std::unique_ptr<QEvent>(e->clone()));
        return true;
      default:
        return false;
    }
  }

 private:
  static constexpr int kEventsEveryMs = 15;
  QElapsedTimer clock_;
  bool givenUp_ = false;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

ContourColourCube::ContourColourCube(QWidget* parent) : QWidget(parent) {
  setObjectName("cube");
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  // Faces of the cube around its grey axis, which comes out at the middle.
  const int half = 44;
  picture_ = QImage(2 * half, 2 * half, QImage::Format_ARGB32);
  picture_.fill(Qt::transparent);
  int px = 0, py = 0;
  auto put = [&](int r, int g, int b) {
    const int x = static_cast<int>(b * c - g * c) / 6;
    const int y = static_cast<int>(r - g * s - b * s) / 6;
    if (x == px && y == py) return;
    px = x;
    py = y;
    // Screen rows run downward: red, the top of the cube, goes up.
    picture_.setPixelColor(half + x, half - y, QColor(r, g, b));
  };
  for (int g = 0; g <= 254; g += 2)
    for (int b = 0; b <= 254; b += 2) put(0, g, b);
  for (int r = 0; r <= 254; r += 2)
    for (int b = 0; b <= 254; b += 2) put(r, 0, b);
  for (int r = 0; r <= 254; r += 2)
    for (int g = 0; g <= 254; g += 2) put(r, g, 0);
  setFixedSize(picture_.size());
  setCursor(Qt::CrossCursor);
}

void ContourColourCube::paintEvent(QPaintEvent*) {
  QPainter p(this);
  SViewWidget* view = activeView ? activeView() : nullptr;
  if (view) {
    DeviceColorMatch device;
    MatchPreviewColors(view->View(), device);
    QImage shown = picture_;
    if (MatchDevicePixels(device, shown.bits(), shown.width(), shown.height(), static_cast<int>(shown.bytesPerLine()))) {
      p.drawImage(0, 0, shown);
      return;
    }
  }
  p.drawImage(0, 0, picture_);
}

void ContourColourCube::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (!picture_.rect().contains(at)) return;
  const QColor c = picture_.pixelColor(at);
  if (c.alpha() == 0) return;  // between the faces
  if (picked) picked(RGB(c.red(), c.green(), c.blue()));
}

CContourPanel::CContourPanel(ViewSource activeView, QWidget* parent)
    : FramedDialog(parent, 8, 3), activeView_(std::move(activeView)) {
  setObjectName("CContourPanel");
  setWindowTitle(QText(offset_text::kContourCaption));
  setModal(false);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QText(offset_text::kContourThickness), this), 0, 0);
  thickness_ = new QLineEdit(this);
  thickness_->setObjectName("edit3152");
  thicknessSpin_ = new SpinArrowsOnly(this);
  thicknessSpin_->setObjectName("spin4232");
  thicknessSpin_->setRange(-1000000, 1000000);
  thicknessSpin_->setFixedWidth(thicknessSpin_->sizeHint().height());
  auto* thicknessRow = new QHBoxLayout();
  thicknessRow->setContentsMargins(0, 0, 0, 0);
  thicknessRow->addWidget(thickness_, 1);
  thicknessRow->addWidget(thicknessSpin_);
  grid->addLayout(thicknessRow, 0, 1);
  grid->addWidget(new QLabel(QText(offset_text::kContourCount), this), 1, 0);
  count_ = new QSpinBox(this);
  count_->setObjectName("edit3154");
  count_->setRange(1, 100);
  grid->addWidget(count_, 1, 1);
  outside_ = new QCheckBox(QText(offset_text::kContourOutside), this);
  outside_->setObjectName("check3156");
  inside_ = new QCheckBox(QText(offset_text::kContourInside), this);
  inside_->setObjectName("check3157");
  only_ = new QCheckBox(QText(offset_text::kContourOnly), this);
  only_->setObjectName("check3218");
  grid->addWidget(outside_, 2, 0);
  grid->addWidget(inside_, 2, 1);
  grid->addWidget(only_, 3, 0);
  separate_ = new QCheckBox(QText(offset_text::kContourSeparateText), this);
  separate_->setObjectName("check4339");
  grid->addWidget(separate_, 3, 1);
  gradient_ = new QCheckBox(QText(offset_text::kContourGradient), this);
  gradient_->setObjectName("check4280");
  grid->addWidget(gradient_, 6, 0);
  sort_ = new QCheckBox(QText(offset_text::kContourSort), this);
  sort_->setObjectName("check4672");
  grid->addWidget(sort_, 6, 1);
  auto* box = new QGroupBox(QText(offset_text::kContourCorners), this);
  auto* corners = new QGridLayout(box);
  corners_ = new QButtonGroup(this);
  const unsigned names[3] = {offset_text::kContourMiter, offset_text::kContourRound, offset_text::kContourBevel};
  for (int k = 0; k < 3; ++k) {
    auto* b = new QRadioButton(QText(names[k]), box);
    b->setObjectName(QString("radio%1").arg(4225 + k));
    static const Qt::PenJoinStyle joins[3] = {Qt::MiterJoin, Qt::RoundJoin, Qt::BevelJoin};
    b->setIcon(CornerPicture(joins[k]));
    corners_->addButton(b, k);
    corners->addWidget(b, 0, k);
  }
  corners->addWidget(new QLabel(QText(offset_text::kContourLimit), box), 1, 0);
  limit_ = new QLineEdit(box);
  limit_->setObjectName("edit4222");
  corners->addWidget(limit_, 1, 1, 1, 2);
  grid->addWidget(box, 4, 0, 1, 2);
  swatch_ = new QPushButton(this);
  swatch_->setObjectName("swatch4324");
  swatch_->setFixedSize(40, 20);
  grid->addWidget(swatch_, 5, 0);
  apply_ = new QPushButton(QText(offset_text::kContourApply), this);
  apply_->setObjectName("apply");
  grid->addWidget(apply_, 5, 1);
  cube_ = new ContourColourCube(this);
  cube_->activeView = activeView_;
  grid->addWidget(cube_, 0, 2, 4, 1, Qt::AlignCenter);
  cube_->picked = [this](COLORREF c) {
    colour_ = c;
    ShowColour();
    ApplyContour(false);
  };
  const std::pair<QWidget*, unsigned> tips[] = {
      {thickness_, offset_text::kTipThickness}, {count_, offset_text::kTipCount},
      {outside_, offset_text::kTipOutside},     {inside_, offset_text::kTipInside},
      {only_, offset_text::kTipContourOnly},    {limit_, offset_text::kTipLimit},
      {apply_, offset_text::kTipApply},         {swatch_, offset_text::kTipSwatch}};
  for (const auto& [w, id] : tips) w->setToolTip(QText(id));
  typingTimer_ = new QTimer(this);
  typingTimer_->setSingleShot(true);
  typingTimer_->setInterval(kTypingPreviewMs);
  connect(typingTimer_, &QTimer::timeout, this, [this] { ApplyContour(false); });
  // Each key is read at once; a key that changes the number restarts the
  // wait, one that does not (the decimal point after 1) only stops it.
  connect(thickness_, &QLineEdit::textEdited, this, [this](const QString&) {
    const double old = thicknessValue_;
    if (ReadThickness() && thicknessValue_ != old) typingTimer_->start();
  });
  colourPrompt_ = [this](COLORREF& c) {
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), this);
    if (!chosen.isValid()) return false;
    c = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
  };
  connect(swatch_, &QPushButton::clicked, this, [this] { ChooseColour(); });
  ShowColour();

  LoadFromProfile();
  auto preview = [this] {
    if (!loading_) ApplyContour(false);
  };
  connect(thickness_, &QLineEdit::editingFinished, this, [this] {
    if (!loading_ && ReadThickness()) ApplyContour(false);
  });
  connect(thicknessSpin_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
    const int delta = v - thicknessSpin_->property("last").toInt();
    thicknessSpin_->setProperty("last", v);
    if (!loading_ && delta != 0) StepThickness(delta);
  });
  connect(limit_, &QLineEdit::editingFinished, this, preview);
  connect(count_, qOverload<int>(&QSpinBox::valueChanged), this, preview);
  for (QCheckBox* c : {outside_, inside_, only_})
    connect(c, &QCheckBox::clicked, this, [this, c] { SideClicked(c); });
  connect(separate_, &QCheckBox::clicked, this, preview);
  connect(corners_, &QButtonGroup::idClicked, this, [this](int id) {
    limit_->setEnabled(id == 0);  // the limit is for mitred corners only
    if (!loading_) ApplyContour(false);
  });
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
  // Kept to three decimals: the profile's first thickness, one drawing unit,
  // is 0 in inches or cm, which the contour takes as its 0.2 default.
  thicknessValue_ = ToDisplay(p.GetInt("Preference", "Outline", 1));
  SCalcul::RoundDecimals(&thicknessValue_, 3);
  thickness_->setText(LanguageDecimals(QString::number(thicknessValue_)));
  count_->setValue(1);
  bool out = p.GetInt("Preference", "CheckOutline", 1) != 0;
  bool in = p.GetInt("Preference", "CheckInline", 0) != 0;
  const bool only = p.GetInt("Preference", "CheckContourOnly", 0) != 0;
  if (only) out = in = false;  // "Contour" goes alone
  if (!out && !in && !only) out = true;
  outside_->setChecked(out);
  inside_->setChecked(in);
  only_->setChecked(only);
  limit_->setText(LanguageDecimals(QString::number(ToDisplay(p.GetInt("Preference", "OngletLimite", 10500)))));
  const int type = std::clamp(p.GetInt("Preference", "TypeCoin", 0), 0, 2);
  corners_->button(type)->setChecked(true);
  limit_->setEnabled(type == 0);
  loading_ = false;
}

void CContourPanel::ShowLengthsInUnitAfter(int before) {
  if (before == Prefs().displayUnit) return;
  auto convert = [before](QLineEdit* edit) -> std::optional<double> {
    const auto v = TypedNumber(edit->text());
    if (!v) return std::nullopt;  // left as typed: Apply refuses it
    const double now = ToDisplay(UnitToDevice(*v, kUnitsPerInch, before));
    edit->setText(LanguageDecimals(QString::number(now)));
    return now;
  };
  if (const auto t = convert(thickness_)) thicknessValue_ = *t;
  convert(limit_);
}

bool CContourPanel::TypingPreviewPending() const { return typingTimer_->isActive(); }

void CContourPanel::ShowColour() {
  swatch_->setStyleSheet(QString("background-color: rgb(%1, %2, %3); border: 1px solid rgb(128, 128, 128);")
                             .arg(GetRValue(colour_))
                             .arg(GetGValue(colour_))
                             .arg(GetBValue(colour_)));
}

void CContourPanel::ChooseColour() {
  COLORREF c = colour_;
  if (!colourPrompt_ || !colourPrompt_(c)) return;
  colour_ = c;
  ShowColour();
  ApplyContour(false);
}

void CContourPanel::SideClicked(QCheckBox* box) {
  if (box == only_) {
    inside_->setChecked(false);
    outside_->setChecked(false);
    if (!only_->isChecked()) outside_->setChecked(true);
  } else {
    only_->setChecked(false);
    if (!outside_->isChecked() && !inside_->isChecked()) outside_->setChecked(true);
  }
  if (!loading_) ApplyContour(false);
}

bool CContourPanel::ReadThickness() {
  typingTimer_->stop();
  const QString text = thickness_->text().left(18);
  // The point or the comma a French user writes: one decimal mark at most.
  if (text.count(QLatin1Char('.')) + text.count(QLatin1Char(',')) > 1) {
    ++refused_;
    QApplication::beep();
    thickness_->setText(LanguageDecimals(QString::number(thicknessValue_, 'f', 6).remove(QRegularExpression("\\.?0+$"))));
    return false;
  }
  thicknessValue_ = TypedNumber(text).value_or(thicknessValue_);
  return true;
}

void CContourPanel::StepThickness(int delta) {
  ReadThickness();
  thicknessValue_ = std::max(0.001, thicknessValue_ + delta / 10.0);
  thicknessValue_ = std::round(thicknessValue_ * 1000.0) / 1000.0;
  thickness_->setText(LanguageDecimals(QString::number(thicknessValue_)));
  ApplyContour(false);
}

QLineEdit* CContourPanel::FieldWithoutANumber() const {
  if (!TypedNumber(thickness_->text())) return thickness_;
  // The limit is read for mitred corners only.
  if (std::max(0, corners_->checkedId()) == 0 && !TypedNumber(limit_->text())) return limit_;
  return nullptr;
}

ContourSettings CContourPanel::Settings() const {
  ContourSettings s;
  double t = TypedNumber(thickness_->text()).value_or(0.0);
  if (t <= 0) t = 0.2;  // in the display unit, as the panel shows it
  s.thickness = FromDisplay(t);
  s.count = count_->value();
  s.colour = colour_;
  s.outside = outside_->isChecked();
  s.inside = inside_->isChecked();
  s.contourOnly = only_->isChecked();
  s.cornerType = std::max(0, corners_->checkedId());
  s.cornerLimit = s.cornerType > 0 ? 0.0 : FromDisplay(TypedNumber(limit_->text()).value_or(0.0));
  return s;
}

void CContourPanel::SaveToProfile(const ContourSettings& s) const {
  ProfileStore& p = ProgramProfile();
  p.WriteInt("Preference", "Outline", static_cast<int>(s.thickness));
  p.WriteInt("Preference", "OngletLimite", static_cast<int>(s.cornerLimit));
  p.WriteInt("Preference", "TypeCoin", s.cornerType);
  p.WriteInt("Preference", "CheckOutline", s.outside ? 1 : 0);
  p.WriteInt("Preference", "CheckInline", s.inside ? 1 : 0);
  p.WriteInt("Preference", "CheckContourOnly", s.contourOnly ? 1 : 0);
}

void CContourPanel::PreviewGivenUp(ContourPreviewSteps& steps) {
  preview_ = nullptr;
  steps.GiveBack();
  // Once the keys and clicks held are taken in: what was asked meanwhile;
  // else the preview again, unless they changed the settings (typing
  // waits for its pause) or built another.
  const int builds = builds_;
  const bool again = askedAgain_, final = askedFinal_;
  askedAgain_ = askedFinal_ = false;
  QMetaObject::invokeMethod(
      this,
      [this, builds, again, final] {
        if (final)
          ApplyContour(true);
        else if (builds_ == builds && (again || !typingTimer_->isActive()))
          ApplyContour(false);
      },
      Qt::QueuedConnection);
}

void CContourPanel::ApplyContour(bool final) {
  if (preview_) {
    // A preview under way makes way for what is asked now, which comes
    // once it is gone.
    preview_->GiveUp();
    askedAgain_ = true;
    askedFinal_ = askedFinal_ || final;
    return;
  }
  ++builds_;
  SViewWidget* w = activeView_ ? activeView_() : nullptr;
  if (w == nullptr) return;
  SView& view = w->View();
  SDoc* doc = view.GetDocument();
  if (doc == nullptr) return;
  // A field that holds no number: "Appliquer" says so and makes nothing; a
  // preview waits for a number.
  if (QLineEdit* blank = FieldWithoutANumber()) {
    if (final) RefuseField(blank, AppText(kStrEnterNumber));
    return;
  }
  ContourSettings s = Settings();
  SaveToProfile(s);
  if (gradient_->isChecked() && s.count > 1) s.colours = GradientColours(*doc, view);
  // The contours of a large selection take a while: the wait cursor shows
  // until they are drawn.
  rastertool::WaitCursor wait;
  auto dc = view.CreateClientDC();
  // Texts taken apart stay out of the welded rings.
  std::vector<ETextLine*> texts;
  if (separate_->isChecked()) texts = SelectedTexts(*doc);
  for (ETextLine* t : texts) t->Select(FALSE);
  doc->RecomputeSelectionKinds(doc->m_elements);
  const bool others = doc->HasSelection();
  // The final build shows its progress; Cancel there leaves the drawing as
  // it was.
  QtOperationProgress progress(w);
  bool cancelled = false;
  const int stepBefore = doc->m_undoStep;
  // A preview is built in steps, the window taking its events meanwhile.
  std::optional<ContourPreviewSteps> steps;
  const QPointer<CContourPanel> alive(this);
  struct Building {
    const QPointer<CContourPanel>& panel;
    ~Building() {
      if (panel) panel->preview_ = nullptr;
    }
  } building{alive};
  if (!final) preview_ = &steps.emplace();
  OperationProgress* shown = final ? static_cast<OperationProgress*>(&progress) : &*steps;
  ::ApplyContour(*doc, &view, dc.get(), s, final, view.m_constructionPaths, shown, &cancelled);
  if (!others) view.m_constructionPaths.clear();
  for (ETextLine* t : texts) t->Select(TRUE);
  if (cancelled && !final) {
    // A preview stopped leaves none on the screen.
    view.m_constructionPaths.clear();
    if (alive) PreviewGivenUp(*steps);
  }
  if (cancelled) {
    doc->RecomputeSelectionKinds(doc->m_elements);
    view.RebuildTracker();
    w->RedrawAll();
    return;
  }
  if (!texts.empty() && s.thickness >= 0.001) {
    if (final) {
      // In the contour's step (one of its own when only texts were selected):
      // the letters keep their rings, then give them up as paths. The
      // progress goes letter by letter; Cancel takes the whole step back.
      int letters = 0;
      for (ETextLine* t : texts) letters += t->GetCount() + 1;
      const int passes = std::max(1, s.count);
      const bool opened = progress.Open(IDS_PROGRESS_CONTOUR, 0, std::max(1, letters * passes));
      const auto goOn = [&] {
        if (!opened) return true;
        progress.Step();
        return !progress.PollCancel();
      };
      // A step of their own when the contour made none (nothing else was
      // selected, or nothing else had a contour to give).
      bool newStep = doc->m_undoStep == stepBefore;
      for (ETextLine* t : texts) {
        doc->SaveElementForUndo(t, false, IDS_UNDO_CONTOUR, newStep);
        newStep = false;
        if (!BuildTextRings(*t, dc.get(), s, goOn) || !goOn()) {
          cancelled = true;
          break;
        }
        AddTextOutlinePaths(*doc, view, t, dc.get(), true);
      }
      progress.Close();
      if (cancelled) {
        if (doc->m_undoStep > stepBefore) doc->RevertLastStep(&view);
        doc->RecomputeSelectionKinds(doc->m_elements);
        view.RebuildTracker();
        w->RedrawAll();
        return;
      }
      doc->SetModified(TRUE);
    } else {
      for (ETextLine* t : texts) {
        std::unique_ptr<ETextLine> copy(static_cast<ETextLine*>(t->Clone()));
        if (!BuildTextRings(*copy, dc.get(), s, [&] { return !steps->PollCancel(); })) {
          view.m_constructionPaths.clear();
          if (!alive) return;
          PreviewGivenUp(*steps);
          doc->RecomputeSelectionKinds(doc->m_elements);
          view.RebuildTracker();
          w->RedrawAll();
          return;
        }
        std::vector<EPath*> rings;
        copy->ConvertToPaths(&view, dc.get(), rings, TRUE, TRUE, -1);
        for (EPath* r : rings) {
          r->Select(FALSE);
          view.m_constructionPaths.emplace_back(r);
        }
      }
    }
  }
  if (final && sort_->isChecked() && doc->HasSelection()) {
    // The contours as they will be cut: wireframe, innermost first.
    WireframeMode = true;
    doc->SortForColorCut(&view, 0, 0, 1);
  }
  doc->RecomputeSelectionKinds(doc->m_elements);
  view.RebuildTracker();
  w->RedrawAll();
  // Asked for once more as the preview ended: that comes now.
  if (steps && askedAgain_) PreviewGivenUp(*steps);
}

}  // namespace pavrino::app
