// The framework's collections where code relies on their exact behaviour:
// a doubly linked list walked with POSITION values (stable while other nodes
// are added or removed, so inserting while iterating behaves as it always
// did) and a growable array with the archive form "count, then items".
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/types.h"

// Reads one object for a container of T pointers; an object of another class
// is an archive error (bad class), never a wrong cast.
template <class T>
T ReadTypedObject(CArchive& ar) {
  CObject* o = ar.ReadObject(nullptr);
  if (!o) return nullptr;
  using Pointee = std::remove_const_t<std::remove_pointer_t<T>>;
  if (auto* typed = dynamic_cast<Pointee*>(o)) return typed;
  AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
}

struct PavrinoListPosition;
using POSITION = PavrinoListPosition*;
using INT_PTR = std::ptrdiff_t;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
  struct Node {
    Node* next;
    Node* prev;
    TYPE data;
  };
  static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }
  static POSITION P(Node* n) { return reinterpret_cast<POSITION>(n); }

 public:
  explicit CList(INT_PTR /*blockSize*/ = 10) {}
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  virtual ~CList() { RemoveAll(); }

  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

  TYPE& GetHead() { return Need(m_head)->data; }
  const TYPE& GetHead() const { return Need(m_head)->data; }
  TYPE& GetTail() { return Need(m_tail)->data; }
  const TYPE& GetTail() const { return Need(m_tail)->data; }

  TYPE RemoveHead() {
    Node* n = Need(m_head);
    TYPE v = n->data;
    Unlink(n);
    return v;
  }
  TYPE RemoveTail() {
    Node* n = Need(m_tail);
    TYPE v = n->data;
    Unlink(n);
    return v;
  }

  POSITION AddHead(ARG_TYPE v) { return P(Link(v, nullptr, m_head)); }
  POSITION AddTail(ARG_TYPE v) { return P(Link(v, m_tail, nullptr)); }
  void AddHead(const CList* other) {
    for (Node* n = other->m_tail; n; n = n->prev) AddHead(n->data);
  }
  void AddTail(const CList* other) {
    for (Node* n = other->m_head; n; n = n->next) AddTail(n->data);
  }
  void RemoveAll() {
    for (Node* n = m_head; n;) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
  }

  POSITION GetHeadPosition() const { return P(m_head); }
  POSITION GetTailPosition() const { return P(m_tail); }
  // The element at pos; pos moves to the next one (nullptr after the tail).
  TYPE& GetNext(POSITION& pos) {
    Node* n = Need(N(pos));
    pos = P(n->next);
    return n->data;
  }
  const TYPE& GetNext(POSITION& pos) const {
    Node* n = Need(N(pos));
    pos = P(n->next);
    return n->data;
  }
  // The element at pos; pos moves to the previous one (nullptr before the head).
  TYPE& GetPrev(POSITION& pos) {
    Node* n = Need(N(pos));
    pos = P(n->prev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& pos) const {
    Node* n = Need(N(pos));
    pos = P(n->prev);
    return n->data;
  }
  TYPE& GetAt(POSITION pos) { return Need(N(pos))->data; }
  const TYPE& GetAt(POSITION pos) const { return Need(N(pos))->data; }
  void SetAt(POSITION pos, ARG_TYPE v) { Need(N(pos))->data = v; }
  void RemoveAt(POSITION pos) { Unlink(Need(N(pos))); }
  // Inserting before nullptr adds at the head, after nullptr at the tail.
  POSITION InsertBefore(POSITION pos, ARG_TYPE v) {
    if (!pos) return AddHead(v);
    Node* at = N(pos);
    return P(Link(v, at->prev, at));
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE v) {
    if (!pos) return AddTail(v);
    Node* at = N(pos);
    return P(Link(v, at, at->next));
  }
  // First position holding v, searching after startAfter (from the head when nullptr).
  POSITION Find(ARG_TYPE v, POSITION startAfter = nullptr) const {
    for (Node* n = startAfter ? N(startAfter)->next : m_head; n; n = n->next)
      if (n->data == v) return P(n);
    return nullptr;
  }
  // Position of the index-th element (0-based), nullptr when out of range.
  POSITION FindIndex(INT_PTR index) const {
    if (index < 0 || index >= m_count) return nullptr;
    Node* n = m_head;
    while (index--) n = n->next;
    return P(n);
  }

  void Serialize(CArchive& ar) {
    if constexpr (std::is_convertible_v<TYPE, const CObject*>) {
      if (ar.IsStoring()) {
        ar.WriteCount(static_cast<ULONGLONG>(m_count));
        for (Node* n = m_head; n; n = n->next) ar.WriteObject(n->data);
      } else {
        const ULONGLONG count = ar.ReadCount();
        ar.CheckCount(count, 2);
        for (ULONGLONG i = 0; i < count; ++i) {
          AddTail(ReadTypedObject<TYPE>(ar));
        }
      }
    } else {
      static_assert(std::is_convertible_v<TYPE, const CObject*>, "only lists of objects are serialised");
    }
  }

 private:
  static Node* Need(Node* n) {
    if (!n) throw CInvalidArgException("Invalid list position.");
    return n;
  }
  Node* Link(ARG_TYPE v, Node* prev, Node* next) {
    Node* n = new Node{next, prev, v};
    (prev ? prev->next : m_head) = n;
    (next ? next->prev : m_tail) = n;
    ++m_count;
    return n;
  }
  void Unlink(Node* n) {
    (n->prev ? n->prev->next : m_head) = n->next;
    (n->next ? n->next->prev : m_tail) = n->prev;
    delete n;
    --m_count;
  }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  INT_PTR m_count = 0;
};

