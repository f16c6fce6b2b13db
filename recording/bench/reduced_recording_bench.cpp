// What a reduced resolution costs the recorder: recording the desktop-like sequence on a
// 1920x1080 screen at 78 % (the grabs scaled as the capture scales them, the smaller pictures
// compressed and written) against recording it at full size, alternately in the same run. Also
// prints what the scaled grabs cost per frame, what scaling a whole screen costs, and how large
// the film at 78 % is against the one at full size.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench.h"
#include "desktop_sequence.h"

namespace {

const char* const kBench = "reduced_recording";

double Record(const std::string& path, int percent, double* grabSeconds, int64_t* filmBytes) {
  DesktopFilmOptions options;
  options.width = 1920;
  options.height = 1080;
  options.frames = 160;  // a window drag comes at frame 150
  options.percent = percent;
  options.grabSeconds = grabSeconds;
  std::string failure;
  int64_t bytes = 0;
  const double seconds = brivo::Seconds([&] { bytes = WriteDesktopFilm(path, options, &failure); });
  brivo::Check(bytes > 0, kBench, failure.c_str());
  *filmBytes = bytes;
  return seconds;
}

}  // namespace

int main() {
  const std::string path = "reduced_recording_" + std::to_string(getpid()) + ".sgm";
  std::vector<double> ratios, reducedGrab, fullGrab;
  int64_t reducedBytes = 0, fullBytes = 0;
  for (int run = 0; run < 5; ++run) {
    double grab78 = 0, grab100 = 0;
    const double reduced = Record(path, 78, &grab78, &reducedBytes);
    const double full = Record(path, 100, &grab100, &fullBytes);
    ratios.push_back(reduced / full);
    reducedGrab.push_back(grab78 / 160 * 1000);
    fullGrab.push_back(grab100 / 160 * 1000);
  }
  remove(path.c_str());
  DesktopSequence desktop(1920, 1080);
  std::vector<uint8_t> picture;
  ScreenRect stored;
  const double keyFrame = brivo::MedianSeconds(
      [&] {
        brivo::Check(GrabDesktop(desktop.Pixels(), 1920, 1080, ScreenRect{0, 0, 0, 0}, 78, false,
                                 &picture, &stored),
                     kBench, "a whole-screen grab");
      },
      5);
  brivo::PrintFigure("reduced_vs_full_recording", brivo::Median(ratios), 1.1,
                     "recording a 1920x1080 desktop at 78 % / at full size");
  // The averaged pixels compress worse than the screen's own runs of equal pixels.
  brivo::PrintInfo("reduced_vs_full_film_bytes", double(reducedBytes) / double(fullBytes),
                   "the film at 78 % / the film at full size, bytes");
  brivo::PrintInfo("reduced_grab_ms_per_frame", brivo::Median(reducedGrab),
                   "grabbing and scaling the changes of one frame at 78 %, ms");
  brivo::PrintInfo("full_grab_ms_per_frame", brivo::Median(fullGrab),
                   "grabbing the changes of one frame at full size, ms");
  brivo::PrintInfo("reduced_key_frame_ms", keyFrame * 1000,
                   "scaling a whole 1920x1080 screen to 78 % for a key frame, ms");
  return 0;
}
