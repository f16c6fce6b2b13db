// One tick of the software mirror on a 1920x1080 desktop that changed in a small area: the grab's
// copy that it keeps, the compare with the previous grab, the change records queued and fetched;
// against one memcpy plus a memcmp of the same two frames, the memory-bandwidth floor of change
// detection, measured alternately in the same run.
#include <cstring>
#include <vector>

#include "bench.h"
#include "mirror_protocol.h"
#include "software_mirror.h"

namespace {

const char* const kBench = "mirror_tick";
const int kWidth = 1920, kHeight = 1080;

// Hands out two frames in turn, copied into the mirror's grab as a real grab fills it.
class TwoFrames : public ScreenSource {
public:
  TwoFrames(const std::vector<uint32_t>* a, const std::vector<uint32_t>* b) : m_frames{a, b} {}
  void Size(int* w, int* h) override {
    *w = kWidth;
    *h = kHeight;
  }
  bool Grab(std::vector<uint32_t>* pixels, int* w, int* h) override {
    const std::vector<uint32_t>& frame = *m_frames[m_next];
    m_next ^= 1;
    pixels->resize(frame.size());
    memcpy(pixels->data(), frame.data(), frame.size() * 4);
    *w = kWidth;
    *h = kHeight;
    return true;
  }

private:
  const std::vector<uint32_t>* m_frames[2];
  int m_next = 0;
};

}  // namespace

int main() {
  std::vector<uint32_t> a(size_t(kWidth) * kHeight, 0x00336699), b(a);
  // A caret-sized change and a 100x20 line of text.
  for (int y = 500; y < 520; ++y)
    for (int x = 900; x < 1000; ++x) b[size_t(y) * kWidth + x] = 0x00FFFFFF;
  b[size_t(40) * kWidth + 1800] = 0;

  SoftwareMirror mirror(new TwoFrames(&a, &b), 0);
  MirrorClient client(&mirror);
  brivo::Check(client.OpenDevice() && client.Connect(), kBench, "connecting to the mirror");
  mirror.Tick();  // the first grab, compared with nothing
  std::vector<MirrorChangeRecord> records(kMirrorMaxRecords);
  size_t fetched = 0;
  std::vector<uint32_t> copy(a.size());
  int differs = 0;
  brivo::ReportRatio("mirror_tick_vs_copy",
                     "one tick on 1920x1080 with a small change / memcpy plus memcmp of the frames",
                     [&] {
                       mirror.Tick();
                       fetched += client.FetchChanges(records.data());
                     },
                     [&] {
                       // Every row, as finding all changes must; one memcmp would stop at the
                       // first difference.
                       memcpy(copy.data(), b.data(), b.size() * 4);
                       for (int y = 0; y < kHeight; ++y) {
                         const size_t row = size_t(y) * kWidth;
                         differs += memcmp(&copy[row], &a[row], kWidth * 4) != 0;
                       }
                     },
                     15, 3);
  brivo::Check(fetched > 0 && differs > 0, kBench, "the change found");
  return 0;
}
