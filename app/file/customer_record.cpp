/*
 * Shows, edits and prints the customer details kept with a drawing. The installed command copies
 * the record from the document into the dialog, runs it, and writes the record back only when the
 * dialog is accepted, so cancelling leaves the document untouched. Inside the dialog, the line
 * edits are found by control id, and one table ties the text edits to members of the record for
 * both loading and reading. The price and the comments go their own way, since one is a number and
 * the other needs its line ends converted. Printing works from the fields as they stand and does
 * not close the dialog.
 */
#include "app/file/customer_record.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <charconv>
#include <optional>
#include <string>

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/file/customer_record_form.h"
#include "app/file/print_commands.h"
#include "app/shell/prompt_parts.h"
#include "app/shell/qtext.h"
#include "document/doc.h"
#include "platform/gfx/dc.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

namespace ctl = customer_record_ctl;

// The labels' texts, one per field, in the order of the record.
constexpr unsigned kStrAddress = 98601, kStrCity = 98602, kStrPostcode = 98603, kStrCountry = 98604,
                   kStrEndDate = 98605, kStrDeliveryDate = 98606, kStrComments = 98607, kStrPrice = 98608,
                   kStrFax = 98609, kStrEmail = 98610, kStrTransport = 98611, kStrName = 98612,
                   kStrPhone = 98613, kStrStartDate = 98614, kStrContact = 98615, kStrTerms = 98616;
constexpr unsigned kStrOk = 90204, kStrCancel = 90205;

QString ToQ(const CString& s) { return ToQString(s); }
CString FromQ(const QString& s) { return FromQString(s); }

}  // namespace

CInfoClient::CInfoClient(QWidget* parent) : FramedDialog(parent) {
  setObjectName("CInfoClient");
  setWindowTitle(QText(customer_record_text::kCaption));
  // Registers each edit in fields_ under its control id, which is how Field() finds it later. An
  // id that SetRecord or GetRecord uses must be created here, because they use the returned
  // pointer without a null check.
  auto field = [this](int id) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    fields_[id] = e;
    return e;
  };
  // Labels and edits start as children of the dialog. A grid already installed on a group box
  // moves them into that box, while the job grid has no parent widget yet, so its rows stay with
  // the dialog.
  auto addRows = [&](QGridLayout* grid, std::initializer_list<std::pair<unsigned, int>> rows) {
    int row = 0;
    for (const auto& [label, id] : rows) {
      grid->addWidget(new QLabel(QText(label), this), row, 0);
      grid->addWidget(field(id), row, 1);
      ++row;
    }
  };

  auto* client = new QGroupBox(QText(customer_record_text::kClientGroup), this);
  auto* clientGrid = new QGridLayout(client);
  addRows(clientGrid, {{kStrName, ctl::kClientName},
                       {kStrContact, ctl::kContact},
                       {kStrPhone, ctl::kPhone},
                       {kStrFax, ctl::kFax},
                       {kStrEmail, ctl::kEmail}});
  auto* location = new QGroupBox(QText(customer_record_text::kLocationGroup), this);
  auto* locationGrid = new QGridLayout(location);
  addRows(locationGrid, {{kStrAddress, ctl::kAddress},
                         {kStrCity, ctl::kCity},
                         {kStrPostcode, ctl::kPostcode},
                         {kStrCountry, ctl::kCountry}});
  auto* job = new QGridLayout;
  addRows(job, {{kStrStartDate, ctl::kStartDate},
                {kStrEndDate, ctl::kEndDate},
                {kStrDeliveryDate, ctl::kDeliveryDate},
                {kStrTransport, ctl::kTransport},
                {kStrPrice, ctl::kPrice},
                {kStrTerms, ctl::kTerms}});

  comments_ = new QTextEdit(this);
  comments_->setObjectName(QString::number(ctl::kComments));
  comments_->setAcceptRichText(false);
  // Tab moves on to the next control, as in the line edits, instead of typing a tab into the
  // comments.
  comments_->setTabChangesFocus(true);

  print_ = new QPushButton(QText(customer_record_text::kPrint), this);
  print_->setObjectName(QString::number(ctl::kPrint));
  // An auto-default button takes over Enter when it has the focus; with this off, Enter stays with
  // OK.
  print_->setAutoDefault(false);
  connect(print_, &QPushButton::clicked, this, [this] { OnPrint(); });

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QText(kStrOk), QDialogButtonBox::AcceptRole);
  ok->setObjectName("ok");
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QText(kStrCancel), QDialogButtonBox::RejectRole);
  cancel->setObjectName("cancel");
  // The action role raises neither accepted nor rejected, so a click on Print leaves the dialog
  // open.
  buttons->addButton(print_, QDialogButtonBox::ActionRole);
  // QDialog::accept is virtual, so this reaches the override below and its price check before the
  // dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* top = new QGridLayout;
  top->addWidget(client, 0, 0);
  top->addWidget(location, 0, 1);
  top->addLayout(job, 1, 0);
  auto* commentsBox = new QVBoxLayout;
  commentsBox->addWidget(new QLabel(QText(kStrComments), this));
  commentsBox->addWidget(comments_);
  top->addLayout(commentsBox, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
}

// Covers the line edits only, price included; the comments edit is not in the map and gives null
// here.
QLineEdit* CInfoClient::Field(int id) const {
  const auto it = fields_.find(id);
  return it == fields_.end() ? nullptr : it->second;
}

