/*
 * Turns error causes into readable text and throws the matching exceptions. Each file or archive
 * exception stores an English message when it is constructed and builds a second one in the
 * program's language when GetErrorMessage is called. Both go through ErrorMessage: the
 * constructors feed it CauseName, the getters CauseText, which looks in the string tables first.
 * ReportError shows the result in a message box.
 */
#include "platform/exceptions.h"

#include <cerrno>
#include <cstring>

#include "platform/message.h"
#include "platform/strings.h"

namespace {

// The messages' texts in the program's language (the English below where
// no table holds them): the ids are those of the core tables.
constexpr UINT kUnexpectedError = 99600;
// In each pair the first text takes one %s, the cause, and the second takes two, the file and then
// the cause. Table entries serve as printf formats, so translations must keep the same
// placeholders in the same order.
constexpr UINT kFileError = 99601, kFileErrorWith = 99602;
constexpr UINT kArchiveError = 99603, kArchiveErrorIn = 99604;
// The cause number is added directly to the base id, so renumbering the causes would pair them
// with the wrong texts.
constexpr UINT kFileCauses = 99610;     // + the file cause
constexpr UINT kArchiveCauses = 99630;  // + the archive cause

CString TextOr(UINT id, const char* english) {
  CString text = LoadStringId(id);
  // An empty table text counts as missing, so callers get the English wording and not a blank
  // message.
  return text.IsEmpty() ? CString(english) : text;
}

// "what: cause." or "what file: cause.", in the program's language or, with
// english, in English.
CString ErrorMessage(bool english, UINT bare, const char* bareEnglish, UINT with, const char* withEnglish,
                     const CString& file, const CString& cause) {
  CString msg;
  // The CString that TextOr returns lives until the end of the whole Format statement, so the
  // pointer taken from it is still valid while formatting.
  if (file.IsEmpty())
    msg.Format(english ? bareEnglish : TextOr(bare, bareEnglish).GetString(), cause.GetString());
  else
    msg.Format(english ? withEnglish : TextOr(with, withEnglish).GetString(), file.GetString(), cause.GetString());
  return msg;
}

}  // namespace

BOOL CException::GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  // Also keeps maxLength - 1 below from wrapping around to a huge value. The help context has
  // already been set to 0 by then.
  if (!buffer || maxLength == 0) return FALSE;
  const CString message = GetErrorMessage();
  // Leaves room for the terminator and cuts longer text: a maxLength of 8 copies 7 bytes. An empty
  // message still terminates the buffer, though the result is FALSE.
  const std::size_t n = std::min<std::size_t>(maxLength - 1, static_cast<std::size_t>(message.GetLength()));
  std::memcpy(buffer, message.GetString(), n);
  buffer[n] = '\0';
  return message.IsEmpty() ? FALSE : TRUE;
}

int CException::ReportError(UINT type, UINT messageId) const {
  // The caller's messageId is used only when the exception has no stored message. File and archive
  // exceptions fill m_message in their constructors, so for them it has no effect.
  if (m_message.IsEmpty() && messageId != 0) return AfxMessageBox(messageId, type);
  const CString message = GetErrorMessage();
  return AfxMessageBox(message.IsEmpty() ? TextOr(kUnexpectedError, "An unexpected error occurred.") : message, type);
}

const char* CArchiveException::CauseName(int cause) {
  switch (cause) {
    case none: return "no error";
    case genericException: return "unknown error";
    case readOnly: return "tried to write into an archive opened for loading";
    case endOfFile: return "unexpected end of file";
    case writeOnly: return "tried to read from an archive opened for storing";
    case badIndex: return "invalid file format";
    case badClass: return "unknown object type in file";
    case badSchema: return "unsupported object version in file";
    default: return "unknown error";
  }
}

// A cause outside the known range uses the genericException id, which keeps the lookup inside the
// archive block. CauseName answers "unknown error" in that case as well, so the fallback agrees.
CString CArchiveException::CauseText(int cause) {
  const bool known = cause >= none && cause <= badSchema;
  return TextOr(kArchiveCauses + static_cast<UINT>(known ? cause : genericException), CauseName(cause));
}

CArchiveException::CArchiveException(int cause, CString fileName)
    : m_cause(cause), m_strFileName(std::move(fileName)) {
  // Reads the member and not the parameter, whose contents were moved into m_strFileName just
  // before.
  m_message = ErrorMessage(true, kArchiveError, "Archive error: %s.", kArchiveErrorIn, "Archive error in %s: %s.",
                           m_strFileName, CauseName(cause));
}

CString CArchiveException::GetErrorMessage() const {
  return ErrorMessage(false, kArchiveError, "Archive error: %s.", kArchiveErrorIn, "Archive error in %s: %s.",
                      m_strFileName, CauseText(m_cause));
}

const char* CFileException::CauseName(int cause) {
  switch (cause) {
    case none: return "no error";
    case genericException: return "unknown error";
    case fileNotFound: return "file not found";
    case badPath: return "invalid path";
    case tooManyOpenFiles: return "too many open files";
    case accessDenied: return "access denied";
    case invalidFile: return "invalid file";
    case removeCurrentDir: return "cannot remove the current folder";
    case directoryFull: return "folder full";
    case badSeek: return "seek failed";
    case hardIO: return "hardware input/output error";
    case sharingViolation: return "sharing violation";
    case lockViolation: return "lock violation";
    case diskFull: return "disk full";
    case endOfFile: return "unexpected end of file";
    default: return "unknown error";
  }
}

// Folds many system errors into the few file causes. What isn't listed becomes genericException,
// so the exact number survives only if the caller also passes it as osError.
int CFileException::CauseFromErrno(int err) {
  switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return sharingViolation;
    case ESPIPE:
    // EINVAL counts as a failed seek because lseek reports it for a position before the start of
    // the file.
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;  // no room for it, whatever the reason
    default: return genericException;
  }
}

CString CFileException::CauseText(int cause) {
  // endOfFile has to remain the highest cause for this check; a cause numbered above it would be
  // shown as the generic error.
  const bool known = cause >= none && cause <= endOfFile;
  return TextOr(kFileCauses + static_cast<UINT>(known ? cause : genericException), CauseName(cause));
}

// The system error number is only stored; the message names the cause and, if given, the file.
CFileException::CFileException(int cause, long osError, CString fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {
  m_message = ErrorMessage(true, kFileError, "File error: %s.", kFileErrorWith, "File error with %s: %s.",
                           m_strFileName, CauseName(cause));
}

CString CFileException::GetErrorMessage() const {
  return ErrorMessage(false, kFileError, "File error: %s.", kFileErrorWith, "File error with %s: %s.", m_strFileName,
                      CauseText(m_cause));
}

// These helpers don't return. They throw temporaries by value, so handlers should catch by
// reference to keep the derived type and must not delete the object.
void AfxThrowArchiveException(int cause, const CString& fileName) { throw CArchiveException(cause, fileName); }
void AfxThrowFileException(int cause, long osError, const CString& fileName) {
  throw CFileException(cause, osError, fileName);
}
void AfxThrowMemoryException() { throw CMemoryException(); }
void AfxThrowInvalidArgException() { throw CInvalidArgException(); }
