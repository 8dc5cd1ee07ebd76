/*
 * Checks the byte layout CArchive writes, the numbering of objects in a stream and the errors
 * raised by damaged input, along with the runtime class lookup that reading objects relies on.
 * Layout tests write through Store into memory, compare the result with bytes assembled by Cat,
 * Str, Le16 and Le32, and then read the same bytes through a loading archive. Failure tests run a
 * read inside CauseOf and compare the exception's cause. The small serialisable classes each bring
 * one situation into the stream, such as shared parts, owned parts or a class without a reader.
 * Class schemas and TVersioned's recorded values are shared by all tests in the program.
 */
#include "platform/archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "platform/file.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace archive_test {

// Small serialisable classes for the tests.
class TPoint : public CObject {
  DECLARE_SERIAL(TPoint)
 public:
  int x = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << x;
    else ar >> x;
  }
};
// The schema 3 goes into each class record of TPoint, so the hand-built streams below must carry
// Le16(3) after the 0xFFFF tag. A record with 4 is refused as badSchema.
IMPLEMENT_SERIAL(TPoint, CObject, 3)

class TNamed : public TPoint {
  // Serialize is inherited, so a TNamed record holds nothing but the int x of its base. The class
  // differs from TPoint in the stream by its name alone.
  DECLARE_SERIAL(TNamed)
};
IMPLEMENT_SERIAL(TNamed, TPoint, 3)

// Holds other objects, as group elements do. It does not own them: a stream
// may refer to one object from several places (tests leak what they read).
class TGroup : public CObject {
  DECLARE_SERIAL(TGroup)
 public:
  // May hold nulls and the same pointer more than once; both come back that way from reading.
  std::vector<CObject*> parts;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount(parts.size());
      for (CObject* p : parts) ar.WriteObject(p);
    } else {
      const ULONGLONG n = ar.ReadCount();
      // A part takes at least 2 bytes, since even a null or a back reference is a word tag.
      // Checking this first stops a huge count before the loop starts.
      ar.CheckCount(n, 2);
      for (ULONGLONG i = 0; i < n; ++i) parts.push_back(ar.ReadObject(nullptr));
    }
  }
};
IMPLEMENT_SERIAL(TGroup, CObject, 1)

// Records the schema its reader sees, twice, as element readers ask for it.
class TVersioned : public CObject {
  DECLARE_SERIAL(TVersioned)
 public:
  // Static, so a test can look at them without the object that was read. They keep their values
  // from one read to the next, so a test must overwrite them to prove that a later read set them
  // again.
  static inline UINT firstAsk = 0;
  static inline UINT secondAsk = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsLoading()) {
      firstAsk = ar.GetObjectSchema();
      secondAsk = ar.GetObjectSchema();
    }
  }
};
// The flag marks the class as accepting other schemas than 107. It stays out of the stream, where
// the record holds plain 107.
IMPLEMENT_SERIAL(TVersioned, CObject, 107 | VERSIONABLE_SCHEMA)

// Tells, while it is read, whether it is the outermost object being read;
// its part (a member read without a record of its own) tells the same of
// itself.
class TWatched : public CObject {
  DECLARE_SERIAL(TWatched)
 public:
  // Has no serial declaration and is read by a direct call of Serialize, so it gets neither a tag
  // nor an index in the stream.
  struct Part : CObject {
    int id = 0;
    // Starts as true so that a false found after reading proves the question was asked and
    // answered.
    bool outermost = true;
    void Serialize(CArchive& ar) override {
      if (ar.IsStoring()) ar << id;
      else {
        outermost = ar.ReadingOutermostObject(this);
        ar >> id;
      }
    }
  };
  Part part;
  // Not owned: the test that reads a TWatched deletes the inner object itself.
  CObject* inner = nullptr;
  bool outermostBefore = false, outermostAfter = false;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      part.Serialize(ar);
      ar.WriteObject(inner);
      return;
    }
    outermostBefore = ar.ReadingOutermostObject(this);
    part.Serialize(ar);
    inner = ar.ReadObject(nullptr);
    // Asked again because the nested ReadObject has by now begun and ended another object; the
    // archive must still know that this one is the outermost.
    outermostAfter = ar.ReadingOutermostObject(this);
  }
};
IMPLEMENT_SERIAL(TWatched, CObject, 1)

class TByte : public CObject {
  DECLARE_SERIAL(TByte)
 public:
  // A single byte of data keeps the stream small in the test that writes 0x7FFD of these objects.
  BYTE b = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << b;
    else ar >> b;
  }
};
IMPLEMENT_SERIAL(TByte, CObject, 1)

// Owns what it reads, as elements holding parts do.
class TOwner : public CObject {
  DECLARE_SERIAL(TOwner)
 public:
  // Destroying the owner destroys its parts, also when an exception cuts the reading short.
  // PartsOfAFailedObjectCannotBeReferredToLater depends on this to have a part vanish along with
  // its container.
  std::vector<std::unique_ptr<CObject>> parts;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount(parts.size());
      for (const auto& p : parts) ar.WriteObject(p.get());
    } else {
      const ULONGLONG n = ar.ReadCount();
      for (ULONGLONG i = 0; i < n; ++i) parts.emplace_back(ar.ReadObject(nullptr));
    }
  }
};
IMPLEMENT_SERIAL(TOwner, CObject, 1)

