// The software mirror's work per frame: comparing a 1920x1080 desktop that changed in a small
// area with the previous grab and queuing the change records, against the 200 ms frame interval
// it has to fit in many times over (target: at most 0.05).
#include <chrono>
#include <thread>
#include <vector>

#include "bench.h"
#include "screen_diff.h"

int main() {
  const int w = 1920, h = 1080;
  std::vector<uint32_t> prev(static_cast<size_t>(w) * h, 0x00336699), cur(prev);
  // A small change: a caret-sized area and a 100x20 text line.
  for (int y = 500; y < 520; ++y)
    for (int x = 900; x < 1000; ++x) cur[static_cast<size_t>(y) * w + x] = 0x00FFFFFF;
  cur[static_cast<size_t>(40) * w + 1800] = 0;

  uint32_t frame = 1;
  std::vector<ScreenRect> rects;
  PendingChanges pending;
  MirrorChangeRecord taken[kMirrorMaxRecords];
  brivo::ReportRatio(
      "mirror_tick_vs_interval", "one 1920x1080 compare with a small change / 200 ms frame interval",
      [&] {
        rects.clear();
        DiffScreens(prev.data(), cur.data(), w, h, w, &rects);
        pending.AddFrame(frame++, rects, w, h);
        pending.Take(kMirrorMaxRecords, taken);
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  return 0;
}
