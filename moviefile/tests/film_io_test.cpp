#include "film_io.h"
#include "film_test_support.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace filmtest;

namespace {

class FilmIOTest : public testing::Test {
protected:
  ScratchFolder scratch_{"brivo_filmio_"};
  const fs::path dir_ = scratch_.Path();
  const std::string path_ = (dir_ / "film.sgm").string();
};

// The blocks of a film's data stream: offset, type, length, prevBlock.
struct RawBlock {
  uint32_t offset;
  uint8_t type;
  uint32_t length;
  uint32_t prev;
  Bytes bytes;
};

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::vector<RawBlock> Blocks(const Bytes& file) {
  std::vector<RawBlock> blocks;
  const size_t start = 1068, end = file.size() - 16;
  for (size_t at = start; at + 9 <= end;) {
    RawBlock b{uint32_t(at - start), file[at], Be32(&file[at + 1]), Be32(&file[at + 5]), {}};
    if (b.length < 9 || at + b.length > end) break;
    b.bytes.assign(file.begin() + long(at), file.begin() + long(at + b.length));
    blocks.push_back(b);
    at += b.length;
  }
  return blocks;
}

TEST_F(FilmIOTest, BothFormatsRoundTrip) {
  for (int version : {1, 2}) {
    for (int compression : {0, 1}) {
      SCOPED_TRACE("version " + std::to_string(version) + " compression " +
                   std::to_string(compression));
      SampleFilm film;
      film.version = version;
      film.compression = compression;
      film.width = 200;  // key frames of 60,000 bytes: two pieces raw
      film.height = 100;
      const std::vector<Item> expected = WriteSampleFilm(path_, film);
      ASSERT_FALSE(expected.empty());

      FilmIO io;
      ASSERT_TRUE(io.Open(path_.c_str()));
      FilmHeaderRecord header;
      ASSERT_TRUE(io.ReadHeader(&header));
      EXPECT_EQ(version, header.version);
      EXPECT_EQ(200, header.right);
      EXPECT_EQ(5u, header.frameRate);
      EXPECT_EQ(12u, header.lastFrame);
      EXPECT_EQ(1700000100u, header.endTime);
      EXPECT_EQ(version == 2 ? 2u : 0u, header.soundKind);
      EXPECT_STREQ("Brivola Recorder v.1.3.0.1", header.creator);
      EXPECT_EQ(expected, ReadItems(io));
      EXPECT_EQ(kFilmOk, io.Status());
      // After the end item there is nothing more.
      FilmReadItem read = {13, nullptr};
      EXPECT_FALSE(io.ReadBlock(&read));
      EXPECT_EQ(kFilmCorrupted, io.Status());
      TakeItem(read);
      EXPECT_TRUE(io.Close());
    }
  }
}

TEST_F(FilmIOTest, WriterCutsPayloadsAndChainsBlocks) {
  FilmIO io;
  ASSERT_TRUE(io.Create(path_.c_str(), 0, 0, 2));
  ASSERT_TRUE(io.WriteHeader(FilmHeaderRecord()));
  FilmFrameRecord marker;
  marker.kind = kFilmFrameMarker;
  marker.frameNumber = 1;
  EXPECT_TRUE(io.WriteFrame(marker));

  Bytes pixels = Pattern(100000, 3);
  FilmFrameRecord key;
  key.kind = kFilmKeyFrame;
  key.frameNumber = 1;
  key.data = pixels.data();
  key.length = 100000;
  EXPECT_TRUE(io.WriteFrame(key));

  Bytes exact = Pattern(65536, 4);
  FilmFrameRecord rect;
  rect.kind = kFilmChangedRect;
  rect.frameNumber = 1;
  rect.data = exact.data();
  rect.length = 65536;
  EXPECT_TRUE(io.WriteFrame(rect));
  EXPECT_TRUE(io.WriteEnd());
  EXPECT_TRUE(io.Close());

  const std::vector<RawBlock> blocks = Blocks(ReadFileBytes(path_));
  ASSERT_EQ(10u, blocks.size());
  const uint8_t types[] = {2, 2, 3, 3, 3, 3, 2, 3, 3, 8};
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(types[i], blocks[i].type) << i;
    // The first two blocks carry 0, every later one the offset of the block before it.
    EXPECT_EQ(i < 2 ? 0u : blocks[i - 1].offset, blocks[i].prev) << i;
  }
  EXPECT_EQ(43u, blocks[0].length);
  EXPECT_EQ(4u, Be32(&blocks[1].bytes[39]));  // pieceCount
  const uint32_t offsets[] = {0, 32768, 65536, 98304};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(offsets[i], Be32(&blocks[size_t(2 + i)].bytes[9]));
  EXPECT_EQ(15u + 1696, blocks[5].length);
  EXPECT_EQ(2u, Be32(&blocks[6].bytes[39]));
  EXPECT_EQ(15u + 32768, blocks[7].length);
  EXPECT_EQ(15u + 32768, blocks[8].length);
}

