// The customer record of a drawing: who the job is for, dates, price and
// comments. The dialog edits a copy; the drawing takes it on OK. Its
// "Imprimer" button prints the record as a one-page form.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <map>

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"
#include "document/frameblock.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kCustomerRecord = 33046;
}  // namespace cmd

// Texts of the dialog.
namespace customer_record_text {
inline constexpr unsigned kCaption = 98600;
inline constexpr unsigned kClientGroup = 98617;
inline constexpr unsigned kLocationGroup = 98618;
inline constexpr unsigned kPrint = 98619;
}  // namespace customer_record_text

// Control ids of the record's text fields.
namespace customer_record_ctl {
inline constexpr int kClientName = 3306, kEmail = 3307, kPhone = 3308, kFax = 3309, kContact = 3310,
                     kEndDate = 3311, kStartDate = 3312, kTerms = 3313, kPrice = 3314, kAddress = 3315,
                     kPostcode = 3316, kCity = 3317, kCountry = 3318, kComments = 3319,
                     kDeliveryDate = 3490, kTransport = 3491, kPrint = 3484;
}  // namespace customer_record_ctl

class CInfoClient : public FramedDialog {
 public:
  explicit CInfoClient(QWidget* parent = nullptr);

  // Fills the fields; the price as "%f".
  void SetRecord(const ClientInfo& record);
  // The record the fields hold; the price is the number its text starts
  // with, written with the point or the decimal comma (0 for none).
  ClientInfo GetRecord() const;

  // A text field by its control id (null for none); the comments box is a
  // multi-line editor.
  QLineEdit* Field(int id) const;
  QTextEdit* CommentsBox() const { return comments_; }
  QPushButton* PrintButton() const { return print_; }

  // The comments with Windows line ends, as the record keeps them.
  CString GetCommentsText() const;
  void SetCommentsText(const CString& text);

  // OK: a price that holds no number is refused and the dialog stays.
  void accept() override;

  // "Imprimer": the record as the fields hold it, printed through the print
  // dialog on one page named "Info client". False when nothing was printed.
  bool OnPrint();

 private:
  std::map<int, QLineEdit*> fields_;
  QTextEdit* comments_ = nullptr;
  QPushButton* print_ = nullptr;
};

void DeclareCustomerRecordCommand();
// The command on a drawing's window: runs the dialog on a copy of the
// drawing's record; OK stores the edit and marks the drawing modified.
void InstallCustomerRecordCommand(CChildFrame* child);

}  // namespace pavrino::app
