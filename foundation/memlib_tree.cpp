/*
 * Keeps an AVL tree whose items and keys come from a create callback and whose order comes from
 * compare, called with the stored key first. Inserts and removals recurse from the root and
 * rebalance on the way back, with a flag telling each parent whether the subtree's height changed.
 * Balance is right height minus left height, between -1 and 1 once a call is done. Lookups, steps
 * and inserts move one shared cursor, so two walks over a tree disturb each other, and locking is
 * left to the caller. Nodes use malloc because operator new leads into the allocator this tree
 * serves.
 */
#include "memlib_tree.h"

#include <cstdlib>

namespace {

typedef MemlibTreeNode Node;

void* ItemOf(Node* n) { return n ? n->item : nullptr; }

// Right rotation of a node leaning two to the left. Answers the new subtree root and tells
// whether the subtree lost height (always after an insert's growth; not when the child was level,
// which only a removal meets).
Node* FixLeftHeavy(Node* n, bool* heightDropped) {
  Node* l = n->left;
  if (l->balance <= 0) {
    // The subtree between l and n in key order changes parents, which keeps the order.
    n->left = l->right;
    l->right = n;
    if (l->balance == 0) {
      // For example, l's subtrees have height 2 and n's right one 1: n ends at -1, l at 1, and the
      // total height stays 4.
      n->balance = -1;
      l->balance = 1;
      *heightDropped = false;
    } else {
      n->balance = 0;
      l->balance = 0;
      *heightDropped = true;
    }
    return l;
  }
  // l leans right, so its right child is lifted above both and its subtrees are shared out between
  // them.
  Node* lr = l->right;
  l->right = lr->left;
  n->left = lr->right;
  lr->left = l;
  lr->right = n;
  // If lr leaned right, its lower left subtree went to l, which now leans left; in the opposite
  // case n leans right.
  l->balance = lr->balance == 1 ? -1 : 0;
  n->balance = lr->balance == -1 ? 1 : 0;
  lr->balance = 0;
  *heightDropped = true;
  return lr;
}

// Mirror image of FixLeftHeavy, for a node at balance 2.
Node* FixRightHeavy(Node* n, bool* heightDropped) {
  Node* r = n->right;
  if (r->balance >= 0) {
    n->right = r->left;
    r->left = n;
    if (r->balance == 0) {
      n->balance = 1;
      r->balance = -1;
      *heightDropped = false;
    } else {
      n->balance = 0;
      r->balance = 0;
      *heightDropped = true;
    }
    return r;
  }
  Node* rl = r->left;
  r->left = rl->right;
  n->right = rl->left;
  rl->right = r;
  rl->left = n;
  r->balance = rl->balance == -1 ? 1 : 0;
  n->balance = rl->balance == 1 ? -1 : 0;
  rl->balance = 0;
  *heightDropped = true;
  return rl;
}

// Answers the subtree's new root, which the caller has to link in place of the old one.
Node* InsertAt(MemlibTree* t, Node* n, Node* fresh, bool* grew) {
  if (!n) {
    ++t->count;
    *grew = true;
    return fresh;
  }
  const int c = t->compare(n->key, fresh->key);
  if (c == 0) {
    // An equal key replaces the node: fresh takes over its links and balance, the old item is
    // released, and count and height stay.
    fresh->left = n->left;
    fresh->right = n->right;
    fresh->balance = n->balance;
    t->release(&n->item);
    free(n);
    *grew = false;
    return fresh;
  }
  bool dropped = false;
  if (c > 0) {
    n->left = InsertAt(t, n->left, fresh, grew);
    if (*grew) {
      // From 1 to 0 the lower side caught up and growth ends here; from 0 to -1 it goes on to the
      // parent. A rotation at -2 restores the former height.
      if (--n->balance == 0) *grew = false;
      else if (n->balance == -2) {
        n = FixLeftHeavy(n, &dropped);
        *grew = false;
      }
    }
  } else {
    n->right = InsertAt(t, n->right, fresh, grew);
    if (*grew) {
      if (++n->balance == 0) *grew = false;
      else if (n->balance == 2) {
        n = FixRightHeavy(n, &dropped);
        *grew = false;
      }
    }
  }
  return n;
}

// The left subtree of n became one lower.
Node* LeftShrunk(Node* n, bool* shrunk) {
  ++n->balance;
  // From 0 to 1 the right side still sets the height, so the change stops here; from -1 to 0 the
  // subtree itself became lower.
  if (n->balance == 1) *shrunk = false;
  else if (n->balance == 2) n = FixRightHeavy(n, shrunk);
  return n;
}

// Mirror image of LeftShrunk.
Node* RightShrunk(Node* n, bool* shrunk) {
  --n->balance;
  if (n->balance == -1) *shrunk = false;
  else if (n->balance == -2) n = FixLeftHeavy(n, shrunk);
  return n;
}

// Unlinks the rightmost node and hands it out unfreed; its left child takes its place. n must not
// be null.
Node* UnlinkMax(Node* n, Node** max, bool* shrunk) {
  if (!n->right) {
    *max = n;
    *shrunk = true;
    return n->left;
  }
  n->right = UnlinkMax(n->right, max, shrunk);
  if (*shrunk) n = RightShrunk(n, shrunk);
  return n;
}

// Unlinks the node but leaves releasing it to the caller.
Node* RemoveAt(MemlibTree* t, Node* n, const void* key, bool* shrunk, Node** removed) {
  if (!n) {
    *shrunk = false;
    return nullptr;
  }
  const int c = t->compare(n->key, key);
  if (c > 0) {
    n->left = RemoveAt(t, n->left, key, shrunk, removed);
    return *shrunk ? LeftShrunk(n, shrunk) : n;
  }
  if (c < 0) {
    n->right = RemoveAt(t, n->right, key, shrunk, removed);
    return *shrunk ? RightShrunk(n, shrunk) : n;
  }
  *removed = n;
  *shrunk = true;
  if (!n->right) return n->left;
  if (!n->left) return n->right;
  // With two children, the largest node on the left takes over n's place and balance. Removing 2
  // from 1, 2, 3 makes 1 the root with balance 1. Nodes are relinked, not copied, so a cursor on
  // another node stays valid.
  Node* max = nullptr;
  Node* left = UnlinkMax(n->left, &max, shrunk);
  max->left = left;
  max->right = n->right;
  max->balance = n->balance;
  return *shrunk ? LeftShrunk(max, shrunk) : max;
}

// Frees children before their parent. The caller must reset the root.
void ClearAt(MemlibTree* t, Node* n) {
  if (!n) return;
  ClearAt(t, n->left);
  n->left = nullptr;
  ClearAt(t, n->right);
  n->right = nullptr;
  t->release(&n->item);
  free(n);
}

}  // namespace

