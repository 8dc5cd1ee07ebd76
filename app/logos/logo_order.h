// Ordering the logos of the purchase list: the question of how they are
// ordered, the dated order file and the list shown for an order by telephone.
#pragma once

#include <QDialog>
#include <filesystem>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "app/logos/logo_purchase.h"

class QPlainTextEdit;
class QRadioButton;

namespace pavrino::app {

// How the logos of the purchase list are ordered: 1 by Internet, 2 by telephone.
class CModeAchat : public FramedDialog {
 public:
  explicit CModeAchat(QWidget* parent = nullptr);
  int Mode() const { return mode_; }
  QRadioButton* InternetButton() const { return internet_; }
  QRadioButton* TelephoneButton() const { return telephone_; }
  void accept() override;

 private:
  int mode_ = 1;
  QRadioButton* internet_;
  QRadioButton* telephone_;
};

// Lines (UTF-8) of the purchase list as shown: reference, group file,
// logo number (or the whole group) and price, then the total.
std::vector<std::string> PurchaseLines(const std::vector<SAchatLogo>& purchases);
// The total price of the list: the whole-group items count their group price.
double PurchaseTotal(const std::vector<SAchatLogo>& purchases);

// The purchase list shown for an order by telephone (a read-only text).
class CTelephoneOrder : public FramedDialog {
 public:
  CTelephoneOrder(const std::vector<SAchatLogo>& purchases, QWidget* parent = nullptr);
  QString Text() const;

 private:
  QPlainTextEdit* text_;
};

}  // namespace pavrino::app
