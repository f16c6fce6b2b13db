// What a seek costs the player in a one-hour film of the desktop-like sequence written as the
// recorder writes it (1280x800, 5 frames a second, a key frame every 301 markers): find the key
// frame, then read and draw from it to the target, as the engine does when the position slider
// moves. Each seek starts from a fixed state, once from the film's start and once from its end,
// over random targets; the reference is decoding one of the film's key frames, measured
// alternately with the seeks. Also the cost of opening the film for seeking.
//
// A second figure: in the same film with five numbers skipped late (a capture that fell behind
// folds frames away), a seek to a skipped number against a seek to the marked frame before them,
// which shows the same picture from the same key frame.
//
// BRIVO_BENCH_FILM names the film and BRIVO_BENCH_GAP_FILM the one with the gap (each written first
// when it does not exist); BRIVO_BENCH_SUFFIX ends every figure's name (tools/bench sets "_wine"
// for the run under Wine).
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench.h"
#include "desktop_sequence.h"
#include "film_io.h"
#include "frame_paint.h"

namespace {

const char* const kBench = "seek";
const int kTargets = 40;
const int kRepeats = 3;
// The film with a gap: the frames after this one carry numbers kGap higher.
const int kLastBeforeGap = 16999;
const int kGap = 5;

// Goals the key-frame index keeps with room for a loaded machine's noise, and that a seek or an
// index pass three times as slow misses even on a quiet machine (a seek that scans the film
// without the index measures over ten). The Win32 build runs under Wine, where reads cost more
// against the same uncompress.
#ifdef _WIN32
const double kMedianGoal = 4, kWorstGoal = 9, kOpenGoal = 5;
#else
const double kMedianGoal = 3, kWorstGoal = 7, kOpenGoal = 5;
#endif

struct Player {
  FilmIO io;
  FilmHeaderRecord header;
  SGP_Rect area = {};
  std::vector<uint32_t> picture;

  void Open(const std::string& path) {
    brivo::Check(io.Open(path.c_str()), kBench, "Open");
    brivo::Check(io.ReadHeader(&header), kBench, "ReadHeader");
    brivo::Check(io.IndexForSeeking(), kBench, "IndexForSeeking");
    area = SGP_Rect{header.left, header.top, header.right, header.bottom};
    picture.assign(size_t(header.right - header.left) * size_t(header.bottom - header.top), 0);
  }

  // Reads and draws until the frame after `frame` begins, as the engine's seek does.
  void DecodeUntil(int frame) {
    for (;;) {
      FilmReadItem item = {13, nullptr};
      brivo::Check(io.ReadBlock(&item), kBench, "ReadBlock");
      if (item.type == kFilmEndBlock) return;
      if (item.type == kFilmFrameBlock) {
        FilmFrameRecord* r = static_cast<FilmFrameRecord*>(item.record);
        const uint32_t kind = r->kind, number = r->frameNumber;
        const bool drawn = kind == kFilmFrameMarker ||
                           PaintFrameRecord(*r, area, header.right - header.left, &picture);
        r->ReleaseData();
        r->ReleaseCompressed();
        delete r;
        brivo::Check(drawn, kBench, "a rectangle that does not fit the picture");
        if (kind == kFilmFrameMarker && int(number) > frame) return;
      } else if (item.type == kFilmCursorBlock || item.type == kFilmCursorBlock2) {
        FilmCursorRecord* r = static_cast<FilmCursorRecord*>(item.record);
        r->ReleaseData();
        delete r;
      }
    }
  }

  void Seek(int frame) {
    brivo::Check(io.SeekKeyFrame(frame), kBench, "SeekKeyFrame");
    DecodeUntil(frame);
  }

  // As the engine seeks a number inside the film, whether a marker carries it or not.
  void SeekUpTo(int frame) {
    brivo::Check(io.SeekKeyFrameUpTo(frame), kBench, "SeekKeyFrameUpTo");
    DecodeUntil(frame);
  }
};

// The first key frame's payload as the writer stored it.
std::vector<uint8_t> StoredKeyFrame(Player& player, uLongf* rawLength) {
  player.Seek(1);
  brivo::Check(player.io.SeekKeyFrame(1), kBench, "SeekKeyFrame (1)");
  for (;;) {
    FilmReadItem item = {13, nullptr};
    brivo::Check(player.io.ReadBlock(&item), kBench, "ReadBlock (key frame)");
    brivo::Check(item.type == kFilmFrameBlock, kBench, "a key frame after the first marker");
    FilmFrameRecord* r = static_cast<FilmFrameRecord*>(item.record);
    if (r->kind != kFilmKeyFrame) {
      delete r;
      continue;
    }
    std::vector<uint8_t> stored(compressBound(r->length));
    uLongf size = uLongf(stored.size());
    const bool packed =
        compress2(stored.data(), &size, r->data, r->length, kFilmPayloadLevel) == Z_OK;
    *rawLength = r->length;
    r->ReleaseData();
    delete r;
    brivo::Check(packed, kBench, "compress2");
    stored.resize(size);
    return stored;
  }
}

bool Exists(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file) fclose(file);
  return file != nullptr;
}

