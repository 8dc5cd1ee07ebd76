/*
 * Exercises the file layer: CFile, CMemFile, CStdioFile, CFileFind, the wildcard and
 * case-insensitive lookups, and the functions that replace or create a target whole. A test that
 * touches the disk first gets an empty folder from Scratch, often prepares files with Touch, and
 * then calls the code under test. Results on disk are mostly compared through Slurp, which reads
 * with the standard streams and so does not rely on the classes being tested. Counting the entries
 * of the folder afterwards shows whether a temporary file was left behind.
 */
#include "platform/file.h"
#include "platform/atomic_write.h"
#include "platform/tests/fsync_count.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace file_test {

namespace fs = std::filesystem;

namespace {

// Leftovers of an earlier run are deleted first, so the counts of folder entries start from
// nothing. A name belongs to one test: a second call with it would wipe the files of the first.
fs::path Scratch(const char* name) {
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "file" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void Touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p, std::ios::binary) << text; }

// A missing file reads as an empty string, so a comparison with "" would not prove that the file
// exists.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CFileTest, ReadWriteSeekLength) {
  const fs::path dir = Scratch("rw");
  const fs::path p = dir / "a.bin";
  {
    CFile f(p, CFile::modeCreate | CFile::modeReadWrite);
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(f.GetPosition(), 11u);
    EXPECT_EQ(f.Seek(6, CFile::begin), 6u);
    // Read adds no terminator; the zeroed buffer supplies the one EXPECT_STREQ needs after the
    // five bytes.
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 16), 5u);  // fewer at the end
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Read(buf, 4), 0u);
    // Five back from the end at 11 is 6, so WORLD replaces world in place; cutting to 5 then
    // leaves "hello", which is checked below.
    EXPECT_EQ(f.Seek(-5, CFile::end), 6u);
    f.Write("WORLD", 5);
    f.SetLength(5);
    EXPECT_EQ(f.GetFileName(), "a.bin");
    EXPECT_EQ(f.GetFileTitle(), "a");
    f.Close();
    EXPECT_FALSE(f.IsOpen());
  }
  EXPECT_EQ(Slurp(p), "hello");
  {
    // modeNoTruncate keeps the old contents although modeCreate is set. A newly opened file is
    // positioned at 0, so without SeekToEnd the '!' would replace the 'h'.
    CFile f(p, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    f.SeekToEnd();
    f.Write("!", 1);
  }
  EXPECT_EQ(Slurp(p), "hello!");
}

struct OpenFailure {
  const char* what;
  fs::path path;
  UINT flags;
  int cause;
};

// Both ways of opening must agree on the cause: Open returns FALSE and fills the exception object
// passed in, the constructor throws.
TEST(CFileTest, OpenFailuresNameTheirCause) {
  const fs::path dir = Scratch("fail");
  Touch(dir / "plain");
  const OpenFailure cases[] = {
      {"missing file", dir / "none.bin", CFile::modeRead, CFileException::fileNotFound},
      {"missing folder", dir / "no" / "x.bin", CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
      {"a folder", dir, CFile::modeRead, CFileException::accessDenied},
      {"file used as folder", dir / "plain" / "x", CFile::modeRead, CFileException::badPath},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(c.path, c.flags, &e));
    EXPECT_EQ(e.m_cause, c.cause);
    try {
      CFile g(c.path, c.flags);
      // Unlike FAIL, ADD_FAILURE does not leave the test, so the remaining rows still run.
      ADD_FAILURE() << "opened";
    } catch (const CFileException& ex) {
      EXPECT_EQ(ex.m_cause, c.cause);
      EXPECT_NE(std::string(ex.what()).find(c.path.filename().string()), std::string::npos);
    }
  }
}

