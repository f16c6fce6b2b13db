// A seek answers alike from every state a reader can be in: after each item, after the end item,
// after a failed read. Each answer is held against a fresh reader's seek from the start, on
// intact films and damaged ones, through the key-frame index and scanning the file.
#include "film_io.h"
#include "film_seek_answer.h"
#include "film_test_support.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace filmtest;

namespace {

const size_t kDataStart = 1068;  // the container's prefix
const size_t kTrailer = 16;

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// A block of an intact film as the writer laid it out: its file offset, type and frame kind.
struct Laid {
  size_t at;
  uint8_t type;
  uint8_t kind;
  uint32_t length;
};

std::vector<Laid> Layout(const Bytes& file) {
  std::vector<Laid> blocks;
  for (size_t at = kDataStart; at + 9 <= file.size() - kTrailer;) {
    const uint32_t length = Be32(&file[at + 1]);
    blocks.push_back({at, file[at], file[at] == kFilmFrameBlock ? file[at + 13] : uint8_t(0),
                      length});
    at += length;
  }
  return blocks;
}

// The n-th block (from 0) of the type, and for frame blocks of the kind.
const Laid& Nth(const std::vector<Laid>& blocks, uint8_t type, int n, int kind = -1) {
  for (const Laid& b : blocks)
    if (b.type == type && (kind < 0 || b.kind == kind) && n-- == 0) return b;
  static const Laid none = {0, 0, 0, 0};
  return none;
}

enum SeekKind { kGoToFrame, kSeekKeyFrame, kSeekKeyFrameUpTo };
const char* const kSeekNames[] = {"GoToFrame(", "SeekKeyFrame(", "SeekKeyFrameUpTo("};

bool SeekBy(FilmIO& io, SeekKind kind, unsigned n) {
  switch (kind) {
    case kGoToFrame: return io.GoToFrame(n);
    case kSeekKeyFrame: return io.SeekKeyFrame(int(n));
    default: return io.SeekKeyFrameUpTo(int(n));
  }
}

// How a reader is brought into a state: open, its header read, then ReadBlock calls and seeks,
// whatever they answer.
struct State {
  std::string what;
  int reads = 0;        // from the start
  int seekTo = -1;      // then a seek to this frame, when not -1
  SeekKind seek = kGoToFrame;
  int readsAfter = 0;   // and reads after it
};

bool Reach(FilmIO& io, const std::string& path, bool indexing, const State& state) {
  io.SetSeekIndexing(indexing);
  FilmHeaderRecord header;
  if (!io.Open(path.c_str()) || !io.ReadHeader(&header)) return false;
  bool ok = false;
  for (int i = 0; i < state.reads; ++i) Next(io, &ok);
  if (state.seekTo >= 0) SeekBy(io, state.seek, unsigned(state.seekTo));
  for (int i = 0; i < state.readsAfter; ++i) Next(io, &ok);
  return true;
}

// Every state that reading reaches, up to the read that fails (the one after the end item, or
// the one the damage stops); then from there, every seek of the kinds, and two reads after it.
std::vector<State> StatesOf(const std::string& path, unsigned frames,
                            std::vector<SeekKind> kinds = {kGoToFrame, kSeekKeyFrame}) {
  std::vector<State> states;
  FilmIO io;
  if (!Reach(io, path, true, State())) return states;
  for (int reads = 0;; ++reads) {
    bool ok = false;
    const Item item = reads ? Next(io, &ok) : Item();
    states.push_back({reads ? "after read " + std::to_string(reads) + ": " +
                                  ItemText(ok, io, item)
                            : "fresh",
                      reads});
    if (reads && !ok) break;
  }
  const int allReads = states.back().reads;
  for (unsigned m = 1; m <= frames; ++m) {
    for (SeekKind kind : kinds) {
      for (int after : {0, 2}) {
        states.push_back({"after the failed read, " + std::string(kSeekNames[kind]) +
                              std::to_string(m) + ") and " + std::to_string(after) + " reads",
                          allReads, int(m), kind, after});
      }
    }
  }
  return states;
}

// Every state (or those that have read fromReads items), every frame from 0 to one beyond the
// last (or to upTo), both ways of seeking: the first answer that differs from the fresh reader's,
// and how many do ("" when none). GoToFrame to the frame being read keeps the reader's place:
// there the answer is the reading's own next item.
std::string CompareWithFreshReaders(const std::string& path, unsigned frames, bool indexing,
                                    unsigned upTo = ~0u, int fromReads = 0) {
  upTo = std::min(upTo, frames + 1);
  std::vector<Answer> fresh[2];
  for (int keyFrame = 0; keyFrame < 2; ++keyFrame) {
    for (unsigned n = 0; n <= upTo; ++n) {
      FilmIO io;
      if (!Reach(io, path, indexing, State())) return "a fresh reader cannot open the film";
      fresh[keyFrame].push_back(Seek(io, keyFrame != 0, n));
    }
  }
  std::string first;
  int differences = 0;
  for (const State& state : StatesOf(path, frames)) {
    if (state.reads < fromReads) continue;
    FilmIO plain;
    Reach(plain, path, indexing, state);
    const unsigned beingRead = unsigned(plain.CurrentFrame());
    const Answer stay = KeptPlace(plain);
    for (int keyFrame = 0; keyFrame < 2; ++keyFrame) {
      for (unsigned n = 0; n <= upTo; ++n) {
        FilmIO io;
        if (!Reach(io, path, indexing, state)) return "the film does not open again";
        const Answer& expected =
            !keyFrame && n == beingRead && n > 0 ? stay : fresh[keyFrame][n];
        const Answer answer = Seek(io, keyFrame != 0, n);
        if (answer.Matches(expected)) continue;
        if (differences++ == 0) {
          first = std::string(keyFrame ? "SeekKeyFrame(" : "GoToFrame(") + std::to_string(n) +
                  ") " + state.what + "\n  " + answer.text + "\n  expected: " + expected.text;
        }
      }
    }
  }
  return differences ? first + "\n(" + std::to_string(differences) + " answers differ)" : "";
}

// SeekKeyFrameUpTo from every state, those after such seeks too, every frame from 0 to one beyond
// the last marker: what reading on shows at the end of the frame, against a fresh reader that
// reads from the start of the film and seeks nothing.
std::string CompareUpToWithReadingFromTheStart(const std::string& path, unsigned last,
                                               bool indexing) {
  std::vector<std::string> fromStart;
  for (unsigned n = 0; n <= last + 1; ++n) {
    FilmIO io;
    if (!Reach(io, path, indexing, State())) return "a fresh reader cannot open the film";
    fromStart.push_back(n == 0 ? "refused with 10" : "reached with 0, shows " + PictureOf(io, n));
  }
  std::string first;
  int differences = 0;
  for (const State& state : StatesOf(path, last, {kGoToFrame, kSeekKeyFrame, kSeekKeyFrameUpTo})) {
    for (unsigned n = 0; n <= last + 1; ++n) {
      FilmIO io;
      if (!Reach(io, path, indexing, state)) return "the film does not open again";
      const std::string answer = SeekUpTo(io, n).text;
      if (answer == fromStart[n]) continue;
      if (differences++ == 0) {
        first = "SeekKeyFrameUpTo(" + std::to_string(n) + ") " + state.what + "\n  " + answer +
                "\n  expected: " + fromStart[n];
      }
    }
  }
  return differences ? first + "\n(" + std::to_string(differences) + " answers differ)" : "";
}

class FilmSeekStateTest : public testing::Test {
protected:
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  ScratchFolder scratch_{"brivo_filmstate_"};
  const fs::path dir_ = scratch_.Path();
};

TEST_F(FilmSeekStateTest, EverySeekAnswersAsFromTheStart) {
  SampleFilm sound;
  sound.frames = 9;
  sound.keyEvery = 4;
  sound.width = 16;
  sound.height = 8;
  SampleFilm silent = sound;
  silent.version = 1;
  silent.sound = false;
  silent.compression = 0;
  silent.keyEvery = 3;
  SampleFilm markerLast = sound;
  markerLast.lastMarkerAlone = true;

  const std::string source = Path("source.sgm");
  auto written = [&](const SampleFilm& film) {
    WriteSampleFilm(source, film);
    return ReadFileBytes(source);
  };
  const Bytes intact = written(sound);
  const std::vector<Laid> blocks = Layout(intact);

  // Frame and cursor blocks are read by the lengths their fields give; their blockLength is
  // never needed going forward.
  Bytes shortLengths = intact;
  for (const Laid& b : {Nth(blocks, kFilmFrameBlock, 4, kFilmFrameMarker),
                        Nth(blocks, kFilmFrameBlock, 1, kFilmKeyFrame),
                        Nth(blocks, kFilmCursorBlock2, 2), Nth(blocks, kFilmCursorBlock2, 6)}) {
    ASSERT_NE(0u, b.at);
    PutBe32(&shortLengths[b.at + 1], uint32_t(b.at % 9));
  }

  // A key frame whose stored bytes no longer uncompress: the read of it fails, the rest is whole.
  // Key frames at 1, 5 and 9; each frame block is followed by its one piece.
  ASSERT_NE(0u, Nth(blocks, kFilmFrameBlock, 1, kFilmKeyFrame).at);
  const size_t key5Piece = Nth(blocks, kFilmFrameBlock, 1, kFilmKeyFrame).at + 43;
  const size_t key5PieceLength = Be32(&intact[key5Piece + 1]);
  Bytes badPayload = intact;
  badPayload[key5Piece + 15 + (key5PieceLength - 15) / 2] ^= 0x55;

  // Cut inside that piece, the last frames gone, no end block.
  Bytes cut(intact.begin(), intact.begin() + long(key5Piece + key5PieceLength / 2));
  cut.resize(cut.size() + kTrailer, 0);
  // Cut inside a block's base: no block at all where the failed read stopped.
  const size_t cursor5 = Nth(blocks, kFilmCursorBlock2, 4).at;
  ASSERT_NE(0u, cursor5);
  Bytes cutBase(intact.begin(), intact.begin() + long(cursor5 + 4));
  cutBase.resize(cutBase.size() + kTrailer, 0);

  struct Case {
    const char* what;
    Bytes film;
    bool readsWhole;  // to its end item
  };
  const Case cases[] = {
      {"sound, compressed", intact, true},
      {"version 1, raw", written(silent), true},
      {"the end block right after the last marker", written(markerLast), true},
      {"frame and cursor blocks with lengths below 9", shortLengths, true},
      {"a key frame that does not uncompress", badPayload, false},
      {"cut inside a key frame", cut, false},
      {"cut inside a cursor block's first bytes", cutBase, false},
  };
  const std::string path = Path("film.sgm");
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(path, c.film));
    {
      FilmIO io;
      ASSERT_TRUE(Reach(io, path, true, State())) << c.what;
      const std::vector<Item> items = ReadItems(io);
      EXPECT_EQ(c.readsWhole, !items.empty() && items.back().type == kFilmEndBlock) << c.what;
    }
    for (bool indexing : {true, false}) {
      EXPECT_EQ("", CompareWithFreshReaders(path, unsigned(sound.frames), indexing))
          << c.what << (indexing ? ", through the index" : ", scanning the file");
    }
  }
  // A piece whose blockLength would not take a forward scan past its base: such a scan stops
  // there, but going back a piece is left by its prevBlock. A reader that has read beyond it
  // seeks back to the frames before it as a fresh reader does (which cannot get past it
  // forwards). The pieces of frame 6, which marker 6 opens; reading has passed them once it has
  // handed out marker 7.
  const Laid& marker6 = Nth(blocks, kFilmFrameBlock, 5, kFilmFrameMarker);
  ASSERT_NE(0u, marker6.at);
  int readsPast = 0;
  {
    ASSERT_TRUE(WriteFileBytes(path, intact));
    FilmIO io;
    ASSERT_TRUE(Reach(io, path, true, State()));
    for (const Item& item : ReadItems(io)) {
      ++readsPast;
      if (item.type == kFilmFrameBlock && item.kind == kFilmFrameMarker && item.number == 7) break;
    }
  }
  for (uint8_t type : {kFilmDataBlock, kFilmSoundDataBlock}) {
    const Laid* piece = nullptr;
    for (const Laid& b : blocks)
      if (!piece && b.at > marker6.at && b.type == type) piece = &b;
    ASSERT_TRUE(piece);
    for (uint32_t length = 0; length < 9; ++length) {
      const std::string what = std::string(type == kFilmDataBlock ? "a data" : "a sound-data") +
                               " piece of blockLength " + std::to_string(length);
      Bytes film = intact;
      PutBe32(&film[piece->at + 1], length);
      ASSERT_TRUE(WriteFileBytes(path, film));
      for (bool indexing : {true, false}) {
        EXPECT_EQ("", CompareWithFreshReaders(path, unsigned(sound.frames), indexing, 6, readsPast))
            << what << (indexing ? ", through the index" : ", scanning the file");
      }
    }
  }

  // Without a single key frame.
  ASSERT_TRUE(WriteMarkersOnly(path, 0, 5));
  EXPECT_EQ("", CompareWithFreshReaders(path, 5, true));
}

