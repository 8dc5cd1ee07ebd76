/*
 * Builds the shell's dialogs for the size of a new page, the tip of the day and the visible bars.
 * In the page dialog a model holds size, unit and list lines, while typed text stays in the fields
 * until a unit click or OK reads it back; ShowModel and ShowLines carry the model out to the
 * widgets. The tip dialog stores its startup choice when it is accepted. The bar dialog works on
 * the main frame directly, so its changes do not wait for OK.
 */
#include "app/shell/shell_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/shell/main_frame.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/message.h"
#include "platform/qt_text.h"

namespace pavrino::app {

// The bytes are Windows-1252, while fromStdString expects UTF-8, hence the conversion in between.
static QString FromCp(const std::string& s) { return QString::fromStdString(FromWindows1252(s)); }

namespace {
// The small page picture of the new-page dialog: a page of the width and
// height typed, as wide and as tall as they make it.
class PagePicture : public QFrame {
 public:
  using QFrame::QFrame;
  void SetPage(double width, double height) {
    width_ = width;
    height_ = height;
    update();
  }
  // Where the page is drawn, in the picture's pixels.
  QRect PageRect() const {
    // Right and bottom margins are 3 pixels larger than left and top, which leaves room for the
    // shadow painted 3 pixels down and to the right.
    const QRect area = rect().adjusted(8, 6, -11, -9);
    // Written as negated comparisons so that a NaN is turned away along with zero and negative
    // sizes; the division below then has usable numbers.
    if (!(width_ > 0) || !(height_ > 0) || area.isEmpty()) return area;
    // The smaller ratio makes the page fit both ways. In a picture of 110 by 110 the area is 91 by
    // 95: a page of 11 by 8.5 gets 91 / 11 = 8.27 pixels per unit, so it is 91 by 70, centred with
    // its top at 6 + 12 = 18.
    const double s = std::min(area.width() / width_, area.height() / height_);
    // At least 4 pixels, so a very long and narrow page still shows as a strip.
    const int w = std::max(4, static_cast<int>(std::lround(width_ * s)));
    const int h = std::max(4, static_cast<int>(std::lround(height_ * s)));
    return QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    QPainter p(this);
    const QRect r = PageRect();
    p.fillRect(r.translated(3, 3), QColor(120, 120, 120));
    p.fillRect(r, Qt::white);
    p.setPen(QColor(40, 40, 40));
    p.drawRect(r);
    // Smaller pages have no room for the two lines. At a height of 21 the upper one is at top + 10
    // and the lower at top + 14; much less and they would meet or cross.
    if (r.width() > 16 && r.height() > 20) {
      p.setPen(QPen(QColor(0, 90, 170), 2));
      p.drawLine(r.left() + 6, r.top() + 10, r.right() - 6, r.top() + 10);
      p.drawLine(r.left() + 6, r.bottom() - 6, r.right() - 6, r.bottom() - 6);
    }
  }

