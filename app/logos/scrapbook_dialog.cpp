/*
 * Shows one logo group file page by page and inserts the logo the user picks into the view's
 * drawing. exec() loads the group before anything appears, so a file that fails never opens the
 * window. Afterwards buttons, keys and clicks lead to SetPage or Choose, which check their own
 * arguments. The page widget stores no page number: it asks its owner for group and page at each
 * painting, so turning a page needs only an update().
 */
#include "app/logos/scrapbook_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/logos/logo_edit_helpers.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "platform/file.h"
#include "platform/gfx/qt_surface.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "view/view.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrCaption = 962001;
constexpr unsigned kStrMissing = 962002;
constexpr unsigned kStrUnreadable = 962003;
constexpr unsigned kStrPageOf = 962004;
constexpr unsigned kStrPrevious = 962005;
constexpr unsigned kStrNext = 962006;
constexpr unsigned kStrHint = 962007;

QString FileName(const std::filesystem::path& path) { return QStringFromPath(path.filename()); }

// The message of the string with the file's name in place of "%s".
void Tell(unsigned id, const std::filesystem::path& path) {
  QString text = QText(id);
  text.replace(QStringLiteral("%s"), FileName(path));
  AfxMessageBox(logo_edit::COf(text), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

Scrapbook::Scrapbook(SView* view, QWidget* parent) : FramedDialog(parent), view_(view) {
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(QText(kStrHint), this);
  layout->addWidget(hint);
  pageWidget_ = new ScrapbookPage(this);
  layout->addWidget(pageWidget_, 1);
  auto* row = new QHBoxLayout;
  previous_ = new QPushButton(QText(kStrPrevious), this);
  next_ = new QPushButton(QText(kStrNext), this);
  pageLabel_ = new QLabel(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* close = buttons->button(QDialogButtonBox::Close);
  row->addWidget(previous_);
  row->addWidget(pageLabel_, 1, Qt::AlignCenter);
  row->addWidget(next_);
  row->addWidget(buttons);
  layout->addLayout(row);
  connect(previous_, &QPushButton::clicked, this, [this] { SetPage(page_ - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { SetPage(page_ + 1); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Qt makes push buttons in a dialog react to Enter by default; switched off, Enter neither turns
  // a page nor closes the picker.
  for (QPushButton* b : {previous_, next_, close}) b->setAutoDefault(false);
}

Scrapbook::~Scrapbook() = default;

// Loads into a local group and moves it into group_ only on success, so a failed load leaves the
// previous group, page and page count untouched.
bool Scrapbook::Load() {
  std::optional<std::filesystem::path> found = FindPathNoCase(m_file);
  if (!found) {
    Tell(kStrMissing, m_file);
    return false;
  }
  auto group = std::make_unique<CLogo>();
  int ok = 0, pages = 0;
  group->CLogoLoad(*found, &ok, &pages, -1);
  if (!ok) {
    Tell(kStrUnreadable, m_file);
    return false;
  }
  group_ = std::move(group);
  pages_ = pages;
  page_ = 1;
  return true;
}

int Scrapbook::exec() {
  if (!Load()) {
    // The dialog never ran, so result() is set by hand to agree with the returned value.
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  setWindowTitle(QText(kStrCaption) + FileName(m_file));
  UpdatePageControls();
  resize(560, 500);
  return FramedDialog::exec();
}

void Scrapbook::SetPage(int page) {
  // Without pages the clamp below would get the bounds 1 and 0, which std::clamp does not allow.
  if (pages_ <= 0) return;
  page_ = std::clamp(page, 1, pages_);
  UpdatePageControls();
  pageWidget_->update();
}

void Scrapbook::UpdatePageControls() {
  QString text = QText(kStrPageOf);
  // Filling the first "%d" removes it, so the same search then finds the second: "%d/%d" becomes
  // "2/%d", then "2/5".
  text.replace(text.indexOf("%d"), 2, QString::number(page_));
  text.replace(text.indexOf("%d"), 2, QString::number(std::max(1, pages_)));
  pageLabel_->setText(text);
  previous_->setEnabled(page_ > 1);
  next_->setEnabled(page_ < pages_);
}

bool Scrapbook::Choose(int position) {
  if (!group_ || position < 1 || position > logos::LOGOS_PER_PAGE) return false;
  // An empty place ends here, before DeselectAll, so clicking it leaves the drawing's selection
  // alone.
  if (!group_->find(page_, position)) return false;
  SDoc* doc = view_ ? view_->GetDocument() : nullptr;
  if (!doc) return false;
  doc->DeselectAll(view_);
  if (!group_->InsertLogoIntoDocument(page_, position, doc)) return false;
  // Numbers run through the whole group: with four logos to a page, position 2 of page 3 is 2 * 4
  // + 2 = 10.
  chosen_ = (page_ - 1) * logos::LOGOS_PER_PAGE + position;
  view_->InvalidateArea(nullptr, TRUE);
  accept();
  return true;
}

void Scrapbook::keyPressEvent(QKeyEvent* e) {
  const int position = logos::KeyToLogoPosition(e->key());
  if (position > 0) {
    Choose(position);
    return;
  }
  switch (e->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Right:
      SetPage(page_ + 1);
      return;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
      SetPage(page_ - 1);
      return;
    default:
      FramedDialog::keyPressEvent(e);
  }
}

ScrapbookPage::ScrapbookPage(Scrapbook* owner) : QWidget(owner), owner_(owner) {
  setMinimumSize(400, 320);
  setCursor(Qt::PointingHandCursor);
}

void ScrapbookPage::paintEvent(QPaintEvent*) {
  picture_ = QImage(size(), QImage::Format_RGB32);
  picture_.fill(Qt::white);
  if (CLogo* group = owner_->Group()) {
    std::unique_ptr<CDC> dc = CreateImageDC(&picture_);
    BYTE state = 0;
    group->DrawPage(&state, 0, {}, 1, 1, CRect(0, 0, width(), height()), dc.get(), nullptr, owner_->Page(), 1, 0, 1);
    // The context draws into picture_, so it is released before the picture is copied to the
    // screen.
    dc.reset();
  }
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void ScrapbookPage::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  // The hit test uses the same rectangle as DrawPage, so a click matches the logo seen there;
  // Choose refuses positions outside the page.
  owner_->Choose(logos::HitQuadrant(p.x(), p.y(), 0, 0, width(), height()));
}

}  // namespace pavrino::app
