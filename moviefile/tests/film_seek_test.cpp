// Seeking through the key-frame index against scanning the file, the index on refused memory,
// the backward seek to a key frame's own number, and what a reader keeps from one film to the
// next.
#include "film_io.h"
#include "film_seek_index.h"
#include "film_test_support.h"
#include "scratch_folder.h"
#include "veld_film.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace filmtest;

namespace {

class FilmSeekTest : public testing::Test {
protected:
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  ScratchFolder scratch_{"brivo_filmseek_"};
  const fs::path dir_ = scratch_.Path();
};

Item Next(FilmIO& io, bool* ok = nullptr) {
  FilmReadItem read = {13, nullptr};
  const bool answered = io.ReadBlock(&read);
  if (ok) *ok = answered;
  return TakeItem(read);
}

std::string Describe(const char* op, unsigned arg, bool ok, FilmIO& io) {
  std::ostringstream s;
  s << op << "(" << arg << ") -> " << ok << " status " << io.Status() << " frame "
    << io.CurrentFrame();
  return s.str();
}

// Drives a reader that seeks through the index and one that scans the file through the same
// random operations; answers the first operation where they part ("" when they never do).
std::string CompareWithFileScans(const std::string& path, unsigned seed, int operations,
                                 unsigned highestFrame) {
  FilmIO indexed, scanning;
  scanning.SetSeekIndexing(false);
  const bool opened = indexed.Open(path.c_str());
  if (opened != scanning.Open(path.c_str())) return "Open";
  if (!opened) return "";
  FilmHeaderRecord header;
  if (indexed.ReadHeader(&header) != scanning.ReadHeader(&header)) return "ReadHeader";

  std::mt19937 random(seed);
  for (int i = 0; i < operations; ++i) {
    const unsigned frame = unsigned(random() % (highestFrame + 3));
    const unsigned op = unsigned(random() % 5);
    std::string a, b;
    if (op == 0) {
      a = Describe("GoToFrame", frame, indexed.GoToFrame(frame), indexed);
      b = Describe("GoToFrame", frame, scanning.GoToFrame(frame), scanning);
    } else if (op <= 2) {
      a = Describe("SeekKeyFrame", frame, indexed.SeekKeyFrame(int(frame)), indexed);
      b = Describe("SeekKeyFrame", frame, scanning.SeekKeyFrame(int(frame)), scanning);
    } else {
      for (unsigned n = 0; n <= frame % 4 && a == b; ++n) {
        bool okA = false, okB = false;
        const Item itemA = Next(indexed, &okA);
        const Item itemB = Next(scanning, &okB);
        a = Describe("ReadBlock", n, okA, indexed);
        b = Describe("ReadBlock", n, okB, scanning);
        if (!(itemA == itemB)) b += " (another item)";
      }
    }
    if (a != b) return "operation " + std::to_string(i) + ": " + a + " | scan: " + b;
  }
  return "";
}

TEST_F(FilmSeekTest, TheIndexAnswersAsTheFileScans) {
  struct Case {
    const char* what;
    SampleFilm film;
  };
  SampleFilm sound;  // sound blocks between the frames
  sound.frames = 23;
  SampleFilm silent = sound;
  silent.version = 1;
  silent.sound = false;
  silent.keyEvery = 7;
  SampleFilm raw = sound;
  raw.compression = 0;
  raw.width = 200;  // key frames of several pieces
  raw.height = 120;
  for (const Case& c : {Case{"sound", sound}, Case{"version 1", silent}, Case{"raw", raw}}) {
    const std::string path = Path("film.sgm");
    WriteSampleFilm(path, c.film);
    for (unsigned seed = 1; seed <= 12; ++seed) {
      EXPECT_EQ("", CompareWithFileScans(path, seed, 60, unsigned(c.film.frames)))
          << c.what << " seed " << seed;
    }
  }
}

// Damage anywhere in the data stream: a changed frame number, kind, length or chain link, or a
// film cut short, ends the index's run early, and beyond it both readers scan the file alike.
TEST_F(FilmSeekTest, DamagedFilmsGetTheFileScansAnswers) {
  SampleFilm film;
  film.frames = 8;
  film.keyEvery = 3;
  film.width = 16;
  film.height = 8;
  const std::string path = Path("film.sgm");
  WriteSampleFilm(path, film);
  const Bytes whole = ReadFileBytes(path);
  const size_t dataStart = 1068;  // the container's prefix, which seeking never reads
  const std::string damaged = Path("damaged.sgm");
  for (size_t at = dataStart; at < whole.size(); ++at) {
    Bytes bytes = whole;
    bytes[at] ^= at % 2 ? 0x01 : 0x80;  // a small and a large change of a number
    ASSERT_TRUE(WriteFileBytes(damaged, bytes));
    ASSERT_EQ("", CompareWithFileScans(damaged, unsigned(at), 16, 10)) << "byte " << at;
  }
  for (size_t keep = dataStart; keep < whole.size(); keep += 7) {
    Bytes cut(whole.begin(), whole.begin() + long(keep));
    cut.resize(cut.size() + 16, 0);
    ASSERT_TRUE(WriteFileBytes(damaged, cut));
    ASSERT_EQ("", CompareWithFileScans(damaged, unsigned(keep), 16, 10)) << "cut at " << keep;
  }
}

// The index's memory as the programs' allocator hands it out: null, never an exception, once a
// number of requests has been granted.
int g_grantsLeft = 0;
void* Grant(size_t bytes) {
  if (g_grantsLeft <= 0) return nullptr;
  --g_grantsLeft;
  return malloc(bytes);
}
void GiveBack(void* block) { free(block); }

// Refused memory ends the index's run where it was refused: whatever it covers steps as the whole
// index does, and the rest is left to the file scan.
TEST_F(FilmSeekTest, AnIndexRefusedMemoryCoversLess) {
  SampleFilm film;
  film.frames = 60;
  film.width = 16;
  film.height = 8;
  const std::string path = Path("film.sgm");
  WriteSampleFilm(path, film);
  VELDFilmC container(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 3, nullptr, 0, nullptr);
  ASSERT_EQ(VELDFilmC::kOk, container.LastError());
  FilmSeekIndex whole;
  ASSERT_TRUE(whole.Build(container));

  std::vector<uint32_t> markers = {0};  // where steps start: the stream's start and each marker
  for (FilmSeekIndex::ScanState scan; whole.Step(&scan, true);) markers.push_back(scan.pos);
  ASSERT_EQ(size_t(film.frames) + 1, markers.size());

  for (int grants = 0;; ++grants) {
    SCOPED_TRACE(std::to_string(grants) + " requests granted");
    g_grantsLeft = grants;
    FilmSeekIndex index({Grant, GiveBack});
    EXPECT_EQ(grants > 0, index.Build(container));  // its read window comes first
    ASSERT_LE(index.BlockCount(), whole.BlockCount());
    for (size_t i = 0; i < markers.size(); ++i) {
      for (bool forward : {true, false}) {
        FilmSeekIndex::ScanState a, b;
        a.pos = b.pos = markers[i];
        a.currentFrame = b.currentFrame = uint32_t(i);
        if (!index.Step(&a, forward)) continue;
        ASSERT_TRUE(whole.Step(&b, forward)) << "from marker " << i;
        EXPECT_EQ(b.pos, a.pos) << "from marker " << i;
        EXPECT_EQ(b.keyFrame, a.keyFrame) << "from marker " << i;
      }
    }
    if (index.BlockCount() == whole.BlockCount()) break;
  }
}

TEST_F(FilmSeekTest, WholeStreamCompressionStaysUnseekable) {
  const std::string path = Path("packed.sgm");
  ASSERT_TRUE(WriteMarkersOnly(path, 2, 3));

  FilmIO io;
  ASSERT_TRUE(io.Open(path.c_str()));
  EXPECT_FALSE(io.IndexForSeeking());
  EXPECT_FALSE(io.SeekKeyFrame(2));
  EXPECT_EQ(kFilmInvalidFrame, io.Status());
  EXPECT_EQ("", CompareWithFileScans(path, 5, 20, 3));
}

// Key frames at 1, 6, 11, 16 and 21: frame 16's key frame follows its marker, so a backward scan
// to marker 16 has just passed it.
TEST_F(FilmSeekTest, BackwardSeekToAKeyFramesOwnNumberLandsOnIt) {
  SampleFilm film;
  film.frames = 23;
  film.keyEvery = 5;
  const std::string path = Path("film.sgm");
  WriteSampleFilm(path, film);
  for (bool indexing : {true, false}) {
    SCOPED_TRACE(indexing ? "indexed" : "scanning");
    FilmIO io;
    io.SetSeekIndexing(indexing);
    ASSERT_TRUE(io.Open(path.c_str()));

    ASSERT_TRUE(io.GoToFrame(20));
    ASSERT_TRUE(io.SeekKeyFrame(16));
    EXPECT_EQ(16, io.CurrentFrame());
    Item item = Next(io);
    EXPECT_EQ(uint32_t(kFilmFrameMarker), item.kind);
    EXPECT_EQ(16u, item.number);
    item = Next(io);
    EXPECT_EQ(uint32_t(kFilmKeyFrame), item.kind);
    EXPECT_EQ(16u, item.number);

    // From the middle of frame 17, as the player stands after showing it.
    while (Next(io).number != 17) {
    }
    Next(io);
    ASSERT_TRUE(io.SeekKeyFrame(16));
    item = Next(io);
    EXPECT_EQ(uint32_t(kFilmFrameMarker), item.kind);
    EXPECT_EQ(16u, item.number);

    // A frame without a key frame of its own still goes back to the one before it.
    ASSERT_TRUE(io.GoToFrame(20));
    ASSERT_TRUE(io.SeekKeyFrame(12));
    EXPECT_EQ(11, io.CurrentFrame());
  }
}

TEST_F(FilmSeekTest, OpenForgetsThePreviousFilm) {
  SampleFilm small;
  small.frames = 23;
  small.width = 16;
  small.height = 8;
  SampleFilm large;  // other picture size, other block offsets
  large.frames = 12;
  large.keyEvery = 4;
  large.width = 64;
  large.height = 48;
  const std::string smallPath = Path("small.sgm");
  const std::string largePath = Path("large.sgm");
  WriteSampleFilm(smallPath, small);
  const std::vector<Item> expected = WriteSampleFilm(largePath, large);

  enum Before { kNothing, kHeaderOfTheSmallFilm, kSeekInTheSmallFilm };
  for (Before before : {kNothing, kHeaderOfTheSmallFilm, kSeekInTheSmallFilm}) {
    SCOPED_TRACE(before);
    FilmIO io;
    if (before != kNothing) {
      ASSERT_TRUE(io.Open(smallPath.c_str()));
      FilmHeaderRecord header;
      ASSERT_TRUE(io.ReadHeader(&header));
      if (before == kSeekInTheSmallFilm) {
        ASSERT_TRUE(io.SeekKeyFrame(20));
      }
    }
    // Read without its header: payloads are bounded by no other film's picture.
    ASSERT_TRUE(io.Open(largePath.c_str()));
    EXPECT_EQ(0, io.CurrentFrame());
    ASSERT_TRUE(io.SeekKeyFrame(11));
    const Item item = Next(io);
    EXPECT_EQ(uint32_t(kFilmKeyFrame), item.kind);
    EXPECT_EQ(9u, item.number);

    ASSERT_TRUE(io.SeekKeyFrame(1));
    EXPECT_EQ(expected, ReadItems(io));
    EXPECT_EQ(kFilmOk, io.Status());
  }
}

}  // namespace

