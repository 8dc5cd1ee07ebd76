/*
 * Opens the program's help page and its web pages through the desktop, and shows the About box.
 * Web addresses are built by joining a host read from a data file with a path fixed in the code,
 * and an empty QUrl means there is no such page. Help and web pages both go out through the one
 * replaceable function behind DesktopOpener. The menu commands and the About box's link look up
 * their address at the moment of use and open nothing when it is empty. When the desktop refuses a
 * page, the user gets a message box.
 */
#include "app/help/help_commands.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>
#include <map>

#include "app/shell/child_frame.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/paths.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrProductName = 92950, kStrNotice = 92951, kStrInternet = 92952, kStrOk = 92953;
constexpr unsigned kStrNoBrowser = 33467001;  // "Aucun navigateur n'a pu être lancé pour ouvrir la page %1."
constexpr unsigned kStrHelpMissing = 99512, kStrHelpNotStarted = 99513;

QString HelpFile() { return QString::fromStdString((ProgramDataDir() / "help" / "Pavrino.htm").string()); }

// "name=address" lines of the data file; only http and https hosts.
std::map<std::string, QUrl> Hosts() {
  // Read afresh on each call, so an edited file counts at the next click. A missing file gives an
  // empty map, and of two lines with one name the last wins.
  std::map<std::string, QUrl> hosts;
  std::ifstream in(ProgramDataDir() / "help" / "links.cfg");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Split at the first '=', so an address may hold more of them. The name is not trimmed: "maker
    // =..." would be stored as "maker " and not be found.
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Trimmed before the strict parse, so a blank or carriage return at the line's end does not
    // spoil the address.
    const QUrl url(QString::fromStdString(line.substr(eq + 1)).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "https" && url.scheme() != "http")) continue;
    hosts[line.substr(0, eq)] = url;
  }
  return hosts;
}

// Replaces the host's own path. The query is set apart because setPath would encode the '?' as
// part of the path: "/a.aspx?Lang=Fra" becomes path "/a.aspx" and query "Lang=Fra".
QUrl WithPath(const QUrl& host, const QString& pathAndQuery) {
  if (host.isEmpty()) return {};
  QUrl u = host;
  const int q = pathAndQuery.indexOf('?');
  u.setPath(q < 0 ? pathAndQuery : pathAndQuery.left(q));
  if (q >= 0) u.setQuery(pathAndQuery.mid(q + 1));
  return u;
}

// Any language other than "fr" is treated as English by the callers.
bool French() { return GetStringLanguage() == CString("fr"); }

}  // namespace

// Id 0 is no menu command: it stands for the address shown and opened by the About box. An unknown
// id or a host not in the file gives an empty QUrl.
QUrl WebAddress(CommandId id) {
  const auto hosts = Hosts();
  auto host = [&](const char* name) {
    const auto it = hosts.find(name);
    return it == hosts.end() ? QUrl() : it->second;
  };
  switch (id) {
    case 0: return WithPath(host("maker"), "/index.html");
    case cmd::kWebHome: return French() ? WithPath(host("maker"), "/Francais/index.html") : WithPath(host("product"), "/");
    case cmd::kWebProducts: return WithPath(host("product"), "/frproducts.html");
    case cmd::kWebSuggestion: return WithPath(host("product"), "/Contact_Us/Contact_Us.aspx?Lang=Fra");
    case cmd::kWebUpdates: return WithPath(host("product"), "/Francais/updates.html");
    case cmd::kWebForum: return WithPath(host("product"), "/forum/");
    case cmd::kWebDrovast: return WithPath(host("drovast"), "/");
    default: return {};
  }
}

// Returned by reference, so assigning to it replaces the opener for help and web pages alike until
// it is set back.
std::function<bool(const QUrl&)>& DesktopOpener() {
  static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}

bool ShowHelp(int context) {
  const QString file = HelpFile();
  if (!QFile::exists(file)) return false;
  QUrl url = QUrl::fromLocalFile(file);
  // The page holds both languages, French first: a program in English
  // opens it at the English part of the context when the page has one.
  QString fragment = QStringLiteral("context-%1").arg(context);
  // For context 5 this looks for id="context-5-en" in the page. The closing quote is part of the
  // search, so a longer id does not match. If the page can't be read or lacks the id, the French
  // fragment stays.
  if (!French()) {
    QFile page(file);
    const QString english = fragment + QStringLiteral("-en");
    if (page.open(QIODevice::ReadOnly) && page.readAll().contains(QStringLiteral("id=\"%1\"").arg(english).toUtf8()))
      fragment = english;
  }
  url.setFragment(fragment);
  // A second try, as the help kit gets one.
  return DesktopOpener()(url) || DesktopOpener()(url);
}