// The one-hour film of the desktop sequence; with a gap, the numbers 17,000 to 17,004 skipped.
void WriteHourFilm(const std::string& path, bool gap) {
  if (Exists(path)) return;
  DesktopFilmOptions hour;
  hour.frames = 5 * 3600;
  if (gap) {
    hour.skipAfter = kLastBeforeGap;
    hour.skipCount = kGap;
  }
  std::string failure;
  if (WriteDesktopFilm(path, hour, &failure) < 0) brivo::Fail(kBench, failure.c_str());
}

// Seeks into the gap and to the marked frame before it, back to back from the same state (frame 1
// shown, or the last frame but one), as the engine seeks any number inside the film.
void SkippedAgainstMarked(const std::string& path, const std::string& suffix) {
  WriteHourFilm(path, true);
  Player player;
  player.Open(path);
  const int last = int(player.header.lastFrame);
  brivo::Check(last == 5 * 3600 + kGap, kBench, "the film with the gap");
  std::vector<double> ratios;
  for (int round = 0; round < 8; ++round) {
    for (int from : {1, last - 1}) {
      auto timed = [&](int target) {
        player.SeekUpTo(1);
        if (from != 1) player.SeekUpTo(from);
        return brivo::Seconds([&] { player.SeekUpTo(target); });
      };
      const double skipped = timed(kLastBeforeGap + 1 + round % kGap);
      const double marked = timed(kLastBeforeGap);
      if (marked > 0) ratios.push_back(skipped / marked);
    }
  }
  const std::string name = "seek_skipped_vs_marked" + suffix;
  brivo::PrintFigure(name.c_str(), brivo::Median(ratios), 1.25,
                     "a seek to a number no marker carries, late in a one-hour film / a seek to "
                     "the marked frame before it");
}

}  // namespace

int main() {
  const char* film = getenv("BRIVO_BENCH_FILM");
  const char* gapFilm = getenv("BRIVO_BENCH_GAP_FILM");
  const char* suffixText = getenv("BRIVO_BENCH_SUFFIX");
  const std::string path = film && *film ? film : "seek_hour.sgm";
  const std::string suffix = suffixText ? suffixText : "";
  WriteHourFilm(path, false);

  Player player;
  player.Open(path);
  const int last = int(player.header.lastFrame);
  brivo::Check(last > 600, kBench, "a film of many key frames");
  uLongf rawLength = 0;
  const std::vector<uint8_t> stored = StoredKeyFrame(player, &rawLength);
  std::vector<uint8_t> plain(rawLength);
  bool decoded = true;
  auto decodeKeyFrame = [&] {
    uLongf size = rawLength;
    decoded = decoded && uncompress(plain.data(), &size, stored.data(), uLong(stored.size())) == Z_OK;
  };

  // Opening for seeking: the reader and the index over the whole film.
  std::vector<double> opens, keys;
  for (int run = 0; run < 7; ++run) {
    opens.push_back(brivo::Seconds([&] {
      Player fresh;
      fresh.Open(path);
    }));
    keys.push_back(brivo::Seconds(decodeKeyFrame));
  }

  // Seeks from two fixed states: frame 1 shown, and the last frame but one shown.
  std::mt19937 random(7);
  std::vector<double> seeks;
  for (int t = 0; t < kTargets; ++t) {
    const int target = 2 + int(random() % unsigned(last - 2));
    for (int from : {1, last - 1}) {
      std::vector<double> repeats;
      for (int r = 0; r < kRepeats; ++r) {
        player.Seek(1);
        if (from != 1) player.Seek(from);
        repeats.push_back(brivo::Seconds([&] { player.Seek(target); }));
        keys.push_back(brivo::Seconds(decodeKeyFrame));
      }
      seeks.push_back(brivo::Median(repeats));
    }
  }
  brivo::Check(decoded, kBench, "uncompress");
  const double key = brivo::Median(keys);
  double worst = 0;
  for (double s : seeks) worst = std::max(worst, s);
  const std::string median = "seek_median_vs_keyframe" + suffix;
  const std::string worstName = "seek_worst_vs_keyframe" + suffix;
  const std::string open = "open_vs_keyframe" + suffix;
  brivo::PrintFigure(median.c_str(), brivo::Median(seeks) / key, kMedianGoal,
                     "a seek in a one-hour desktop film, median of random targets / decoding one "
                     "key frame");
  brivo::PrintFigure(worstName.c_str(), worst / key, kWorstGoal,
                     "the slowest of those seeks / the same");
  brivo::PrintFigure(open.c_str(), brivo::Median(opens) / key, kOpenGoal,
                     "opening that film for seeking / decoding one key frame");
  SkippedAgainstMarked(gapFilm && *gapFilm ? gapFilm : "seek_hour_gaps.sgm", suffix);
  return 0;
}
