// YTreeC: the library's ordered container, an AVL tree of item pointers keyed by a virtual GetKey
// and ordered by a virtual Compare; subclasses change only those two. It has one cursor for
// stepping through the items in key order. No lock: a tree belongs to one thread at a time, or to
// its owner's lock.
#pragma once

#include <cstdint>

#include "yobject.h"

// Wide enough for an address on every build.
using YTreeKey = uintptr_t;

// ForEach calls Visit with each item; answering false stops the walk.
class YTreeVisitorC {
public:
  virtual bool Visit(void* item) = 0;

protected:
  ~YTreeVisitorC() = default;
};

class YTreeNodeC {
public:
  explicit YTreeNodeC(void* item) : item(item) {}
  virtual ~YTreeNodeC() = default;  // leaves the item alone

  void* item;
  int16_t balance = 0;  // right height minus left height: -1, 0 or +1
  YTreeNodeC* left = nullptr;
  YTreeNodeC* right = nullptr;
};

class YTreeC : public YObjectC {
public:
  YTreeC() = default;
  ~YTreeC() override;
  YTreeC(const YTreeC&) = delete;
  YTreeC& operator=(const YTreeC&) = delete;

  // The base keys an item by its address, compared as an unsigned number.
  virtual YTreeKey GetKey(void* item);
  // 1 when a orders after b, 0 when equal, -1 when before.
  virtual int Compare(YTreeKey a, YTreeKey b);

  // An item with an equal key is replaced (not deleted). The cursor moves to the new item.
  // False only when no node can be allocated; the tree is then unchanged.
  bool Insert(void* item);
  bool Find(YTreeKey key);
  // The item with the key, else the one with the smallest greater key.
  bool FindCeiling(YTreeKey key);
  bool First();
  bool Last();
  bool Next();
  bool Prev();
  void* Current() const { return m_cursor ? m_cursor->item : nullptr; }
  // A cursor on the removed item steps to the next one first; a cursor left null goes to the last
  // item. deleteItem deletes the item as a YObjectC.
  bool Remove(YTreeKey key, bool deleteItem);
  // Children before their parent (not key order); false as soon as a visit answers false.
  bool ForEach(YTreeVisitorC& visitor);
  void Clear(bool deleteItems);
  int Count() const { return m_count; }

  // For tests of the structure.
  const YTreeNodeC* Root() const { return m_root; }

private:
  bool InsertAt(YTreeNodeC*& link, YTreeNodeC* node, YTreeKey key, bool& grew);
  bool RemoveAt(YTreeNodeC*& link, YTreeKey key, YTreeNodeC*& removed, bool& shrank);
  YTreeNodeC* UnlinkGreatest(YTreeNodeC*& link, bool& shrank);
  bool ForEachAt(YTreeNodeC* node, YTreeVisitorC& visitor);
  void ClearAt(YTreeNodeC* node, bool deleteItems);
  YTreeNodeC* FindNode(YTreeKey key, int mode);  // 0 exact, 1 ceiling, 2 next greater, -2 next smaller

  YTreeNodeC* m_root = nullptr;
  YTreeNodeC* m_cursor = nullptr;
  int m_count = 0;
};