namespace {

// Key frames carry no cursor shape: after a seek, the shape in force is the one the last cursor
// sample with a shape set before the key frame. The sample film sets shape f % 16 at the frames
// f with f % 4 == 1, and has key frames at 1, 6, 11, 16 and 21.
TEST_F(FilmSeekTest, TheCursorShapeInForceWhereASeekLands) {
  SampleFilm film;
  film.frames = 23;
  film.keyEvery = 5;
  const std::string path = Path("film.sgm");
  WriteSampleFilm(path, film);
  auto shapeBefore = [](int keyFrame) {
    int shape = -1;
    for (int f = 1; f < keyFrame; ++f)
      if (f % 4 == 1) shape = f % 16;
    return shape;
  };
  FilmIO io;
  ASSERT_TRUE(io.Open(path.c_str()));
  for (int target : {23, 12, 6, 16, 2, 21, 11}) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(io.SeekKeyFrame(target));
    const int key = io.CurrentFrame();
    uint32_t shape = 99;
    const bool known = io.CursorShapeInForce(&shape);
    if (shapeBefore(key) < 0) {
      EXPECT_FALSE(known);
    } else {
      ASSERT_TRUE(known);
      EXPECT_EQ(uint32_t(shapeBefore(key)), shape);
    }
  }

  // A film the index cannot read knows no shape.
  const std::string packed = Path("packed.sgm");
  SampleFilm whole = film;
  whole.wholeStream = true;
  WriteSampleFilm(packed, whole);
  FilmIO other;
  ASSERT_TRUE(other.Open(packed.c_str()));
  uint32_t shape = 99;
  EXPECT_FALSE(other.CursorShapeInForce(&shape));
}

}  // namespace
