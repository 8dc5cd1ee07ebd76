/*
 * Moves values, strings and whole object graphs between memory and a binary stream, and finds
 * classes by name so that stored objects can be created again. Storing collects bytes in a buffer
 * that Spill hands to the file; loading takes them from a window that Fill tops up, or straight
 * from a caller's memory block. Classes and objects share one running index, given out in stream
 * order, and a repeated one is stored as its index alone. Reader and writer must therefore number
 * things at the same points, or later references go wrong. Write errors surface through Flush or
 * Close, so a storing archive should be closed before it is destroyed.
 */
#include "platform/archive.h"

#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "platform/file.h"

// ---------------------------------------------------------------- run-time classes

namespace {
// The lock guards the map. The transparent comparison lets FromName search with a string_view
// without building a string. The class pointers are not owned and must stay valid as long as
// lookups are made.
struct Registry {
  std::mutex lock;
  std::map<std::string, CRuntimeClass*, std::less<>> byName;
};
// A local static is built on first use, so static initialisers may register classes whatever order
// they run in.
Registry& TheRegistry() {
  static Registry r;
  return r;
}
}  // namespace

// With no create function and no base class, CreateObject returns null for this class and the walk
// in IsDerivedFrom ends here.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFFu, nullptr, nullptr};
static const CClassInit pavrino_class_init_CObject(&CObject::classCObject);

void CRuntimeClass::Register(CRuntimeClass* cls) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.lock);
  r.byName.emplace(cls->m_lpszClassName, cls);  // the first registration of a name wins
}

CRuntimeClass* CRuntimeClass::FromName(const char* name) {
  if (!name) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.lock);
  auto it = r.byName.find(std::string_view(name));
  return it == r.byName.end() ? nullptr : it->second;
}

// Running out of memory is turned into CMemoryException; other exceptions from the create function
// pass through as they are.
CObject* CRuntimeClass::CreateObject() const {
  if (!m_pfnCreateObject) return nullptr;
  try {
    return m_pfnCreateObject();
  } catch (const std::bad_alloc&) {
    throw CMemoryException();
  }
}

CObject* CRuntimeClass::CreateObject(const char* name) {
  const CRuntimeClass* cls = FromName(name);
  return cls ? cls->CreateObject() : nullptr;
}

// A class counts as derived from itself. Classes are compared by address, and a null base gives
// FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

void CObject::Serialize(CArchive&) {}

// ---------------------------------------------------------------- archive

namespace {
// A tag is one word. The high bit marks a class, so object 5 is 0x0005 and class 5 is 0x8005.
// 0x7FFF announces a 32-bit index, which keeps the short class form at 0xFFFE or below, clear of
// the new-class tag.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000u;
constexpr DWORD kMaxMapCount = 0x7FFFFFFEu;
BYTE g_emptyByte = 0;
}  // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufferSize) : m_file(file), m_loading((mode & load) != 0) {
  // This also catches zero and negative sizes before the cast to an unsigned type.
  if (bufferSize < 64) bufferSize = 64;
  m_buffer.resize(static_cast<std::size_t>(bufferSize));
  m_pos = m_buffer.data();
  if (m_loading) {
    // An empty window makes the first read go to the file. The remaining length is counted from
    // the file's current position, as the archive may begin in the middle of a file.
    m_end = m_pos;
    m_bufEnd = m_pos;
    if (m_file) {
      const ULONGLONG len = m_file->GetLength();
      const ULONGLONG at = m_file->GetPosition();
      m_fileRemaining = len > at ? len - at : 0;
    }
  } else {
    m_end = m_pos;  // stays at the buffer start: reads of a storing archive go to EnsureRead
    m_bufEnd = m_pos + m_buffer.size();
  }
  if (m_file) m_strFileName = m_file->GetFilePath();
  // Index 0 stands for the null object, so a placeholder fills that slot and the first class or
  // object read lands at 1.
  m_loadArray.push_back({Entry::none, nullptr, 0});
}

// The block is read in place, not copied, and must outlive the archive. An empty block gets the
// address of a static byte, so data may then be null.
CArchive::CArchive(const BYTE* data, std::size_t size) : m_loading(true) {
  BYTE* begin = size ? const_cast<BYTE*>(data) : &g_emptyByte;  // never written through
  m_memory = begin;
  m_pos = begin;
  m_end = begin + (size ? size : 0);
  m_bufEnd = m_end;
  m_loadArray.push_back({Entry::none, nullptr, 0});
}

