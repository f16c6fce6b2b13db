// The software mirror's change finder: compares two grabs of the screen in tiles and reports the
// changed areas merged into few rectangles; and the bounded list of change records that waits
// for the capture code's next fetch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "mirror_protocol.h"

struct ScreenRect {
  int32_t left, top, right, bottom;
};

// The tiles in which screens are compared. Smaller tiles report less unchanged area around a
// change, at a block header's cost for each extra rectangle; the size in use was chosen by the
// films of a desktop-like sequence (tools/bench: film_vs_tile32).
struct ScreenTiles {
  int width, height;
};
const ScreenTiles kScreenDiffTiles = {16, 16};
// More changed areas than this are reported as their bounding box.
const size_t kScreenDiffMaxRects = 32;

// prev and cur: width × height 32-bit pixels, rows of stride pixels. Appends to out the changed
// tiles (clipped to the screen), adjacent ones merged.
void DiffScreens(const uint32_t* prev, const uint32_t* cur, int width, int height, int stride,
                 std::vector<ScreenRect>* out, ScreenTiles tiles = kScreenDiffTiles);

// Change records waiting for a fetch, at most kPendingChangeLimit of them: a frame that would go
// past the bound folds everything waiting into its marker and one whole-screen change.
const size_t kPendingChangeLimit = 4 * kMirrorMaxRecords;

class PendingChanges {
public:
  // Appends the marker of frame (operation 1) and one operation-2 record per rectangle.
  void AddFrame(uint32_t frame, const std::vector<ScreenRect>& rects, int32_t screenWidth,
                int32_t screenHeight);
  size_t Count() const { return m_records.size(); }
  // Moves up to max of the oldest records into out.
  size_t Take(size_t max, MirrorChangeRecord* out);
  void Clear() { m_records.clear(); }

private:
  std::deque<MirrorChangeRecord> m_records;
};
