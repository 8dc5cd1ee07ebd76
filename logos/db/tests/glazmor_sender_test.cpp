/*
 * Checks the upload of new logo files by running SendNewLogos against two kinds of server: a map
 * in memory, which can refuse one file, and a folder reached through libcurl. A run compares the
 * local folder with ListLogo.ini as the server holds it, sends the files that are absent from it
 * or have an old date there, then uploads the updated list. The tests therefore look at the
 * result, the order of the uploads and the list left behind. Some of them run twice on one server,
 * where the second run works from the list the first one wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "logos/db/glazmor_sender.h"
#include "platform/tests/peer_paths.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace glazmor_sender_test {

namespace fs = std::filesystem;
using logos::ServerLogo;

namespace {

// Empties the folder before making it, so that files or a ListLogo.ini from an earlier run cannot
// change what counts as new. Two tests using one name would wipe each other's files.
fs::path Dir(const std::string& name) {
  const fs::path p = fs::path(PAVRINO_TEST_OUTPUT) / "sender" / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// The temporary stream closes at the end of the statement, so the file is complete before a test
// reads its date or sends it.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Names(const std::vector<CString>& v) {
  std::vector<std::string> o;
  for (const CString& s : v) o.push_back(s.str());
  return o;
}

// A server in memory that can be told to refuse one file.
class MemoryServer : public logos::LogoTransfer {
 public:
  // Absence is reported through missing while the call itself succeeds, so a first run against a
  // server without a list is not a failure.
  bool Get(const std::string& name, std::string* data, bool* missing, CString*) override {
    auto it = files.find(name);
    *missing = it == files.end();
    *data = *missing ? std::string() : it->second;
    return true;
  }
  // The refusal comes before anything is stored, so a refused name appears neither in files nor in
  // puts.
  bool Put(const std::string& name, const std::string& data, CString* error) override {
    if (name == refuse) {
      *error = "refused";
      return false;
    }
    files[name] = data;
    puts.push_back(name);
    return true;
  }
  std::map<std::string, std::string> files;
  // Upload order, which the sorted map cannot show; the tests need it to see that the list goes
  // last.
  std::vector<std::string> puts;
  std::string refuse;
};

TEST(GlazmorSender, TheListReadsBackAndADamagedOneMakesNoMoreThanItHolds) {
  const std::vector<ServerLogo> logos = {{"GZPIC1.Pic", "2024-01-02 03:04:05"}, {"a b.pic", ""}};
  const auto back = logos::ParseListLogo(logos::FormatListLogo(logos));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, "GZPIC1.Pic");
  EXPECT_EQ(back[0].date, "2024-01-02 03:04:05");
  EXPECT_EQ(back[1].name, "a b.pic");
  EXPECT_TRUE(logos::ParseListLogo("").empty());
  // NbLogo is only a claim: two billion with no entries gives nothing, 99999 with one entry gives
  // one, and -4 gives nothing although an entry follows.
  EXPECT_TRUE(logos::ParseListLogo("[ListLogo]\nNbLogo=2000000000\n").empty());
  EXPECT_EQ(logos::ParseListLogo("[ListLogo]\nNbLogo=99999\nL1Name=x.pic\nL1Date=d\n").size(), 1u);
  EXPECT_TRUE(logos::ParseListLogo("[ListLogo]\nNbLogo=-4\nL1Name=x.pic\n").empty());
}

TEST(GlazmorSender, OnlyNewAndChangedFilesAreSentThenTheList) {
  const fs::path folder = Dir("memory");
  Write(folder / "GZPIC1.Pic", "one");
  Write(folder / "GZPIC2.Pic", "two");
  Write(folder / "notes.txt", "not a pattern");
  MemoryServer server;
  // The server holds GZPIC1 with its current date and GZPIC2 with an old one.
  server.files["ListLogo.ini"] = logos::FormatListLogo(
      {{"gzpic1.pic", logos::ServerDateOf(folder / "GZPIC1.Pic")}, {"GZPIC2.Pic", "1999-01-01 00:00:00"}});
  Write(folder / "GZPIC3.Pic", "three");
  // GZPIC1 stays behind although the list spells it in lower case, so names match whatever their
  // case. GZPIC2 goes for its old date, GZPIC3 because it is not listed, and notes.txt is passed
  // over.
  auto r = logos::SendNewLogos(folder, server);
  EXPECT_TRUE(r.ok) << r.error.str();
  EXPECT_EQ(Names(r.sent), (std::vector<std::string>{"GZPIC2.Pic", "GZPIC3.Pic"}));
  EXPECT_EQ(server.puts, (std::vector<std::string>{"GZPIC2.Pic", "GZPIC3.Pic", "ListLogo.ini"}));
  EXPECT_EQ(server.files["GZPIC3.Pic"], "three");
  const auto list = logos::ParseListLogo(server.files["ListLogo.ini"]);
  ASSERT_EQ(list.size(), 3u);
  // The resent file keeps its place in the list and takes the date of the local file; without that
  // it would be sent again on the next run.
  EXPECT_EQ(list[1].date, logos::ServerDateOf(folder / "GZPIC2.Pic"));
  EXPECT_EQ(list[2].name, "GZPIC3.Pic");
  // Nothing new: nothing sent, not even the list.
  server.puts.clear();
  r = logos::SendNewLogos(folder, server);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.sent.empty());
  EXPECT_TRUE(server.puts.empty());
}

TEST(GlazmorSender, ARefusedUploadStopsAndTheListKeepsWhatWasSent) {
  const fs::path folder = Dir("refused");
  Write(folder / "A.pic", "a");
  Write(folder / "B.pic", "b");
  Write(folder / "C.pic", "c");
  MemoryServer server;
  server.refuse = "B.pic";
  const auto r = logos::SendNewLogos(folder, server);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "refused");
  // C.pic is never tried after the refusal of B.pic, yet the list is still uploaded, so the next
  // run need not send A.pic again.
  EXPECT_EQ(Names(r.sent), (std::vector<std::string>{"A.pic"}));
  const auto list = logos::ParseListLogo(server.files["ListLogo.ini"]);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "A.pic");
}

TEST(GlazmorSender, TheProgressCountsThePendingFilesAndAStopKeepsWhatWasSent) {
  const fs::path folder = Dir("stopped");
  for (const char* name : {"A.pic", "B.pic", "C.pic"}) Write(folder / name, name);
  // A is on the server already: two files to send.
  MemoryServer server;
  server.files["ListLogo.ini"] = logos::FormatListLogo({{"A.pic", logos::ServerDateOf(folder / "A.pic")}});
  struct Recorder : logos::SendProgress {
    void Starting(int n) override { events.push_back("start " + std::to_string(n)); }
    void Sending(const CString& name) override { events.push_back("sending " + name.str()); }
    void Sent(const CString& name) override { events.push_back("sent " + name.str()); }
    // A negative stopAfter never stops. With 1, the answer is no while nothing is sent and yes
    // once "sent B.pic" is recorded, which is why C.pic leaves no event at all.
    bool StopRequested() override { return stopAfter >= 0 && sent() >= stopAfter; }
    int sent() const { return static_cast<int>(std::count_if(events.begin(), events.end(),
                                                             [](const std::string& e) { return e.rfind("sent ", 0) == 0; })); }
    std::vector<std::string> events;
    int stopAfter = 1;
  } progress;
  const auto r = logos::SendNewLogos(folder, server, &progress);
  // A stop on request is not an error: ok stays true and stopped tells the two endings apart.
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(progress.events, (std::vector<std::string>{"start 2", "sending B.pic", "sent B.pic"}));
  EXPECT_EQ(server.puts, (std::vector<std::string>{"B.pic", "ListLogo.ini"}));
  EXPECT_EQ(logos::ParseListLogo(server.files["ListLogo.ini"]).size(), 2u);
  // Not stopped: the rest goes.
  progress.events.clear();
  // The events had to be cleared first, since sent() counts them.
  progress.stopAfter = -1;
  const auto rest = logos::SendNewLogos(folder, server, &progress);
  EXPECT_FALSE(rest.stopped);
  EXPECT_EQ(progress.events, (std::vector<std::string>{"start 1", "sending C.pic", "sent C.pic"}));
}

TEST(GlazmorSender, LibcurlCarriesTheFilesToAServerFolder) {
  const fs::path folder = Dir("curl_local");
  const fs::path remote = Dir("curl_remote");
  // The length of 10 (three control bytes and seven letters) is given because the text starts with
  // a zero byte, where a plain C string would end.
  Write(folder / "GZPIC1.Pic", std::string("\0\1\2pattern", 10));
  Write(folder / "GZ PIC 2.pic", "spaces");
  logos::CurlTransfer transfer(FileUrl(remote.string()));
  // The remote folder has no ListLogo.ini yet; that counts as an empty list, and both files go.
  auto r = logos::SendNewLogos(folder, transfer);
  ASSERT_TRUE(r.ok) << r.error.str();
  EXPECT_EQ(r.sent.size(), 2u);
  EXPECT_EQ(ReadAll(remote / "GZPIC1.Pic"), ReadAll(folder / "GZPIC1.Pic"));
  EXPECT_EQ(ReadAll(remote / "GZ PIC 2.pic"), "spaces");
  EXPECT_EQ(logos::ParseListLogo(ReadAll(remote / "ListLogo.ini")).size(), 2u);
  r = logos::SendNewLogos(folder, transfer);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.sent.empty());
  // An unreachable server is an error, not an empty list.
  logos::CurlTransfer nowhere("ftp://127.0.0.1:1/");
  r = logos::SendNewLogos(folder, nowhere);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.IsEmpty());
  // A host without a scheme becomes an ftp address, and the closing slash lets file names be
  // appended to it.
  EXPECT_EQ(logos::CurlTransfer("host/dir").BaseUrl(), "ftp://host/dir/");
}

}  // namespace

}  // namespace glazmor_sender_test