CArchive::~CArchive() {
  if (!m_loading && m_file) {
    try {
      Spill();
    } catch (...) {
      // Close() reports write errors; a destructor cannot.
    }
  }
}

void CArchive::ThrowReadOnly() const { Throw(CArchiveException::readOnly); }

void CArchive::Throw(int cause) const { throw CArchiveException(cause, m_strFileName); }

void CArchive::Spill() {
  if (m_loading) return;
  const std::size_t n = static_cast<std::size_t>(m_pos - m_buffer.data());
  // The position is reset before the write: if the write throws, the destructor finds an empty
  // buffer and does not send the same bytes again.
  m_pos = m_buffer.data();
  if (n == 0) return;
  if (!m_file) Throw(CArchiveException::genericException);
  m_file->Write(m_buffer.data(), static_cast<UINT>(n));
}

// Moves the unread bytes to the front of the buffer and fills the rest from the file. False means
// that nothing was added.
bool CArchive::Fill() {
  if (!m_file || m_memory || m_fileRemaining == 0) return false;
  const std::size_t left = static_cast<std::size_t>(m_end - m_pos);
  if (left && m_pos != m_buffer.data()) std::memmove(m_buffer.data(), m_pos, left);
  m_pos = m_buffer.data();
  m_end = m_pos + left;
  const std::size_t room = m_buffer.size() - left;
  const std::size_t want = static_cast<std::size_t>(std::min<ULONGLONG>(room, m_fileRemaining));
  if (want == 0) return false;
  const UINT got = m_file->Read(m_end, static_cast<UINT>(want));
  // Setting the remainder to what was read makes the subtraction below leave 0, so BytesRemaining
  // stops promising bytes the file does not have.
  if (got < want) m_fileRemaining = got;  // the file became shorter than it said
  m_fileRemaining -= got;
  m_end += got;
  return got > 0;
}

ULONGLONG CArchive::BytesRemaining() const {
  if (!m_loading) return 0;
  return static_cast<ULONGLONG>(m_end - m_pos) + m_fileRemaining;
}

// Meant to be called before memory is reserved for a count taken from the stream. Dividing avoids
// the overflow a product could have: with 9 bytes left and 2 per item, 4 items pass and 5 throw.
void CArchive::CheckCount(ULONGLONG count, std::size_t bytesPerItem) const {
  if (bytesPerItem == 0) bytesPerItem = 1;
  if (count > BytesRemaining() / bytesPerItem) Throw(CArchiveException::endOfFile);
}

// Delivers the full count or throws. The length is checked up front, so a request known to be too
// long copies nothing.
void CArchive::EnsureRead(void* buffer, std::size_t count) {
  if (!m_loading) Throw(CArchiveException::writeOnly);
  if (count > BytesRemaining()) Throw(CArchiveException::endOfFile);
  auto* out = static_cast<BYTE*>(buffer);
  while (count > 0) {
    std::size_t avail = static_cast<std::size_t>(m_end - m_pos);
    // The file stands ahead of the archive by the bytes still in the window, so a direct read is
    // in order only once the window is empty.
    if (avail == 0) {
      // Large reads bypass the buffer.
      if (m_file && !m_memory && count >= m_buffer.size()) {
        const UINT want = static_cast<UINT>(std::min<std::size_t>(count, 0x40000000u));
        const UINT got = m_file->Read(out, want);
        if (got == 0) {
          m_fileRemaining = 0;
          Throw(CArchiveException::endOfFile);
        }
        m_fileRemaining -= std::min<ULONGLONG>(got, m_fileRemaining);
        out += got;
        count -= got;
        continue;
      }
      if (!Fill()) Throw(CArchiveException::endOfFile);
      avail = static_cast<std::size_t>(m_end - m_pos);
    }
    const std::size_t n = std::min(avail, count);
    std::memcpy(out, m_pos, n);
    m_pos += n;
    out += n;
    count -= n;
  }
}

// Unlike EnsureRead, this clips the request at the end of the data: 100 asked with 30 left returns
// 30.
UINT CArchive::Read(void* buffer, UINT count) {
  if (!m_loading) Throw(CArchiveException::writeOnly);
  const UINT n = static_cast<UINT>(std::min<ULONGLONG>(count, BytesRemaining()));
  EnsureRead(buffer, n);
  return n;
}

