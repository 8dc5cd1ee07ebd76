/*
 * Asks how a purchase list is to be ordered and turns the list into text for an order by
 * telephone. The list passes through PurchaseLines, which formats each item and ends with the sum
 * from PurchaseTotal, and CTelephoneOrder shows these lines unchanged. Both functions choose
 * between logo price and group price by the same flag, so that choice must stay alike in both or
 * the total no longer fits the lines above it.
 */
#include "app/logos/logo_order.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>


#include "app/logos/logo_window_util.h"
#include "app/shell/texts.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrModeCaption = 96900;
constexpr unsigned kStrModeQuestion = 96901;
constexpr unsigned kStrByInternet = 96902;
constexpr unsigned kStrByTelephone = 96903;
constexpr unsigned kStrTelephoneCaption = 96904;
constexpr unsigned kStrWholeGroup = 96905;
constexpr unsigned kStrTotal = 96906;

}  // namespace

CModeAchat::CModeAchat(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrModeCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QText(kStrModeQuestion), this));
  internet_ = new QRadioButton(QText(kStrByInternet), this);
  telephone_ = new QRadioButton(QText(kStrByTelephone), this);
  // The two buttons share a parent, so Qt keeps them exclusive and one stays checked from here on.
  internet_->setChecked(true);
  layout->addWidget(internet_);
  layout->addWidget(telephone_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CModeAchat::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CModeAchat::reject);
}

// The mode is stored only on OK. After Cancel it still holds its earlier value, at first 1, so the
// caller has to look at the dialog's result before using it.
void CModeAchat::accept() {
  mode_ = telephone_->isChecked() ? 2 : 1;
  FramedDialog::accept();
}

// A whole group at 40 plus a single logo at 5 gives 45, whatever logo price the group item also
// carries. An empty list gives 0.
double PurchaseTotal(const std::vector<SAchatLogo>& purchases) {
  double total = 0.0;
  for (const SAchatLogo& p : purchases) total += p.m_wholeGroup ? p.m_groupPrice : p.m_logoPrice;
  return total;
}

std::vector<std::string> PurchaseLines(const std::vector<SAchatLogo>& purchases) {
  std::vector<std::string> lines;
  for (const SAchatLogo& p : purchases) {
    // Path and reference are held in Windows-1252 and converted here, because the finished lines
    // are read as UTF-8.
    const std::string file = FromWindows1252(logowin::FileNamePart(p.m_groupPath).str());
    const std::string reference = FromWindows1252(p.m_reference.str());
    const std::string what = p.m_wholeGroup ? AppText(kStrWholeGroup) : std::to_string(p.m_logo);
    const double price = p.m_wholeGroup ? p.m_groupPrice : p.m_logoPrice;
    lines.push_back(reference + "\t" + file + "\t" + what + "\t" + logowin::PriceText(price).toStdString());
  }
  // This line has two columns where the items have four, and it is present even for an empty list.
  lines.push_back(AppText(kStrTotal) + "\t" + logowin::PriceText(PurchaseTotal(purchases)).toStdString());
  return lines;
}

CTelephoneOrder::CTelephoneOrder(const std::vector<SAchatLogo>& purchases, QWidget* parent)
    : FramedDialog(parent) {
  setWindowTitle(QText(kStrTelephoneCaption));
  auto* layout = new QVBoxLayout(this);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  QString all;
  for (const std::string& line : PurchaseLines(purchases)) all += QString::fromStdString(line) + "\n";
  text_->setPlainText(all);
  layout->addWidget(text_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CTelephoneOrder::accept);
  resize(480, 320);
}

QString CTelephoneOrder::Text() const { return text_->toPlainText(); }

}  // namespace pavrino::app