class TDynamicOnly : public CObject {
  // Has a runtime class but no way to be created from a stream. Reading its name must give
  // badClass, and CreateObject must give null.
  DECLARE_DYNAMIC(TDynamicOnly)
};
IMPLEMENT_DYNAMIC(TDynamicOnly, CObject)

namespace {

using Bytes = std::vector<BYTE>;

// Runs fn on a storing archive over memory and returns the bytes it produced.
Bytes Store(const std::function<void(CArchive&)>& fn) {
  CMemFile mf;
  CArchive ar(&mf, CArchive::store);
  fn(ar);
  // Must come before Detach: bytes may still wait in the archive's buffer, and its destructor runs
  // only after the return value has been made.
  ar.Close();
  return mf.Detach();
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Str(std::string_view s) { return Bytes(s.begin(), s.end()); }
// The casts keep the low eight bits of each shift, so Le16(0x8001) gives 01 80.
Bytes Le16(unsigned v) { return {BYTE(v), BYTE(v >> 8)}; }
// Keeps the low 32 bits even where unsigned long is wider.
Bytes Le32(unsigned long v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// Returns the cause of the archive exception fn raises, or -1 when it raises none. An exception of
// another type is not caught here and fails the test on its own.
int CauseOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return -1;
}

// ---------------------------------------------------------------- scalars

TEST(ArchiveScalars, LittleEndianLayout) {
  const Bytes got = Store([](CArchive& ar) {
    ar << BYTE(0x01) << WORD(0x0203) << int(-2) << DWORD(0x04050607) << short(-3) << char('A') << 1.5f << 1.0
       << true << false << LONGLONG(-1) << ULONGLONG(0x0102030405060708ull);
  });
  // The bytes are spelled out rather than computed, so the layout does not depend on the machine
  // running the test. For example 1.5f is 0x3FC00000 and becomes 00 00 C0 3F, 1.0 ends in F0 3F,
  // and a bool takes one byte.
  const Bytes want = Cat({{0x01}, {0x03, 0x02}, {0xFE, 0xFF, 0xFF, 0xFF}, {0x07, 0x06, 0x05, 0x04},
                          {0xFD, 0xFF}, {'A'}, {0x00, 0x00, 0xC0, 0x3F},
                          {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, {1}, {0},
                          {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                          {8, 7, 6, 5, 4, 3, 2, 1}});
  EXPECT_EQ(got, want);

  CArchive in(want.data(), want.size());
  BYTE b; WORD w; int i; DWORD d; short s; char c; float f; double db; bool t, u; LONGLONG ll; ULONGLONG ull;
  in >> b >> w >> i >> d >> s >> c >> f >> db >> t >> u >> ll >> ull;
  EXPECT_EQ(b, 1);
  EXPECT_EQ(w, 0x0203);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(d, 0x04050607u);
  EXPECT_EQ(s, -3);
  EXPECT_EQ(c, 'A');
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(db, 1.0);
  EXPECT_TRUE(t);
  EXPECT_FALSE(u);
  EXPECT_EQ(ll, -1);
  EXPECT_EQ(ull, 0x0102030405060708ull);
  EXPECT_EQ(in.BytesRemaining(), 0u);
  // With the stream used up, one more byte must raise an error rather than leave b as it was.
  EXPECT_EQ(CauseOf([&] { in >> b; }), CArchiveException::endOfFile);
}

TEST(ArchiveScalars, RectanglesAndPointsAreTheirFieldsInOrder) {
  const Bytes got = Store([](CArchive& ar) { ar << CPoint(1, -1) << CRect(2, 3, 4, 5) << CSize(6, 7); });
  // Eight 32-bit values with no tag or padding between them, 32 bytes in all; -1 is FFFFFFFF.
  EXPECT_EQ(got, Cat({Le32(1), Le32(0xFFFFFFFF), Le32(2), Le32(3), Le32(4), Le32(5), Le32(6), Le32(7)}));
  CArchive in(got.data(), got.size());
  CPoint p;
  CRect r;
  CSize s;
  in >> p >> r >> s;
  EXPECT_EQ(p, CPoint(1, -1));
  EXPECT_EQ(r, CRect(2, 3, 4, 5));
  EXPECT_EQ(s, CSize(6, 7));
}

// ---------------------------------------------------------------- strings

struct StringCase {
  const char* what;
  std::size_t length;
  Bytes prefix;
};

// Lengths up to 254 take one byte. From 255 an FF is followed by a word, and from 0xFFFE by the
// word FFFF and a dword. The word form stops at 0xFFFD because FF with the word 0xFFFE announces a
// wide string, as the wide string test shows. So 70000, which is 0x11170, becomes FF FF FF 70 11
// 01 00.
TEST(ArchiveStrings, EveryLengthPrefixForm) {
  const StringCase cases[] = {
      {"empty", 0, {0x00}},
      {"short", 3, {0x03}},
      {"longest one-byte", 254, {0xFE}},
      {"first word", 255, {0xFF, 0xFF, 0x00}},
      {"longest word", 0xFFFD, {0xFF, 0xFD, 0xFF}},
      {"0xFFFE needs the dword", 0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {"dword", 70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text(c.length, 'x');
    // A running alphabet instead of one repeated letter, so that bytes lost, doubled or moved at a
    // buffer edge change the text.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    const Bytes got = Store([&](CArchive& ar) { ar << CString(text); });
    EXPECT_EQ(got, Cat({c.prefix, Str(text)}));
    CArchive in(got.data(), got.size());
    CString back;
    in >> back;
    EXPECT_EQ(back.str(), text);
    EXPECT_EQ(in.BytesRemaining(), 0u);
  }
}

TEST(ArchiveStrings, EightBitCharactersPassUnchanged) {
  const Bytes got = Store([](CArchive& ar) { ar << CString("\xE9\x80\x9C"); });
  // One stored byte per character: the text is not turned into UTF-8 on its way to the stream.
  EXPECT_EQ(got, (Bytes{0x03, 0xE9, 0x80, 0x9C}));
}

struct WideCase {
  const char* what;
  Bytes bytes;
  std::string expected;
};

// FF FE FF marks a wide string. An ordinary length prefix follows, counted in UTF-16 units of two
// bytes each. Reading converts to Windows-1252: 0x20AC (AC 20 in the stream) becomes 0x80, and
// 0x4E2D, which that code page lacks, becomes a question mark.
TEST(ArchiveStrings, WideStringsAreAcceptedOnReading) {
  // After the three marker bytes the length has a prefix form of its own: 256 does not fit the
  // one-byte form, so it is FF and then the word 0x0100.
  Bytes longWide = {0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01};  // 256 UTF-16 units
  std::string longText;
  for (int i = 0; i < 256; ++i) {
    longWide.push_back('a' + i % 26);
    longWide.push_back(0);
    longText.push_back(static_cast<char>('a' + i % 26));
  }
  const WideCase cases[] = {
      {"empty", {0xFF, 0xFE, 0xFF, 0x00}, ""},
      {"latin", {0xFF, 0xFE, 0xFF, 0x03, 'h', 0, 0xE9, 0, 0xAC, 0x20}, "h\xE9\x80"},
      {"outside the code page", {0xFF, 0xFE, 0xFF, 0x02, 0x2D, 0x4E, 'z', 0}, "?z"},
      {"word length", longWide, longText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CArchive in(c.bytes.data(), c.bytes.size());
    CString s;
    in >> s;
    EXPECT_EQ(s.str(), c.expected);
    EXPECT_EQ(in.BytesRemaining(), 0u);
  }
}

// ---------------------------------------------------------------- counts

struct CountCase {
  ULONGLONG count;
  Bytes bytes;
};

// A count up to 0xFFFE is one word. The word FFFF is the escape for a dword, so the count 0xFFFF
// itself needs the long form: FF FF, then FF FF 00 00. Likewise 100000 is 0x186A0 and gives FF FF
// A0 86 01 00.
TEST(ArchiveCounts, WordOrEscapedDword) {
  const CountCase cases[] = {
      {0, {0x00, 0x00}},
      {10, {0x0A, 0x00}},
      {0xFFFE, {0xFE, 0xFF}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {100000, {0xFF, 0xFF, 0xA0, 0x86, 0x01, 0x00}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes);
    CArchive in(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(in.ReadCount(), c.count);
  }
}

TEST(ArchiveCounts, FourBillionInATenByteStreamFailsAtOnce) {
  const Bytes bytes = {0xFF, 0xFF, 0x00, 0x28, 0x6B, 0xEE, 1, 2, 3, 4};  // 4,000,000,000 then 4 bytes
  CArchive in(bytes.data(), bytes.size());
  // ReadCount returns the claimed number without judging it; comparing it with the bytes left is
  // up to the caller, through CheckCount.
  const ULONGLONG n = in.ReadCount();
  EXPECT_EQ(n, 4000000000ull);
  EXPECT_EQ(CauseOf([&] { in.CheckCount(n, 1); }), CArchiveException::endOfFile);
  // Four bytes remain. Four items of one byte just fit, while three items of two bytes need six
  // and are refused.
  EXPECT_NO_THROW(in.CheckCount(4, 1));
  EXPECT_EQ(CauseOf([&] { in.CheckCount(3, 2); }), CArchiveException::endOfFile);
  // A string claiming a huge length is refused before anything is allocated.
  const Bytes str = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF0, 'a', 'b', 'c'};
  CArchive s(str.data(), str.size());
  // The prefix claims 0xF0000000 characters, but only three bytes follow it.
  EXPECT_EQ(CauseOf([&] { s.ReadString8(); }), CArchiveException::endOfFile);
  // So is a group claiming that many parts.
  const Bytes grp = Cat({Le16(0xFFFF), Le16(1), Le16(6), Str("TGroup"), {0xFF, 0xFF, 0x00, 0x28, 0x6B, 0xEE}});
  CArchive g(grp.data(), grp.size());
  // The error comes from the CheckCount call in TGroup::Serialize, since nothing is left after the
  // count. The delete would free the object if the read wrongly succeeded.
  EXPECT_EQ(CauseOf([&] { delete g.ReadObject(nullptr); }), CArchiveException::endOfFile);
}

// ---------------------------------------------------------------- objects

TEST(ArchiveObjects, ClassRecordThenClassReferenceThenObjectReference) {
  TPoint a, b;
  a.x = 5;
  b.x = 6;
  const Bytes got = Store([&](CArchive& ar) {
    ar << &a << &b << &a;
    ar.WriteObject(nullptr);
  });
  // Classes and objects share one numbering that starts at 1, with 0 kept for null. FFFF
  // introduces a new class: schema, name length, name, then the object's data. A word with the top
  // bit set means a new object of a class already seen, and a word without it refers back to an
  // object.
  const Bytes want = Cat({
      Le16(0xFFFF), Le16(3), Le16(6), Str("TPoint"), Le32(5),  // class 1, object 2
      Le16(0x8001), Le32(6),                                   // object 3 of class 1
      Le16(0x0002),                                            // object 2 again
      Le16(0x0000),                                            // null
  });
  EXPECT_EQ(got, want);

  CArchive in(want.data(), want.size());
  std::unique_ptr<CObject> ra(in.ReadObject(nullptr));
  std::unique_ptr<CObject> rb(in.ReadObject(RUNTIME_CLASS(TPoint)));
  // A back reference returns the pointer already handed out, so it must not get an owner of its
  // own beside ra.
  CObject* again = in.ReadObject(nullptr);
  CObject* null = in.ReadObject(nullptr);
  ASSERT_TRUE(ra && rb);
  ASSERT_TRUE(ra->IsKindOf(RUNTIME_CLASS(TPoint)));
  EXPECT_EQ(static_cast<TPoint*>(ra.get())->x, 5);
  EXPECT_EQ(static_cast<TPoint*>(rb.get())->x, 6);
  EXPECT_EQ(again, ra.get());
  EXPECT_EQ(null, nullptr);
  EXPECT_EQ(in.BytesRemaining(), 0u);
}

TEST(ArchiveObjects, NestedObjectsAreNumberedAfterTheirContainer) {
  TPoint p1, p2;
  p1.x = 1;
  p2.x = 2;
  TGroup g;
  g.parts = {&p1, &p2};
  const Bytes got = Store([&](CArchive& ar) {
    ar << &g << &p2;  // p2 is object 5: class TGroup 1, group 2, class TPoint 3, p1 4, p2 5
  });
  // The group takes its index before its parts are written, which is why the parts number from 3
  // on although the group's data ends after theirs.
  const Bytes want = Cat({
      Le16(0xFFFF), Le16(1), Le16(6), Str("TGroup"), Le16(2),
      Le16(0xFFFF), Le16(3), Le16(6), Str("TPoint"), Le32(1),
      Le16(0x8003), Le32(2),
      Le16(0x0005),
  });
  EXPECT_EQ(got, want);

  CArchive in(want.data(), want.size());
  std::unique_ptr<CObject> rg(in.ReadObject(RUNTIME_CLASS(TGroup)));
  CObject* ref = in.ReadObject(RUNTIME_CLASS(TPoint));
  auto* group = DYNAMIC_DOWNCAST(TGroup, rg.get());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->parts.size(), 2u);
  EXPECT_EQ(ref, group->parts[1]);
  EXPECT_EQ(static_cast<TPoint*>(group->parts[0])->x, 1);
}

TEST(ArchiveObjects, BigTagFormBeyond0x7FFE) {
  // Class TByte is 1; objects take 2..0x7FFE; TPoint's class record then gets
  // 0x7FFF and must be referred to through the 32-bit form.
  std::vector<TByte> bytes(0x7FFD);
  // The value wraps round every 256 objects, so neighbours differ and a read that slips by one
  // object would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i].b = static_cast<BYTE>(i);
  TPoint p, q;
  p.x = 7;
  q.x = 8;
  const Bytes got = Store([&](CArchive& ar) {
    // The archive recognises an object by its address. The vector keeps its size while storing, so
    // the elements do not move.
    for (auto& b : bytes) ar << &b;
    ar << &p << &q << &p << &bytes.back();
  });
  // The first object carries the class record; the others follow as the word 0x8001 and one data
  // byte, three bytes each.
  Bytes want = Cat({Le16(0xFFFF), Le16(1), Le16(5), Str("TByte"), {0}});
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const Bytes one = Cat({Le16(0x8001), {static_cast<BYTE>(i)}});
    want.insert(want.end(), one.begin(), one.end());
  }
  // The word 0x7FFF is the escape to a 32-bit tag, whose top bit takes over the role of 0x8000 in
  // the short form. The last TByte has index 2 + 0x7FFD - 1 = 0x7FFE, the highest that still fits
  // a word.
  const Bytes tail = Cat({
      Le16(0xFFFF), Le16(3), Le16(6), Str("TPoint"), Le32(7),  // class 0x7FFF, object 0x8000
      Le16(0x7FFF), Le32(0x80007FFF), Le32(8),                 // object of class 0x7FFF
      Le16(0x7FFF), Le32(0x00008000),                          // reference to object 0x8000
      Le16(0x7FFE),                                            // last TByte: still a word
  });
  want.insert(want.end(), tail.begin(), tail.end());
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(got, want);

  CArchive in(got.data(), got.size());
  // Keeps the objects alive to the end, because the final tag refers back to the last one and its
  // address is compared.
  std::vector<std::unique_ptr<CObject>> owned;
  for (std::size_t i = 0; i < bytes.size(); ++i) owned.emplace_back(in.ReadObject(RUNTIME_CLASS(TByte)));
  std::unique_ptr<CObject> rp(in.ReadObject(nullptr));
  std::unique_ptr<CObject> rq(in.ReadObject(nullptr));
  EXPECT_EQ(in.ReadObject(nullptr), rp.get());
  EXPECT_EQ(in.ReadObject(nullptr), owned.back().get());
  EXPECT_EQ(static_cast<TPoint*>(rq.get())->x, 8);
}

TEST(ArchiveObjects, BigFormWithSmallIndexesReads) {
  // The writer uses the word form for indexes this small, so these bytes are built by hand. The
  // reader must take the 32-bit form for any index, null included.
  const Bytes bytes = Cat({
      Le16(0xFFFF), Le16(3), Le16(6), Str("TPoint"), Le32(1),  // class 1, object 2
      Le16(0x7FFF), Le32(0x80000001), Le32(2),                 // object 3 of class 1
      Le16(0x7FFF), Le32(2),                                   // reference to object 2
      Le16(0x7FFF), Le32(0),                                   // null
  });
  CArchive in(bytes.data(), bytes.size());
  std::unique_ptr<CObject> a(in.ReadObject(nullptr));
  std::unique_ptr<CObject> b(in.ReadObject(nullptr));
  EXPECT_EQ(static_cast<TPoint*>(b.get())->x, 2);
  EXPECT_EQ(in.ReadObject(nullptr), a.get());
  EXPECT_EQ(in.ReadObject(nullptr), nullptr);
}

TEST(ArchiveObjects, SchemaIsWrittenFromTheClassAndReadBackOnce) {
  TVersioned v;
  const Bytes got = Store([&](CArchive& ar) { ar << &v; });
  EXPECT_EQ(got, Cat({Le16(0xFFFF), Le16(107), Le16(10), Str("TVersioned")}));

  // The schema belongs to the class, not to one object, and the change outlives this test unless
  // it is undone. It is therefore set back to 107 straight after the store, before anything is
  // checked.
  RUNTIME_CLASS(TVersioned)->SetRuntimeSchema(71 | VERSIONABLE_SCHEMA);
  const Bytes lowered = Store([&](CArchive& ar) { ar << &v; });
  v.SetRuntimeSchema(107 | VERSIONABLE_SCHEMA);
  EXPECT_EQ(lowered, Cat({Le16(0xFFFF), Le16(71), Le16(10), Str("TVersioned")}));

  // A versionable class accepts any schema; its reader sees it once, then -1.
  for (WORD schema : {WORD(0), WORD(71), WORD(107), WORD(200)}) {
    SCOPED_TRACE(schema);
    // TVersioned writes no data, so the second object's tag 0x8001 directly follows the class
    // name.
    const Bytes bytes = Cat({Le16(0xFFFF), Le16(schema), Le16(10), Str("TVersioned"), Le16(0x8001)});
    CArchive in(bytes.data(), bytes.size());
    EXPECT_EQ(in.GetObjectSchema(), static_cast<UINT>(-1));  // outside any object
    std::unique_ptr<CObject> a(in.ReadObject(nullptr));
    EXPECT_EQ(TVersioned::firstAsk, schema);
    EXPECT_EQ(TVersioned::secondAsk, static_cast<UINT>(-1));
    // A value no schema in the list has: if the second object's reader did not run or got no
    // schema, this number would remain and the check below would fail.
    TVersioned::firstAsk = 12345;
    std::unique_ptr<CObject> b(in.ReadObject(nullptr));  // class reference: same schema
    EXPECT_EQ(TVersioned::firstAsk, schema);
  }
}

// ---------------------------------------------------------------- failures

struct FailureCase {
  const char* what;
  Bytes bytes;
  int cause;
};

TEST(ArchiveFailures, BadStreamsRaiseTheRightCause) {
  // In this stream the class has index 1 and the object index 2. The cases built on it use 0x8002
  // and 0x0001, which exist in the map but name the wrong kind of entry.
  const Bytes point = Cat({Le16(0xFFFF), Le16(3), Le16(6), Str("TPoint"), Le32(1)});
  // The name of seven bytes ending in a zero must not match TPoint, as it would if compared as a C
  // string. The cut at 9 bytes leaves six bytes of header and three letters of the name; the other
  // cut leaves three of the four bytes of x.
  const FailureCase cases[] = {
      {"unknown class", Cat({Le16(0xFFFF), Le16(3), Le16(6), Str("EBogus"), Le32(1)}), CArchiveException::badClass},
      {"class with a zero in its name", Cat({Le16(0xFFFF), Le16(3), Le16(7), Str(std::string_view("TPoint\0", 7)), Le32(1)}),
       CArchiveException::badClass},
      {"class not serialisable", Cat({Le16(0xFFFF), Le16(0xFFFF), Le16(12), Str("TDynamicOnly")}),
       CArchiveException::badClass},
      {"schema mismatch", Cat({Le16(0xFFFF), Le16(4), Le16(6), Str("TPoint"), Le32(1)}), CArchiveException::badSchema},
      {"reference beyond the map", Cat({Le16(0x0005)}), CArchiveException::badIndex},
      {"class index beyond the map", Cat({Le16(0x8004), Le32(1)}), CArchiveException::badIndex},
      {"class index zero", Cat({Le16(0x8000), Le32(1)}), CArchiveException::badIndex},
      {"class index naming an object", Cat({point, Le16(0x8002), Le32(1)}), CArchiveException::badIndex},
      {"object reference naming a class", Cat({point, Le16(0x0001)}), CArchiveException::badIndex},
      {"big reference beyond the map", Cat({Le16(0x7FFF), Le32(0x7FFFFFFF)}), CArchiveException::badIndex},
      {"big class index beyond the map", Cat({Le16(0x7FFF), Le32(0xFFFFFFFF)}), CArchiveException::badIndex},
      {"empty stream", {}, CArchiveException::endOfFile},
      {"cut inside the class name", Bytes(point.begin(), point.begin() + 9), CArchiveException::endOfFile},
      {"cut inside the data", Bytes(point.begin(), point.end() - 1), CArchiveException::endOfFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CArchive in(c.bytes.data(), c.bytes.size());
    // Two reads, because the cases that begin with a good point fail at the second object while
    // the others fail at the first.
    EXPECT_EQ(CauseOf([&] {
                std::unique_ptr<CObject> first(in.ReadObject(nullptr));
                std::unique_ptr<CObject> second(in.ReadObject(nullptr));
              }),
              c.cause);
  }
}

TEST(ArchiveFailures, WrongRequestedClassIsBadClass) {
  const Bytes bytes = Cat({Le16(0xFFFF), Le16(3), Le16(6), Str("TPoint"), Le32(1), Le16(0x0002)});
  CArchive in(bytes.data(), bytes.size());
  // The stream is sound, but the point in it is not a TGroup, and the caller asked for that class.
  EXPECT_EQ(CauseOf([&] { delete in.ReadObject(RUNTIME_CLASS(TGroup)); }), CArchiveException::badClass);
  // Derived classes satisfy a request for their base.
  const Bytes named = Cat({Le16(0xFFFF), Le16(3), Le16(6), Str("TNamed"), Le32(9)});
  CArchive in2(named.data(), named.size());
  std::unique_ptr<CObject> n(in2.ReadObject(RUNTIME_CLASS(TPoint)));
  EXPECT_EQ(static_cast<TPoint*>(n.get())->x, 9);
}

TEST(ArchiveFailures, EveryTruncationOfAValidStreamIsEndOfFile) {
  TPoint p1, p2;
  p1.x = 1;
  p2.x = 2;
  TGroup g;
  // The repeated p1 puts a back reference into the stream beside a class record and a class
  // reference, so the cuts fall into each of these forms.
  g.parts = {&p1, &p2, &p1};
  const Bytes full = Store([&](CArchive& ar) {
    ar << CString("header") << &g;
    ar.WriteCount(2);
    ar << 3.5;
  });
  // Stops one byte short of the full size, since the complete stream would read without an error.
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    SCOPED_TRACE(cut);
    CArchive in(full.data(), cut);
    // Reads in the order of the writing. The double comes last in the stream, so even a cut of a
    // single byte is noticed there at the latest.
    EXPECT_EQ(CauseOf([&] {
                CString s;
                in >> s;
                std::unique_ptr<CObject> o(in.ReadObject(nullptr));
                in.ReadCount();
                double d;
                in >> d;
              }),
              CArchiveException::endOfFile);
  }
}

TEST(ArchiveFailures, CorruptedStreamsFailCleanly) {
  // Random byte changes either read or raise an archive error; under the
  // sanitiser build this also shows that nothing is read out of bounds.
  TPoint p1, p2;
  TGroup inner;
  inner.parts = {&p1, &p2};
  TGroup g;
  // Since inner is written first, p1 and p2 appear here as back references, with a null between
  // them; the changes can thus hit nesting, references and null alike.
  g.parts = {&inner, &p1, nullptr, &p2};
  const Bytes full = Store([&](CArchive& ar) { ar << &g << CString("tail") << &p2; });
  // A fixed seed gives the same damaged streams in each run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  int failures = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes = full;
    // One to three changes a round. They may fall on the same place or write the value already
    // there, so a round can leave the stream readable.
    const int changes = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < changes; ++k) bytes[rng() % bytes.size()] = static_cast<BYTE>(rng());
    CArchive in(bytes.data(), bytes.size());
    try {
      std::unique_ptr<CObject> o(in.ReadObject(nullptr));
      CString s;
      in >> s;
      in.ReadObject(nullptr);
    } catch (const CArchiveException&) {
      ++failures;
    }
  }
  // Guards the test itself: without a single failure the changes would not have reached anything
  // the reader checks.
  EXPECT_GT(failures, 0);
}

TEST(ArchiveFailures, PartsOfAFailedObjectCannotBeReferredToLater) {
  // An owner (index 2) reads a point (class 3, object 4), then a bad
  // reference; the owner and its point are gone when the error arrives. A
  // reader that carries on past the error must not get either of them back.
  const Bytes bytes = Cat({Le16(0xFFFF), Le16(1), Le16(6), Str("TOwner"), Le16(2),  //
                           Le16(0xFFFF), Le16(3), Le16(6), Str("TPoint"), Le32(5),  //
                           Le16(0x0009),                                             // bad reference
                           Le16(0x0004), Le16(0x0002), Le16(0x8003), Le32(6)});
  CArchive in(bytes.data(), bytes.size());
  EXPECT_EQ(CauseOf([&] { delete in.ReadObject(nullptr); }), CArchiveException::badIndex);
  // Index 4 stays taken but gives null, since the object it stood for was destroyed together with
  // its owner.
  EXPECT_EQ(in.ReadObject(nullptr), nullptr) << "the owner's point";
  EXPECT_EQ(in.ReadObject(nullptr), nullptr) << "the owner itself";
  // The class record read inside the failed object still serves.
  std::unique_ptr<CObject> again(in.ReadObject(nullptr));
  ASSERT_NE(DYNAMIC_DOWNCAST(TPoint, again.get()), nullptr);
  EXPECT_EQ(static_cast<TPoint*>(again.get())->x, 6);
}

TEST(ArchiveFailures, StringLongerThanAStringCanHoldIsRefused) {
  // A sparse file of a little over 2 GiB: the stream really holds the bytes
  // the length claims, so only the string size itself can stop them.
  const auto dir = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "archive";
  std::filesystem::create_directories(dir);
  const auto path = dir / "long-string.bin";
  // A length of 0x80000001, in the dword form after seven bytes of prefix. It needs 0x80000008
  // bytes of file, and the length of 0x80000100 set below covers that, so endOfFile is not the
  // answer here.
  const Bytes head = Cat({{0xFF}, Le16(0xFFFF), Le32(0x80000001u)});
  {
    CFile f(path, CFile::modeCreate | CFile::modeWrite);
    f.Write(head.data(), static_cast<UINT>(head.size()));
    // Extends the file without writing the two gigabytes. The block then closes it before it is
    // opened for reading.
    f.SetLength(0x80000100ull);
  }
  {
    CFile f(path, CFile::modeRead);
    CArchive in(&f, CArchive::load);
    EXPECT_EQ(CauseOf([&] { in.ReadString8(); }), CArchiveException::genericException);
  }
  std::filesystem::remove(path);
}

TEST(ArchiveFailures, DeepNestingIsRefusedNotOverflowed) {
  Bytes bytes = Cat({Le16(0xFFFF), Le16(1), Le16(6), Str("TGroup"), Le16(1)});
  // Each step adds a group holding one part, the next group, so reading would call itself some
  // 5000 levels deep. The innermost group has no part left to read, which would be endOfFile;
  // badIndex shows that the depth was refused before the end was reached.
  for (int i = 0; i < 5000; ++i) {
    const Bytes more = Cat({Le16(0x8001), Le16(1)});
    bytes.insert(bytes.end(), more.begin(), more.end());
  }
  CArchive in(bytes.data(), bytes.size());
  EXPECT_EQ(CauseOf([&] { delete in.ReadObject(nullptr); }), CArchiveException::badIndex);
}

TEST(ArchiveFailures, DirectionIsEnforced) {
  const Bytes bytes = {1, 2, 3};
  CArchive in(bytes.data(), bytes.size());
  // The names tell what the archive is: a loading one is readOnly and refuses writing, a storing
  // one is writeOnly and refuses reading.
  EXPECT_EQ(CauseOf([&] { in << 1; }), CArchiveException::readOnly);
  CMemFile mf;
  CArchive out(&mf, CArchive::store);
  int v = 0;
  EXPECT_EQ(CauseOf([&] { out >> v; }), CArchiveException::writeOnly);
}

TEST(ArchiveFailures, ReadingAfterWritingIsStillRefused) {
  CMemFile mf;
  {
    CArchive out(&mf, CArchive::store);
    // Six bytes are now written, enough to satisfy the int and the BYTE asked for below. The
    // refusal must therefore come from the direction of the archive and not from a lack of bytes.
    out << 0x11223344 << static_cast<WORD>(0x5566);
    int i = 0;
    double d = 0;
    BYTE b = 0;
    EXPECT_EQ(CauseOf([&] { out >> i; }), CArchiveException::writeOnly);
    EXPECT_EQ(CauseOf([&] { out >> d; }), CArchiveException::writeOnly);
    EXPECT_EQ(CauseOf([&] { out >> b; }), CArchiveException::writeOnly);
    out << static_cast<BYTE>(0x77);
    out.Close();
  }
  // The refused reads took nothing out of the bytes written around them.
  EXPECT_EQ(mf.Detach(), (Bytes{0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x77}));
}

// ---------------------------------------------------------------- round trips and files

TEST(ArchiveRoundTrip, WriteReadWriteIsByteIdentical) {
  TPoint p1, p2;
  p1.x = -4;
  p2.x = 1 << 30;
  TNamed n;
  n.x = 3;
  TGroup inner;
  inner.parts = {&p2, &n};
  TGroup g;
  // p1 and n each occur twice in the tree, n first inside inner, so their second places are
  // written as back references.
  g.parts = {&p1, &inner, &p1, nullptr, &n};
  TVersioned v;
  auto write = [&](CArchive& ar, CObject* root) {
    ar << int(10) << CString(std::string(300, 'q')) << 2.25;
    ar.WriteCount(70000);
    ar << root << &v;
  };
  const Bytes first = Store([&](CArchive& ar) { write(ar, &g); });
  CArchive in(first.data(), first.size());
  int version;
  CString s;
  double d;
  in >> version >> s >> d;
  const ULONGLONG count = in.ReadCount();
  std::unique_ptr<CObject> root(in.ReadObject(nullptr));
  std::unique_ptr<CObject> rv(in.ReadObject(nullptr));
  EXPECT_EQ(count, 70000u);
  EXPECT_EQ(in.BytesRemaining(), 0u);
  // Writes what was read, not the originals. The bytes can match only if shared objects came back
  // as one object: p1 read as two separate points would be written out twice and shift the later
  // indexes.
  const Bytes second = Store([&](CArchive& ar) {
    ar << version << s << d;
    ar.WriteCount(count);
    ar << root.get() << rv.get();
  });
  EXPECT_EQ(first, second);
}

TEST(ArchiveFiles, SmallBufferOverARealFile) {
  const auto dir = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "archive";
  std::filesystem::create_directories(dir);
  const auto path = dir / "buffered.bin";
  {
    CFile f(path, CFile::modeCreate | CFile::modeWrite);
    // The 64-byte buffer is smaller than many of the strings, which run to 299 characters, and
    // than the block of 5000 bytes. Values therefore straddle buffer edges, and large ones exceed
    // the whole buffer.
    CArchive ar(&f, CArchive::store, 64);
    for (int i = 0; i < 1000; ++i) ar << i << CString(std::string(static_cast<std::size_t>(i % 300), 'a'));
    std::vector<BYTE> big(5000, 0x5A);
    ar.Write(big.data(), big.size());
    ar << 77;
    // The archive closes before the file, because its last buffered bytes still have to go there.
    ar.Close();
    f.Close();
  }
  CFile f(path, CFile::modeRead);
  CArchive ar(&f, CArchive::load, 64);
  for (int i = 0; i < 1000; ++i) {
    int v;
    CString s;
    ar >> v >> s;
    ASSERT_EQ(v, i);
    ASSERT_EQ(s.GetLength(), i % 300);
  }
  std::vector<BYTE> big(5000);
  ar.EnsureRead(big.data(), big.size());
  EXPECT_EQ(big, std::vector<BYTE>(5000, 0x5A));
  // Only the final int is left. The count must cover bytes already sitting in the buffer as well
  // as those still in the file.
  const ULONGLONG before = ar.BytesRemaining();
  EXPECT_EQ(before, 4u);
  ar.Close();  // the file stands where the archive stopped
  // The archive may have read ahead into its buffer, so Close has to move the file back to the
  // first byte not consumed; otherwise the direct read of 77 below would miss it.
  EXPECT_EQ(f.GetPosition(), f.GetLength() - 4);
  int tail = 0;
  EXPECT_EQ(f.Read(&tail, 4), 4u);
  EXPECT_EQ(tail, 77);
}

TEST(RuntimeClasses, CreateByNameAndDerivation) {
  EXPECT_EQ(CRuntimeClass::FromName("TPoint"), RUNTIME_CLASS(TPoint));
  // Lookup by name minds upper and lower case, and an unknown name gives null rather than an
  // exception.
  EXPECT_EQ(CRuntimeClass::FromName("tpoint"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("Nothing"), nullptr);
  std::unique_ptr<CObject> o(CRuntimeClass::CreateObject("TNamed"));
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(TNamed)));
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(TPoint)));
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(o->IsKindOf(RUNTIME_CLASS(TGroup)));
  EXPECT_EQ(DYNAMIC_DOWNCAST(TGroup, o.get()), nullptr);
  EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "TNamed");
  // The base pointers form the chain that IsKindOf follows, which is how a TNamed satisfies a
  // request for a TPoint.
  EXPECT_EQ(RUNTIME_CLASS(TNamed)->m_pBaseClass, RUNTIME_CLASS(TPoint));
  EXPECT_EQ(CRuntimeClass::CreateObject("TDynamicOnly"), nullptr);
  EXPECT_FALSE(RUNTIME_CLASS(TDynamicOnly)->IsSerializable());
  EXPECT_TRUE(RUNTIME_CLASS(TPoint)->IsSerializable());
  // In memory the class keeps the flag in its schema word, unlike the class record in a stream.
  EXPECT_EQ(RUNTIME_CLASS(TVersioned)->m_wSchema & VERSIONABLE_SCHEMA, VERSIONABLE_SCHEMA);
}

}  // namespace

