/*
 * Turns a message request into a button answer, through the installed service or, without one,
 * from the box type alone. The service pointer and the caption are shared by all threads and read
 * or changed under one lock. A recorder installs itself when built and puts the earlier service
 * back when destroyed, so nested recorders must end in reverse order.
 */
#include "platform/message.h"

#include <mutex>

#include "platform/strings.h"

namespace {
std::mutex g_lock;
MessageService* g_service = nullptr;
CString g_caption = "Pavrino";
}  // namespace

std::vector<int> MessageButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int DefaultMessageAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: break;
  }
  const std::vector<int> buttons = MessageButtons(type);
  // MB_DEFBUTTON2 is 0x100 and gives index 1, so an MB_YESNO box answers IDNO; an index past the
  // last button falls back to the first.
  const std::size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

MessageService* SetMessageService(MessageService* service) {
  std::lock_guard<std::mutex> lock(g_lock);
  MessageService* previous = g_service;
  g_service = service;
  return previous;
}

MessageService* GetMessageService() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_service;
}

void SetMessageCaption(const CString& caption) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_caption = caption;
}

CString GetMessageCaption() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_caption;
}

int AfxMessageBox(const CString& text, UINT type, UINT /*helpId*/) {
  // The lock is already released when Show runs, so a service may call these functions itself; it
  // must stay alive until Show returns.
  MessageService* service = GetMessageService();
  if (!service) return DefaultMessageAnswer(type);
  return service->Show(text, GetMessageCaption(), type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
  CString text = LoadStringId(stringId);
  if (text.IsEmpty()) text.Format("Message %u", stringId);
  return AfxMessageBox(text, type, helpId);
}

ScopedMessageRecorder::ScopedMessageRecorder() : m_previous(SetMessageService(this)) {}

ScopedMessageRecorder::ScopedMessageRecorder(std::initializer_list<int> answers)
    : m_previous(SetMessageService(this)), m_script(answers) {}

ScopedMessageRecorder::~ScopedMessageRecorder() { SetMessageService(m_previous); }

int ScopedMessageRecorder::Show(const CString& text, const CString& caption, UINT type) {
  int answer;
  // Scripted answers are not checked against the buttons of the box.
  if (!m_script.empty()) {
    answer = m_script.front();
    m_script.pop_front();
  } else {
    answer = DefaultMessageAnswer(type);
  }
  m_entries.push_back({text, caption, type, answer});
  return answer;
}