TEST_F(FilmIOTest, SmallOrIncompressiblePayloadsAreStoredRaw) {
  FilmIO io;
  ASSERT_TRUE(io.Create(path_.c_str(), 0, 0, 2));
  io.WriteHeader(SampleHeader(SampleFilm()));
  uint8_t tiny[4] = {1, 2, 3, 4};
  FilmFrameRecord rect;
  rect.kind = kFilmChangedRect;
  rect.frameNumber = 1;
  rect.right = rect.bottom = 1;
  rect.data = tiny;
  rect.length = 4;
  rect.compression = 1;
  EXPECT_TRUE(io.WriteFrame(rect));
  FilmSoundRecord sound;
  sound.data = tiny;
  sound.length = 3;
  sound.compression = 1;
  EXPECT_TRUE(io.WriteSound(sound));

  // Empty payloads cannot be read back and are refused.
  FilmFrameRecord emptyKey;
  emptyKey.kind = kFilmKeyFrame;
  EXPECT_FALSE(io.WriteFrame(emptyKey));
  FilmFrameRecord emptyRect;
  emptyRect.kind = kFilmChangedRect;
  EXPECT_FALSE(io.WriteFrame(emptyRect));
  FilmFrameRecord badKind;
  badKind.kind = 7;
  EXPECT_FALSE(io.WriteFrame(badKind));
  EXPECT_EQ(kFilmWriteError, io.Status());
  EXPECT_TRUE(io.WriteEnd());
  EXPECT_TRUE(io.Close());

  const std::vector<RawBlock> blocks = Blocks(ReadFileBytes(path_));
  ASSERT_EQ(5u, blocks.size());
  EXPECT_EQ(0, blocks[0].bytes[30]);  // compression 0
  EXPECT_EQ(0, blocks[2].bytes[13]);

  FilmIO reader;
  ASSERT_TRUE(reader.Open(path_.c_str()));
  FilmHeaderRecord header;
  ASSERT_TRUE(reader.ReadHeader(&header));
  const std::vector<Item> items = ReadItems(reader);
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ(Bytes(tiny, tiny + 4), items[0].payload);
  EXPECT_EQ(Bytes(tiny, tiny + 3), items[1].payload);
  EXPECT_EQ(uint32_t(kFilmEndBlock), items[2].type);
}

TEST_F(FilmIOTest, WriterStatesAndHeaderRewrite) {
  FilmIO idle;
  EXPECT_FALSE(idle.Close());
  EXPECT_EQ(kFilmNotOpened, idle.Status());
  EXPECT_FALSE(idle.WriteEnd());
  EXPECT_EQ(kFilmNotOpened, idle.Status());
  EXPECT_FALSE(idle.Create(path_.c_str(), 0, 1, 2));
  EXPECT_FALSE(idle.Create((dir_ / "no" / "dir.sgm").string().c_str(), 0, 0, 2));
  EXPECT_EQ(kFilmCreateError, idle.Status());

  FilmIO io;
  ASSERT_TRUE(io.Create(path_.c_str(), 0, 0, 1));
  ASSERT_TRUE(io.WriteHeader(SampleHeader(SampleFilm())));
  uint8_t bytes[8] = {};
  FilmSoundRecord sound;
  sound.data = bytes;
  sound.length = 8;
  const size_t before = ReadFileBytes(path_).size();
  EXPECT_FALSE(io.WriteSound(sound));  // format 1 has no sound
  EXPECT_EQ(before, ReadFileBytes(path_).size());
  ASSERT_TRUE(io.WriteEnd());
  const Bytes stream = ReadFileBytes(path_);
  ASSERT_TRUE(io.FinishHeader(42, 1234));
  const Bytes after = ReadFileBytes(path_);
  EXPECT_EQ(Bytes(stream.begin() + 1068, stream.end()), Bytes(after.begin() + 1068, after.end()));
  EXPECT_TRUE(io.Close());

  FilmIO reader;
  ASSERT_TRUE(reader.Open(path_.c_str()));
  FilmHeaderRecord header;
  ASSERT_TRUE(reader.ReadHeader(&header));
  EXPECT_EQ(1, header.version);
  EXPECT_EQ(42u, header.lastFrame);
  EXPECT_EQ(1234u, header.endTime);
}