void CArchive::Write(const void* buffer, std::size_t count) {
  if (m_loading) ThrowReadOnly();
  const auto* in = static_cast<const BYTE*>(buffer);
  if (count <= static_cast<std::size_t>(m_bufEnd - m_pos)) {
    std::memcpy(m_pos, in, count);
    m_pos += count;
    return;
  }
  // Earlier bytes must reach the file before a large block is written past the buffer. A smaller
  // block then fits, since the buffer is empty.
  Spill();
  if (count >= m_buffer.size()) {
    if (!m_file) Throw(CArchiveException::genericException);
    while (count > 0) {
      const UINT n = static_cast<UINT>(std::min<std::size_t>(count, 0x40000000u));
      m_file->Write(in, n);
      in += n;
      count -= n;
    }
    return;
  }
  std::memcpy(m_pos, in, count);
  m_pos += count;
}

void CArchive::Flush() {
  if (m_loading) {
    // Give the file back the bytes read ahead, so it stands where the archive does.
    const std::size_t ahead = static_cast<std::size_t>(m_end - m_pos);
    if (m_file && !m_memory && ahead) {
      m_file->Seek(-static_cast<LONGLONG>(ahead), CFile::current);
      // The bytes given back count as unread file content again, and the emptied window makes the
      // next read fetch them anew.
      m_fileRemaining += ahead;
      m_end = m_pos;
    }
    return;
  }
  Spill();
}

// Clearing the pointer leaves the destructor nothing to write. The CFile itself is not closed
// here.
void CArchive::Close() {
  Flush();
  m_file = nullptr;
}

// Drops what is buffered, unread or unwritten, and lets go of the file without writing to it.
void CArchive::Abort() {
  m_pos = m_loading ? m_end : m_buffer.data();
  m_file = nullptr;
}

// ---------------------------------------------------------------- strings and counts

void CArchive::WriteString8(const CString& s) {
  // The length takes one byte up to 254, else 0xFF and a word, else 0xFF, 0xFFFF and a double
  // word: 300 is stored as 0xFF, 300. Length 0xFFFE uses the longest form because ReadString8
  // takes that word as the mark of a UTF-16 string.
  const auto len = static_cast<DWORD>(s.GetLength());
  if (len < 0xFF) {
    *this << static_cast<BYTE>(len);
  } else if (len < 0xFFFE) {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(len);
  } else {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << len;
  }
  Write(s.GetString(), len);
}

CString CArchive::ReadString8() {
  bool wide = false;
  DWORD len = 0;
  BYTE b = 0;
  WORD w = 0;
  *this >> b;
  if (b < 0xFF) {
    len = b;
  } else {
    *this >> w;
    // After this mark the length starts over with its one-byte form and counts 16-bit units, two
    // bytes each.
    if (w == 0xFFFE) {
      wide = true;
      *this >> b;
      if (b < 0xFF) {
        len = b;
      } else {
        *this >> w;
        if (w < 0xFFFF) len = w;
        else *this >> len;
      }
    } else if (w < 0xFFFF) {
      len = w;
    } else {
      *this >> len;
    }
  }
  // The length is checked against the bytes left before a string of that size is allocated.
  CheckCount(len, wide ? 2 : 1);
  // Our strings index with int: a longer one cannot be held, even when the
  // stream has the bytes.
  if (len > static_cast<DWORD>(INT_MAX)) Throw(CArchiveException::genericException);
  if (wide) {
    std::u16string text(len, u'\0');
    EnsureRead(text.data(), static_cast<std::size_t>(len) * 2);
    return CString::FromUtf16(text);
  }
  CString out;
  char* p = out.GetBufferSetLength(static_cast<int>(len));
  EnsureRead(p, len);
  return out;
}

void CArchive::WriteCount(ULONGLONG count) {
  // 65534 still fits the single word; 65535 is the escape value and so needs the long form itself.
  if (count < 0xFFFF) {
    *this << static_cast<WORD>(count);
  } else {
    if (count > 0xFFFFFFFFull) Throw(CArchiveException::genericException);
    *this << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(count);
  }
}

ULONGLONG CArchive::ReadCount() {
  WORD w = 0;
  *this >> w;
  if (w != 0xFFFF) return w;
  DWORD d = 0;
  *this >> d;
  return d;
}

