/*
 * Checks which answer AfxMessageBox returns and what text it shows, with and without a message
 * service in place. With none installed, the answer follows from the button flags; a
 * ScopedMessageRecorder installs itself as the service for its scope, answers from a script and
 * keeps each message for inspection. Later tests send string ids and exceptions through the same
 * recorder to check lookup and language. The service, the string language and the table folder are
 * shared by the tests, so each test sets what it needs and resets it at the end.
 */
#include "platform/message.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/exceptions.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace message_test {

namespace {

// The button flags passed in and the button id expected back. The default button decides: plain
// MB_YESNO gives IDYES, while MB_DEFBUTTON2 moves the answer to the second button, IDNO.
// MB_RETRYCANCEL is the exception, answering IDCANCEL although Retry comes first.
struct DefaultCase {
  UINT type;
  int answer;
};

TEST(MessageService, HeadlessDefaultAnswersWithoutService) {
  // A recorder still installed would answer in place of the default, so the table means nothing
  // unless this holds.
  ASSERT_EQ(GetMessageService(), nullptr);
  const DefaultCase cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONWARNING, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_RETRYCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDABORT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(AfxMessageBox("anything", c.type), c.answer);
  }
}

TEST(MessageService, RecorderCapturesTextTypeAndAnswersFromScript) {
  {
    // Scripted answers are used up in order, one per box: IDNO for the first, IDCANCEL for the
    // second.
    ScopedMessageRecorder rec{IDNO, IDCANCEL};
    EXPECT_EQ(GetMessageService(), &rec);
    EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AfxMessageBox(CString("Really?"), MB_OKCANCEL), IDCANCEL);
    // script used up: the default answer
    EXPECT_EQ(AfxMessageBox("Done", MB_OK), IDOK);
    EXPECT_EQ(AfxMessageBox("Erase?", MB_YESNO), IDYES);
    // An answer added after the script ran out serves the next box, so the same MB_YESNO question
    // now gives IDNO instead of the default IDYES.
    rec.Answer(IDNO);
    EXPECT_EQ(AfxMessageBox("Erase again?", MB_YESNO), IDNO);
    ASSERT_EQ(rec.Count(), 5u);
    EXPECT_EQ(rec.Messages()[0].text, "Save changes?");
    EXPECT_EQ(rec.Messages()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(rec.Messages()[0].answer, IDNO);
    EXPECT_EQ(rec.Messages()[0].caption, GetMessageCaption());
    EXPECT_EQ(rec.Messages()[1].text, "Really?");
    // Default answers are recorded like scripted ones.
    EXPECT_EQ(rec.Messages()[3].answer, IDYES);
    EXPECT_EQ(rec.Last().text, "Erase again?");
  }
  EXPECT_EQ(GetMessageService(), nullptr);  // restored
}

TEST(MessageService, RecordersNestAndRestoreTheOuterOne) {
  ScopedMessageRecorder outer;
  {
    ScopedMessageRecorder inner;
    AfxMessageBox("inner");
    EXPECT_EQ(inner.Count(), 1u);
  }
  AfxMessageBox("outer");
  // A count of one also shows that the inner recorder's message was not passed on to the outer
  // one.
  ASSERT_EQ(outer.Count(), 1u);
  EXPECT_EQ(outer.Last().text, "outer");
}

TEST(MessageService, StringIdMessagesAreLookedUp) {
  const auto dir = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "message_strings";
  std::filesystem::create_directories(dir);
  {
    // Each stream is a temporary, closed at the end of its statement, so the tables are complete
    // on disk before the folder is set.
    std::ofstream(dir / "t.fr.tsv") << "900001\tFichier non compatible\n";
    std::ofstream(dir / "t.en.tsv") << "900001\tFile not compatible\n900002\tOnly English\n";
  }
  SetStringTableFolder(dir);
  SetStringLanguage("fr");
  ScopedMessageRecorder rec;
  // The unsigned suffix makes the argument a string id. With French chosen, 900001 is found in the
  // French table, 900002 falls back to the English one, and 900003 is in neither.
  AfxMessageBox(900001u, MB_OK);
  AfxMessageBox(900002u, MB_OK);
  AfxMessageBox(900003u, MB_OK);
  // Reset before the assertions, since a failing ASSERT_EQ leaves the test at once and the
  // settings would reach later tests.
  SetStringLanguage("");
  SetStringTableFolder({});
  ASSERT_EQ(rec.Count(), 3u);
  EXPECT_EQ(rec.Messages()[0].text, "Fichier non compatible");
  EXPECT_EQ(rec.Messages()[1].text, "Only English");
  EXPECT_EQ(rec.Messages()[2].text, "Message 900003");  // a missing id still says something
}

TEST(MessageService, ExceptionsReportTheirTextThroughTheService) {
  SetStringLanguage("en");
  ScopedMessageRecorder rec;
  CArchiveException e(CArchiveException::badClass, "doc.ovn");
  e.ReportError();
  ASSERT_EQ(rec.Count(), 1u);
  EXPECT_NE(rec.Last().text.Find("doc.ovn"), -1);
  EXPECT_NE(rec.Last().text.Find("unknown object type"), -1);
  // Too small for the message on purpose: nine characters and the terminating null fit, and the
  // call still returns true.
  char buf[10];
  EXPECT_TRUE(e.GetErrorMessage(buf, sizeof buf));
  EXPECT_EQ(std::string(buf), std::string(e.what()).substr(0, 9));
  SetStringLanguage("");
}

// A file that cannot be opened or read is told in the program's language
// (a French user importing a locked file read "File error with ...: access
// denied."); the English text stays for the error log.
TEST(MessageService, FileAndArchiveErrorsSpeakTheProgramsLanguage) {
  // The expected texts for one language: with a file name, with an archive name, and with no name
  // at all. The French accents are single bytes (E8, E9), not UTF-8 pairs, because str() is
  // compared byte for byte.
  struct Case {
    const char* language;
    const char* file;
    const char* archive;
    const char* bare;
  } cases[] = {
      {"fr", "Erreur avec le fichier Enseigne.dxf : acc\xE8s refus\xE9.",
       "Erreur dans le contenu du fichier Enseigne.ovn : fin de fichier inattendue.",
       "Erreur de fichier : fichier introuvable."},
      {"en", "File error with Enseigne.dxf: access denied.", "Archive error in Enseigne.ovn: unexpected end of file.",
       "File error: file not found."},
  };
  for (const Case& c : cases) {
    SetStringLanguage(c.language);
    EXPECT_EQ(CFileException(CFileException::accessDenied, 13, "Enseigne.dxf").GetErrorMessage().str(), c.file);
    EXPECT_EQ(CArchiveException(CArchiveException::endOfFile, "Enseigne.ovn").GetErrorMessage().str(), c.archive);
    EXPECT_EQ(CFileException(CFileException::fileNotFound).GetErrorMessage().str(), c.bare);
    // The error log keeps the English.
    EXPECT_STREQ(CFileException(CFileException::accessDenied, 13, "Enseigne.dxf").what(),
                 "File error with Enseigne.dxf: access denied.");
    // A fresh recorder for each language, so the count starts from zero.
    ScopedMessageRecorder rec;
    CException().ReportError();
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().text.str(), std::string(c.language) == "fr" ? "Une erreur inattendue s'est produite."
                                                                    : "An unexpected error occurred.");
  }
  SetStringLanguage("");
  EXPECT_STREQ(CFileException::CauseName(CFileException::accessDenied), "access denied");
}

}  // namespace

}  // namespace message_test
