// Message boxes of the program shown with QMessageBox.
#pragma once

#include "platform/message.h"

namespace pavrino::app {

class QtMessageService : public MessageService {
 public:
  int Show(const CString& text, const CString& caption, UINT type) override;
};

}  // namespace pavrino::app