// ---------------------------------------------------------------- objects

DWORD CArchive::NextIndex() {
  // The limit keeps indexes within 31 bits, leaving the top bit free for the class mark.
  if (m_mapCount > kMaxMapCount) Throw(CArchiveException::badIndex);
  return m_mapCount++;
}

// Class index 0x7FFE is written as 0xFFFE; 0x7FFF is the first to need the long form, the word
// 0x7FFF followed by 0x80007FFF.
void CArchive::WriteTag(DWORD index, bool isClass) {
  if (index < kBigObjectTag) {
    *this << static_cast<WORD>(isClass ? (kClassTag | index) : index);
  } else {
    *this << kBigObjectTag << static_cast<DWORD>(isClass ? (kBigClassTag | index) : index);
  }
}

// A class is written in full once: tag, low 16 bits of the schema, name length and name without a
// terminator. It gets its index after that, just as ReadObject numbers it.
void CArchive::WriteClass(const CRuntimeClass* cls) {
  auto it = m_storeMap.find(cls);
  if (it != m_storeMap.end()) {
    WriteTag(it->second, true);
    return;
  }
  const auto nameLen = static_cast<WORD>(std::strlen(cls->m_lpszClassName));
  *this << kNewClassTag << static_cast<WORD>(cls->m_wSchema & 0xFFFF) << nameLen;
  Write(cls->m_lpszClassName, nameLen);
  m_storeMap.emplace(cls, NextIndex());
}

void CArchive::WriteObject(const CObject* object) {
  if (m_loading) ThrowReadOnly();
  if (!object) {
    *this << kNullTag;
    return;
  }
  auto it = m_storeMap.find(object);
  if (it != m_storeMap.end()) {
    WriteTag(it->second, false);
    return;
  }
  const CRuntimeClass* cls = object->GetRuntimeClass();
  if (!cls->IsSerializable()) Throw(CArchiveException::badClass);
  WriteClass(cls);
  // The object is entered before its content is written, so a reference back to it from a child
  // becomes a tag instead of endless recursion. Objects are known by address and must stay alive
  // while the archive is storing.
  m_storeMap.emplace(object, NextIndex());
  const_cast<CObject*>(object)->Serialize(*this);
}

// Gives an object an index without writing it, so that later references can name it. Loading and
// storing code must call this at the same point in the stream.
void CArchive::MapObject(const CObject* object) {
  if (m_loading) {
    NextIndex();
    m_loadArray.push_back({Entry::object, const_cast<CObject*>(object), 0});
  } else if (object && !m_storeMap.count(object)) {
    m_storeMap.emplace(object, NextIndex());
  }
}

