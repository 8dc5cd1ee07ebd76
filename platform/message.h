// Message boxes. Every AfxMessageBox call goes through one MessageService:
// the application installs one that shows a dialog; tests install a
// ScopedMessageRecorder; with none installed a call shows nothing and returns
// the box's default answer.
#pragma once

#include <deque>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

// Buttons.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
// Default button and modality.
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The buttons a box of this type shows, in order.
std::vector<int> MessageButtons(UINT type);
// The answer given when nobody answers: the box's default button
// (MB_DEFBUTTONn), except that a box offering Retry answers Cancel or Abort so
// that an unattended retry loop ends.
int DefaultMessageAnswer(UINT type);

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows the message and returns the answer (one of the ID* values).
  virtual int Show(const CString& text, const CString& caption, UINT type) = 0;
};

// Installs the service (nullptr: none); returns the previous one. Not owned.
MessageService* SetMessageService(MessageService* service);
MessageService* GetMessageService();
// Caption of message boxes (the program's name by default).
void SetMessageCaption(const CString& caption);
CString GetMessageCaption();

int AfxMessageBox(const CString& text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
// Avoids AfxMessageBox("...") picking the string-id overload through 0.
inline int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0) {
  return AfxMessageBox(CString(text), type, helpId);
}

// Test helper: records every message shown while it lives and answers from a
// script; once the script is used up it gives DefaultMessageAnswer.
class ScopedMessageRecorder : public MessageService {
 public:
  struct Entry {
    CString text;
    CString caption;
    UINT type = 0;
    int answer = 0;
  };

  ScopedMessageRecorder();
  explicit ScopedMessageRecorder(std::initializer_list<int> answers);
  ~ScopedMessageRecorder() override;
  ScopedMessageRecorder(const ScopedMessageRecorder&) = delete;
  ScopedMessageRecorder& operator=(const ScopedMessageRecorder&) = delete;

  void Answer(int answer) { m_script.push_back(answer); }
  const std::vector<Entry>& Messages() const { return m_entries; }
  std::size_t Count() const { return m_entries.size(); }
  const Entry& Last() const { return m_entries.back(); }
  void Clear() { m_entries.clear(); }

  int Show(const CString& text, const CString& caption, UINT type) override;

 private:
  MessageService* m_previous;
  std::deque<int> m_script;
  std::vector<Entry> m_entries;
};