 private:
  double width_ = 0, height_ = 0;
};
}  // namespace

CNouvelleJob::CNouvelleJob(ProfileStore& profile, bool firstRun, QWidget* parent)
    : FramedDialog(parent, 13, 2), model_(profile, firstRun) {
  setWindowTitle(QText(90200));
  model_.Init();
  auto* recent = new QGroupBox(QText(90201), this);
  auto* rl = new QVBoxLayout(recent);
  list_ = new QListWidget(recent);
  list_->setObjectName("sizes");
  // The rows are made empty and only once; ShowLines fills in their text now and rewrites it after
  // later changes, so Init has to come before this loop.
  for (std::size_t i = 0; i < model_.Lines().size(); ++i) list_->addItem(QString());
  ShowLines();
  rl->addWidget(list_);

  width_ = new QLineEdit(this);
  width_->setObjectName("width");
  height_ = new QLineEdit(this);
  height_->setObjectName("height");
  cm_ = new QRadioButton("cm", this);
  mm_ = new QRadioButton("mm", this);
  inch_ = new QRadioButton("\"", this);
  auto* group = new QButtonGroup(this);
  group->addButton(cm_);
  group->addButton(mm_);
  group->addButton(inch_);
  // Another unit: the size typed is converted into it.
  connect(cm_, &QRadioButton::clicked, this, [this] { OnUnit(PageUnit::kCm); });
  // The unit buttons listen to clicked, which setChecked does not emit: ShowModel can check a
  // button without starting another conversion.
  connect(mm_, &QRadioButton::clicked, this, [this] { OnUnit(PageUnit::kMm); });
  connect(inch_, &QRadioButton::clicked, this, [this] { OnUnit(PageUnit::kInch); });
  auto choose = [this](int row) {
    // The list takes its first row when it first gets the focus, which can
    // come after the dialog has been closed with typed values: only a row
    // chosen while the dialog is up may replace them.
    if (row < 0 || !isVisible()) return;
    model_.ChooseLine(static_cast<std::size_t>(row));
    ShowLines();
    ShowModel();
  };
  // Covers moves by keyboard as well. A mouse click on another row raises this signal and
  // itemClicked, so choose can run twice for the same row.
  connect(list_, &QListWidget::currentRowChanged, this, choose);
  // A click on the row that is already the current one chooses it again.
  connect(list_, &QListWidget::itemClicked, this, [this, choose](QListWidgetItem* item) { choose(list_->row(item)); });
  picture_ = new PagePicture(this);
  picture_->setObjectName("picture");
  picture_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  picture_->setMinimumSize(110, 110);
  // The picture follows the size as it is typed.
  connect(width_, &QLineEdit::textChanged, this, [this] { ShowPicture(); });
  connect(height_, &QLineEdit::textChanged, this, [this] { ShowPicture(); });

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QText(90202), this), 0, 0);
  fields->addWidget(width_, 0, 1);
  fields->addWidget(new QLabel(QText(90203), this), 1, 0);
  fields->addWidget(height_, 1, 1);
  auto* units = new QHBoxLayout;
  units->addWidget(cm_);
  units->addWidget(mm_);
  units->addWidget(inch_);
  fields->addLayout(units, 2, 0, 1, 2);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QText(90204), QDialogButtonBox::AcceptRole);
  buttons->addButton(QText(90205), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(recent, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(picture_);
  right->addLayout(fields);
  top->addLayout(right);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(18, 10, 18, 10);
  col->addLayout(top);
  col->addWidget(buttons);
  // The window opens on its first line, the last size kept, in its unit.
  // The list would choose that line only once it has the keyboard, which
  // the desktop hands over when it will: until then the window showed
  // another unit and size.
  if (list_->count() > 0) {
    // NoUpdate makes the row current without selecting it. The signal this raises is ignored by
    // choose, the dialog not being visible yet, so the model is told of the line directly.
    list_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    model_.ChooseLine(0);
    ShowLines();
  }
  // Also runs when the list is empty, and then shows what Init left in the model.
  ShowModel();
}

QRadioButton* CNouvelleJob::UnitButton(PageUnit u) const {
  switch (u) {
    case PageUnit::kCm: return cm_;
    case PageUnit::kMm: return mm_;
    case PageUnit::kInch: return inch_;
    default: return nullptr;
  }
}

void CNouvelleJob::ShowModel() {
  width_->setText(FormatGeneral(model_.Width()));
  height_->setText(FormatGeneral(model_.Height()));
  // An exclusive group ignores setChecked(false) on its checked button; checking another one is
  // what clears it. Going from cm to mm, the call on cm_ does nothing and the one on mm_ switches
  // both.
  for (auto u : {PageUnit::kCm, PageUnit::kMm, PageUnit::kInch})
    UnitButton(u)->setChecked(model_.Unit() == u);
  ShowPicture();
}

// Keeps the last valid page while a field is empty, unreadable or not positive: on the way to
// typing 0.5, the 0 does not change the picture.
void CNouvelleJob::ShowPicture() {
  bool okW = false, okH = false;
  const double w = TypedNumber(width_->text(), &okW);
  const double h = TypedNumber(height_->text(), &okH);
  if (okW && okH && w > 0 && h > 0) static_cast<PagePicture*>(picture_)->SetPage(w, h);
}

QRect CNouvelleJob::PicturePage() const {
  // The picture is a direct child of the dialog, so adding its position is enough to get dialog
  // pixels.
  return static_cast<PagePicture*>(picture_)->PageRect().translated(picture_->pos());
}

void CNouvelleJob::OnUnit(PageUnit u) {
  // What is in the fields is what gets converted; a field that holds no
  // number keeps what the dialog had.
  bool ok = false;
  if (const double w = TypedNumber(width_->text(), &ok); ok) model_.SetWidth(w);
  if (const double h = TypedNumber(height_->text(), &ok); ok) model_.SetHeight(h);
  // Must follow the two setters, since it converts the size the model holds: 11 typed in inches
  // becomes 27.94 in cm. Both views are then rewritten from the model.
  model_.ChangeUnit(u);
  ShowLines();
  ShowModel();
}

void CNouvelleJob::ShowLines() {
  // Written by the model with the point; shown with the language's mark.
  const auto& lines = model_.Lines();
  // Bounded by both counts, so neither a missing row nor a missing line is touched if they differ.
  for (int i = 0; i < list_->count() && i < static_cast<int>(lines.size()); ++i)
    list_->item(i)->setText(LanguageDecimals(FromCp(lines[static_cast<std::size_t>(i)])));
}

namespace {
constexpr double kLargestPageInches = 100000.0;
}  // namespace

// Checks the numbers as typed first, then against the largest page in the current unit. A refusal
// shows the range, puts the focus on the field at fault, the width first, and keeps the dialog
// open.
void CNouvelleJob::accept() {
  bool okW = false, okH = false;
  const double w = TypedNumber(width_->text(), &okW);
  const double h = TypedNumber(height_->text(), &okH);
  if (!okW || !okH || !NewPageModel::InRange(w) || !NewPageModel::InRange(h)) {
    AfxMessageBox(CString::FromUtf8(EnterNumberBetween("0", "10000000")), MB_OK | MB_ICONEXCLAMATION);
    (!okW || !NewPageModel::InRange(w) ? width_ : height_)->setFocus();
    return;
  }
  // The drawing's coordinates hold a page of 100,000 inches at most.
  const PageUnit unit = model_.Unit() == PageUnit::kNone ? PageUnit::kInch : model_.Unit();
  // No unit counts as inches. The limit becomes 254000 in cm and 2540000 in mm, both tighter than
  // the 10000000 of the first message.
  const double largest = NewPageModel::Convert(kLargestPageInches, PageUnit::kInch, unit);
  if (w > largest || h > largest) {
    // Fixed notation without decimals: the default format would write 2540000 as 2.54e+06.
    AfxMessageBox(CString::FromUtf8(EnterNumberBetween("0", QString::number(largest, 'f', 0).toStdString())),
                  MB_OK | MB_ICONEXCLAMATION);
    (w > largest ? width_ : height_)->setFocus();
    return;
  }
  // Width() and Height() read the model, so the typed size has to be stored before the dialog
  // closes.
  model_.SetWidth(w);
  model_.SetHeight(h);
  // The model can still refuse, and the dialog then stays open.
  if (!model_.Accept()) return;
  QDialog::accept();
}

CTipDlg::CTipDlg(const std::filesystem::path& folder, ProfileStore& profile, QWidget* parent)
    : FramedDialog(parent, 8, 3), tips_(std::make_unique<TipOfTheDay>(folder, profile)) {
  setWindowTitle(QText(90210));
  auto* header = new QLabel(QText(2021), this);
  header->setObjectName("header");
  QFont f = header->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.3);
  header->setFont(f);
  header->setAutoFillBackground(true);
  header->setStyleSheet("background: white; padding: 8px;");
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  text_->setMinimumSize(320, 120);
  text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  text_->setStyleSheet("background: white; padding: 8px;");
  startup_ = new QCheckBox(QText(90211), this);
  startup_->setChecked(tips_->ShowAtStartup());
  next_ = new QPushButton(QText(90212), this);
  next_->setEnabled(tips_->HasFile());
  auto* close = new QPushButton(QText(90213), this);
  close->setDefault(true);
  connect(next_, &QPushButton::clicked, this, [this] {
    tips_->NextTip();
    ShowTip();
  });
  // accept is virtual, so this connection runs CTipDlg::accept and stores the check box; closing
  // by reject does not.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(startup_);
  row->addStretch();
  row->addWidget(next_);
  row->addWidget(close);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 8, 14, 14);
  col->addWidget(header);
  col->addWidget(text_, 1);
  col->addLayout(row);
  ShowTip();
}

