// The Help menu: the about box, the help page (our local HTML file, opened by
// the desktop's browser) and the maker's web pages. Addresses come from
// data/help/links.cfg; every page opens through the desktop's URL opener,
// never through a command line.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>
#include <string>

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"

class QLabel;
class QPlainTextEdit;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kWebSuggestion = 33372;
inline constexpr CommandId kWebProducts = 33373;
inline constexpr CommandId kWebHome = 33374;
inline constexpr CommandId kWebUpdates = 33375;
inline constexpr CommandId kWebForum = 33457;
inline constexpr CommandId kWebDrovast = 33467;
}  // namespace cmd

// The address of a Help-menu page (or of the about box's link, id 0); an
// empty URL when the data file gives no usable host.
QUrl WebAddress(CommandId id);
// Opens the help page at the part of a context (143: its start, 1: the
// cutting panel); false when the desktop could not open it.
bool ShowHelp(int context = 143);
// The same, saying so in a message when the page is missing or nothing
// could be started to show it.
bool OpenHelp(int context = 143);
// What hands a page to the desktop (its browser); false when nothing could
// be started. Tests put their own.
std::function<bool(const QUrl&)>& DesktopOpener();

class CAboutDlg : public FramedDialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  bool LinkHover() const { return hover_; }
  QLabel* Link() const { return link_; }
  QPlainTextEdit* Notice() const { return notice_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void SetHover(bool on);
  void OpenLink();
  bool hover_ = false;
  QLabel* link_;
  QPlainTextEdit* notice_;
};

// The application's About and Help commands.
void InstallHelpCommands(CommandTarget& app, QWidget* frame);
// Opens a web page through the desktop's URL opener; when no browser can be
// started the user is told so. False then.
bool OpenWebPage(const QUrl& url);
// The web pages, with a drawing open.
void DeclareWebCommands();
void InstallWebCommands(CChildFrame* child);

}  // namespace pavrino::app