class CObList : public CList<CObject*, CObject*> {};
class CPtrList : public CList<void*, void*> {};

// A list of T pointers over one of the untyped lists; BASE only names the kind.
template <class BASE, class TYPE>
class CTypedPtrList : public CList<TYPE, TYPE> {
  static_assert(std::is_pointer_v<TYPE>, "CTypedPtrList holds pointers");
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = default;
  CArray& operator=(const CArray&) = default;
  virtual ~CArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return m_data.empty(); }

  // New elements are value-initialised (zero for numbers). growBy is the
  // framework's allocation step and changes nothing visible.
  void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
    if (newSize < 0) AfxThrowInvalidArgException();
    if (growBy > 0) m_growBy = growBy;
    Resize(static_cast<std::size_t>(newSize));
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  const TYPE& GetAt(INT_PTR i) const { return m_data[Check(i)]; }
  TYPE& GetAt(INT_PTR i) { return m_data[Check(i)]; }
  void SetAt(INT_PTR i, ARG_TYPE v) { m_data[Check(i)] = v; }
  TYPE& ElementAt(INT_PTR i) { return m_data[Check(i)]; }
  const TYPE& ElementAt(INT_PTR i) const { return m_data[Check(i)]; }
  TYPE& operator[](INT_PTR i) { return m_data[Check(i)]; }
  const TYPE& operator[](INT_PTR i) const { return m_data[Check(i)]; }
  const TYPE* GetData() const { return m_data.data(); }
  TYPE* GetData() { return m_data.data(); }

  // Sets element i, growing the array first when needed.
  void SetAtGrow(INT_PTR i, ARG_TYPE v) {
    if (i < 0) AfxThrowInvalidArgException();
    if (i >= GetSize()) Resize(static_cast<std::size_t>(i) + 1);
    m_data[static_cast<std::size_t>(i)] = v;
  }
  INT_PTR Add(ARG_TYPE v) {
    m_data.push_back(v);
    return GetSize() - 1;
  }
  INT_PTR Append(const CArray& other) {
    const INT_PTR at = GetSize();
    m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
    return at;
  }
  void Copy(const CArray& other) { m_data = other.m_data; }

  // Inserts count copies of v at index; an index past the end first grows the
  // array to reach it, as the framework does.
  void InsertAt(INT_PTR index, ARG_TYPE v, INT_PTR count = 1) {
    if (index < 0 || count < 0) AfxThrowInvalidArgException();
    if (count == 0) return;
    const TYPE copy = v;  // v may refer into this array
    if (index >= GetSize()) {
      Resize(static_cast<std::size_t>(index));
      m_data.insert(m_data.end(), static_cast<std::size_t>(count), copy);
    } else {
      m_data.insert(m_data.begin() + index, static_cast<std::size_t>(count), copy);
    }
  }
  void InsertAt(INT_PTR start, const CArray* other) {
    if (start < 0 || !other) AfxThrowInvalidArgException();
    const std::vector<TYPE> items = other->m_data;  // other may be this array
    if (start > GetSize()) Resize(static_cast<std::size_t>(start));
    m_data.insert(m_data.begin() + start, items.begin(), items.end());
  }
  // Removes count elements from index; a range outside the array throws.
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    if (index < 0 || count < 0 || index + count > GetSize()) AfxThrowInvalidArgException();
    m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
  }

  // Archive form: the count, then the items (numbers and records as their
  // raw bytes, strings in string form, objects as objects).
  void Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
      ar.WriteCount(static_cast<ULONGLONG>(m_data.size()));
      if constexpr (std::is_same_v<TYPE, CString>) {
        for (const CString& s : m_data) ar << s;
      } else if constexpr (std::is_convertible_v<TYPE, const CObject*>) {
        for (const TYPE& o : m_data) ar.WriteObject(o);
      } else {
        static_assert(std::is_trivially_copyable_v<TYPE>, "no archive form for this element type");
        ar.Write(m_data.data(), m_data.size() * sizeof(TYPE));
      }
    } else {
      const ULONGLONG count = ar.ReadCount();
      if constexpr (std::is_same_v<TYPE, CString>) {
        ar.CheckCount(count, 1);
        RemoveAll();
        Resize(static_cast<std::size_t>(count));
        for (CString& s : m_data) ar >> s;
      } else if constexpr (std::is_convertible_v<TYPE, const CObject*>) {
        ar.CheckCount(count, 2);
        RemoveAll();
        Resize(static_cast<std::size_t>(count));
        for (TYPE& o : m_data) o = ReadTypedObject<TYPE>(ar);
      } else {
        ar.CheckCount(count, sizeof(TYPE));
        RemoveAll();
        Resize(static_cast<std::size_t>(count));
        ar.EnsureRead(m_data.data(), m_data.size() * sizeof(TYPE));
      }
    }
  }

  auto begin() { return m_data.begin(); }
  auto end() { return m_data.end(); }
  auto begin() const { return m_data.begin(); }
  auto end() const { return m_data.end(); }

 private:
  std::size_t Check(INT_PTR i) const {
    if (i < 0 || i >= GetSize()) throw CInvalidArgException("Array index out of range.");
    return static_cast<std::size_t>(i);
  }
  void Resize(std::size_t n) {
    try {
      m_data.resize(n);
    } catch (const std::bad_alloc&) {
      throw CMemoryException();
    } catch (const std::length_error&) {
      throw CMemoryException();
    }
  }

  std::vector<TYPE> m_data;
  INT_PTR m_growBy = -1;
};

using CStringArray = CArray<CString, const CString&>;
using CUIntArray = CArray<UINT, UINT>;
using CDWordArray = CArray<DWORD, DWORD>;
using CWordArray = CArray<WORD, WORD>;
using CByteArray = CArray<BYTE, BYTE>;
using CObArray = CArray<CObject*, CObject*>;
using CPtrArray = CArray<void*, void*>;

template <class BASE, class TYPE>
class CTypedPtrArray : public CArray<TYPE, TYPE> {
  static_assert(std::is_pointer_v<TYPE>, "CTypedPtrArray holds pointers");
};
