#include "platform/collections.h"

#include <gtest/gtest.h>

#include "platform/file.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace collections_test {

namespace {

struct Item {
  int v;
};

using ItemList = CTypedPtrList<CPtrList, Item*>;

std::vector<int> Forward(const ItemList& l) {
  std::vector<int> out;
  for (POSITION p = l.GetHeadPosition(); p;) out.push_back(l.GetNext(p)->v);
  return out;
}
std::vector<int> Backward(const ItemList& l) {
  std::vector<int> out;
  for (POSITION p = l.GetTailPosition(); p;) out.push_back(l.GetPrev(p)->v);
  return out;
}

TEST(TypedPtrList, AddInsertRemoveKeepBothDirectionsConsistent) {
  Item a{1}, b{2}, c{3}, d{4}, e{5};
  ItemList l;
  EXPECT_TRUE(l.IsEmpty());
  POSITION pb = l.AddTail(&b);
  l.AddHead(&a);
  POSITION pd = l.AddTail(&d);
  l.InsertBefore(pd, &c);
  l.InsertAfter(pd, &e);
  EXPECT_EQ(Forward(l), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Backward(l), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(l.GetCount(), 5);
  EXPECT_EQ(l.GetHead(), &a);
  EXPECT_EQ(l.GetTail(), &e);
  EXPECT_EQ(l.Find(&c), l.FindIndex(2));
  EXPECT_EQ(l.Find(&c, l.Find(&c)), nullptr);  // search starts after the position
  EXPECT_EQ(l.FindIndex(5), nullptr);
  EXPECT_EQ(l.FindIndex(-1), nullptr);
  l.RemoveAt(pb);
  EXPECT_EQ(Forward(l), (std::vector<int>{1, 3, 4, 5}));
  l.SetAt(l.Find(&d), &b);
  EXPECT_EQ(Forward(l), (std::vector<int>{1, 3, 2, 5}));
  EXPECT_EQ(l.RemoveHead(), &a);
  EXPECT_EQ(l.RemoveTail(), &e);
  EXPECT_EQ(Backward(l), (std::vector<int>{2, 3}));
  l.InsertBefore(nullptr, &a);  // nullptr: at the head
  l.InsertAfter(nullptr, &e);   // nullptr: at the tail
  EXPECT_EQ(Forward(l), (std::vector<int>{1, 3, 2, 5}));
  l.RemoveAll();
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(l.GetHeadPosition(), nullptr);
  EXPECT_THROW(l.GetHead(), CInvalidArgException);
  EXPECT_THROW(l.RemoveTail(), CInvalidArgException);
}

TEST(TypedPtrList, InsertingAndRemovingWhileIterating) {
  Item items[6] = {{1}, {2}, {3}, {4}, {10}, {20}};
  ItemList l;
  for (int i = 0; i < 4; ++i) l.AddTail(&items[i]);
  // After each even item insert a copy behind it: GetNext has already moved
  // past the current node, so the inserted node is visited next.
  std::vector<int> visited;
  for (POSITION p = l.GetHeadPosition(); p;) {
    POSITION cur = p;
    Item* it = l.GetNext(p);
    visited.push_back(it->v);
    if (it->v == 2) {
      l.InsertAfter(cur, &items[4]);
      p = l.Find(&items[4]);  // as the framework's loops do: continue at the new node
    }
    if (it->v == 3) l.InsertBefore(cur, &items[5]);  // behind us: not visited
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 10, 3, 4}));
  EXPECT_EQ(Forward(l), (std::vector<int>{1, 2, 10, 20, 3, 4}));
  // Removing the current node after stepping past it is safe.
  for (POSITION p = l.GetHeadPosition(); p;) {
    POSITION cur = p;
    if (l.GetNext(p)->v >= 10) l.RemoveAt(cur);
  }
  EXPECT_EQ(Forward(l), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Backward(l), (std::vector<int>{4, 3, 2, 1}));
}

