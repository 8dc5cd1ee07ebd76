// File > "Envoyer...": the drawing handed to the desktop's mail client as an
// attached OVN file.  Only the selected elements go when some are selected;
// images are stored compressed in the attachment whatever the preference
// says.  The mail client is reached through xdg-email, started without a
// shell; when it is missing or fails, the user is told.
#pragma once

#include <filesystem>
#include <string>

#include "app/shell/command_router.h"

class SDoc;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kFileSend = 33327;      // the menu entry
inline constexpr CommandId kFileSendMail = 57612;  // the document's send-mail command
}  // namespace cmd

namespace mail_text {
inline constexpr unsigned kNoMailer = 961290;     // xdg-email could not be started
inline constexpr unsigned kMailerFailed = 961291;  // xdg-email answered a failure (%1 its code)
inline constexpr unsigned kNotSaved = 961292;      // the attachment could not be written (%1 the file)
}  // namespace mail_text

// The result of one send.
enum class MailOutcome { Started, NotSaved, NoMailer, MailerFailed };

// Writes what is to be sent into a new temporary folder as <name>.ovn: the
// selected live elements when there are any, else the whole drawing, with
// "Use Comp" 1 meanwhile. The drawing is marked modified (as before any
// send) and its elements are back in their order afterwards. False when the
// file could not be written.
bool WriteMailAttachment(SDoc& doc, const std::string& name, std::filesystem::path& attachment);

// The whole command: the attachment, then "xdg-email --attach <file>"; a
// message for each failure. The attachment path is given back.
MailOutcome SendDrawingByMail(SDoc& doc, const std::string& name, std::filesystem::path* attachment = nullptr);

void DeclareMailCommand();
void InstallMailCommand(CChildFrame* child);

}  // namespace pavrino::app
