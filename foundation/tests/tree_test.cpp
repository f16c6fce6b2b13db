/*
 * Tests a balanced tree that stores untyped item pointers and asks GetKey for their order. Insert,
 * Find, Remove and the stepping calls share one cursor, which Current reads, so walking the tree
 * also moves it. CheckInvariants recomputes heights from the nodes themselves, and a random run
 * compares the tree with a std::map. Items belong to the tests unless Remove or Clear is told to
 * delete them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "ytree.h"

namespace {

// An item keyed by its value field; counts its own destructions.
struct Item : YObjectC {
  Item(YTreeKey k, int* deaths = nullptr) : key(k), deaths(deaths) {}
  // Overrides a virtual base destructor, so deleting through a YObjectC pointer is counted too.
  ~Item() override {
    if (deaths) ++*deaths;
  }
  YTreeKey key;
  int* deaths;
};

class ItemTree : public YTreeC {
public:
  YTreeKey GetKey(void* item) override { return static_cast<Item*>(static_cast<YObjectC*>(item))->key; }
};

// The void pointer must be made from the YObjectC pointer, because GetKey and ItemOf cast back
// through that type. Converting an Item pointer directly would rely on the base lying at offset
// zero.
void* AsItem(Item* item) { return static_cast<YObjectC*>(item); }
Item* ItemOf(void* p) { return static_cast<Item*>(static_cast<YObjectC*>(p)); }

// Height of the subtree; fails the test when a balance field is wrong, the AVL rule breaks or
// the keys are out of order.
int CheckedHeight(const YTreeNodeC* n, YTreeKey* lo, YTreeKey* hi, int* nodes) {
  // An empty subtree has height 0 and a leaf 1, and the parent's check builds on these results.
  if (!n) return 0;
  ++*nodes;
  YTreeKey key = ItemOf(n->item)->key;
  int l = CheckedHeight(n->left, lo, hi, nodes);
  if (n->left) {
    EXPECT_LT(ItemOf(n->left->item)->key, key);
  }
  int r = CheckedHeight(n->right, lo, hi, nodes);
  if (n->right) {
    EXPECT_GT(ItemOf(n->right->item)->key, key);
  }
  // The balance is right height minus left height: 2 on the left and 1 on the right must be stored
  // as -1.
  EXPECT_EQ(n->balance, r - l) << "at key " << key;
  EXPECT_LE(std::abs(r - l), 1) << "at key " << key;
  if (key < *lo) *lo = key;
  if (key > *hi) *hi = key;
  return 1 + std::max(l, r);
}

void CheckInvariants(ItemTree& tree) {
  YTreeKey lo = UINTPTR_MAX, hi = 0;
  int nodes = 0;
  CheckedHeight(tree.Root(), &lo, &hi, &nodes);
  // Comparing the nodes reached from the root with the count shows nodes lost or linked twice by a
  // rotation or removal.
  EXPECT_EQ(nodes, tree.Count());
}

// Walks with the tree's own cursor, so a position set earlier by Find or Insert is lost.
std::vector<YTreeKey> Forward(ItemTree& tree) {
  std::vector<YTreeKey> keys;
  for (bool more = tree.First(); more; more = tree.Next()) keys.push_back(ItemOf(tree.Current())->key);
  return keys;
}

std::vector<YTreeKey> Backward(ItemTree& tree) {
  std::vector<YTreeKey> keys;
  for (bool more = tree.Last(); more; more = tree.Prev()) keys.push_back(ItemOf(tree.Current())->key);
  return keys;
}

TEST(TreeTest, InsertKeepsBalanceAndOrder) {
  ItemTree tree;
  std::vector<Item> items;
  // The vector is filled before any address is taken, because growing it relocates the items while
  // the tree keeps bare pointers.
  for (YTreeKey k : {5, 3, 8, 1, 4, 7, 9, 2, 6}) items.emplace_back(k);
  for (Item& item : items) {
    ASSERT_TRUE(tree.Insert(AsItem(&item)));
    EXPECT_EQ(tree.Current(), AsItem(&item));
    CheckInvariants(tree);
  }
  EXPECT_EQ(Forward(tree), (std::vector<YTreeKey>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Backward(tree), (std::vector<YTreeKey>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

// Random inserts and removals against std::map, checking the structure after every step.
TEST(TreeTest, MatchesStdMapUnderRandomOperations) {
  // The fixed seed gives the same sequence on each run, so a failing step can be repeated.
  std::mt19937 rng(12345);
  ItemTree tree;
  std::map<YTreeKey, Item*> model;
  int deaths = 0;
  for (int step = 0; step < 3000; step++) {
    YTreeKey key = rng() % 200;
    // Two of three steps insert on average, and with only 200 possible keys both replacements and
    // successful removals are frequent.
    if (rng() % 3) {
      Item* item = new Item(key, &deaths);
      ASSERT_TRUE(tree.Insert(AsItem(item)));
      // The model still points to the replaced item. It may be deleted only after Insert has
      // returned, since the tree reads keys out of the items it holds.
      auto it = model.find(key);
      if (it != model.end()) delete it->second;  // replaced, not deleted by the tree
      model[key] = item;
    } else {
      // The tree deletes the item itself here, so the model just drops its pointer. Both must
      // agree on whether the key was present.
      EXPECT_EQ(tree.Remove(key, true), model.erase(key) == 1);
    }
    CheckInvariants(tree);
    // EXPECT failures do not end a test, so this stops at the first broken step instead of working
    // on with a damaged tree.
    if (HasFailure()) return;
    ASSERT_EQ(tree.Count(), int(model.size()));
    EXPECT_EQ(tree.Find(key), model.count(key) == 1);
    if (step % 100 == 0) {
      std::vector<YTreeKey> keys;
      for (auto& kv : model) keys.push_back(kv.first);
      EXPECT_EQ(Forward(tree), keys);
      EXPECT_EQ(Backward(tree), std::vector<YTreeKey>(keys.rbegin(), keys.rend()));
    }
  }
  // Removals and replacements have already raised the counter, so only the difference belongs to
  // Clear.
  int before = deaths;
  size_t left = model.size();
  tree.Clear(true);
  EXPECT_EQ(size_t(deaths - before), left);
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_EQ(tree.Current(), nullptr);
}

TEST(TreeTest, ReplacingKeepsTheOldItemAlive) {
  int deaths = 0;
  Item a(4, &deaths), b(4, &deaths), c(2, &deaths);
  ItemTree tree;
  tree.Insert(AsItem(&a));
  tree.Insert(AsItem(&c));
  // Has the same key as a, so it takes a's place: the count stays at 2 and a is left alive.
  tree.Insert(AsItem(&b));
  EXPECT_EQ(tree.Count(), 2);
  ASSERT_TRUE(tree.Find(4));
  EXPECT_EQ(tree.Current(), AsItem(&b));
  EXPECT_EQ(deaths, 0);
  CheckInvariants(tree);
}

TEST(TreeTest, CursorFollowsRemovals) {
  std::vector<Item> items;
  for (YTreeKey k = 1; k <= 7; k++) items.emplace_back(k);
  ItemTree tree;
  for (Item& item : items) tree.Insert(AsItem(&item));

  // Cursor on the removed item: steps to the next one.
  ASSERT_TRUE(tree.Find(3));
  // With false the tree only lets go of the item, which still lives in the vector.
  EXPECT_TRUE(tree.Remove(3, false));
  EXPECT_EQ(ItemOf(tree.Current())->key, 4u);

  // Cursor on the greatest item: ends on the new greatest.
  ASSERT_TRUE(tree.Find(7));
  EXPECT_TRUE(tree.Remove(7, false));
  EXPECT_EQ(ItemOf(tree.Current())->key, 6u);

  // Cursor on the predecessor of a node with two children: the predecessor node moves, so the
  // cursor still stands on a live node with its own item.
  ASSERT_TRUE(tree.Find(4));
  const YTreeNodeC* root = tree.Root();
  ASSERT_TRUE(root->left && root->right);
  YTreeKey rootKey = ItemOf(root->item)->key;
  // The predecessor is the rightmost node of the left subtree. With standard AVL rotations the
  // keys 1 to 7 put 4 at the root and 2 on its left; 3 is already gone, so the predecessor is 2.
  const YTreeNodeC* pred = root->left;
  while (pred->right) pred = pred->right;
  YTreeKey predKey = ItemOf(pred->item)->key;
  ASSERT_TRUE(tree.Find(predKey));
  EXPECT_TRUE(tree.Remove(rootKey, false));
  ASSERT_NE(tree.Current(), nullptr);
  EXPECT_EQ(ItemOf(tree.Current())->key, predKey);
  // Greater keys remain in the right subtree, so the cursor must be able to step on from the
  // predecessor.
  EXPECT_TRUE(tree.Next());
  CheckInvariants(tree);

  // A missing key: false, and only the null-cursor rule applies.
  tree.First();
  // Stepping back from the first item takes the cursor off the tree.
  tree.Prev();
  EXPECT_EQ(tree.Current(), nullptr);
  EXPECT_FALSE(tree.Remove(100, false));
  ASSERT_NE(tree.Current(), nullptr);
  // Read before Backward runs, because that moves the cursor. A failed removal with a null cursor
  // leaves it on the greatest item.
  YTreeKey onKey = ItemOf(tree.Current())->key;
  EXPECT_EQ(onKey, Backward(tree).front());
}

TEST(TreeTest, FindCeilingAndEmptyTree) {
  Item a(1), b(3), c(5);
  ItemTree tree;
  EXPECT_FALSE(tree.First());
  EXPECT_FALSE(tree.Last());
  EXPECT_FALSE(tree.Next());
  EXPECT_FALSE(tree.Find(1));
  EXPECT_FALSE(tree.Remove(1, false));
  EXPECT_EQ(tree.Current(), nullptr);
  for (Item* i : {&a, &b, &c}) tree.Insert(AsItem(i));
  // Finds the smallest key not below the one asked for: 4 gives 5, 3 gives itself, and 6 has none,
  // which clears the cursor.
  EXPECT_TRUE(tree.FindCeiling(4));
  EXPECT_EQ(tree.Current(), AsItem(&c));
  EXPECT_TRUE(tree.FindCeiling(3));
  EXPECT_EQ(tree.Current(), AsItem(&b));
  EXPECT_FALSE(tree.FindCeiling(6));
  EXPECT_EQ(tree.Current(), nullptr);
}

TEST(TreeTest, ForEachVisitsChildrenFirstAndStops) {
  struct Visitor : YTreeVisitorC {
    std::vector<YTreeKey> seen;
    // The size is at least 1 when compared, so 0 means the visitor never stops the walk.
    size_t stopAt = 0;
    bool Visit(void* item) override {
      seen.push_back(ItemOf(item)->key);
      return seen.size() != stopAt;
    }
  };
  std::vector<Item> items;
  for (YTreeKey k = 1; k <= 3; k++) items.emplace_back(k);
  ItemTree tree;
  Visitor none;
  EXPECT_TRUE(tree.ForEach(none));
  for (Item& item : items) tree.Insert(AsItem(&item));
  Visitor all;
  EXPECT_TRUE(tree.ForEach(all));
  // Rebalancing makes 2 the root, and it comes last because both children are visited before their
  // parent.
  EXPECT_EQ(all.seen, (std::vector<YTreeKey>{1, 3, 2}));
  Visitor two;
  two.stopAt = 2;
  EXPECT_FALSE(tree.ForEach(two));
  EXPECT_EQ(two.seen.size(), 2u);
}

TEST(TreeTest, DestructorLeavesItemsAlive) {
  int deaths = 0;
  Item a(1, &deaths), b(2, &deaths);
  {
    ItemTree tree;
    tree.Insert(AsItem(&a));
    tree.Insert(AsItem(&b));
  }
  EXPECT_EQ(deaths, 0);
}

// The base keys items by address: keys must order as full-width unsigned numbers.
TEST(TreeTest, BaseKeysAreFullWidthAddresses) {
  YTreeC tree;
  // Two values have the top bit set: a signed comparison would sort them before 16 and 32, and a
  // key cut to fewer bits would lose that bit.
  std::vector<uintptr_t> addrs = {UINTPTR_MAX - 1, 16, uintptr_t(1) << (sizeof(uintptr_t) * 8 - 1), 32};
  // These addresses point to no objects, so the base tree must order them without dereferencing
  // them.
  for (uintptr_t a : addrs) tree.Insert(reinterpret_cast<void*>(a));
  std::vector<uintptr_t> seen;
  for (bool more = tree.First(); more; more = tree.Next()) seen.push_back(reinterpret_cast<uintptr_t>(tree.Current()));
  std::sort(addrs.begin(), addrs.end());
  EXPECT_EQ(seen, addrs);
  EXPECT_TRUE(tree.Find(UINTPTR_MAX - 1));
}

}  // namespace
