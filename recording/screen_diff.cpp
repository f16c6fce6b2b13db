#include "screen_diff.h"

#include <algorithm>
#include <cstring>

namespace {

// One band of tile rows: marks the tiles whose pixels differ.
void DiffBand(const uint32_t* prev, const uint32_t* cur, int width, int y0, int y1, int stride,
              int tileWidth, std::vector<unsigned char>* dirty) {
  const int tiles = static_cast<int>(dirty->size());
  int found = 0;
  for (int y = y0; y < y1 && found < tiles; ++y) {
    const uint32_t* a = prev + static_cast<size_t>(y) * stride;
    const uint32_t* b = cur + static_cast<size_t>(y) * stride;
    // Most rows are unchanged: one compare of the whole row first.
    if (memcmp(a, b, static_cast<size_t>(width) * 4) == 0) continue;
    for (int t = 0; t < tiles; ++t) {
      if ((*dirty)[t]) continue;
      const int x0 = t * tileWidth;
      const int n = std::min(tileWidth, width - x0);
      if (memcmp(a + x0, b + x0, static_cast<size_t>(n) * 4) != 0) {
        (*dirty)[t] = 1;
        ++found;
      }
    }
  }
}

}  // namespace

void DiffScreens(const uint32_t* prev, const uint32_t* cur, int width, int height, int stride,
                 std::vector<ScreenRect>* out, ScreenTiles tiles) {
  if (width <= 0 || height <= 0 || stride < width || tiles.width <= 0 || tiles.height <= 0) return;
  const int tilesX = (width + tiles.width - 1) / tiles.width;
  std::vector<unsigned char> dirty(tilesX);
  std::vector<ScreenRect> rects;
  // Rectangles that reach the bottom of the previous band, to be extended downwards.
  std::vector<size_t> open, nextOpen;
  for (int y0 = 0; y0 < height; y0 += tiles.height) {
    const int y1 = std::min(height, y0 + tiles.height);
    std::fill(dirty.begin(), dirty.end(), 0);
    DiffBand(prev, cur, width, y0, y1, stride, tiles.width, &dirty);
    nextOpen.clear();
    for (int t = 0; t < tilesX;) {
      if (!dirty[t]) {
        ++t;
        continue;
      }
      int end = t;
      while (end < tilesX && dirty[end]) ++end;
      const int32_t left = t * tiles.width;
      const int32_t right = std::min(width, end * tiles.width);
      size_t index = rects.size();
      for (size_t o : open) {
        if (rects[o].left == left && rects[o].right == right) {
          index = o;
          break;
        }
      }
      if (index == rects.size()) {
        rects.push_back(ScreenRect{left, y0, right, y1});
      } else {
        rects[index].bottom = y1;
      }
      nextOpen.push_back(index);
      t = end;
    }
    open.swap(nextOpen);
  }
  if (rects.size() > kScreenDiffMaxRects) {
    ScreenRect box = rects[0];
    for (const ScreenRect& r : rects) {
      box.left = std::min(box.left, r.left);
      box.top = std::min(box.top, r.top);
      box.right = std::max(box.right, r.right);
      box.bottom = std::max(box.bottom, r.bottom);
    }
    rects.assign(1, box);
  }
  out->insert(out->end(), rects.begin(), rects.end());
}

void PendingChanges::AddFrame(uint32_t frame, const std::vector<ScreenRect>& rects,
                              int32_t screenWidth, int32_t screenHeight) {
  MirrorChangeRecord marker = {};
  marker.kind = MIRROR_KIND_SCREEN;
  marker.operation = MIRROR_OP_NEW_FRAME;
  marker.frameNumber = frame;
  if (m_records.size() + 1 + rects.size() > kPendingChangeLimit) {
    // The consumer fell behind: what waits becomes one repaint of the whole screen.
    m_records.clear();
    m_records.push_back(marker);
    MirrorChangeRecord all = marker;
    all.operation = 2;
    all.right = screenWidth;
    all.bottom = screenHeight;
    m_records.push_back(all);
    return;
  }
  m_records.push_back(marker);
  for (const ScreenRect& r : rects) {
    MirrorChangeRecord change = marker;
    change.operation = 2;
    change.left = r.left;
    change.top = r.top;
    change.right = r.right;
    change.bottom = r.bottom;
    m_records.push_back(change);
  }
}

size_t PendingChanges::Take(size_t max, MirrorChangeRecord* out) {
  const size_t n = std::min(max, m_records.size());
  for (size_t i = 0; i < n; ++i) {
    out[i] = m_records.front();
    m_records.pop_front();
  }
  return n;
}