TEST(CFileTest, Windows1252NamesBecomeUtf8OnDisk) {
  const fs::path dir = Scratch("names");
  const CString name = CStringFromPath(dir) + "/caf\xE9.txt";
  {
    CFile f(name, CFile::modeCreate | CFile::modeWrite);
    f.Write("1", 1);
  }
  EXPECT_TRUE(fs::exists(dir / "caf\xC3\xA9.txt"));
  CFileStatus st;
  ASSERT_TRUE(CFile::GetStatus(name, st));
  EXPECT_EQ(st.m_size, 1u);
  EXPECT_EQ(st.m_attribute & CFile::directory, 0);
  st.m_attribute = CFile::readOnly;
  CFile::SetStatus(name, st);
  ASSERT_TRUE(CFile::GetStatus(name, st));
  EXPECT_NE(st.m_attribute & CFile::readOnly, 0);
  st.m_attribute = 0;
  CFile::SetStatus(name, st);
  CFile::Rename(name, CStringFromPath(dir / "b.txt"));
  CFile::Remove(CStringFromPath(dir / "b.txt"));
  EXPECT_FALSE(fs::exists(dir / "b.txt"));
  EXPECT_THROW(CFile::Remove(CStringFromPath(dir / "b.txt")), CFileException);
}

TEST(CMemFileTest, GrowsAndSeeks) {
  CMemFile m;
  m.Write("abc", 3);
  // Position 5 lies past the end at 3. The write there fills bytes 3 and 4 with zeros and makes
  // the length 6.
  m.Seek(5, CFile::begin);
  m.Write("z", 1);
  EXPECT_EQ(m.GetLength(), 6u);
  EXPECT_EQ(m.Data(), (std::vector<BYTE>{'a', 'b', 'c', 0, 0, 'z'}));
  m.SeekToBegin();
  char buf[4];
  EXPECT_EQ(m.Read(buf, 4), 4u);
  EXPECT_EQ(m.Read(buf, 4), 2u);
  EXPECT_THROW(m.Seek(-1, CFile::begin), CFileException);
  const auto data = m.Detach();
  EXPECT_EQ(data.size(), 6u);
  EXPECT_EQ(m.GetLength(), 0u);
}