TEST_F(FilmIOTest, HeaderChecks) {
  WriteSampleFilm(path_, SampleFilm());
  const Bytes good = ReadFileBytes(path_);
  const struct {
    const char* what;
    size_t at;
    uint8_t xorWith;
    FilmStatus expected;
  } cases[] = {
      {"type", 44, 0x05, kFilmInvalidFormat},       // 9 -> 12
      {"digest", 44 + 268 - 1, 0x01, kFilmCorrupted},
      {"field", 44 + 32, 0x01, kFilmCorrupted},     // lastFrame
      {"creator length", 44 + 55, 0x40, kFilmCorrupted},  // past the slot: bounded by it
      {"block length", 44 + 2, 0x33, kFilmOk},      // not covered by the digest
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    bad[c.at] ^= c.xorWith;
    ASSERT_TRUE(WriteFileBytes(path_, bad));
    FilmIO io;
    ASSERT_TRUE(io.Open(path_.c_str())) << c.what;
    FilmHeaderRecord header;
    EXPECT_EQ(c.expected == kFilmOk, io.ReadHeader(&header)) << c.what;
    EXPECT_EQ(c.expected, io.Status()) << c.what;
  }

  FilmIO io;
  EXPECT_FALSE(io.Open((dir_ / "absent.sgm").string().c_str()));
  EXPECT_EQ(kFilmOpenError, io.Status());
  FilmHeaderRecord header;
  FilmReadItem read = {13, nullptr};
  EXPECT_FALSE(io.ReadBlock(&read));
  EXPECT_EQ(kFilmNotOpened, io.Status());
}

// Another writer may leave both texts of a header empty: they read as all NUL.
TEST_F(FilmIOTest, EmptyHeaderTextsReadAsNothing) {
  ASSERT_TRUE(WriteFilmWithEmptyHeaderTexts(path_));
  FilmIO io;
  ASSERT_TRUE(io.Open(path_.c_str()));
  FilmHeaderRecord header;
  ASSERT_TRUE(io.ReadHeader(&header)) << io.Status();
  EXPECT_EQ(2, header.version);
  EXPECT_EQ(16, header.right);
  EXPECT_EQ(std::string(sizeof header.creator, '\0'),
            std::string(header.creator, sizeof header.creator));
  EXPECT_EQ(std::string(sizeof header.auxText, '\0'),
            std::string(header.auxText, sizeof header.auxText));
}

