// The ordered container behind the debug allocator's bookkeeping: a height-balanced (AVL) search
// tree with one cursor. Items, keys and their order come from three callbacks. Nodes live on the C
// heap, never behind operator new, because the allocator that operator new uses is its one client.
// No lock: the allocator calls it under its own.
#pragma once

struct MemlibTreeNode {
  void* key;
  void* item;
  int balance;  // height of the right subtree minus height of the left: -1, 0 or +1
  MemlibTreeNode* left;
  MemlibTreeNode* right;
};

// Builds the item for data and stores it and its key; a null key fails the insert.
typedef int (*MemlibTreeCreateFn)(void** item, void** key, void* data);
// Compares a node's key with another key: negative, 0 or positive.
typedef int (*MemlibTreeCompareFn)(const void* nodeKey, const void* key);
// Frees the item and clears the slot.
typedef int (*MemlibTreeReleaseFn)(void** item);

struct MemlibTree {
  MemlibTreeNode* root;
  MemlibTreeNode* cursor;
  int count;
  MemlibTreeCreateFn create;
  MemlibTreeCompareFn compare;
  MemlibTreeReleaseFn release;
};

enum { MEMLIB_STEP_NEXT = 0, MEMLIB_STEP_PREVIOUS = 1 };

void MemlibTreeInit(MemlibTree* tree, MemlibTreeCreateFn create, MemlibTreeCompareFn compare,
                    MemlibTreeReleaseFn release);
// An item whose key is present replaces the old one, which goes to release.
void* MemlibTreeInsert(MemlibTree* tree, void* data);
bool MemlibTreeFind(MemlibTree* tree, const void* key);
void* MemlibTreeCurrent(const MemlibTree* tree);
void* MemlibTreeFindItem(MemlibTree* tree, const void* key);
void* MemlibTreeLowerBound(MemlibTree* tree, const void* key);
void* MemlibTreeFirst(MemlibTree* tree);
void* MemlibTreeLast(MemlibTree* tree);
void* MemlibTreeStep(MemlibTree* tree, int direction);
// Answers the item under the cursor afterwards.
void* MemlibTreeRemove(MemlibTree* tree, const void* key);
int MemlibTreeClear(MemlibTree* tree);
