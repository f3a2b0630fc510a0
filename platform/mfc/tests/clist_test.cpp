/*
 * Checks CList's order in both directions, lookup by index and value, insertion and removal at
 * positions, and elements with a non-trivial type. Forward and Backward walk the list by POSITION,
 * where GetNext and GetPrev return the element and move the position, and a null position ends the
 * walk.
 */
#include <afxtempl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> Forward(const CList<int>& list) {
  std::vector<int> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p));
  return out;
}

std::vector<int> Backward(const CList<int>& list) {
  std::vector<int> out;
  for (POSITION p = list.GetTailPosition(); p;) out.push_back(list.GetPrev(p));
  return out;
}

TEST(CList, KeepsOrderInBothDirections) {
  CList<int> list;
  EXPECT_TRUE(list.IsEmpty());
  list.AddTail(2);
  list.AddTail(3);
  list.AddHead(1);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Backward(list), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(list.GetHead(), 1);
  EXPECT_EQ(list.GetTail(), 3);
}

TEST(CList, FindsByIndexAndValue) {
  CList<int> list;
  for (int v : {5, 6, 5}) list.AddTail(v);
  EXPECT_EQ(list.GetAt(list.FindIndex(1)), 6);
  // An index past the end or below zero gives a null position.
  EXPECT_EQ(list.FindIndex(3), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  POSITION first = list.Find(5);
  EXPECT_EQ(first, list.GetHeadPosition());
  // A start position makes the search begin after it, so it finds the second 5.
  EXPECT_EQ(list.Find(5, first), list.GetTailPosition());
  EXPECT_EQ(list.Find(7), nullptr);
}

TEST(CList, InsertsRemovesAndReplaces) {
  CList<int> list;
  POSITION two = list.AddTail(2);
  list.InsertBefore(two, 1);
  list.InsertAfter(two, 4);
  // A null position appends at the tail here, and InsertBefore with null puts the value at the
  // head. Trace: 2; 1 2; 1 2 4; 1 2 4 5; 0 1 2 4 5.
  list.InsertAfter(nullptr, 5);
  list.InsertBefore(nullptr, 0);
  EXPECT_EQ(Forward(list), (std::vector<int>{0, 1, 2, 4, 5}));
  list.SetAt(two, 3);
  // After SetAt the list is 0 3 4 5, the element at index 1 is the 3, and removing both ends
  // leaves 3 4.
  list.RemoveAt(list.FindIndex(1));
  EXPECT_EQ(list.RemoveHead(), 0);
  EXPECT_EQ(list.RemoveTail(), 5);
  EXPECT_EQ(Forward(list), (std::vector<int>{3, 4}));
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  list.AddTail(9);
  EXPECT_EQ(Forward(list), (std::vector<int>{9}));
}

TEST(CList, HoldsRecordsWithTexts) {
  struct Record {
    int index;
    std::wstring info;
  };
  CList<Record> list;
  list.AddTail({0, L"first"});
  list.AddTail({1, L"second"});
  POSITION p = list.FindIndex(1);
  // GetAt gives a reference, so the element is changed in place.
  list.GetAt(p).info += L"!";
  EXPECT_EQ(list.GetTail().info, L"second!");
  EXPECT_EQ(list.RemoveHead().info, L"first");
}

}  // namespace