bool OpenHelp(int context) {
  if (ShowHelp(context)) return true;
  // ShowHelp returns the same false for a missing file and a refused opening, so the file is
  // checked again to choose the message.
  const unsigned id = QFile::exists(HelpFile()) ? kStrHelpNotStarted : kStrHelpMissing;
  const QString text = QText(id).replace("%s", QDir::toNativeSeparators(HelpFile()));
  AfxMessageBox(CString::FromUtf8(text.toStdString()), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

CAboutDlg::CAboutDlg(QWidget* parent) : FramedDialog(parent, 12, 3) {
  setObjectName("CAboutDlg");
  const QString product = QText(kStrProductName);
  setWindowTitle(product);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(16, 12, 20, 20);
  auto* name = new QLabel(product, this);
  name->setObjectName("static3641");
  col->addWidget(name);
  col->addWidget(new QLabel(QText(kStrInternet), this));
  link_ = new QLabel(WebAddress(0).host(), this);
  link_->setObjectName("static3758");
  link_->setCursor(Qt::PointingHandCursor);
  // The label is plain text, so its hover and clicks are handled in eventFilter.
  link_->installEventFilter(this);
  col->addWidget(link_);
  notice_ = new QPlainTextEdit(QText(kStrNotice), this);
  notice_->setObjectName("edit4219");
  notice_->setReadOnly(true);
  notice_->setFocusPolicy(Qt::NoFocus);  // never a caret in the notice
  notice_->setTextInteractionFlags(Qt::NoTextInteraction);
  col->addWidget(notice_);
  auto* ok = new QPushButton(QText(kStrOk), this);
  ok->setObjectName("ok");
  ok->setDefault(true);
  col->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // Without tracking, move events would come only while a button is held, and the link's colour
  // could not follow the pointer.
  setMouseTracking(true);
  // Needs link_ to exist; gives the link its first colour.
  SetHover(false);
}

void CAboutDlg::SetHover(bool on) {
  const bool changed = on != hover_;
  hover_ = on;
  QPalette p = link_->palette();
  p.setColor(QPalette::WindowText, on ? QColor(0, 128, 0) : QColor(0, 0, 128));
  link_->setPalette(p);
  // The palette is set every time, so the constructor's call colours the link even when hover_
  // does not change.
  if (changed) link_->update();
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* e) {
  if (watched == link_) {
    if (e->type() == QEvent::Enter) SetHover(true);
    if (e->type() == QEvent::Leave) SetHover(false);
    if (e->type() == QEvent::MouseButtonPress) {
      OpenLink();
      // Consumed here: passed on, the press could reach the dialog's mousePressEvent, which would
      // open the page a second time.
      return true;
    }
  }
  return FramedDialog::eventFilter(watched, e);
}

// The maker's page in the browser; without one the user is told so.
void CAboutDlg::OpenLink() {
  const QUrl url = WebAddress(0);
  SetHover(false);
  if (!url.isEmpty()) OpenWebPage(url);
}

void CAboutDlg::mouseMoveEvent(QMouseEvent* e) {
  // The link is a direct child, so its geometry and the event position are both in the dialog's
  // coordinates.
  SetHover(link_->geometry().contains(e->position().toPoint()));
  FramedDialog::mouseMoveEvent(e);
}

void CAboutDlg::mousePressEvent(QMouseEvent* e) {
  if (link_->geometry().contains(e->position().toPoint())) OpenLink();
  FramedDialog::mousePressEvent(e);
}

void InstallHelpCommands(CommandTarget& app, QWidget* frame) {
  // The frame is held as a bare pointer and must still exist whenever the command runs.
  app.OnCommand(cmd::kAppAbout, [frame] {
    CAboutDlg dlg(frame);
    dlg.exec();
  });
  app.OnCommand(cmd::kHelpTopics, [] { OpenHelp(); });
  app.OnCommand(cmd::kHelp, [] { OpenHelp(); });
}

bool OpenWebPage(const QUrl& url) {
  if (DesktopOpener()(url)) return true;
  AfxMessageBox(CString::FromUtf8(QText(kStrNoBrowser).arg(url.toString()).toStdString()), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void DeclareWebCommands() {
  // The same ids as in InstallWebCommands; a new web command belongs in both lists and in
  // WebAddress.
  for (CommandId id : {cmd::kWebHome, cmd::kWebProducts, cmd::kWebSuggestion, cmd::kWebUpdates, cmd::kWebForum,
                       cmd::kWebDrovast})
    Router().Declare(id);
}

void InstallWebCommands(CChildFrame* child) {
  for (CommandId id : {cmd::kWebHome, cmd::kWebProducts, cmd::kWebSuggestion, cmd::kWebUpdates, cmd::kWebForum,
                       cmd::kWebDrovast}) {
    // The id is captured by value because the handler runs long after the loop variable is gone.
    child->OnCommand(id, [id] {
      const QUrl url = WebAddress(id);
      if (!url.isEmpty()) OpenWebPage(url);
    });
  }
}

}  // namespace pavrino::app