// Called from the constructor too, so an error box can come up before the dialog itself is
// visible. The label is set even after an error.
void CTipDlg::ShowTip() {
  if (!tips_->Error().empty())
    AfxMessageBox(CString::FromUtf8(tips_->Error()), MB_OK | MB_ICONEXCLAMATION);
  text_->setText(QString::fromStdString(tips_->Text()).trimmed());
}

QString CTipDlg::TipText() const { return text_->text(); }

void CTipDlg::accept() {
  tips_->SetShowAtStartup(startup_->isChecked());
  // Hides the dialog and ends its exec loop but returns here, so CloseAccepted still runs before
  // exec gives control back to the caller.
  QDialog::accept();
  tips_->CloseAccepted();
}

// Keeps a reference to the frame, which must outlive the dialog. The check marks are read from it
// once, while the list is filled.
ToolBarManagement::ToolBarManagement(CMainFrame& frame) : FramedDialog(nullptr), frame_(frame) {
  setWindowTitle(QText(90225));
  list_ = new QListWidget(this);
  for (const auto& entry : ToolBarDialogEntries()) {
    auto* item = new QListWidgetItem(QText(entry.stringId), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(frame_.IsBarVisible(entry.bar) ? Qt::Checked : Qt::Unchecked);
  }
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { OnSelChange(row); });
  auto* ok = new QPushButton("OK", this);
  auto* def = new QPushButton(QText(90226), this);
  auto* reset = new QPushButton(QText(90227), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // This button and the next close the dialog after handing over their command, so the check marks
  // need no refresh.
  connect(def, &QPushButton::clicked, this, [this] {
    frame_.PostCommand(cmd::kDefaultBars);
    accept();
  });
  connect(reset, &QPushButton::clicked, this, [this] {
    frame_.PostCommand(cmd::kResetBars);
    accept();
  });
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(def);
  buttons->addWidget(reset);
  buttons->addStretch();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 8, 14, 14);
  row->addWidget(list_, 1);
  row->addLayout(buttons);
}

// Rows were added in the order of ToolBarDialogEntries, so the row number is the entry's index.
// The list reports -1 when no row is current, which is ignored.
void ToolBarManagement::OnSelChange(int row) {
  const auto& entries = ToolBarDialogEntries();
  if (row < 0 || row >= static_cast<int>(entries.size())) return;
  const Bar bar = entries[static_cast<std::size_t>(row)].bar;
  frame_.ShowControlBar(bar, !frame_.IsBarVisible(bar));
}

}  // namespace pavrino::app
