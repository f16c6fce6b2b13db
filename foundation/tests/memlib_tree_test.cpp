/*
 * Runs a self-balancing search tree through three callbacks that create, compare and release
 * malloc'd records, and checks it against a std::set, the balances in its nodes and its own count.
 * The fixture's helpers wrap each call in a stack record that serves as insert data or as search
 * probe, and cast the void pointers back. A release counter, zeroed for each test, shows how many
 * items the tree has given up. The tree also keeps a cursor that finding, inserting, removing and
 * stepping can move, so the order of calls within a test matters.
 */
#include "memlib_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace {

// Items are C-heap records {key, tag}; the tag tells a replacing insert from the original.
struct Item {
  int key;
  int tag;
};

// A global, because the release callback receives the item and no context pointer.
int g_released = 0;

// Item and key are the same pointer, so the key lives and dies with its record. A failed malloc
// leaves both null and returns 0.
int CreateItem(void** item, void** key, void* data) {
  Item* record = static_cast<Item*>(malloc(sizeof(Item)));
  if (record) *record = *static_cast<Item*>(data);
  *item = *key = record;
  return record != nullptr;
}

// Both sides are whole records, which is why a search needs a probe Item and not a bare int.
int CompareItem(const void* nodeKey, const void* key) {
  const int a = static_cast<const Item*>(nodeKey)->key;
  const int b = static_cast<const Item*>(key)->key;
  return a < b ? -1 : a > b ? 1 : 0;
}

int ReleaseItem(void** item) {
  ++g_released;
  free(*item);
  *item = nullptr;
  return 0;
}

class MemlibTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    MemlibTreeInit(&tree, CreateItem, CompareItem, ReleaseItem);
    g_released = 0;
  }
  void TearDown() override { MemlibTreeClear(&tree); }

  Item* Insert(int key, int tag = 0) {
    Item data = {key, tag};
    return static_cast<Item*>(MemlibTreeInsert(&tree, &data));
  }
  Item* Remove(int key) {
    Item probe = {key, 0};
    return static_cast<Item*>(MemlibTreeRemove(&tree, &probe));
  }
  // -1 stands for "no item", so the tests keep to keys of 0 and above.
  static int KeyOf(void* item) { return item ? static_cast<Item*>(item)->key : -1; }

  // Moves the tree's cursor as it goes and ends when a step gives null.
  std::vector<int> Walk(int direction) {
    std::vector<int> keys;
    void* item = direction == MEMLIB_STEP_NEXT ? MemlibTreeFirst(&tree) : MemlibTreeLast(&tree);
    for (; item; item = MemlibTreeStep(&tree, direction)) keys.push_back(KeyOf(item));
    return keys;
  }

  MemlibTree tree;
};

// Answers the subtree's height and checks each balance against it.
int CheckedHeight(const MemlibTreeNode* n, bool* ok) {
  if (!n) return 0;
  const int left = CheckedHeight(n->left, ok);
  const int right = CheckedHeight(n->right, ok);
  // Balance is right height minus left: a node with just a right leaf has 1. The flag is cleared
  // here and never set, so the caller must start it as true.
  if (n->balance != right - left || n->balance < -1 || n->balance > 1) *ok = false;
  return std::max(left, right) + 1;
}

TEST_F(MemlibTreeTest, RandomInsertsAndRemovalsStayOrderedAndBalanced) {
  // The fixed seed makes a failing round repeatable. With 300 keys over 4000 rounds, equal-key
  // inserts and removals of absent keys both come up.
  std::mt19937 random(7);
  std::set<int> model;
  for (int round = 0; round < 4000; ++round) {
    const int key = static_cast<int>(random() % 300);
    if (random() % 3 != 0) {
      ASSERT_EQ(key, KeyOf(Insert(key)));
      model.insert(key);
    } else {
      Remove(key);
      model.erase(key);
    }
    bool ok = true;
    CheckedHeight(tree.root, &ok);
    ASSERT_TRUE(ok) << "round " << round;
    ASSERT_EQ(static_cast<int>(model.size()), tree.count);
  }
  EXPECT_EQ(std::vector<int>(model.begin(), model.end()), Walk(MEMLIB_STEP_NEXT));
  EXPECT_EQ(std::vector<int>(model.rbegin(), model.rend()), Walk(MEMLIB_STEP_PREVIOUS));
}

TEST_F(MemlibTreeTest, EqualKeyReplacesItemAndKeepsCount) {
  Insert(1);
  Insert(2, 10);
  Insert(3);
  Item* fresh = Insert(2, 20);
  EXPECT_EQ(1, g_released);
  EXPECT_EQ(3, tree.count);
  EXPECT_EQ(fresh, MemlibTreeCurrent(&tree));
  Item probe = {2, 0};
  EXPECT_EQ(20, static_cast<Item*>(MemlibTreeFindItem(&tree, &probe))->tag);
  MemlibTreeClear(&tree);
  // Four records were created: one went when key 2 was replaced, three with the clear.
  EXPECT_EQ(4, g_released);
  EXPECT_EQ(0, tree.count);
  EXPECT_EQ(nullptr, MemlibTreeFirst(&tree));
}

TEST_F(MemlibTreeTest, RemovalMovesTheCursor) {
  for (int key : {10, 20, 30}) Insert(key);
  Item probe = {20, 0};
  // Puts the cursor on 20, so the removal below takes the item under it.
  ASSERT_TRUE(MemlibTreeFind(&tree, &probe));
  EXPECT_EQ(30, KeyOf(Remove(20)));  // the cursor's key: on to the next larger
  EXPECT_EQ(10, KeyOf(Remove(30)));  // it was the largest: the largest left
  MemlibTreeFirst(&tree);
  EXPECT_EQ(10, KeyOf(Remove(99)));  // no such key: nothing changes
  EXPECT_EQ(1, tree.count);
  EXPECT_EQ(nullptr, Remove(10));
  EXPECT_EQ(nullptr, MemlibTreeCurrent(&tree));
  EXPECT_EQ(0, tree.count);
}

TEST_F(MemlibTreeTest, LowerBoundAndStepsPastTheEnds) {
  for (int key : {10, 20, 30}) Insert(key);
  Item probe = {15, 0};
  EXPECT_EQ(20, KeyOf(MemlibTreeLowerBound(&tree, &probe)));
  probe.key = 20;
  EXPECT_EQ(20, KeyOf(MemlibTreeLowerBound(&tree, &probe)));
  probe.key = 5;
  EXPECT_EQ(10, KeyOf(MemlibTreeLowerBound(&tree, &probe)));
  probe.key = 31;
  EXPECT_EQ(nullptr, MemlibTreeLowerBound(&tree, &probe));
  EXPECT_EQ(nullptr, MemlibTreeCurrent(&tree));

  MemlibTreeLast(&tree);
  EXPECT_EQ(nullptr, MemlibTreeStep(&tree, MEMLIB_STEP_NEXT));
  // The repeated step must give null again and not wrap round to the first item.
  EXPECT_EQ(nullptr, MemlibTreeStep(&tree, MEMLIB_STEP_NEXT));
  MemlibTreeFirst(&tree);
  EXPECT_EQ(nullptr, MemlibTreeStep(&tree, MEMLIB_STEP_PREVIOUS));
}

}  // namespace
