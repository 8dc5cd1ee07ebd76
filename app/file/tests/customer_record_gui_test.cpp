// File > "Fiche client": the customer record of a drawing edited in its
// dialog, kept in the drawing's file, and printed as a one-page form.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/file/customer_record.h"
#include "app/file/customer_record_form.h"
#include "app/file/print_commands.h"
#include "app/testing/drawing_window.h"
#include "platform/message.h"
#include "platform/strings.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;
namespace ctl = customer_record_ctl;

namespace {

// Key presses that carry the characters, accented ones too.
void KeyText(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    // The key code is 0, so the field can take the character from the event's text alone; an
    // accented letter then needs no key of its own.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

void Type(CInfoClient* dlg, int id, const QString& text) {
  QLineEdit* e = dlg->Field(id);
  ASSERT_NE(e, nullptr) << id;
  // With the old text selected, the first character typed replaces it instead of being added to
  // it.
  e->selectAll();
  KeyText(e, text);
}

void Click(CInfoClient* dlg, const char* name) {
  auto* b = dlg->findChild<QPushButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
}

ClientInfo& Record(DrawingWindow& d) { return d.doc->OwnFrameBlock().m_client; }

// The text Ghostscript finds on the pages of a PDF, one string a line, with
// runs of blanks made one.
std::vector<std::string> PdfLines(const fs::path& pdf) {
  const fs::path txt = pdf.parent_path() / "form.txt";
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                  QString::fromStdString("-sOutputFile=" + txt.string()), QString::fromStdString(pdf.string())});
  EXPECT_TRUE(gs.waitForFinished(60000));
  std::ifstream in(txt);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Blank lines are dropped and blanks trimmed here, so a text compared with the result must go
    // through Simplified first.
    QString s = QString::fromUtf8(line).simplified();
    if (!s.isEmpty()) lines.push_back(s.toStdString());
  }
  return lines;
}

std::string Simplified(const CString& s) { return QString::fromStdString(s.ToUtf8()).simplified().toStdString(); }

}  // namespace

TEST(CustomerRecord, OkKeepsTheEditThroughSaveAndReopenAndCancelChangesNothing) {
  DrawingWindow d("customer_record");
  // Cleared so that the modified state found after OK can come from the edit alone.
  d.doc->SetModified(FALSE);
  const CString startDate = Record(d).startDate;
  EXPECT_FALSE(startDate.IsEmpty());
  QString shownDelivery, shownPrice;
  // Set up before Choose, which opens the dialog it works on. The values shown are copied out and
  // checked once the dialog has closed.
  WhenModal<CInfoClient>([&](CInfoClient* dlg) {
    shownDelivery = dlg->Field(ctl::kDeliveryDate)->text();
    shownPrice = dlg->Field(ctl::kPrice)->text();
    Type(dlg, ctl::kClientName, QString::fromUtf8("Boulangerie Mart\xC3\xA9l"));
    Type(dlg, ctl::kPrice, "12.3456789");
    QTest::keyClicks(dlg->CommentsBox(), "A");
    QTest::keyClick(dlg->CommentsBox(), Qt::Key_Return);
    QTest::keyClicks(dlg->CommentsBox(), "B");
    Click(dlg, "ok");
  });
  d.Choose(cmd::kCustomerRecord);
  EXPECT_EQ(shownDelivery, "00-00-0000");
  EXPECT_EQ(shownPrice, "0.000000");
  EXPECT_TRUE(d.doc->IsModified());
  // The two UTF-8 bytes C3 A9 that were typed are the single byte E9 in the record.
  EXPECT_EQ(Record(d).clientName, CString("Boulangerie Mart\xE9l"));

  {
    ScopedMessageRecorder yes({IDYES});  // a drawing without elements is saved all the same
    d.SaveAndReopen("record.ovn");
  }
  // A copy, since Record returns a reference into the drawing: it is the state that the cancelled
  // edit below is compared with.
  const ClientInfo reopened = Record(d);
  EXPECT_EQ(reopened.clientName, CString("Boulangerie Mart\xE9l"));
  EXPECT_DOUBLE_EQ(reopened.price, 12.345679);  // six decimals through the file
  // The Return key typed between A and B is kept as a carriage return and a line feed.
  EXPECT_EQ(reopened.comments, CString("A\r\nB"));
  EXPECT_EQ(reopened.startDate, startDate);
  EXPECT_FALSE(d.doc->IsModified());

  // Cancel: whatever was typed, the record and the modified state stay.
  WhenModal<CInfoClient>([&](CInfoClient* dlg) {
    shownPrice = dlg->Field(ctl::kPrice)->text();
    Type(dlg, ctl::kClientName, "Autre");
    Type(dlg, ctl::kPrice, "99");
    Click(dlg, "cancel");
  });
  d.Choose(cmd::kCustomerRecord);
  EXPECT_EQ(shownPrice, "12.345679");
  EXPECT_EQ(Record(d), reopened);
  EXPECT_FALSE(d.doc->IsModified());
}