TEST_F(FilmIOTest, SeekingToFramesAndKeyFrames) {
  SampleFilm film;
  film.frames = 23;
  film.keyEvery = 5;  // key frames at 1, 6, 11, 16, 21
  WriteSampleFilm(path_, film);
  FilmIO io;
  ASSERT_TRUE(io.Open(path_.c_str()));
  FilmHeaderRecord header;
  ASSERT_TRUE(io.ReadHeader(&header));

  auto next = [&] {
    FilmReadItem read = {13, nullptr};
    EXPECT_TRUE(io.ReadBlock(&read)) << io.Status();
    return TakeItem(read);
  };

  // Frame 1's key frame follows its marker, so a first seek to it has met none: the film's start.
  ASSERT_TRUE(io.SeekKeyFrame(1));
  Item item = next();
  EXPECT_EQ(uint32_t(kFilmFrameMarker), item.kind);
  EXPECT_EQ(1u, item.number);
  item = next();
  EXPECT_EQ(uint32_t(kFilmKeyFrame), item.kind);

  EXPECT_FALSE(io.GoToFrame(0));
  EXPECT_EQ(kFilmInvalidFrame, io.Status());
  ASSERT_TRUE(io.GoToFrame(9));
  item = next();
  EXPECT_EQ(uint32_t(kFilmFrameMarker), item.kind);
  EXPECT_EQ(9u, item.number);

  ASSERT_TRUE(io.SeekKeyFrame(18));  // forwards
  item = next();
  EXPECT_EQ(uint32_t(kFilmKeyFrame), item.kind);
  EXPECT_EQ(16u, item.number);

  ASSERT_TRUE(io.SeekKeyFrame(8));  // backwards: stops at the marker before key frame 6
  EXPECT_EQ(6, io.CurrentFrame());
  item = next();
  EXPECT_EQ(uint32_t(kFilmFrameMarker), item.kind);
  EXPECT_EQ(6u, item.number);
  item = next();
  EXPECT_EQ(uint32_t(kFilmKeyFrame), item.kind);

  ASSERT_TRUE(io.SeekKeyFrame(1));  // backwards to the marker at offset 0
  item = next();
  EXPECT_EQ(uint32_t(kFilmFrameMarker), item.kind);
  EXPECT_EQ(1u, item.number);

  EXPECT_FALSE(io.GoToFrame(24));
  EXPECT_EQ(kFilmInvalidFrame, io.Status());
  ASSERT_TRUE(io.SeekKeyFrame(23));
  item = next();
  EXPECT_EQ(21u, item.number);
}

TEST_F(FilmIOTest, ForwardSeekWithoutKeyFramesStartsAtTheBeginning) {
  ASSERT_TRUE(WriteMarkersOnly(path_, 0, 3));

  FilmIO io;
  ASSERT_TRUE(io.Open(path_.c_str()));
  ASSERT_TRUE(io.SeekKeyFrame(3));
  EXPECT_EQ(0, io.CurrentFrame());
  FilmReadItem read = {13, nullptr};
  ASSERT_TRUE(io.ReadBlock(&read)) << io.Status();
  Item item = TakeItem(read);
  EXPECT_EQ(uint32_t(kFilmFrameMarker), item.kind);
  EXPECT_EQ(1u, item.number);

  ASSERT_TRUE(io.GoToFrame(3));
  ASSERT_TRUE(io.SeekKeyFrame(2));  // backwards, with no key frame before: frame 1 counts as one
  EXPECT_EQ(1, io.CurrentFrame());
}

// Builds a film from hand-made blocks after a valid header.
class CraftedFilm {
public:
  explicit CraftedFilm(const std::string& path) : path_(path) {
    io_.Create(path.c_str(), 0, 0, 2);
    io_.WriteHeader(SampleHeader(SampleFilm()));
    io_.Close();
    file_ = ReadFileBytes(path);
    file_.resize(file_.size() - 16);  // the trailer goes back on at the end
  }
  CraftedFilm& Add(FilmBlock& block, uint32_t prev, int32_t length = -1) {
    block.prevBlock.Set(prev);
    block.blockLength.Set(length < 0 ? block.GetLength() : uint32_t(length));
    const uint8_t* p = block.Message();
    file_.insert(file_.end(), p, p + block.GetLength());
    return *this;
  }
  uint32_t Size() const { return uint32_t(file_.size() - 1068); }
  void Save() {
    Bytes out = file_;
    out.resize(out.size() + 16, 0);
    WriteFileBytes(path_, out);
  }

private:
  std::string path_;
  FilmIO io_;
  Bytes file_;
};

FilmFrameBlock* Frame(uint32_t number, uint8_t kind, uint32_t raw = 0, uint32_t pieces = 0) {
  FilmFrameBlock* b = new FilmFrameBlock;
  b->frameNumber.Set(number);
  b->kind.Set(kind);
  b->rect.Set(0, 0, 1, 1);
  b->compression.Set(0);
  b->rawLength.Set(raw);
  b->storedLength.Set(0);
  b->pieceCount.Set(pieces);
  return b;
}

