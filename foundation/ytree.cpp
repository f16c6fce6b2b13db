/*
 * Keeps item pointers in a height-balanced binary tree, so that a search, insertion or removal
 * follows one path down from the root. Insertion and removal recurse through references to the
 * parent's link and report on the way back whether the subtree's height changed, which tells the
 * level above whether to adjust its balance or rotate. Nodes have no parent link, so the cursor
 * steps by a fresh search with the current item's key. The tree owns its nodes, but deletes items
 * only on request.
 */
#include "ytree.h"

#include <new>

namespace {

// Rotations for a node whose left subtree is two levels taller. Answers whether the subtree's
// height fell (it stays when the taller child was balanced, which only removal produces).
bool FixLeftHeavy(YTreeNodeC*& link) {
  YTreeNodeC* n = link;
  YTreeNodeC* l = n->left;
  // Single rotation: with 30 over 20 over 10, 20 moves up and takes 30 as its right child. The
  // stored balance of n still reads -1 here, not -2, so both balances are set outright.
  if (l->balance <= 0) {
    n->left = l->right;
    l->right = n;
    bool fell = l->balance != 0;
    if (fell) {
      n->balance = 0;
      l->balance = 0;
    } else {
      n->balance = -1;
      l->balance = 1;
    }
    link = l;
    return fell;
  }
  // Double rotation, for l leaning right: with 30 over 10 over 20, the middle 20 becomes the root
  // and its own subtrees are shared out between 10 and 30.
  YTreeNodeC* lr = l->right;
  l->right = lr->left;
  n->left = lr->right;
  lr->left = l;
  lr->right = n;
  // If lr leaned left, n receives its shorter right subtree and now leans right; if lr leaned
  // right, l receives the shorter left one and leans left.
  n->balance = lr->balance == -1 ? 1 : 0;
  l->balance = lr->balance == 1 ? -1 : 0;
  lr->balance = 0;
  link = lr;
  return true;
}

// Mirror image of FixLeftHeavy, with sides and balance signs exchanged.
bool FixRightHeavy(YTreeNodeC*& link) {
  YTreeNodeC* n = link;
  YTreeNodeC* r = n->right;
  if (r->balance >= 0) {
    n->right = r->left;
    r->left = n;
    bool fell = r->balance != 0;
    if (fell) {
      n->balance = 0;
      r->balance = 0;
    } else {
      n->balance = 1;
      r->balance = -1;
    }
    link = r;
    return fell;
  }
  YTreeNodeC* rl = r->left;
  r->left = rl->right;
  n->right = rl->left;
  rl->right = r;
  rl->left = n;
  n->balance = rl->balance == 1 ? -1 : 0;
  r->balance = rl->balance == -1 ? 1 : 0;
  rl->balance = 0;
  link = rl;
  return true;
}

// The left (or right) subtree of link lost one level; answers whether link's subtree did too.
bool LeftShrank(YTreeNodeC*& link) {
  // A taller left side that shrinks lowers the whole subtree. From 0 the right side still holds
  // the height, and from +1 the right is now two levels taller and needs a rotation.
  if (link->balance == -1) {
    link->balance = 0;
    return true;
  }
  if (link->balance == 0) {
    link->balance = 1;
    return false;
  }
  return FixRightHeavy(link);
}

bool RightShrank(YTreeNodeC*& link) {
  if (link->balance == 1) {
    link->balance = 0;
    return true;
  }
  if (link->balance == 0) {
    link->balance = -1;
    return false;
  }
  return FixLeftHeavy(link);
}

}  // namespace

// Clear calls neither GetKey nor Compare, whose overrides are already gone at this point.
YTreeC::~YTreeC() { Clear(false); }

// Searches compute keys anew from the items, so an override's key must not change while its item
// is in the tree.
YTreeKey YTreeC::GetKey(void* item) { return reinterpret_cast<YTreeKey>(item); }

int YTreeC::Compare(YTreeKey a, YTreeKey b) { return a > b ? 1 : (a == b ? 0 : -1); }

bool YTreeC::Insert(void* item) {
  YTreeNodeC* node = new (std::nothrow) YTreeNodeC(item);
  if (!node) return false;
  bool grew = false;
  InsertAt(m_root, node, GetKey(item), grew);
  m_cursor = node;
  return true;
}

bool YTreeC::InsertAt(YTreeNodeC*& link, YTreeNodeC* node, YTreeKey key, bool& grew) {
  if (!link) {
    link = node;
    m_count++;
    grew = true;
    return true;
  }
  int c = Compare(GetKey(link->item), key);
  if (c == 0) {
    // The new node takes the old one's place; the old item is the caller's.
    YTreeNodeC* old = link;
    // Taking over the links and the balance keeps the tree's shape, so no level above has anything
    // to adjust and the count stays.
    node->left = old->left;
    node->right = old->right;
    node->balance = old->balance;
    link = node;
    if (m_cursor == old) m_cursor = node;
    delete old;
    grew = false;
    return true;
  }
  if (c > 0) {
    InsertAt(link->left, node, key, grew);
    if (!grew) return true;
    // The left side grew: a right lean evens out, an even node now leans left and passes the
    // growth up, and a left lean is rotated, which restores the height from before the insertion.
    if (link->balance == 1) {
      link->balance = 0;
      grew = false;
    } else if (link->balance == 0) {
      link->balance = -1;
    } else {
      FixLeftHeavy(link);
      grew = false;
    }
  } else {
    InsertAt(link->right, node, key, grew);
    if (!grew) return true;
    if (link->balance == -1) {
      link->balance = 0;
      grew = false;
    } else if (link->balance == 0) {
      link->balance = 1;
    } else {
      FixRightHeavy(link);
      grew = false;
    }
  }
  return true;
}