void MemlibTreeInit(MemlibTree* tree, MemlibTreeCreateFn create, MemlibTreeCompareFn compare,
                    MemlibTreeReleaseFn release) {
  tree->root = nullptr;
  tree->cursor = nullptr;
  tree->count = 0;
  tree->create = create;
  tree->compare = compare;
  tree->release = release;
}

void* MemlibTreeInsert(MemlibTree* tree, void* data) {
  Node* fresh = static_cast<Node*>(malloc(sizeof(Node)));
  if (!fresh) return nullptr;
  fresh->key = nullptr;
  fresh->item = nullptr;
  // Success is judged by the key, not by the callback's return value.
  tree->create(&fresh->item, &fresh->key, data);
  if (!fresh->key) {
    if (fresh->item) tree->release(&fresh->item);
    free(fresh);
    return nullptr;
  }
  fresh->balance = 0;
  fresh->left = nullptr;
  fresh->right = nullptr;
  bool grew = false;
  tree->root = InsertAt(tree, tree->root, fresh, &grew);
  // Also needed after a replacement, where the cursor may have pointed at the freed node.
  tree->cursor = fresh;
  return fresh->item;
}

bool MemlibTreeFind(MemlibTree* tree, const void* key) {
  Node* n = tree->root;
  while (n) {
    const int c = tree->compare(n->key, key);
    if (c == 0) break;
    n = c > 0 ? n->left : n->right;
  }
  // A miss clears the cursor, which is how MemlibTreeFindItem comes to answer null.
  tree->cursor = n;
  return n != nullptr;
}

