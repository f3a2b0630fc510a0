// The class library's ordered list: a doubly linked list walked by POSITION,
// an opaque pointer to an element that stays valid until that element is
// removed.
#pragma once

#include <windows.h>

#include <cassert>
#include <utility>

struct __POSITION {};
typedef __POSITION* POSITION;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
 public:
  CList() = default;
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { return Checked(m_pNodeHead)->data; }
  const TYPE& GetHead() const { return Checked(m_pNodeHead)->data; }
  TYPE& GetTail() { return Checked(m_pNodeTail)->data; }
  const TYPE& GetTail() const { return Checked(m_pNodeTail)->data; }

  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(GetHeadPosition(), newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(GetTailPosition(), newElement); }
  TYPE RemoveHead() { return Take(Checked(m_pNodeHead)); }
  TYPE RemoveTail() { return Take(Checked(m_pNodeTail)); }
  void RemoveAt(POSITION position) { Unlink(Node(position)); }
  void RemoveAll() {
    while (m_pNodeHead) Unlink(m_pNodeHead);
  }

  POSITION GetHeadPosition() const { return Position(m_pNodeHead); }
  POSITION GetTailPosition() const { return Position(m_pNodeTail); }
  // The element at `position`; `position` moves to the next (or previous)
  // one, and becomes NULL past the end.
  TYPE& GetNext(POSITION& position) { return Step(position, true); }
  const TYPE& GetNext(POSITION& position) const { return const_cast<CList*>(this)->Step(position, true); }
  TYPE& GetPrev(POSITION& position) { return Step(position, false); }
  const TYPE& GetPrev(POSITION& position) const { return const_cast<CList*>(this)->Step(position, false); }
  TYPE& GetAt(POSITION position) { return Node(position)->data; }
  const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
  void SetAt(POSITION position, ARG_TYPE newElement) { Node(position)->data = newElement; }

  // Inserting before NULL adds at the head, after NULL at the tail.
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    CNode* next = position ? Node(position) : m_pNodeHead;
    return Link(next ? next->pPrev : nullptr, next, newElement);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    CNode* prev = position ? Node(position) : m_pNodeTail;
    return Link(prev, prev ? prev->pNext : nullptr, newElement);
  }

  // The first element equal to `searchValue` after `startAfter` (NULL: from
  // the head), or NULL.
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    for (CNode* n = startAfter ? Node(startAfter)->pNext : m_pNodeHead; n; n = n->pNext)
      if (n->data == searchValue) return Position(n);
    return nullptr;
  }
  // The element at a zero-based index, or NULL when there is none.
  POSITION FindIndex(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* n = m_pNodeHead;
    while (nIndex-- > 0) n = n->pNext;
    return Position(n);
  }

 private:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

  static POSITION Position(CNode* node) { return reinterpret_cast<POSITION>(node); }
  static CNode* Node(POSITION position) {
    assert(position);
    return reinterpret_cast<CNode*>(position);
  }
  static CNode* Checked(CNode* node) {
    assert(node);
    return node;
  }

  TYPE& Step(POSITION& position, bool forward) {
    CNode* node = Node(position);
    position = Position(forward ? node->pNext : node->pPrev);
    return node->data;
  }

  POSITION Link(CNode* prev, CNode* next, ARG_TYPE newElement) {
    CNode* node = new CNode{next, prev, newElement};
    (prev ? prev->pNext : m_pNodeHead) = node;
    (next ? next->pPrev : m_pNodeTail) = node;
    ++m_nCount;
    return Position(node);
  }

  void Unlink(CNode* node) {
    (node->pPrev ? node->pPrev->pNext : m_pNodeHead) = node->pNext;
    (node->pNext ? node->pNext->pPrev : m_pNodeTail) = node->pPrev;
    --m_nCount;
    delete node;
  }

  TYPE Take(CNode* node) {
    TYPE data = std::move(node->data);
    Unlink(node);
    return data;
  }

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  INT_PTR m_nCount = 0;
};
