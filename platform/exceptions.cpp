#include "platform/exceptions.h"

#include <cerrno>
#include <cstring>

#include "platform/message.h"

BOOL CException::GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (!buffer || maxLength == 0) return FALSE;
  const std::size_t n = std::min<std::size_t>(maxLength - 1, static_cast<std::size_t>(m_message.GetLength()));
  std::memcpy(buffer, m_message.GetString(), n);
  buffer[n] = '\0';
  return m_message.IsEmpty() ? FALSE : TRUE;
}

int CException::ReportError(UINT type, UINT messageId) const {
  if (m_message.IsEmpty() && messageId != 0) return AfxMessageBox(messageId, type);
  return AfxMessageBox(m_message.IsEmpty() ? CString("An unexpected error occurred.") : m_message, type);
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

CArchiveException::CArchiveException(int cause, CString fileName)
    : m_cause(cause), m_strFileName(std::move(fileName)) {
  CString msg;
  if (m_strFileName.IsEmpty())
    msg.Format("Archive error: %s.", CauseName(cause));
  else
    msg.Format("Archive error in %s: %s.", m_strFileName.GetString(), CauseName(cause));
  m_message = msg;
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
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    case ENOSPC:
    case EDQUOT: return diskFull;
    default: return genericException;
  }
}

CFileException::CFileException(int cause, long osError, CString fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {
  CString msg;
  if (m_strFileName.IsEmpty())
    msg.Format("File error: %s.", CauseName(cause));
  else
    msg.Format("File error with %s: %s.", m_strFileName.GetString(), CauseName(cause));
  m_message = msg;
}

void AfxThrowArchiveException(int cause, const CString& fileName) { throw CArchiveException(cause, fileName); }
void AfxThrowFileException(int cause, long osError, const CString& fileName) {
  throw CFileException(cause, osError, fileName);
}
void AfxThrowMemoryException() { throw CMemoryException(); }
void AfxThrowInvalidArgException() { throw CInvalidArgException(); }