// The schema can be fetched once per object; a second call returns -1, so Serialize has to keep
// the value.
UINT CArchive::GetObjectSchema() {
  const UINT r = m_objectSchema;
  m_objectSchema = static_cast<UINT>(-1);
  return r;
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested) {
  if (!m_loading) Throw(CArchiveException::writeOnly);
  // Nested objects come back here through Serialize, so the depth of the stream's nesting is the
  // depth of the call stack.
  if (m_depth >= kMaxObjectDepth) Throw(CArchiveException::badIndex);

  WORD tag = 0;
  *this >> tag;
  DWORD index = 0;
  bool isClass = false;
  if (tag == kBigObjectTag) {
    DWORD big = 0;
    *this >> big;
    isClass = (big & kBigClassTag) != 0;
    index = big & ~kBigClassTag;
  } else if (tag != kNewClassTag) {
    isClass = (tag & kClassTag) != 0;
    index = tag & static_cast<WORD>(~kClassTag);
  }

  if (tag != kNewClassTag && !isClass) {
    // A reference to an earlier object, or the null object.
    if (index == 0) return nullptr;
    // A class entry cannot be used as an object. The slot of an object whose reading failed holds
    // null, and a reference to it returns null.
    if (index >= m_loadArray.size() || m_loadArray[index].kind != Entry::object) Throw(CArchiveException::badIndex);
    auto* object = static_cast<CObject*>(m_loadArray[index].ptr);
    if (object && requested && !object->IsKindOf(requested)) Throw(CArchiveException::badClass);
    return object;
  }

  CRuntimeClass* cls = nullptr;
  UINT schema = 0;
  if (tag == kNewClassTag) {
    WORD fileSchema = 0;
    WORD nameLen = 0;
    *this >> fileSchema >> nameLen;
    CheckCount(nameLen, 1);
    std::string name(nameLen, '\0');
    EnsureRead(name.data(), nameLen);
    cls = CRuntimeClass::FromName(name.c_str());
    // Comparing the lengths rejects a name with a zero byte inside, which would otherwise match on
    // its first part alone.
    if (!cls || name.size() != std::strlen(name.c_str()) || !cls->IsSerializable() || !cls->m_pfnCreateObject)
      Throw(CArchiveException::badClass);
    // A versionable class accepts a different schema and can learn the stored one from
    // GetObjectSchema.
    if (!(cls->m_wSchema & VERSIONABLE_SCHEMA) && (cls->m_wSchema & 0xFFFF) != fileSchema)
      Throw(CArchiveException::badSchema);
    schema = fileSchema;
    NextIndex();
    m_loadArray.push_back({Entry::klass, cls, schema});
  } else {
    if (index == 0 || index >= m_loadArray.size() || m_loadArray[index].kind != Entry::klass)
      Throw(CArchiveException::badIndex);
    cls = static_cast<CRuntimeClass*>(m_loadArray[index].ptr);
    schema = m_loadArray[index].schema;
  }
  if (requested && !cls->IsDerivedFrom(requested)) Throw(CArchiveException::badClass);

  std::unique_ptr<CObject> object(cls->CreateObject());
  if (!object) Throw(CArchiveException::badClass);
  NextIndex();
  const std::size_t slot = m_loadArray.size();
  // The slot is taken before Serialize, in the same order as in WriteObject, so children can refer
  // to the parent being read.
  m_loadArray.push_back({Entry::object, object.get(), 0});

  // Reading a child overwrites the current schema, so the parent's is put back afterwards, on
  // failure too.
  const UINT savedSchema = m_objectSchema;
  m_objectSchema = schema;
  if (m_depth == 0) m_outermost = object.get();
  ++m_depth;
  try {
    object->Serialize(*this);
  } catch (...) {
    // The half-read object goes, and with it whatever was read as part of
    // it: nothing may refer to any of them any more.
    for (std::size_t i = slot; i < m_loadArray.size(); ++i)
      if (m_loadArray[i].kind == Entry::object) m_loadArray[i].ptr = nullptr;
    if (--m_depth == 0) m_outermost = nullptr;
    m_objectSchema = savedSchema;
    throw;
  }
  if (--m_depth == 0) m_outermost = nullptr;
  m_objectSchema = savedSchema;
  return object.release();
}

// Returns an object that the caller alone holds. A null object is accepted, but a reference to an
// earlier object throws badIndex, as someone else may already own that one.
CObject* CArchive::ReadOwnedObject(const CRuntimeClass* requested) {
  // A new object always takes a slot of its own; a reference takes none.
  const std::size_t before = m_loadArray.size();
  CObject* object = ReadObject(requested);
  if (object && m_loadArray.size() == before) Throw(CArchiveException::badIndex);
  // From here on the caller holds it, and may even drop it (a child it does
  // not keep): a later reference to it, by any reader, is refused the same
  // way, never a second holder of it or an object already freed.
  for (std::size_t i = before; object && i < m_loadArray.size(); ++i)
    if (m_loadArray[i].kind == Entry::object && m_loadArray[i].ptr == object) {
      // The slot is blanked, not removed, because the entries behind it are found by position.
      m_loadArray[i] = {Entry::none, nullptr, 0};
      break;
    }
  return object;
}

// ---------------------------------------------------------------- value records

CArchive& operator<<(CArchive& ar, const POINT& p) { return ar << p.x << p.y; }
// The stream holds bare fields without names or tags, so each reader must take them in the order
// its writer put them.
CArchive& operator>>(CArchive& ar, POINT& p) { return ar >> p.x >> p.y; }
CArchive& operator<<(CArchive& ar, const SIZE& s) { return ar << s.cx << s.cy; }
CArchive& operator>>(CArchive& ar, SIZE& s) { return ar >> s.cx >> s.cy; }
CArchive& operator<<(CArchive& ar, const RECT& r) { return ar << r.left << r.top << r.right << r.bottom; }
CArchive& operator>>(CArchive& ar, RECT& r) { return ar >> r.left >> r.top >> r.right >> r.bottom; }
