// The framework's exception family. They are thrown by value and caught by
// reference (catch (CArchiveException& e)); all derive from CException, which
// derives from std::exception so that what() gives a readable text.
#pragma once

#include <exception>
#include <string>

#include "platform/cstring.h"
#include "platform/types.h"

class CException : public std::exception {
 public:
  CException() = default;
  explicit CException(CString message) : m_message(std::move(message)) {}
  ~CException() override = default;

  // The message in English (for the error log).
  const char* what() const noexcept override { return m_message.GetString(); }
  // The message in the program's language, for the user. (Worked out when
  // asked for, not when thrown: an exception thrown while the settings or
  // the string tables are locked must not wait for them.)
  virtual CString GetErrorMessage() const { return m_message; }
  // Copies that message (at most maxLength-1 bytes plus terminator); false when there is none.
  BOOL GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext = nullptr) const;
  // Shows the message through the message service; returns the answer.
  virtual int ReportError(UINT type = 0x30 /*MB_ICONEXCLAMATION*/, UINT messageId = 0) const;
  // Compatibility with code written for exceptions thrown by pointer: nothing to free.
  void Delete() {}

 protected:
  CString m_message;
};

class CArchiveException : public CException {
 public:
  enum {
    none = 0,
    genericException = 1,
    readOnly = 2,
    endOfFile = 3,
    writeOnly = 4,
    badIndex = 5,
    badClass = 6,
    badSchema = 7,
  };
  explicit CArchiveException(int cause = none, CString fileName = CString());
  using CException::GetErrorMessage;
  CString GetErrorMessage() const override;
  // The cause in English (for the error log), and in the program's language.
  static const char* CauseName(int cause);
  static CString CauseText(int cause);

  int m_cause;
  CString m_strFileName;
};

class CFileException : public CException {
 public:
  enum {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };
  explicit CFileException(int cause = none, long osError = -1, CString fileName = CString());
  using CException::GetErrorMessage;
  CString GetErrorMessage() const override;
  // The cause that matches an errno value.
  static int CauseFromErrno(int err);
  // The cause in English (for the error log), and in the program's language.
  static const char* CauseName(int cause);
  static CString CauseText(int cause);

  int m_cause;
  long m_lOsError;
  CString m_strFileName;
};

class CMemoryException : public CException {
 public:
  CMemoryException() : CException("Out of memory.") {}
};

class CInvalidArgException : public CException {
 public:
  CInvalidArgException() : CException("Invalid argument.") {}
  explicit CInvalidArgException(CString message) : CException(std::move(message)) {}
};

class CNotSupportedException : public CException {
 public:
  CNotSupportedException() : CException("Operation not supported.") {}
};

[[noreturn]] void AfxThrowArchiveException(int cause, const CString& fileName = CString());
[[noreturn]] void AfxThrowFileException(int cause, long osError = -1, const CString& fileName = CString());
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowInvalidArgException();