// Films whose marker numbers skip: early, in the middle and late, next to key frames, and from
// the start. A seek to any number, one that no marker carries too, shows what reading from the
// start shows at that frame: the last marker's picture at or below it, nothing before the first.
TEST_F(FilmSeekStateTest, SkippedNumbersShowWhatReadingFromTheStartShows) {
  SampleFilm film;
  film.keyEvery = 4;
  film.width = 16;
  film.height = 8;
  struct Case {
    const char* what;
    std::vector<uint32_t> numbers;  // key frames after the 1st, 5th and 9th marker
  };
  const Case cases[] = {
      {"gaps early, before a key frame and late", {1, 4, 5, 6, 9, 10, 11, 12, 18}},
      {"a gap after a key frame", {1, 2, 3, 4, 5, 9, 10, 11, 12}},
      {"from frame 5, a gap of one", {5, 6, 7, 8, 10, 11}},
  };
  const std::string path = Path("film.sgm");
  for (const Case& c : cases) {
    film.numbers = c.numbers;
    WriteSampleFilm(path, film);
    for (bool indexing : {true, false}) {
      EXPECT_EQ("", CompareUpToWithReadingFromTheStart(path, c.numbers.back(), indexing))
          << c.what << (indexing ? ", through the index" : ", scanning the file");
    }
  }
  // A film deflated as a whole cannot be sought, whatever the number.
  film.wholeStream = true;
  WriteSampleFilm(path, film);
  FilmIO io;
  ASSERT_TRUE(Reach(io, path, true, State()));
  for (int n : {2, 5}) {
    EXPECT_FALSE(io.SeekKeyFrameUpTo(n)) << n;
    EXPECT_EQ(kFilmInvalidFrame, io.Status()) << n;
  }
}

}  // namespace