struct WildCase {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(CFileFindTest, WildcardTable) {
  // In the manner of DOS, ".*" also matches a name with no dot, as in "noext" and "name". A '*'
  // may take nothing, a '?' needs one character. For "*a*b" and "xxaxxbc" the 'b' is found, but
  // the 'c' left over makes it a miss.
  const WildCase cases[] = {
      {"*.vlm", "arial.vlm", true},   {"*.vlm", "ARIAL.VLM", true},  {"*.vlm", "arial.vlmx", false},
      {"*.*", "noext", true},         {"a?c", "abc", true},          {"a?c", "ac", false},
      {"*a*b", "xxaxxb", true},       {"*a*b", "xxaxxbc", false},    {"name.*", "name", true},
      {"name.*", "name.txt", true},   {"*", "", true},               {"x*", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match);
  }
}

TEST(CFileFindTest, FindsMatchesInNameOrderWithTheFrameworkLoop) {
  const fs::path dir = Scratch("find");
  Touch(dir / "b.vlm", "12");
  Touch(dir / "A.VLM");
  Touch(dir / "c.txt");
  fs::create_directories(dir / "sub.vlm");
  CFileFind ff;
  std::vector<std::string> names;
  std::vector<bool> dirs;
  // FindFile tells whether there is a first match, but FindNextFile must be called before its name
  // can be read; what that returns says whether another follows. So the body still handles the
  // current match when more has become FALSE, and the last one is not lost.
  BOOL more = ff.FindFile(dir / "*.vlm");
  while (more) {
    more = ff.FindNextFile();
    names.push_back(ff.GetFileName().str());
    dirs.push_back(ff.IsDirectory() != FALSE);
    if (names.back() == "b.vlm") {
      EXPECT_EQ(ff.GetLength(), 2u);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A.VLM", "b.vlm", "sub.vlm"}));
  EXPECT_EQ(dirs, (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(ff.FindFile(dir / "*.none"));
  EXPECT_FALSE(ff.FindFile(dir / "missing" / "*.*"));
}

TEST(CaseInsensitiveLookup, FindsEachComponentWhateverItsCase) {
  const fs::path dir = Scratch("nocase");
  fs::create_directories(dir / "Palette");
  Touch(dir / "Palette" / "Couleurs.PAL");
  // The result carries the spelling found on disk, not the one asked for, and the folder is
  // corrected as well as the file.
  EXPECT_EQ(FindPathNoCase(dir / "palette" / "couleurs.pal"), dir / "Palette" / "Couleurs.PAL");
  EXPECT_EQ(FindPathNoCase(dir / "Palette" / "Couleurs.PAL"), dir / "Palette" / "Couleurs.PAL");
  EXPECT_EQ(FindPathNoCase(dir / "PALETTE"), dir / "Palette");
  EXPECT_FALSE(FindPathNoCase(dir / "palette" / "other.pal").has_value());
  EXPECT_FALSE(FindPathNoCase(dir / "nothing" / "couleurs.pal").has_value());
}

TEST(AtomicWrite, TargetChangesOnlyOnSuccess) {
  const fs::path dir = Scratch("atomic");
  const fs::path target = dir / "doc.ovn";
  Touch(target, "old contents");
  ::chmod(target.c_str(), 0640);
  // A failing writer leaves the old file and no temporary behind.
  EXPECT_THROW(WriteFileAtomically(target,
                                   [](CFile& f) {
                                     // Some bytes are already written when the exception comes, so
                                     // writing straight into the target would have spoilt it.
                                     f.Write("partial", 7);
                                     throw CArchiveException(CArchiveException::genericException);
                                   }),
               CArchiveException);
  EXPECT_EQ(Slurp(target), "old contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  WriteFileAtomically(target, [](CFile& f) { f.Write("new", 3); });
  EXPECT_EQ(Slurp(target), "new");
  // The replacement has to take over the mode of the old file. With the common umask of 022 a
  // newly made file would have 0644, so the 0640 set above shows the difference.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // A fresh target is created too.
  WriteFileAtomically(dir / "fresh.bin", [](CFile& f) { f.Write("1", 1); });
  EXPECT_EQ(Slurp(dir / "fresh.bin"), "1");
  // A folder that does not exist: the error comes before anything is written.
  EXPECT_THROW(WriteFileAtomically(dir / "none" / "x", [](CFile&) {}), CFileException);
}

// A target that is a symbolic link (a drawing kept on a shared folder and
// linked from the user's own): the file it points at is replaced, in its
// own folder, and the link stays a link. A link to a file not yet there
// makes that file.
TEST(AtomicWrite, ALinkedTargetReplacesTheFileItPointsAt) {
  const fs::path dir = Scratch("atomic_link");
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "mine");
  Touch(dir / "shared" / "sign.ovn", "old drawing");
  struct Case {
    const char* link;
    fs::path pointsAt;  // as the link holds it
    fs::path real;
  };
  // A relative link is resolved from the folder that holds it: "../shared/sign.ovn" in mine means
  // shared/sign.ovn, whatever the current directory of the program.
  const Case cases[] = {
      {"absolute.ovn", dir / "shared" / "sign.ovn", dir / "shared" / "sign.ovn"},
      {"relative.ovn", fs::path("..") / "shared" / "sign.ovn", dir / "shared" / "sign.ovn"},
      {"dangling.ovn", fs::path("..") / "shared" / "new.ovn", dir / "shared" / "new.ovn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const fs::path link = dir / "mine" / c.link;
    fs::create_symlink(c.pointsAt, link);
    // The link's name is part of the bytes. Two rows write the same sign.ovn, so equal bytes would
    // let the second pass on what the first left.
    const std::string bytes = std::string("drawing saved through ") + c.link;
    WriteBytesAtomically(link, bytes.data(), bytes.size());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.pointsAt);
    EXPECT_EQ(Slurp(c.real), bytes);
    // Nothing left beside the link nor beside the file.
    for (const fs::path& folder : {dir / "mine", dir / "shared"})
      for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// A block of bytes: the old file replaced by the whole block, an empty block
// leaving an empty file, and no temporary left either way.
TEST(AtomicWrite, BytesReplaceTheTargetWhole) {
  const fs::path dir = Scratch("atomic_bytes");
  const fs::path target = dir / "picture.png";
  Touch(target, "an older and longer picture");
  // The explicit length of 10 keeps the two zero bytes at the end, which a C string would drop.
  const std::string bytes("\x89PNG\r\n\x1a\n\0\0", 10);
  WriteBytesAtomically(target, bytes.data(), bytes.size());
  EXPECT_EQ(Slurp(target), bytes);
  WriteBytesAtomically(target, nullptr, 0);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_THROW(WriteBytesAtomically(dir / "none" / "x", bytes.data(), bytes.size()), CFileException);
}

// The writer waits for the disk (the file, then its folder once renamed)
// unless told not to; either way the target is replaced whole, and a failed
// write leaves it as it was with no temporary beside it.
TEST(AtomicWrite, WaitsForTheDiskUnlessToldNot) {
  struct Case {
    const char* name;
    SyncToDisk sync;
    int fsyncs;  // for one write
  };
  const Case cases[] = {{"synced", SyncToDisk::kYes, 2}, {"not_synced", SyncToDisk::kNo, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Scratch((std::string("atomic_sync_") + c.name).c_str());
    const fs::path target = dir / "picture.px";
    Touch(target, "an older and longer picture");
    ::chmod(target.c_str(), 0640);
    // The count runs on through the whole row and is not reset: when synced it is 2 after the
    // first write, 4 after the second, and still 4 after the two failures.
    fsync_count::Watch watch(dir);
    WriteBytesAtomically(target, "new bytes", 9, c.sync);
    EXPECT_EQ(Slurp(target), "new bytes");
    EXPECT_EQ(watch.Count(), c.fsyncs);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteFileAtomically(target, [](CFile& f) { f.Write("by the writer", 13); }, c.sync);
    EXPECT_EQ(Slurp(target), "by the writer");
    EXPECT_EQ(watch.Count(), 2 * c.fsyncs);
    EXPECT_THROW(WriteFileAtomically(
                     target,
                     [](CFile& f) {
                       f.Write("partial", 7);
                       throw CArchiveException(CArchiveException::genericException);
                     },
                     c.sync),
                 CArchiveException);
    EXPECT_EQ(Slurp(target), "by the writer");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_THROW(WriteBytesAtomically(dir / "none" / "x", "1", 1, c.sync), CFileException);
    EXPECT_EQ(watch.Count(), 2 * c.fsyncs);  // nothing waited for after a failure
  }
}

// A copy to a new file: made once, never over a file already there, and no
// temporary left beside it.
TEST(AtomicWrite, CopyToNewFileNeverReplaces) {
  const fs::path dir = Scratch("copy_new");
  Touch(dir / "a.vlm", "font a");
  Touch(dir / "b.vlm", "font b");
  EXPECT_TRUE(CopyToNewFile(dir / "a.vlm", dir / "c.vlm"));
  EXPECT_EQ(Slurp(dir / "c.vlm"), "font a");
  // A refusal is told by a false result, not by an exception as with the writers above.
  EXPECT_FALSE(CopyToNewFile(dir / "b.vlm", dir / "c.vlm"));
  EXPECT_EQ(Slurp(dir / "c.vlm"), "font a");
  EXPECT_FALSE(CopyToNewFile(dir / "gone.vlm", dir / "d.vlm"));
  EXPECT_FALSE(CopyToNewFile(dir, dir / "d.vlm"));  // a folder is no file
  EXPECT_FALSE(CopyToNewFile(dir / "a.vlm", dir / "none" / "d.vlm"));  // nowhere to write
  EXPECT_FALSE(fs::exists(dir / "d.vlm"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
  // Copied over it on purpose, it is replaced whole.
  EXPECT_TRUE(CopyFileAtomically(dir / "b.vlm", dir / "c.vlm"));
  EXPECT_EQ(Slurp(dir / "c.vlm"), "font b");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

}  // namespace

namespace {

struct LineCase {
  const char* what;
  std::string disk;
  // Added to modeRead; 0 names no type and reads as text.
  UINT mode;
  std::vector<std::string> lines;
};

TEST(CStdioFileTest, ReadStringLineTable) {
  const fs::path dir = Scratch("stdio");
  // Text mode drops a CR only when an LF follows, so "a\rb" stays one line. Text after the last LF
  // still counts as a line, but an LF at the end starts no further one: "\n\nx\n" gives three
  // lines, not four.
  const LineCase cases[] = {
      {"CR LF in text mode", "a\r\nbc\r\n", CFile::typeText, {"a", "bc"}},
      {"LF only", "a\nbc", CFile::typeText, {"a", "bc"}},
      {"lone CR stays", "a\rb\r\n", CFile::typeText, {"a\rb"}},
      {"binary keeps CR", "a\r\nb", CFile::typeBinary, {"a\r", "b"}},
      {"empty lines count", "\n\nx\n", CFile::typeText, {"", "", "x"}},
      {"empty file", "", CFile::typeText, {}},
      {"8-bit bytes", "caf\xE9\r\n", 0, {"caf\xE9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Touch(dir / "t.txt", c.disk);
    CStdioFile f(dir / "t.txt", CFile::modeRead | c.mode);
    std::vector<std::string> got;
    CString line;
    while (f.ReadString(line)) got.push_back(line.str());
    EXPECT_EQ(got, c.lines);
  }
}

TEST(CStdioFileTest, TextModeWritesCrLfAndReadsBackTheSame) {
  const fs::path dir = Scratch("stdio_write");
  {
    CStdioFile f(dir / "out.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    // WriteString adds no line end of its own: the LFs come from the text and go to disk as CR LF,
    // as they do through Write.
    f.WriteString("first\nsecond\n");
    f.Write("x\n", 2);
  }
  EXPECT_EQ(Slurp(dir / "out.txt"), "first\r\nsecond\r\nx\r\n");
  CStdioFile f(dir / "out.txt", CFile::modeRead);
  char buf[64];
  // The count is in characters handed out, not bytes taken: "first", one LF for the CR LF and the
  // 's' make 7, from 8 bytes on disk.
  EXPECT_EQ(f.Read(buf, 7), 7u);
  EXPECT_EQ(std::string(buf, 7), "first\ns");
  EXPECT_EQ(f.GetPosition(), 8u);  // position on disk, after the CR LF
  // This form keeps the LF at the end of the line; the CString form used below drops it.
  ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "econd\n");
  f.Seek(0, CFile::begin);
  CString line;
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, "first");
  ASSERT_NE(f.ReadString(buf, 4), nullptr);  // cut at the buffer size
  EXPECT_STREQ(buf, "sec");
  {
    CStdioFile bin(dir / "bin.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    bin.WriteString("a\nb");
  }
  EXPECT_EQ(Slurp(dir / "bin.txt"), "a\nb");
}

// A file opened as text can be read on byte for byte, and back as text.
TEST(CStdioFileTest, TextModeCanBeLeftAfterOpening) {
  const fs::path dir = Scratch("stdio_mode");
  Touch(dir / "t.txt", "a\r\nb\r\nc\r\n");
  CStdioFile f(dir / "t.txt", CFile::modeRead | CFile::typeText);
  char buf[16];
  // Two characters use up three bytes, "a\r\n", so the position is on 'b' when the mode changes. A
  // wrong position after this read would show in the next one.
  ASSERT_EQ(f.Read(buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "a\n");
  f.SetTextMode(false);
  EXPECT_FALSE(f.IsText());
  ASSERT_EQ(f.Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "b\r\n");
  f.SetTextMode(true);
  // 16 are asked for, but the last three bytes, "c\r\n", give two characters.
  ASSERT_EQ(f.Read(buf, 16), 2u);
  EXPECT_EQ(std::string(buf, 2), "c\n");
}

}  // namespace

}  // namespace file_test