FilmStatus ReadToEnd(const std::string& path) {
  FilmIO io;
  if (!io.Open(path.c_str())) return io.Status();
  FilmHeaderRecord header;
  io.ReadHeader(&header);
  ReadItems(io, 1000);
  return io.Status();
}

TEST_F(FilmIOTest, CraftedStreamsEndWithAStatus) {
  {  // rawLength far beyond the picture: refused before anything is allocated
    CraftedFilm film(path_);
    std::unique_ptr<FilmFrameBlock> f(Frame(1, kFilmKeyFrame, 0xFFFFFFF0u, 131072));
    film.Add(*f, 0).Save();
    EXPECT_EQ(kFilmCorrupted, ReadToEnd(path_));
  }
  {  // piece count that does not match the stored length
    CraftedFilm film(path_);
    std::unique_ptr<FilmFrameBlock> f(Frame(1, kFilmKeyFrame, 100, 2));
    film.Add(*f, 0).Save();
    EXPECT_EQ(kFilmCorrupted, ReadToEnd(path_));
  }
  {  // the pieces fall short of the payload: no uninitialised bytes handed out
    CraftedFilm film(path_);
    std::unique_ptr<FilmFrameBlock> f(Frame(1, kFilmKeyFrame, 100, 1));
    FilmDataBlock piece;
    uint8_t bytes[60] = {};
    piece.piece.SetData(bytes, 60);
    film.Add(*f, 0).Add(piece, 0).Save();
    EXPECT_EQ(kFilmCorrupted, ReadToEnd(path_));
  }
  {  // a cursor and an end block inside a payload: refused, the pending record freed
    for (bool end : {false, true}) {
      CraftedFilm film(path_);
      std::unique_ptr<FilmFrameBlock> f(Frame(1, kFilmKeyFrame, 40000, 2));
      FilmDataBlock piece;
      Bytes bytes(32768, 1);
      piece.piece.SetData(bytes.data(), 32768);
      FilmCursorBlock2 cursor;
      FilmEndBlock endBlock;
      film.Add(*f, 0).Add(piece, 0);
      if (end) {
        film.Add(endBlock, 43);
      } else {
        film.Add(cursor, 43);
      }
      film.Save();
      EXPECT_EQ(kFilmCorrupted, ReadToEnd(path_)) << end;
    }
  }
}

// The rest of the reader's failure table, one crafted stream a row; every read ends with 6.
TEST_F(FilmIOTest, PayloadAndBlockTypeFailuresEndWithCorruption) {
  const Bytes ten(10, 7);
  Bytes zlib(64);
  uLongf zlibLength = uLongf(zlib.size());
  ASSERT_EQ(Z_OK, compress(zlib.data(), &zlibLength, ten.data(), uLong(ten.size())));
  zlib.resize(zlibLength);
  const Bytes four(4, 1);
  struct Case {
    const char* what;
    uint8_t compression;
    uint32_t raw, stored;
    Bytes piece;
    uint8_t pieceType;
  };
  const Case cases[] = {
      {"a piece beyond the payload", 0, 2, 0, four, kFilmDataBlock},
      {"compression 3", 3, 4, 0, four, kFilmDataBlock},
      {"stored bytes that are no zlib stream", 1, 10, 4, four, kFilmDataBlock},
      {"uncompressed length other than rawLength", 1, 20, uint32_t(zlib.size()), zlib,
       kFilmDataBlock},
      {"a sound piece inside a frame payload", 0, 4, 0, four, kFilmSoundDataBlock},
  };
  for (const Case& c : cases) {
    CraftedFilm film(path_);
    std::unique_ptr<FilmFrameBlock> f(Frame(1, kFilmKeyFrame, c.raw, 1));
    f->compression.Set(c.compression);
    f->storedLength.Set(c.stored);
    FilmDataBlock piece(c.pieceType);
    piece.piece.SetData(c.piece.data(), int(c.piece.size()));
    film.Add(*f, 0).Add(piece, 0).Save();
    EXPECT_EQ(kFilmCorrupted, ReadToEnd(path_)) << c.what;
  }
  // Types without a handler, and a piece with no payload pending.
  for (uint8_t type : {0, 1, 5, 6, 7, 9, 13, 255}) {
    CraftedFilm film(path_);
    FilmBlock block(type);
    film.Add(block, 0).Save();
    EXPECT_EQ(kFilmCorrupted, ReadToEnd(path_)) << int(type);
  }
  CraftedFilm film(path_);
  FilmDataBlock lonely;
  lonely.piece.SetData(four.data(), 4);
  film.Add(lonely, 0).Save();
  EXPECT_EQ(kFilmCorrupted, ReadToEnd(path_));
}

