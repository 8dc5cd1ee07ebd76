// Run-time classes, serialisable objects and the binary archive.
//
// Archive encoding (little-endian):
//   scalars      BYTE/char/bool 1 byte, WORD/short 2, int/LONG/DWORD/float 4,
//                double/LONGLONG/ULONGLONG 8
//   string       length < 255: one byte; < 0xFFFE: 0xFF + word; else 0xFF,
//                word 0xFFFF, dword. Then the 8-bit characters. A reader also
//                takes 0xFF + word 0xFFFE + the same prefix + UTF-16 characters.
//   count        word when < 0xFFFF, else word 0xFFFF + dword
//   object       word tag: 0 null; 0xFFFF new class record (word schema, word
//                name length, name) then the data; 0x8000|n an object of the
//                class recorded as n; 1..0x7FFE a reference to an earlier
//                object; 0x7FFF + dword: the same with a 32-bit index (top bit
//                set: a class index).
// One index counter, starting at 1, numbers class records and objects in order
// of first appearance; an object takes its number before its own data, so
// objects nested in its data come after it.
#pragma once

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/types.h"

class CArchive;
class CObject;
class CFile;
class CDocument;

constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF: not serialisable; may carry VERSIONABLE_SCHEMA
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
  BOOL IsSerializable() const { return (m_wSchema & 0xFFFF) != 0xFFFF ? TRUE : FALSE; }
  void SetRuntimeSchema(UINT schema) { m_wSchema = schema; }

  // Registered class of that name (exact spelling), or nullptr.
  static CRuntimeClass* FromName(const char* name);
  static CObject* CreateObject(const char* name);
  // Adds a class to the name registry (done by the IMPLEMENT_ macros).
  static void Register(CRuntimeClass* cls);
};

// Registers a class when constructed as a static object.
struct CClassInit {
  explicit CClassInit(CRuntimeClass* cls) { CRuntimeClass::Register(cls); }
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* cls) const;
  BOOL IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }
  virtual void Serialize(CArchive& ar);
  // Changes the schema word of this object's class.
  virtual void SetRuntimeSchema(UINT schema) { GetRuntimeClass()->SetRuntimeSchema(schema); }

  static CRuntimeClass classCObject;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNAMIC(cls) \
 public:                     \
  static CRuntimeClass class##cls; \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls) \
  DECLARE_DYNAMIC(cls)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(cls) \
  DECLARE_DYNCREATE(cls)    \
  friend CArchive& operator>>(CArchive& ar, cls*& pOb);

#define PAVRINO_IMPLEMENT_RUNTIMECLASS(cls, base, schema, create)                     \
  CRuntimeClass cls::class##cls = {#cls, static_cast<int>(sizeof(cls)), (schema), (create), \
                                   RUNTIME_CLASS(base)};                              \
  CRuntimeClass* cls::GetRuntimeClass() const { return RUNTIME_CLASS(cls); }          \
  static const CClassInit pavrino_class_init_##cls(RUNTIME_CLASS(cls));

#define IMPLEMENT_DYNAMIC(cls, base) PAVRINO_IMPLEMENT_RUNTIMECLASS(cls, base, 0xFFFFu, nullptr)

#define IMPLEMENT_DYNCREATE(cls, base)                     \
  CObject* cls::CreateObject() { return new cls; }         \
  PAVRINO_IMPLEMENT_RUNTIMECLASS(cls, base, 0xFFFFu, cls::CreateObject)

#define IMPLEMENT_SERIAL(cls, base, schema)                              \
  CObject* cls::CreateObject() { return new cls; }                       \
  PAVRINO_IMPLEMENT_RUNTIMECLASS(cls, base, (schema), cls::CreateObject) \
  CArchive& operator>>(CArchive& ar, cls*& pOb) {                        \
    pOb = static_cast<cls*>(ar.ReadObject(RUNTIME_CLASS(cls)));          \
    return ar;                                                           \
  }