TEST(CArrayTest, SetSizeInsertRemoveTable) {
  CArray<int, int> a;
  a.SetSize(3);
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[0], 0);  // new elements are zero
  for (int i = 0; i < 3; ++i) a[i] = i + 1;  // 1 2 3
  a.InsertAt(1, 9);                          // 1 9 2 3
  a.InsertAt(0, 7, 2);                       // 7 7 1 9 2 3
  a.InsertAt(8, 5);                          // past the end: 7 7 1 9 2 3 0 0 5
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 7, 1, 9, 2, 3, 0, 0, 5}));
  a.RemoveAt(0, 2);
  a.RemoveAt(a.GetUpperBound());
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 9, 2, 3, 0, 0}));
  EXPECT_THROW(a.RemoveAt(5, 2), CInvalidArgException);
  EXPECT_THROW(a.GetAt(6), CInvalidArgException);
  EXPECT_THROW(a[-1], CInvalidArgException);
  a.SetSize(2);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 9}));
  a.SetAtGrow(4, 8);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 9, 0, 0, 8}));
  EXPECT_EQ(a.Add(6), 5);
  CArray<int, int> b;
  b.Add(100);
  a.InsertAt(1, &b);
  EXPECT_EQ(a[1], 100);
  a.InsertAt(0, a[2]);  // an element of the array itself
  EXPECT_EQ(a[0], 9);
  EXPECT_EQ(a.GetData()[1], 1);
}

TEST(CArrayTest, SerializeIsCountThenItems) {
  CArray<CPoint, CPoint> pts;
  pts.Add(CPoint(1, 2));
  pts.Add(CPoint(-1, 3));
  CStringArray names;
  names.Add("ab");
  names.Add("");
  CMemFile mf;
  {
    CArchive ar(&mf, CArchive::store);
    pts.Serialize(ar);
    names.Serialize(ar);
    ar.Close();
  }
  const std::vector<BYTE> want = {2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0,
                                  2, 0, 2, 'a', 'b', 0};
  EXPECT_EQ(mf.Data(), want);
  CArchive in(want.data(), want.size());
  CArray<CPoint, CPoint> p2;
  p2.Add(CPoint(9, 9));  // replaced on reading
  CStringArray n2;
  p2.Serialize(in);
  n2.Serialize(in);
  ASSERT_EQ(p2.GetSize(), 2);
  EXPECT_EQ(p2[1], CPoint(-1, 3));
  ASSERT_EQ(n2.GetSize(), 2);
  EXPECT_EQ(n2[0], "ab");
  // A count larger than the stream can hold fails before allocating.
  const std::vector<BYTE> bad = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
  CArchive in2(bad.data(), bad.size());
  CArray<double, double> d;
  try {
    d.Serialize(in2);
    FAIL() << "no exception";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
  }
  EXPECT_EQ(d.GetSize(), 0);
}

}  // namespace

class CItemA : public CObject {
  DECLARE_SERIAL(CItemA)
 public:
  int v = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << v;
    else ar >> v;
  }
};
class CItemB : public CObject {
  DECLARE_SERIAL(CItemB)
 public:
  void Serialize(CArchive&) override {}
};

IMPLEMENT_SERIAL(CItemA, CObject, 1)
IMPLEMENT_SERIAL(CItemB, CObject, 1)

namespace {

TEST(TypedPtrList, SerializeObjectsAndRefuseForeignClasses) {
  CItemA a1, a2;
  a1.v = 4;
  a2.v = 5;
  CTypedPtrList<CObList, CItemA*> list;
  list.AddTail(&a1);
  list.AddTail(&a2);
  list.AddTail(&a1);
  CMemFile mf;
  {
    CArchive ar(&mf, CArchive::store);
    list.Serialize(ar);
    ar.Close();
  }
  const auto bytes = mf.Data();
  CArchive in(bytes.data(), bytes.size());
  CTypedPtrList<CObList, CItemA*> back;
  back.Serialize(in);
  ASSERT_EQ(back.GetCount(), 3);
  EXPECT_EQ(back.GetHead()->v, 4);
  EXPECT_EQ(back.GetHead(), back.GetTail());  // the same object twice
  std::unique_ptr<CItemA> o1(back.RemoveHead());
  std::unique_ptr<CItemA> o2(back.RemoveHead());
  EXPECT_EQ(o2->v, 5);

  // The same bytes with a class the list cannot hold.
  CItemB b;
  CObList mixed;
  mixed.AddTail(&b);
  CMemFile mf2;
  {
    CArchive ar(&mf2, CArchive::store);
    mixed.Serialize(ar);
    ar.Close();
  }
  CArchive in2(mf2.Data().data(), mf2.Data().size());
  CTypedPtrList<CObList, CItemA*> wrong;
  try {
    wrong.Serialize(in2);
    FAIL() << "no exception";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::badClass);
  }
  EXPECT_TRUE(wrong.IsEmpty());
}

}  // namespace

}  // namespace collections_test