TEST_F(FilmIOTest, ScansStopOnBrokenChains) {
  {  // a data block whose blockLength is 0 would hold a forward scan in place
    CraftedFilm film(path_);
    std::unique_ptr<FilmFrameBlock> marker(Frame(1, kFilmFrameMarker));
    FilmDataBlock piece;
    uint8_t byte = 0;
    piece.piece.SetData(&byte, 1);
    std::unique_ptr<FilmFrameBlock> marker2(Frame(2, kFilmFrameMarker));
    film.Add(*marker, 0).Add(piece, 0, 0).Add(*marker2, 43).Save();
    FilmIO io;
    ASSERT_TRUE(io.Open(path_.c_str()));
    EXPECT_FALSE(io.GoToFrame(2));
    EXPECT_EQ(kFilmCorrupted, io.Status());
  }
  {  // a prevBlock that points forwards would cycle a backward scan
    CraftedFilm film(path_);
    std::unique_ptr<FilmFrameBlock> m1(Frame(1, kFilmFrameMarker));
    std::unique_ptr<FilmFrameBlock> m2(Frame(2, kFilmChangedRect));
    std::unique_ptr<FilmFrameBlock> m3(Frame(3, kFilmFrameMarker));
    FilmEndBlock end;
    film.Add(*m1, 0).Add(*m2, 86).Add(*m3, 43).Add(end, 86).Save();
    FilmIO io;
    ASSERT_TRUE(io.Open(path_.c_str()));
    ASSERT_TRUE(io.GoToFrame(3));
    EXPECT_FALSE(io.GoToFrame(1));
    EXPECT_EQ(kFilmCorrupted, io.Status());
  }
}

TEST_F(FilmIOTest, TruncatedFilmsEndWithCorruption) {
  SampleFilm film;
  film.frames = 3;
  WriteSampleFilm(path_, film);
  const Bytes whole = ReadFileBytes(path_);
  const std::vector<RawBlock> blocks = Blocks(whole);
  ASSERT_GT(blocks.size(), 4u);
  // Cut inside the second block, and right before the end block.
  for (size_t keep : {size_t(1068 + blocks[1].offset + 20), size_t(1068 + blocks.back().offset)}) {
    Bytes cut(whole.begin(), whole.begin() + long(keep));
    cut.resize(cut.size() + 16, 0);
    WriteFileBytes(path_, cut);
    EXPECT_EQ(kFilmCorrupted, ReadToEnd(path_)) << keep;
  }
}

TEST(FilmStatusText, TextsAndTheLastOneAnswered) {
  EXPECT_STREQ("File corrupted0", FilmStatusText(6));
  EXPECT_STREQ("File corrupted0", FilmStatusText(99));
  EXPECT_STREQ("Invalid frame number", FilmStatusText(10));
  EXPECT_STREQ("Ok", FilmStatusText(0));
}

}  // namespace

namespace {

// What a reader makes of a film: a forward read from the start, then a few seeks and reads.
struct Outcome {
  bool opened = false;
  bool headerRead = false;
  std::vector<uint32_t> header;  // the header record's numbers and texts' first bytes
  std::vector<Item> items;  // the forward read, up to its end item or its first failure
  bool readToEnd = false;
  FilmStatus failure = kFilmOk;  // the status of the read that failed
  std::vector<bool> seeks;
  std::vector<Item> afterSeeks;