// On an equal key modes 0 and 1 stop, 2 goes right and -2 goes left, while best keeps the nearest
// candidate passed. With 20 over 10 and 30, mode 1 for 15 notes 20, goes left past 10 and answers
// 20. Mode 0 never sets best, so a miss gives null.
YTreeNodeC* YTreeC::FindNode(YTreeKey key, int mode) {
  YTreeNodeC* n = m_root;
  YTreeNodeC* best = nullptr;
  while (n) {
    int c = Compare(GetKey(n->item), key);
    if (c == 0 && mode >= 0 && mode <= 1) return n;
    if (c > 0 || (c == 0 && mode == -2)) {
      if (c > 0 && mode > 0) best = n;
      n = n->left;
    } else {
      if (c < 0 && mode == -2) best = n;
      n = n->right;
    }
  }
  return best;
}

bool YTreeC::Find(YTreeKey key) {
  m_cursor = FindNode(key, 0);
  return m_cursor != nullptr;
}

bool YTreeC::FindCeiling(YTreeKey key) {
  m_cursor = FindNode(key, 1);
  return m_cursor != nullptr;
}

bool YTreeC::First() {
  YTreeNodeC* n = m_root;
  while (n && n->left) n = n->left;
  m_cursor = n;
  return n != nullptr;
}

bool YTreeC::Last() {
  YTreeNodeC* n = m_root;
  while (n && n->right) n = n->right;
  m_cursor = n;
  return n != nullptr;
}

bool YTreeC::Next() {
  if (!m_cursor) return false;
  m_cursor = FindNode(GetKey(m_cursor->item), 2);
  return m_cursor != nullptr;
}

bool YTreeC::Prev() {
  if (!m_cursor) return false;
  m_cursor = FindNode(GetKey(m_cursor->item), -2);
  return m_cursor != nullptr;
}

YTreeNodeC* YTreeC::UnlinkGreatest(YTreeNodeC*& link, bool& shrank) {
  if (link->right) {
    YTreeNodeC* p = UnlinkGreatest(link->right, shrank);
    if (shrank) shrank = RightShrank(link);
    return p;
  }
  YTreeNodeC* p = link;
  link = p->left;
  shrank = true;
  return p;
}

bool YTreeC::RemoveAt(YTreeNodeC*& link, YTreeKey key, YTreeNodeC*& removed, bool& shrank) {
  if (!link) return false;
  int c = Compare(GetKey(link->item), key);
  if (c > 0) {
    if (!RemoveAt(link->left, key, removed, shrank)) return false;
    if (shrank) shrank = LeftShrank(link);
    return true;
  }
  if (c < 0) {
    if (!RemoveAt(link->right, key, removed, shrank)) return false;
    if (shrank) shrank = RightShrank(link);
    return true;
  }
  YTreeNodeC* n = link;
  removed = n;
  if (!n->right) {
    link = n->left;
    shrank = true;
  } else if (!n->left) {
    link = n->right;
    shrank = true;
  } else {
    // The predecessor node itself moves into the removed node's place (not just its item), so
    // that a cursor standing on it stays valid.
    bool leftShrank = false;
    YTreeNodeC* p = UnlinkGreatest(n->left, leftShrank);
    // Read only after the unlinking: if p was n's direct left child, n->left is now p's former
    // left child, and p does not end up pointing to itself.
    p->left = n->left;
    p->right = n->right;
    // This balance dates from before the unlinking; LeftShrank corrects it if the left side lost a
    // level.
    p->balance = n->balance;
    link = p;
    shrank = leftShrank ? LeftShrank(link) : false;
  }
  return true;
}

bool YTreeC::Remove(YTreeKey key, bool deleteItem) {
  // The step must come before the removal, because Next searches with the key of the item that is
  // about to go.
  if (m_cursor && Compare(GetKey(m_cursor->item), key) == 0) Next();
  YTreeNodeC* removed = nullptr;
  bool shrank = false;
  bool found = RemoveAt(m_root, key, removed, shrank);
  if (found) {
    m_count--;
    void* item = removed->item;
    delete removed;
    if (deleteItem) delete static_cast<YObjectC*>(item);
  }
  if (!m_cursor) Last();
  return found;
}

// A visit must not insert or remove: that could free or relink nodes the walk still has to return
// to.
bool YTreeC::ForEachAt(YTreeNodeC* node, YTreeVisitorC& visitor) {
  if (!node) return true;
  if (!ForEachAt(node->left, visitor)) return false;
  if (!ForEachAt(node->right, visitor)) return false;
  return visitor.Visit(node->item);
}

bool YTreeC::ForEach(YTreeVisitorC& visitor) { return ForEachAt(m_root, visitor); }

void YTreeC::ClearAt(YTreeNodeC* node, bool deleteItems) {
  if (!node) return;
  ClearAt(node->left, deleteItems);
  ClearAt(node->right, deleteItems);
  void* item = node->item;
  delete node;
  if (deleteItems) delete static_cast<YObjectC*>(item);
}

void YTreeC::Clear(bool deleteItems) {
  // Detach first: an item's destructor then finds an empty tree, never a half-freed one.
  YTreeNodeC* root = m_root;
  m_root = nullptr;
  m_cursor = nullptr;
  m_count = 0;
  ClearAt(root, deleteItems);
}
