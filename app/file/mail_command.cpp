/*
 * Writes a drawing, or its selected elements, to a temporary file and hands that file to
 * xdg-email. SendDrawingByMail calls WriteMailAttachment first and starts the helper only when
 * that succeeds; Tell reports each failure. The write changes the document's element list and the
 * global compression setting for a while, and both are put back before the helper starts. The menu
 * entry and the document's own command run the same function.
 */
#include "app/file/mail_command.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <system_error>

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/raster_settings.h"
#include "tools/tool_replace.h"

namespace pavrino::app {

namespace fs = std::filesystem;

namespace {

// How long the mail client's helper may take to say whether it worked; a
// helper still running then is left to go on (some wait for the client).
constexpr int kMailerAnswerMs = 3000;

// Erased elements stay in the list, so a selected one that is erased does not count; with no other
// selected, the whole drawing goes.
bool HasSelectedLive(const SDoc& doc) {
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsSelected()) return true;
  return false;
}

// A file name made of the drawing's name: no folder separators nor control
// characters, never empty.
std::string FileNameOf(const std::string& name) {
  // "Plan A/3" becomes "Plan A_3", and "..." loses its points and ends as "Pavrino". The cast to
  // unsigned keeps bytes above 127 from passing for control characters where char is signed.
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    out += (c == '/' || c == '\\' || u < 32 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|')
               ? '_'
               : c;
  }
  while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
  return out.empty() ? std::string("Pavrino") : out;
}

void Tell(unsigned id, const std::string& value) {
  std::string text = AppText(id);
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, value);
  AfxMessageBox(CString(ToWindows1252(text)), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool WriteMailAttachment(SDoc& doc, const std::string& name, fs::path& attachment) {
  doc.SetModifiedFlag(TRUE);
  const int compression = g_rasterUseCompression;
  g_rasterUseCompression = 1;
  if (!doc.m_elements.empty() && HasSelectedLive(doc)) doc.PrepareSelectionList();

  bool written = false;
  QTemporaryDir folder(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath("pavrino-mail-XXXXXX"));
  if (folder.isValid()) {
    // The mail client reads the file after we are done: the folder stays.
    folder.setAutoRemove(false);
    attachment = fs::path(folder.path().toStdString()) / (FileNameOf(name) + ".ovn");
    {
      // The inner block ends this object's life right after the save, before the file is checked
      // and the element list restored.
      UnfinishedNodeSetAside aside(doc);  // the drawing as it stands, without a gesture's node
      written = doc.SaveCopyTo(CString(attachment.string())) != FALSE;
    }
    std::error_code ec;
    written = written && fs::is_regular_file(attachment, ec) && fs::file_size(attachment, ec) > 0;
  }

  // No return stands above, so a failed folder or save also comes through here and the list and
  // compression are restored. An empty m_savedList means there is nothing to put back.
  if (!doc.m_savedList.empty()) {
    doc.SetModifiedFlag(TRUE);
    doc.RestoreSavedList();
  }
  g_rasterUseCompression = compression;
  return written;
}

MailOutcome SendDrawingByMail(SDoc& doc, const std::string& name, fs::path* given) {
  fs::path attachment;
  if (!WriteMailAttachment(doc, name, attachment)) {
    Tell(mail_text::kNotSaved, attachment.string());
    return MailOutcome::NotSaved;
  }
  if (given) *given = attachment;
  // An argument list: the file name never meets a shell.
  auto* mailer = new QProcess;
  mailer->setProgram(QStringLiteral("xdg-email"));
  mailer->setArguments({QStringLiteral("--attach"), QString::fromStdString(attachment.string())});
  mailer->setProcessChannelMode(QProcess::ForwardedChannels);
  mailer->start();
  if (!mailer->waitForStarted()) {
    delete mailer;
    Tell(mail_text::kNoMailer, std::string());
    return MailOutcome::NoMailer;
  }
  if (!mailer->waitForFinished(kMailerAnswerMs)) {
    // Destroying a QProcess kills its program, so one still running is left to delete itself when
    // it finishes.
    QObject::connect(mailer, &QProcess::finished, mailer, &QObject::deleteLater);
    return MailOutcome::Started;
  }
  const bool ok = mailer->exitStatus() == QProcess::NormalExit && mailer->exitCode() == 0;
  // A helper that crashed has no exit code of its own; the message shows -1 for it.
  const int code = mailer->exitStatus() == QProcess::NormalExit ? mailer->exitCode() : -1;
  delete mailer;
  if (!ok) {
    Tell(mail_text::kMailerFailed, std::to_string(code));
    return MailOutcome::MailerFailed;
  }
  return MailOutcome::Started;
}

void DeclareMailCommand() { Router().Declare(cmd::kFileSend); }

void InstallMailCommand(CChildFrame* child) {
  if (!DrawingOf(child)) return;
  auto send = [child] {
    // The drawing is looked up at each run, not held from the time of installation.
    SDoc* doc = DrawingOf(child);
    if (!doc) return;
    const fs::path path = child->Document().Path();
    // A drawing without a path sends an empty name, which FileNameOf turns into "Pavrino".
    SendDrawingByMail(*doc, path.empty() ? std::string() : path.stem().string());
  };
  child->OnCommand(cmd::kFileSend, send);
  child->Document().OnCommand(cmd::kFileSendMail, send);
  child->OnUpdate(cmd::kFileSend, [child](CmdUI& ui) {
    ui.Enable(HasLiveElement(DrawingOf(child)));
  });
}

}  // namespace pavrino::app