void* MemlibTreeCurrent(const MemlibTree* tree) { return ItemOf(tree->cursor); }

void* MemlibTreeFindItem(MemlibTree* tree, const void* key) {
  MemlibTreeFind(tree, key);
  return MemlibTreeCurrent(tree);
}

// Finds the smallest key not below the given one: among 10, 20 and 30, 15 gives 20 and 35 gives
// null.
void* MemlibTreeLowerBound(MemlibTree* tree, const void* key) {
  Node* n = tree->root;
  Node* best = nullptr;
  while (n) {
    const int c = tree->compare(n->key, key);
    if (c == 0) {
      best = n;
      break;
    }
    if (c > 0) {
      best = n;
      n = n->left;
    } else {
      n = n->right;
    }
  }
  tree->cursor = best;
  return ItemOf(best);
}

void* MemlibTreeFirst(MemlibTree* tree) {
  Node* n = tree->root;
  while (n && n->left) n = n->left;
  tree->cursor = n;
  return ItemOf(n);
}

void* MemlibTreeLast(MemlibTree* tree) {
  Node* n = tree->root;
  while (n && n->right) n = n->right;
  tree->cursor = n;
  return ItemOf(n);
}

// Nodes carry no parent links: each step is one descent from the root towards the cursor's key.
void* MemlibTreeStep(MemlibTree* tree, int direction) {
  if (!tree->cursor) return nullptr;
  const void* key = tree->cursor->key;
  const bool forward = direction == MEMLIB_STEP_NEXT;
  Node* candidate = nullptr;
  Node* n = tree->root;
  while (n) {
    const int c = tree->compare(n->key, key);
    if (c == 0) {
      // The neighbour is the nearest node in this subtree or, without one, the last ancestor
      // passed on the far side. With 20 above 10 and 30, stepping on from 10 gives 20.
      Node* sub = forward ? n->right : n->left;
      if (sub) {
        while (forward ? sub->left : sub->right) sub = forward ? sub->left : sub->right;
        candidate = sub;
      }
      break;
    }
    if (c > 0) {
      if (forward) candidate = n;
      n = n->left;
    } else {
      if (!forward) candidate = n;
      n = n->right;
    }
  }
  tree->cursor = candidate;
  return ItemOf(candidate);
}

void* MemlibTreeRemove(MemlibTree* tree, const void* key) {
  // Moves the cursor off the node about to be freed. If nothing follows it, the cursor falls back
  // to the last node below.
  if (tree->cursor && tree->compare(tree->cursor->key, key) == 0)
    MemlibTreeStep(tree, MEMLIB_STEP_NEXT);
  Node* removed = nullptr;
  bool shrunk = false;
  tree->root = RemoveAt(tree, tree->root, key, &shrunk, &removed);
  if (removed) {
    tree->release(&removed->item);
    free(removed);
    --tree->count;
  }
  if (!tree->cursor) MemlibTreeLast(tree);
  return MemlibTreeCurrent(tree);
}

// The callbacks stay set, so the tree can be filled again at once.
int MemlibTreeClear(MemlibTree* tree) {
  ClearAt(tree, tree->root);
  tree->root = nullptr;
  tree->cursor = nullptr;
  tree->count = 0;
  return 0;
}