// The object as cls when it is one (or derives from it), else nullptr.
#define DYNAMIC_DOWNCAST(cls, pObject) \
  ((pObject) != nullptr && (pObject)->IsKindOf(RUNTIME_CLASS(cls)) ? static_cast<cls*>(pObject) : nullptr)

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };
  // Deepest nesting of objects inside objects accepted on reading.
  static constexpr int kMaxObjectDepth = 1000;

  // The file must stay open while the archive lives.
  CArchive(CFile* file, UINT mode, int bufferSize = 64 * 1024);
  // Loading straight from memory that outlives the archive (no copy).
  CArchive(const BYTE* data, std::size_t size);
  ~CArchive();  // flushes a storing archive; errors there are lost: call Close()
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return m_loading; }
  bool IsStoring() const { return !m_loading; }
  bool IsBufferEmpty() const { return m_pos == m_end; }
  CFile* GetFile() const { return m_file; }

  // Raw bytes. Read returns how many bytes were available (fewer at the end);
  // EnsureRead throws endOfFile instead.
  UINT Read(void* buffer, UINT count);
  void EnsureRead(void* buffer, std::size_t count);
  void Write(const void* buffer, std::size_t count);
  void Flush();
  void Close();  // flushes and detaches the file; throws on write errors
  void Abort();  // detaches without writing what is buffered

  // Bytes left to read: the buffer plus the rest of the file.
  ULONGLONG BytesRemaining() const;
  // Throws endOfFile unless count items of at least bytesPerItem bytes can
  // still be in the stream; element readers call it before allocating.
  void CheckCount(ULONGLONG count, std::size_t bytesPerItem) const;

  // Scalars.
  CArchive& operator<<(bool v) { return Put<BYTE>(v ? 1 : 0); }
  CArchive& operator<<(char v) { return Put(v); }
  CArchive& operator<<(signed char v) { return Put(v); }
  CArchive& operator<<(BYTE v) { return Put(v); }
  CArchive& operator<<(short v) { return Put(v); }
  CArchive& operator<<(WORD v) { return Put(v); }
  CArchive& operator<<(int v) { return Put(v); }
  CArchive& operator<<(unsigned int v) { return Put(v); }
  CArchive& operator<<(float v) { return Put(v); }
  CArchive& operator<<(double v) { return Put(v); }
  CArchive& operator<<(LONGLONG v) { return Put(v); }
  CArchive& operator<<(ULONGLONG v) { return Put(v); }

  CArchive& operator>>(bool& v) { BYTE b; Get(b); v = b != 0; return *this; }
  CArchive& operator>>(char& v) { return Get(v); }
  CArchive& operator>>(signed char& v) { return Get(v); }
  CArchive& operator>>(BYTE& v) { return Get(v); }
  CArchive& operator>>(short& v) { return Get(v); }
  CArchive& operator>>(WORD& v) { return Get(v); }
  CArchive& operator>>(int& v) { return Get(v); }
  CArchive& operator>>(unsigned int& v) { return Get(v); }
  CArchive& operator>>(float& v) { return Get(v); }
  CArchive& operator>>(double& v) { return Get(v); }
  CArchive& operator>>(LONGLONG& v) { return Get(v); }
  CArchive& operator>>(ULONGLONG& v) { return Get(v); }

  // Strings with the length prefix.
  void WriteString8(const CString& s);
  CString ReadString8();
  CArchive& operator<<(const CString& s) { WriteString8(s); return *this; }
  CArchive& operator<<(const char* s) { WriteString8(CString(s)); return *this; }
  CArchive& operator>>(CString& s) { s = ReadString8(); return *this; }

  // Counts.
  void WriteCount(ULONGLONG count);
  ULONGLONG ReadCount();

  // Objects.
  void WriteObject(const CObject* object);
  // Reads an object of any class (requested == nullptr) or of a class derived
  // from requested; the caller owns what it returns (nullptr for a null tag
  // or a reference to a null object).
  CObject* ReadObject(const CRuntimeClass* requested);
  // The same for an object only the caller is to hold (a child of an element):
  // a reference to an object read before is a damaged file (badIndex), and so
  // is any later reference to the one returned (it has its holder already).
  CObject* ReadOwnedObject(const CRuntimeClass* requested);
  // Numbers an object as if it had been written or read, so that later
  // references to it can be made.
  void MapObject(const CObject* object);
  CArchive& operator<<(const CObject* object) { WriteObject(object); return *this; }
  CArchive& operator>>(CObject*& object) { object = ReadObject(nullptr); return *this; }

  // The schema of the class record of the object being read, once; -1 after
  // that and outside an object.
  UINT GetObjectSchema();
  // Whether object is the one ReadObject made last at the outermost level
  // and is reading now (not one read inside another object, nor a part of
  // it read without a record of its own).
  bool ReadingOutermostObject(const CObject* object) const { return m_depth == 1 && m_outermost == object; }
  void SetObjectSchema(UINT schema) { m_objectSchema = schema; }

  CDocument* m_pDocument = nullptr;
  CString m_strFileName;

 private:
  enum class Entry : BYTE { none, klass, object };
  struct LoadEntry {
    Entry kind;
    void* ptr;  // CRuntimeClass* or CObject*
    UINT schema;
  };

  template <class T>
  CArchive& Put(T v) {
    if (m_loading) ThrowReadOnly();
    if (static_cast<std::size_t>(m_bufEnd - m_pos) < sizeof(T)) Spill();
    std::memcpy(m_pos, &v, sizeof(T));  // this target is little-endian
    m_pos += sizeof(T);
    return *this;
  }
  template <class T>
  CArchive& Get(T& v) {
    // Signed: in a storing archive m_pos runs ahead of m_end, which sends
    // every read to EnsureRead and its write-only error.
    if (m_end - m_pos >= static_cast<std::ptrdiff_t>(sizeof(T))) {
      std::memcpy(&v, m_pos, sizeof(T));
      m_pos += sizeof(T);
    } else {
      EnsureRead(&v, sizeof(T));
    }
    return *this;
  }

  [[noreturn]] void ThrowReadOnly() const;
  [[noreturn]] void Throw(int cause) const;
  void Spill();        // writes the buffer out (storing)
  bool Fill();         // refills the buffer (loading); false at the end of the file
  void WriteClass(const CRuntimeClass* cls);
  void WriteTag(DWORD index, bool isClass);
  DWORD NextIndex();

  CFile* m_file = nullptr;
  bool m_loading;
  std::vector<BYTE> m_buffer;
  BYTE* m_pos = nullptr;       // next byte
  BYTE* m_end = nullptr;       // loading: end of the valid bytes
  BYTE* m_bufEnd = nullptr;    // storing: end of the buffer
  const BYTE* m_memory = nullptr;  // loading from memory
  ULONGLONG m_fileRemaining = 0;   // loading from a file: bytes not yet in the buffer

  DWORD m_mapCount = 1;
  std::unordered_map<const void*, DWORD> m_storeMap;  // classes and objects
  std::vector<LoadEntry> m_loadArray;
  UINT m_objectSchema = static_cast<UINT>(-1);
  int m_depth = 0;
  const CObject* m_outermost = nullptr;  // made at depth 0, read at depth 1
};

// POINT, SIZE and RECT are stored as their 32-bit fields in order.
CArchive& operator<<(CArchive& ar, const POINT& p);
CArchive& operator>>(CArchive& ar, POINT& p);
CArchive& operator<<(CArchive& ar, const SIZE& s);
CArchive& operator>>(CArchive& ar, SIZE& s);
CArchive& operator<<(CArchive& ar, const RECT& r);
CArchive& operator>>(CArchive& ar, RECT& r);