  // Open, ReadHeader or a ReadBlock said no, and a failing read left a failure status.
  bool Failed() const { return !opened || !headerRead || !readToEnd; }
  bool operator==(const Outcome& o) const {
    return opened == o.opened && headerRead == o.headerRead && header == o.header &&
           items == o.items &&
           readToEnd == o.readToEnd && failure == o.failure && seeks == o.seeks &&
           afterSeeks == o.afterSeeks;
  }
};

Outcome ReadDamaged(const std::string& path) {
  Outcome out;
  FilmIO io;
  out.opened = io.Open(path.c_str());
  if (out.opened) {
    FilmHeaderRecord h;
    out.headerRead = io.ReadHeader(&h);
    out.header = {h.version, h.magic, uint32_t(h.left), uint32_t(h.top), uint32_t(h.right),
                  uint32_t(h.bottom), h.frameRate, h.lastFrame, h.startTime, h.endTime,
                  h.soundKind, h.soundMode, h.soundKHz};
    out.header.insert(out.header.end(), h.creator, h.creator + sizeof h.creator);
    out.header.insert(out.header.end(), h.auxText, h.auxText + sizeof h.auxText);
    for (int i = 0; i < 200 && !out.readToEnd; ++i) {
      FilmReadItem read = {13, nullptr};
      const bool ok = io.ReadBlock(&read);
      Item item = TakeItem(read);
      if (!ok) {
        out.failure = FilmStatus(io.Status());
        break;
      }
      out.readToEnd = item.type == kFilmEndBlock;
      out.items.push_back(item);
    }
    out.seeks.push_back(io.GoToFrame(3));
    out.seeks.push_back(io.SeekKeyFrame(2));
    out.afterSeeks = ReadItems(io, 5);
    out.seeks.push_back(io.SeekKeyFrame(1));
    out.seeks.push_back(io.GoToFrame(1));
  }
  io.Close();
  return out;
}

// What the reader does with each byte of a film that has no user bytes and no key check.
enum class Part {
  kNeverRead,  // the header message's reserved word, both tags, the header slot behind the
               // header block, the spare slot and the trailer digest
  kRedundant,  // the header block's length (its digest leaves it out); every stream block's
               // length and previous-block offset, which a forward read does not use; a data
               // block's offset field; a cursor block's reserved word
  kValue,      // values handed out as they stand: frame numbers, kinds and rectangles, cursor
               // positions, flags and shapes, sound sequence numbers, the pieces of raw payloads
  kChecked,    // everything else: signatures, types, lengths, counts, compression, digests, and
               // compressed payloads
};

struct ByteMap {
  std::vector<Part> part;
  std::vector<int> item;  // the item of a stream byte (a payload's pieces belong to its block)
};

ByteMap MapFilm(const Bytes& file) {
  const size_t dataStart = 1068, slot = 44, spare = 556, trailer = file.size() - 16;
  ByteMap map{std::vector<Part>(file.size(), Part::kChecked), std::vector<int>(file.size(), -1)};
  auto mark = [&](size_t from, size_t to, Part part) {
    for (size_t i = from; i < to && i < file.size(); ++i) map.part[i] = part;
  };
  mark(7, 11, Part::kNeverRead);
  mark(12, slot, Part::kNeverRead);
  mark(slot + Be32(&file[slot + 1]), dataStart, Part::kNeverRead);
  mark(spare, dataStart, Part::kNeverRead);
  mark(trailer, file.size(), Part::kNeverRead);
  mark(slot + 1, slot + 5, Part::kRedundant);
  int item = -1;
  bool rawPayload = false;
  for (const RawBlock& b : Blocks(file)) {
    const size_t at = dataStart + b.offset;
    if (b.type != kFilmDataBlock && b.type != kFilmSoundDataBlock) ++item;
    for (size_t i = at; i < at + b.length; ++i) map.item[i] = item;
    mark(at + 1, at + 9, Part::kRedundant);
    switch (b.type) {
      case kFilmFrameBlock:
        mark(at + 9, at + 30, Part::kValue);  // number, kind, rectangle
        rawPayload = b.bytes[30] != 1;
        break;
      case kFilmSoundBlock:
        mark(at + 9, at + 13, Part::kValue);  // sequence
        rawPayload = b.bytes[13] != 1;
        break;
      case kFilmDataBlock:
      case kFilmSoundDataBlock:
        mark(at + 9, at + 13, Part::kRedundant);
        if (rawPayload) mark(at + 15, at + b.length, Part::kValue);
        break;
      case kFilmCursorBlock:
      case kFilmCursorBlock2: {
        const size_t fields = b.type == kFilmCursorBlock2 ? at + 13 : at + 9;
        if (b.type == kFilmCursorBlock2) mark(at + 9, at + 13, Part::kRedundant);
        mark(fields, fields + 6, Part::kValue);  // x, y, visible, shape changed
        mark(fields + 8, at + b.length, Part::kValue);
        break;
      }
      default:
        break;
    }
  }
  return map;
}

bool PatchByte(const std::string& path, size_t at, uint8_t value) {
  FILE* file = fopen(path.c_str(), "r+b");
  if (!file) return false;
  const bool ok = fseek(file, long(at), SEEK_SET) == 0 && fputc(value, file) != EOF;
  return fclose(file) == 0 && ok;
}

// Each damaged film either ends with a failure status (the film is refused, its header is, or a
// ReadBlock fails with a status other than Ok), or reads as much as the damage allows: the whole
// film, seeks included, where the bytes are never read (those are flipped all together); its
// header and items where the byte is redundant or checked; its header and items with only the
// one that holds the byte changed where the byte is a value handed out as it stands.
TEST_F(FilmIOTest, EveryCutAndEveryFlippedByteEndsWithAStatus) {
  struct Case {
    const char* what;
    int version, compression;
    bool sound;
  } cases[] = {
      {"version 2, compressed, sound", 2, 1, true},
      {"version 1, raw", 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleFilm film;
    film.version = c.version;
    film.compression = c.compression;
    film.sound = c.sound;
    film.frames = 3;
    film.keyEvery = 2;
    film.width = 16;
    film.height = 8;
    const std::vector<Item> expected = WriteSampleFilm(path_, film);
    const Bytes whole = ReadFileBytes(path_);
    const ByteMap map = MapFilm(whole);
    const std::string damaged = (dir_ / "damaged.sgm").string();

    const Outcome intact = ReadDamaged(path_);
    ASSERT_FALSE(intact.Failed());
    ASSERT_EQ(expected, intact.items);
    ASSERT_EQ(uint32_t(film.width), intact.header[4]);

    // The film is damaged in place, one step at a time: rewriting it whole for every byte
    // costs much under Wine.
    ASSERT_TRUE(WriteFileBytes(damaged, whole));
    for (size_t keep = whole.size(); keep-- > 0;) {
      fs::resize_file(damaged, keep);
      const Outcome out = ReadDamaged(damaged);
      ASSERT_TRUE(out.Failed()) << "cut to " << keep;
      if (out.opened && out.headerRead) {
        ASSERT_NE(kFilmOk, out.failure) << "cut to " << keep;
      }
    }

    // The parts never read are damaged all at once; nothing the reader does may change.
    Bytes flipped = whole;
    for (size_t at = 0; at < whole.size(); ++at)
      if (map.part[at] == Part::kNeverRead) flipped[at] ^= 0xFF;
    ASSERT_TRUE(WriteFileBytes(damaged, flipped));
    ASSERT_TRUE(ReadDamaged(damaged) == intact);

    ASSERT_TRUE(WriteFileBytes(damaged, whole));
    for (size_t at = 0; at < whole.size(); ++at) {
      if (map.part[at] == Part::kNeverRead) continue;
      ASSERT_TRUE(PatchByte(damaged, at, uint8_t(whole[at] ^ 0xFF)));
      const Outcome out = ReadDamaged(damaged);
      ASSERT_TRUE(PatchByte(damaged, at, whole[at]));
      if (out.Failed()) {
        if (out.opened && out.headerRead) {
          ASSERT_NE(kFilmOk, out.failure) << "byte " << at;
        }
        continue;
      }
      ASSERT_EQ(intact.header, out.header) << "byte " << at;
      ASSERT_EQ(expected.size(), out.items.size()) << "byte " << at;
      for (size_t i = 0; i < expected.size(); ++i) {
        if (map.part[at] == Part::kValue && map.item[at] == int(i)) continue;
        ASSERT_EQ(expected[i], out.items[i]) << "byte " << at << ", item " << i;
      }
    }
  }
}

}  // namespace