namespace {

// The record's texts and the edits that show them.
constexpr std::pair<int, CString ClientInfo::*> kTextFields[] = {
    {ctl::kAddress, &ClientInfo::address},       {ctl::kCity, &ClientInfo::city},
    {ctl::kPostcode, &ClientInfo::postcode},     {ctl::kCountry, &ClientInfo::country},
    {ctl::kEndDate, &ClientInfo::endDate},       {ctl::kDeliveryDate, &ClientInfo::deliveryDate},
    {ctl::kFax, &ClientInfo::fax},               {ctl::kEmail, &ClientInfo::email},
    {ctl::kTransport, &ClientInfo::transport},   {ctl::kClientName, &ClientInfo::clientName},
    {ctl::kPhone, &ClientInfo::phone},           {ctl::kStartDate, &ClientInfo::startDate},
    {ctl::kContact, &ClientInfo::contact},       {ctl::kTerms, &ClientInfo::terms}};

}  // namespace

void CInfoClient::SetRecord(const ClientInfo& r) {
  for (const auto& [id, text] : kTextFields) Field(id)->setText(ToQ(r.*text));
  Field(ctl::kPrice)->setText(ToQ(customer_record::PriceText(r.price)));
  SetCommentsText(r.comments);
}

namespace {

// The price as a French sign maker writes it ("1 250,50 €"): the blanks
// between figures left out, the decimal comma read as the point, then the
// number the text starts with (what follows it, a currency, is not looked
// at). None when the text starts with no number.
std::optional<double> TypedPrice(const QString& typed) {
  const QString t = typed.trimmed();
  std::string text;
  for (int i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    const bool blank = c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
    // A blank is dropped only with a digit on both sides, so "1 250" becomes "1250" while the
    // blank before a currency stays and ends the number.
    if (blank && i > 0 && i + 1 < t.size() && t[i - 1].isDigit() && t[i + 1].isDigit()) continue;
    // Characters outside ASCII become '?', which can't be part of a number: "1 250,50 €" is
    // "1250,50 ?" at this point.
    text += c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?';
  }
  // from_chars reads only the point as decimal mark, whatever the locale. The comma is turned into
  // one only when it is the single comma and there is no point: "1250,50 ?" becomes "1250.50 ?"
  // and gives 1250.5.
  const std::size_t comma = text.find(',');
  if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos &&
      text.find('.') == std::string::npos)
    text[comma] = '.';
  double v = 0.0;
  const char* begin = text.c_str();
  // from_chars takes a leading minus but not a plus, so the plus is stepped over.
  if (*begin == '+') ++begin;
  const auto [end, ec] = std::from_chars(begin, text.c_str() + text.size(), v);
  // The error code also covers a number too large for a double, which counts as no number.
  if (ec != std::errc() || end == begin) return std::nullopt;
  return v;
}

}  // namespace

// Builds a fresh record from the fields. A price that is empty or holds no number comes out as 0.
ClientInfo CInfoClient::GetRecord() const {
  ClientInfo r;
  for (const auto& [id, text] : kTextFields) r.*text = FromQ(Field(id)->text());
  r.comments = GetCommentsText();
  r.price = TypedPrice(Field(ctl::kPrice)->text()).value_or(0.0);
  return r;
}

void CInfoClient::accept() {
  // A price with no number in it would be kept as 0: said instead, the
  // price selected to be typed over.
  QLineEdit* price = Field(ctl::kPrice);
  // An empty or all-blank price passes and is stored as 0; only text without a leading number
  // keeps the dialog open.
  if (!price->text().trimmed().isEmpty() && !TypedPrice(price->text())) {
    RefuseField(price, AppText(kStrEnterNumber));
    return;
  }
  FramedDialog::accept();
}

// The edit separates lines with "\n" and the record with "\r\n"; SetCommentsText does the reverse,
// so "a\r\nb" survives loading and reading back.
CString CInfoClient::GetCommentsText() const {
  CString text = FromQ(comments_->toPlainText());
  text.Replace("\n", "\r\n");
  return text;
}

void CInfoClient::SetCommentsText(const CString& text) {
  CString plain = text;
  plain.Replace("\r\n", "\n");
  comments_->setPlainText(ToQ(plain));
}

// Prints the fields as they are now, accepted or not. Returns false when no print dialog is hooked
// in, when the hook returns false, or when the printer, document or page can't be started.
bool CInfoClient::OnPrint() {
  const ClientInfo record = GetRecord();
  PrintRequest request;
  request.options.fromPage = 1;
  request.options.toPage = 1;
  if (!PrintDialogHook() || !PrintDialogHook()(this, false, request)) return false;
  // Set after the hook has run, so the name holds whatever the hook does to the request.
  request.setup.documentName = "Info client";
  CPrinterDC dc;
  if (!dc.Create(request.setup)) return false;
  if (dc.StartDoc(request.setup.documentName.c_str()) <= 0) return false;
  if (dc.StartPage() <= 0) {
    // The document is already started here, so it has to be aborted rather than just left.
    dc.AbortDoc();
    return false;
  }
  customer_record::PrintRecord(dc, record);
  dc.EndPage();
  dc.EndDoc();
  return true;
}

void DeclareCustomerRecordCommand() { Router().Declare(cmd::kCustomerRecord); }

void InstallCustomerRecordCommand(CChildFrame* child) {
  // A child without a drawing gets no handler for the command.
  if (!DrawingOf(child)) return;
  child->OnCommand(cmd::kCustomerRecord, [child] {
    // The drawing is looked up again at each run, since the handler outlives this call and holds
    // only the child.
    SDoc* doc = DrawingOf(child);
    if (!doc) return;
    CInfoClient dlg(child->window());
    dlg.SetRecord(doc->OwnFrameBlock().m_client);
    if (dlg.exec() != QDialog::Accepted) return;
    // Replaces the whole record, and the document is then marked modified even if no field was
    // changed.
    doc->OwnFrameBlock().m_client = dlg.GetRecord();
    child->Document().SetModified(true);
  });
  child->OnUpdate(cmd::kCustomerRecord, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace pavrino::app