// The Print button of the dialog prints the form as typed, its labels in the
// program's language.
TEST(CustomerRecord, PrintButtonPrintsTheFormInReadingOrder) {
  struct Case {
    const char* language;
    std::string nameLine, priceLine;
  };
  const Case cases[] = {
      {"fr", "| Nom du client: Garage Nord Correspondant : Lucie |", "| Prix : 250.000000 $ |"},
      {"en", "| Customer name: Garage Nord Contact: Lucie |", "| Price: 250.000000 $ |"},
  };
  FrenchAfter restore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    DrawingWindow d((std::string("customer_record_print_") + c.language).c_str());
    const fs::path pdf = d.box.dir / "record.pdf";
    // The hook is one static object shared by the whole program, so the chooser found here is put
    // back before the ASSERT on the file can leave the test.
    PrintChooser saved = PrintDialogHook();
    int asked = 0;
    // Stands in for the print window: it fills in the file, resolution and paper, and returning
    // true lets the print go on. The request must already ask for page 1 alone.
    PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
      ++asked;
      EXPECT_EQ(request.options.fromPage, 1);
      EXPECT_EQ(request.options.toPage, 1);
      request.setup.pdfFile = pdf.string();
      request.setup.dpi = 150;
      // Letter paper, 8.5 x 11 inches at 25.4 mm each.
      request.setup.paperWidthMm = 215.9;
      request.setup.paperHeightMm = 279.4;
      return true;
    };
    ClientInfo printed;
    WhenModal<CInfoClient>([&](CInfoClient* dlg) {
      Type(dlg, ctl::kClientName, "Garage Nord");
      Type(dlg, ctl::kContact, "Lucie");
      Type(dlg, ctl::kPrice, "250");
      Type(dlg, ctl::kCity, "Lyon");
      QTest::keyClicks(dlg->CommentsBox(), "Lettrage vitrine");
      QTest::keyClick(dlg->CommentsBox(), Qt::Key_Return);
      QTest::keyClicks(dlg->CommentsBox(), "Pose lundi");
      Click(dlg, "3484");  // the fields as typed, not yet taken
      // Read after printing and before Cancel, while the dialog still holds the typed fields; the
      // expected lines are built from this copy.
      printed = dlg->GetRecord();
      Click(dlg, "cancel");
    });
    d.Choose(cmd::kCustomerRecord);
    PrintDialogHook() = saved;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Record(d).clientName, CString(""));  // printing takes nothing into the drawing
    ASSERT_TRUE(fs::exists(pdf));

    std::vector<std::string> expected;
    for (const auto& line : customer_record::FormLines(printed)) expected.push_back(Simplified(line.text));
    // The whole lists are compared, so a line missing, added or out of order fails. As both sides
    // depend on FormLines, the literal lines below check the wording and language separately.
    EXPECT_EQ(PdfLines(pdf), expected);
    EXPECT_EQ(expected[1], c.nameLine);
    EXPECT_EQ(expected[2], c.priceLine);
    EXPECT_EQ(expected.back(), "Pose lundi");
  }
}

TEST(CustomerRecordForm, LinesAreFramedCutAndPlaced) {
  SetStringLanguage("fr");
  ClientInfo r;
  r.clientName = "Nom";
  r.contact = "Contact";
  // Longer than a whole line of the form, to force the cut checked at index 5.
  r.email = CString('e', 80);
  r.comments = "A\r\nB";
  const auto lines = customer_record::FormLines(r);
  // Indexes 0 to 15 are the form and the comments heading; the two comment lines make 18.
  ASSERT_EQ(lines.size(), 18u);
  struct Case {
    std::size_t index;
    int y;
    std::string text;
  };
  // The first half of the row is padded to 38 characters before the contact follows; the whole is
  // then padded to 71 and closed by a bar, 72 in all, as wide as the rules.
  const std::string nameField = customer_record::PadText("| Nom du client: Nom", 38).GetString();
  // The rows checked from index 1 stand 50 apart: index 3 is at 60 + 2 * 50 = 160. The lower rule
  // at 740 is 30 further than that step would put it, and the lines after it go on by 50. In the
  // email row the label takes 10 characters, so 61 of the 80 letters fit before the closing bar.
  const Case cases[] = {
      {0, 0, std::string(72, '-')},
      {1, 60, customer_record::PadText(CString((nameField + " Correspondant : Contact").c_str()), 71).GetString() + std::string("|")},
      {3, 160, "|" + std::string(70, ' ') + "|"},
      {5, 260, ("| EMail : " + std::string(80, 'e')).substr(0, 71) + "|"},
      {14, 740, std::string(72, '-')},
      {15, 790, "Commentaires : "},
      {16, 840, "A"},
      {17, 890, "B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines[c.index].y, c.y) << c.index;
    EXPECT_EQ(std::string(lines[c.index].text.GetString()), c.text) << c.index;
  }
  // The heading at index 15 is still black; the dark red begins with the customer's own comment
  // text.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(lines[i].color, RGB(0, 0, 0)) << i;
  EXPECT_EQ(lines[16].color, RGB(128, 0, 0));

  struct Fit {
    const char* text;
    int n;
    const char* half;
    const char* truncated;
  };
  // FitHalfWidth gives exactly n / 2 characters, cut or padded: "ab" with 8 becomes four.
  // TruncateText leaves a text of up to n characters alone, but cuts a longer one to n - 1: nine
  // letters with 8 become seven.
  const Fit fits[] = {{"abcdef", 6, "abc", "abcdef"}, {"ab", 8, "ab  ", "ab"}, {"abcdefghi", 8, "abcd", "abcdefg"}};
  for (const Fit& f : fits) {
    EXPECT_EQ(std::string(customer_record::FitHalfWidth(f.text, f.n).GetString()), f.half) << f.text;
    EXPECT_EQ(std::string(customer_record::TruncateText(f.text, f.n).GetString()), f.truncated) << f.text;
  }
  // A comment line without a carriage return keeps its last letter.
  r.comments = "AB\nC";
  // A lone line feed separates lines as well, so the count stays 18.
  const auto bare = customer_record::FormLines(r);
  ASSERT_EQ(bare.size(), 18u);
  EXPECT_EQ(std::string(bare[16].text.GetString()), "AB");
}