// Only the object read at the outermost level, while it is read, is told it
// is: not one read inside it, not a part of it read without a record, and
// nothing once the reading is over.
TEST(Archive, OnlyTheObjectReadAtTheOutermostLevelIsToldItIs) {
  TWatched outer;
  // Its own inner stays null, which ends the nesting at two levels.
  auto* inner = new TWatched;
  outer.inner = inner;
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    ar.WriteObject(&outer);
    ar.WriteObject(&outer);  // a second reference: read without a new object
    ar.Close();
  }
  delete inner;
  const std::vector<BYTE> bytes = mem.Detach();
  CArchive in(bytes.data(), bytes.size());
  auto* read = dynamic_cast<TWatched*>(in.ReadObject(nullptr));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->outermostBefore);
  EXPECT_TRUE(read->outermostAfter) << "still after an object read inside it";
  // The part asks while the outermost object is being read, but passes its own address, which is
  // not that object's.
  EXPECT_FALSE(read->part.outermost);
  auto* readInner = dynamic_cast<TWatched*>(read->inner);
  ASSERT_NE(readInner, nullptr);
  EXPECT_FALSE(readInner->outermostBefore);
  EXPECT_FALSE(readInner->outermostAfter);
  EXPECT_FALSE(readInner->part.outermost);
  EXPECT_EQ(readInner->inner, nullptr);
  EXPECT_FALSE(in.ReadingOutermostObject(read)) << "nothing is being read";
  // The second reference is just a tag, so the same pointer comes back and Serialize does not run
  // again.
  EXPECT_EQ(in.ReadObject(nullptr), read);
  EXPECT_FALSE(in.ReadingOutermostObject(read));
  // Neither object owns the other, so both are deleted here, and read once only although the
  // stream gave it twice.
  delete readInner;
  delete read;
}

}  // namespace archive_test
