#include "film_io.h"
#include "film_samples.h"
#include "veld_film.h"
#include "ydata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace film_samples;

namespace {

// The recorder's files: 12-byte header message, two tags and two slots before the data stream.
const size_t kSlotOffset = 44;
const size_t kDataOffset = 1068;

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct RawBlock {
  uint32_t offset, type, length, prev;
  Bytes bytes;
};

// The data stream of a written file, cut into blocks by their lengths.
std::vector<RawBlock> Blocks(const Bytes& file) {
  std::vector<RawBlock> blocks;
  if (file.size() < kDataOffset + 16) return blocks;
  const size_t end = file.size() - 16;
  size_t pos = kDataOffset;
  while (pos + 9 <= end) {
    RawBlock b{uint32_t(pos - kDataOffset), file[pos], Be32(&file[pos + 1]), Be32(&file[pos + 5]), {}};
    if (b.length < 9 || pos + b.length > end) break;
    b.bytes.assign(file.begin() + long(pos), file.begin() + long(pos + b.length));
    blocks.push_back(b);
    pos += b.length;
  }
  return blocks;
}

class FilmIOTest : public testing::Test {
protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = fs::temp_directory_path() / ("brivo_filmio_" + std::to_string(++counter) + "_" +
                                        std::to_string(uintptr_t(this) & 0xFFFF));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string PathOf(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

FilmFrameRecord FrameRecord(uint32_t kind, uint32_t frame, Bytes& payload, uint32_t compression) {
  FilmFrameRecord record;
  record.kind = kind;
  record.frameNumber = frame;
  record.right = 64;
  record.bottom = 48;
  record.compression = compression;
  record.data = payload.empty() ? nullptr : payload.data();
  record.length = uint32_t(payload.size());
  return record;
}

// A valid type 9 header block for a 64 x 48 picture, with a creator of the given size.
Bytes HeaderBytes(int creatorSize = 64) {
  FilmHeaderBlock2 header;
  header.version.Set(2);
  header.rect.Set(0, 0, 64, 48);
  header.frameRate.Set(5);
  Bytes creator(size_t(creatorSize), 'A'), aux(128, 0);
  header.creator.SetData(creator.data(), creatorSize);
  header.auxText.SetData(aux.data(), 128);
  header.SetDigest();
  header.blockLength.Set(header.GetLength());
  return Bytes(header.Message(), header.Message() + header.GetLength());
}

// A film written by hand: the given header slot bytes and stream bytes.
bool CraftFilm(const std::string& path, const Bytes& stream, const Bytes& header = HeaderBytes()) {
  VELDFilmC film(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, 0, path.c_str());
  if (film.LastError() != VELDFilmC::kOk) return false;
  if (!film.WriteUserHeader(YDataC(header.data(), int(header.size())))) return false;
  if (!stream.empty() && film.Write(stream.data(), int(stream.size())) != int(stream.size())) {
    return false;
  }
  return film.Close() == VELDFilmC::kOk;
}

Bytes Encoded(FilmBlock& block, uint32_t prev) {
  block.blockLength.Set(block.GetLength());
  block.prevBlock.Set(prev);
  const uint8_t* p = block.Message();
  return Bytes(p, p + block.GetLength());
}

Bytes MarkerBlock(uint32_t frame, uint32_t prev) {
  FilmFrameBlock block;
  block.frameNumber.Set(frame);
  block.kind.Set(kFilmFrameMarker);
  return Encoded(block, prev);
}

Bytes PayloadBlock(uint32_t kind, uint32_t compression, uint32_t raw, uint32_t stored,
                   uint32_t pieces, uint32_t prev) {
  FilmFrameBlock block;
  block.frameNumber.Set(1);
  block.kind.Set(uint8_t(kind));
  block.rect.Set(0, 0, 4, 4);
  block.compression.Set(uint8_t(compression));
  block.rawLength.Set(raw);
  block.storedLength.Set(stored);
  block.pieceCount.Set(pieces);
  return Encoded(block, prev);
}

Bytes PieceBlock(const Bytes& piece, uint32_t prev, uint8_t type = kFilmDataBlock) {
  FilmDataBlock block(type);
  block.piece.SetData(piece.data(), int(piece.size()));
  return Encoded(block, prev);
}

Bytes EndBlockBytes(uint32_t prev) {
  FilmEndBlock block;
  return Encoded(block, prev);
}

Bytes RectBlockBytes() {
  FilmRectBlock block;
  return Encoded(block, 0);
}

Bytes CursorBlockBytes(uint32_t prev) {
  FilmCursorBlock2 block;
  block.x.Set(1);
  return Encoded(block, prev);
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Opens, reads the header and reads one item; frees whatever the item holds.
bool ReadOne(FilmIO& reader, FilmReadItem* item) {
  item->type = 13;
  item->record = nullptr;
  const bool read = reader.ReadBlock(item);
  if (read && item->record) {
    if (item->type == kFilmFrameBlock) {
      auto* r = static_cast<FilmFrameRecord*>(item->record);
      r->ReleaseData();
      delete r;
    } else if (item->type == kFilmSoundBlock) {
      auto* r = static_cast<FilmSoundRecord*>(item->record);
      r->ReleaseData();
      delete r;
    } else if (item->type == kFilmCursorBlock || item->type == kFilmCursorBlock2) {
      auto* r = static_cast<FilmCursorRecord*>(item->record);
      r->ReleaseData();
      delete r;
    }
  }
  return read;
}

TEST(FilmStatusTest, TextsAndTheLastOneForUnknownCodes) {
  EXPECT_STREQ("unknown", FilmStatusText(99));
  EXPECT_STREQ("Ok", FilmStatusText(0));
  EXPECT_STREQ("File corrupted0", FilmStatusText(6));
  EXPECT_STREQ("File corrupted0", FilmStatusText(-1));
  EXPECT_STREQ("Invalid frame number", FilmStatusText(10));
  EXPECT_STREQ("Invalid frame number", FilmStatusText(11));
}

TEST_F(FilmIOTest, RoundTripsOfBothFormats) {
  for (int version : {1, 2}) {
    const Film film = SmallFilm(version);
    const std::string path = PathOf(version == 1 ? "v1.sgm" : "v2.sgm");
    ASSERT_TRUE(Write(film, path)) << version;
    std::string message;
    EXPECT_TRUE(ReadBackMatches(film, path, &message)) << version << ": " << message;
  }
  // Large payloads in several pieces, compressed and raw, with sound between them.
  Film big = SmallFilm(2);
  big.header.right = 400;
  big.header.bottom = 300;
  big.items.push_back(Frame(kFilmKeyFrame, 4, 0, 0, 400, 300, 1, ScreenLikePixels(400, 300, 5)));
  Bytes noise(100000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 7919) >> 3);
  big.items.push_back(Frame(kFilmChangedRect, 4, 0, 0, 200, 166, 0, noise));
  big.items.push_back(Sound(2, 1, Bytes(70000, 0x80)));
  big.items.push_back(Frame(kFilmChangedRect, 4, 0, 0, 100, 100, 2, Bytes(40000, 0x11)));
  const std::string path = PathOf("big.sgm");
  ASSERT_TRUE(Write(big, path));
  std::string message;
  EXPECT_TRUE(ReadBackMatches(big, path, &message)) << message;
}

TEST_F(FilmIOTest, PiecesOffsetsAndTheBlockChain) {
  const std::string path = PathOf("layout.sgm");
  FilmIO writer;
  ASSERT_TRUE(writer.Create(path.c_str(), 0, 0, 2));
  ASSERT_TRUE(writer.WriteHeader(FilmHeaderRecord()));
  Bytes marker;
  FilmFrameRecord m = FrameRecord(kFilmFrameMarker, 1, marker, 0);
  ASSERT_TRUE(writer.WriteFrame(m));
  Bytes key(100000, 0x5A);
  FilmFrameRecord k = FrameRecord(kFilmKeyFrame, 1, key, 0);
  ASSERT_TRUE(writer.WriteFrame(k));
  Bytes exact(65536, 0x33);
  FilmFrameRecord e = FrameRecord(kFilmChangedRect, 1, exact, 0);
  ASSERT_TRUE(writer.WriteFrame(e));
  Bytes one(32768, 1), oneMore(32769, 2);
  FilmFrameRecord o = FrameRecord(kFilmChangedRect, 1, one, 2);
  FilmFrameRecord om = FrameRecord(kFilmChangedRect, 1, oneMore, 0);
  ASSERT_TRUE(writer.WriteFrame(o));
  ASSERT_TRUE(writer.WriteFrame(om));
  ASSERT_TRUE(writer.WriteEnd());
  ASSERT_TRUE(writer.Close());

  const std::vector<RawBlock> blocks = Blocks(ReadFile(path));
  // marker, key + 4, rect + 2, rect + 1, rect + 2, end
  ASSERT_EQ(15u, blocks.size());
  EXPECT_EQ(43u, blocks[0].length);
  EXPECT_EQ(0u, blocks[0].offset);
  EXPECT_EQ(kFilmFrameBlock, blocks[1].type);
  EXPECT_EQ(4u, Be32(&blocks[1].bytes[39]));  // pieceCount
  const uint32_t offsets[] = {0, 32768, 65536, 98304};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(kFilmDataBlock, blocks[2 + i].type);
    EXPECT_EQ(offsets[i], Be32(&blocks[2 + i].bytes[9]));
  }
  EXPECT_EQ(15u + 1696, blocks[5].length);
  EXPECT_EQ(2u, Be32(&blocks[6].bytes[39]));
  EXPECT_EQ(15u + 32768, blocks[7].length);
  EXPECT_EQ(15u + 32768, blocks[8].length);
  EXPECT_EQ(1u, Be32(&blocks[9].bytes[39]));
  EXPECT_EQ(2, blocks[9].bytes[30]);  // compression 2 is stored raw as given
  EXPECT_EQ(15u + 32768, blocks[10].length);
  EXPECT_EQ(2u, Be32(&blocks[11].bytes[39]));
  EXPECT_EQ(15u + 32768, blocks[12].length);
  EXPECT_EQ(15u + 1, blocks[13].length);
  EXPECT_EQ(kFilmEndBlock, blocks[14].type);
  EXPECT_EQ(9u, blocks[14].length);
  // The first two blocks carry 0, every later one the offset of the block before it.
  EXPECT_EQ(0u, blocks[0].prev);
  EXPECT_EQ(0u, blocks[1].prev);
  for (size_t i = 2; i < blocks.size(); ++i) EXPECT_EQ(blocks[i - 1].offset, blocks[i].prev) << i;
}

TEST_F(FilmIOTest, HeaderSlotAndFinishHeader) {
  const std::string path = PathOf("header.sgm");
  FilmIO writer;
  ASSERT_TRUE(writer.Create(path.c_str(), 1, 0, 2));
  FilmHeaderRecord record;
  record.right = 800;
  record.bottom = 600;
  record.frameRate = 5;
  record.startTime = 1234;
  ASSERT_TRUE(writer.WriteHeader(record));
  Bytes marker;
  FilmFrameRecord m = FrameRecord(kFilmFrameMarker, 1, marker, 0);
  ASSERT_TRUE(writer.WriteFrame(m));
  ASSERT_TRUE(writer.WriteEnd());
  const Bytes before = ReadFile(path);
  ASSERT_TRUE(writer.FinishHeader(1, 5678));
  ASSERT_TRUE(writer.Close());
  const Bytes after = ReadFile(path);

  // The slot holds a 268-byte type 9 block with prevBlock 0, and zeros behind it.
  EXPECT_EQ(kFilmHeaderBlock2, after[kSlotOffset]);
  EXPECT_EQ(268u, Be32(&after[kSlotOffset + 1]));
  EXPECT_EQ(0u, Be32(&after[kSlotOffset + 5]));
  for (size_t i = kSlotOffset + 268; i < kSlotOffset + 512; ++i) ASSERT_EQ(0, after[i]) << i;
  // The rewrite touched the slot only.
  ASSERT_EQ(before.size() + 16, after.size());
  EXPECT_TRUE(std::equal(before.begin() + kDataOffset, before.end(), after.begin() + kDataOffset));

  FilmIO reader;
  FilmHeaderRecord read;
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_TRUE(reader.ReadHeader(&read));
  EXPECT_EQ(2, read.version);
  EXPECT_EQ(1u, read.lastFrame);
  EXPECT_EQ(5678u, read.endTime);
  EXPECT_EQ(1234u, read.startTime);
  EXPECT_EQ(800, read.right);
  EXPECT_STREQ("Brivola Recorder v.1.3.0.1", read.creator);
}

TEST_F(FilmIOTest, WriterRefusalsAndTinyPayloads) {
  FilmIO never;
  EXPECT_FALSE(never.Close());
  EXPECT_EQ(kFilmNotOpened, never.Status());
  EXPECT_FALSE(never.WriteEnd());
  EXPECT_EQ(kFilmNotOpened, never.Status());

  const std::string path = PathOf("v1.sgm");
  FilmIO writer;
  ASSERT_TRUE(writer.Create(path.c_str(), 0, 0, 1));
  ASSERT_TRUE(writer.WriteHeader(FilmHeaderRecord()));
  const size_t start = ReadFile(path).size();

  Bytes samples(100, 1);
  FilmSoundRecord sound;
  sound.data = samples.data();
  sound.length = 100;
  EXPECT_FALSE(writer.WriteSound(sound));
  Bytes empty;
  FilmFrameRecord emptyKey = FrameRecord(kFilmKeyFrame, 1, empty, 1);
  EXPECT_FALSE(writer.WriteFrame(emptyKey));
  EXPECT_EQ(kFilmWriteError, writer.Status());
  FilmFrameRecord emptyRect = FrameRecord(kFilmChangedRect, 1, empty, 0);
  EXPECT_FALSE(writer.WriteFrame(emptyRect));
  Bytes some(10, 1);
  FilmFrameRecord badKind = FrameRecord(7, 1, some, 0);
  EXPECT_FALSE(writer.WriteFrame(badKind));
  FilmFrameRecord badCompression = FrameRecord(kFilmChangedRect, 1, some, 3);
  EXPECT_FALSE(writer.WriteFrame(badCompression));
  EXPECT_EQ(start, ReadFile(path).size());

  // Payloads that zlib cannot shrink into twice their size are stored raw, not dropped.
  Bytes pixel{0x10, 0x20, 0x30, 0x40};
  FilmFrameRecord tiny = FrameRecord(kFilmChangedRect, 1, pixel, 1);
  EXPECT_TRUE(writer.WriteFrame(tiny));
  EXPECT_EQ(kFilmOk, writer.Status());
  ASSERT_TRUE(writer.WriteEnd());
  ASSERT_TRUE(writer.Close());

  const std::vector<RawBlock> blocks = Blocks(ReadFile(path));
  ASSERT_EQ(3u, blocks.size());
  EXPECT_EQ(0, blocks[0].bytes[30]);             // compression
  EXPECT_EQ(4u, Be32(&blocks[0].bytes[31]));     // rawLength
  EXPECT_EQ(0u, Be32(&blocks[0].bytes[35]));     // storedLength
  EXPECT_EQ(Bytes(pixel), Bytes(blocks[1].bytes.begin() + 15, blocks[1].bytes.end()));

  FilmIO reader;
  FilmHeaderRecord header;
  header.right = 0;
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_TRUE(reader.ReadHeader(&header));
  EXPECT_EQ(1, header.version);
}

// Films built block by block, each damaged in one way the reader must refuse with 6, freeing
// what it allocated (the leak check of the sanitizer build watches).
TEST_F(FilmIOTest, ReaderRefusesDamagedPayloads) {
  struct Case {
    const char* what;
    Bytes stream;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, std::initializer_list<Bytes> blocks) {
    Bytes stream;
    for (const Bytes& b : blocks) Append(stream, b);
    cases.push_back({what, stream});
  };
  const Bytes four(4, 7);
  add("raw length beyond the picture", {PayloadBlock(1, 0, 64 * 48 * 4 + 4097, 0, 1, 0)});
  add("piece count against the raw length", {PayloadBlock(1, 0, 40000, 0, 1, 0)});
  add("piece count against the stored length", {PayloadBlock(1, 1, 100, 40000, 1, 0)});
  add("raw length beyond zlib's expansion", {PayloadBlock(1, 1, 10000, 4, 1, 0)});
  add("compression 3", {PayloadBlock(1, 3, 4, 0, 1, 0)});
  add("raw length 0", {PayloadBlock(0, 0, 0, 0, 0, 0)});
  add("pieces short of the payload", {PayloadBlock(1, 0, 8, 0, 1, 0), PieceBlock(four, 0)});
  add("piece beyond the payload", {PayloadBlock(1, 0, 2, 0, 1, 0), PieceBlock(four, 0)});
  add("cursor between pieces",
      {PayloadBlock(1, 0, 40000, 0, 2, 0), PieceBlock(Bytes(32768, 1), 0), CursorBlockBytes(43)});
  add("end between pieces", {PayloadBlock(1, 0, 8, 0, 1, 0), EndBlockBytes(0)});
  add("frame between pieces", {PayloadBlock(1, 0, 8, 0, 1, 0), MarkerBlock(2, 0)});
  add("sound piece for a frame", {PayloadBlock(1, 0, 4, 0, 1, 0), PieceBlock(four, 0, 12)});
  add("data block alone", {PieceBlock(four, 0)});
  add("not zlib data", {PayloadBlock(1, 1, 8, 4, 1, 0), PieceBlock(four, 0)});
  add("rect block", {RectBlockBytes()});
  const Bytes marker = MarkerBlock(1, 0);
  add("cut inside a block", {Bytes(marker.begin(), marker.begin() + 20)});
  add("nothing at all", {});

  for (Case& c : cases) {
    const std::string path = PathOf("damaged.sgm");
    ASSERT_TRUE(CraftFilm(path, c.stream)) << c.what;
    FilmIO reader;
    FilmHeaderRecord header;
    ASSERT_TRUE(reader.Open(path.c_str())) << c.what;
    ASSERT_TRUE(reader.ReadHeader(&header)) << c.what;
    FilmReadItem item{13, nullptr};
    bool failed = false;
    for (int i = 0; i < 5 && !failed; ++i) failed = !ReadOne(reader, &item);
    EXPECT_TRUE(failed) << c.what;
    EXPECT_EQ(kFilmCorrupted, reader.Status()) << c.what;
    EXPECT_EQ(nullptr, item.record) << c.what;
  }
}

TEST_F(FilmIOTest, HeaderChecks) {
  const std::string path = PathOf("header.sgm");
  struct Case {
    const char* what;
    Bytes slot;
    bool read;
    FilmStatus status;
  };
  Bytes wrongDigest = HeaderBytes();
  wrongDigest[35] ^= 1;  // lastFrame
  Bytes otherType = HeaderBytes();
  otherType[0] = 5;
  // A creator length that runs past the 512-byte slot.
  Bytes longText = HeaderBytes();
  longText[54] = 0x01;
  longText[55] = 0xF8;
  Bytes lengthChanged = HeaderBytes();
  lengthChanged[4] = 0x77;
  const Case cases[] = {
      {"valid", HeaderBytes(), true, kFilmOk},
      {"blockLength changed", lengthChanged, true, kFilmOk},
      {"wrong digest", wrongDigest, false, kFilmCorrupted},
      {"type 5", otherType, false, kFilmInvalidFormat},
      {"text length past the slot", longText, false, kFilmCorrupted},
      {"empty slot", Bytes(), false, kFilmCorrupted},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CraftFilm(path, MarkerBlock(1, 0), c.slot)) << c.what;
    FilmIO reader;
    FilmHeaderRecord record;
    ASSERT_TRUE(reader.Open(path.c_str())) << c.what;
    EXPECT_EQ(c.read, reader.ReadHeader(&record)) << c.what;
    EXPECT_EQ(c.status, reader.Status()) << c.what;
  }

  // A creator longer than 64 bytes is cut to 64.
  ASSERT_TRUE(CraftFilm(path, MarkerBlock(1, 0), HeaderBytes(70)));
  FilmIO reader;
  FilmHeaderRecord record;
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_TRUE(reader.ReadHeader(&record));
  EXPECT_EQ(std::string(64, 'A'), std::string(record.creator, 64));

  FilmIO closed;
  EXPECT_FALSE(closed.ReadHeader(&record));
  EXPECT_EQ(kFilmNotOpened, closed.Status());
  EXPECT_FALSE(closed.Open(PathOf("missing.sgm").c_str()));
  EXPECT_EQ(kFilmOpenError, closed.Status());
}

// Reads items until a frame marker or a key frame comes; answers its frame number and kind.
bool NextFrameItem(FilmIO& reader, uint32_t* frame, uint32_t* kind) {
  for (int i = 0; i < 100; ++i) {
    FilmReadItem item{13, nullptr};
    if (!reader.ReadBlock(&item)) return false;
    if (item.type == kFilmFrameBlock) {
      auto* r = static_cast<FilmFrameRecord*>(item.record);
      *frame = r->frameNumber;
      *kind = r->kind;
      r->ReleaseData();
      delete r;
      return true;
    }
    if (item.type == kFilmSoundBlock) {
      auto* r = static_cast<FilmSoundRecord*>(item.record);
      r->ReleaseData();
      delete r;
    } else if (item.type != kFilmEndBlock) {
      auto* r = static_cast<FilmCursorRecord*>(item.record);
      r->ReleaseData();
      delete r;
    }
  }
  return false;
}

TEST_F(FilmIOTest, SeekingForwardsAndBackwards) {
  for (bool sound : {false, true}) {
    const Film film = LongFilm(60, 10, 32, 24, sound);
    const std::string path = PathOf(sound ? "sound.sgm" : "silent.sgm");
    ASSERT_TRUE(Write(film, path));
    FilmIO reader;
    FilmHeaderRecord header;
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.ReadHeader(&header));
    uint32_t frame = 0, kind = 0;

    EXPECT_FALSE(reader.GoToFrame(0));
    EXPECT_EQ(kFilmInvalidFrame, reader.Status());
    ASSERT_TRUE(reader.GoToFrame(25)) << reader.Status();
    ASSERT_TRUE(NextFrameItem(reader, &frame, &kind));
    EXPECT_EQ(25u, frame);
    EXPECT_EQ(uint32_t(kFilmFrameMarker), kind);

    // Forwards: the last key frame at or before the frame (key frames follow markers 1, 11, 21...).
    ASSERT_TRUE(reader.SeekKeyFrame(38)) << reader.Status();
    ASSERT_TRUE(NextFrameItem(reader, &frame, &kind));
    EXPECT_EQ(31u, frame);
    EXPECT_EQ(uint32_t(kFilmKeyFrame), kind);

    // Backwards: to the marker in front of the key frame.
    ASSERT_TRUE(reader.SeekKeyFrame(15)) << reader.Status();
    EXPECT_EQ(11, reader.LastKeyFrame());
    ASSERT_TRUE(NextFrameItem(reader, &frame, &kind));
    EXPECT_EQ(11u, frame);
    EXPECT_EQ(uint32_t(kFilmFrameMarker), kind);
    ASSERT_TRUE(NextFrameItem(reader, &frame, &kind));
    EXPECT_EQ(uint32_t(kFilmKeyFrame), kind);

    ASSERT_TRUE(reader.SeekKeyFrame(1)) << reader.Status();
    EXPECT_EQ(1, reader.LastKeyFrame());
    ASSERT_TRUE(NextFrameItem(reader, &frame, &kind));
    EXPECT_EQ(1u, frame);

    EXPECT_FALSE(reader.GoToFrame(61));
    EXPECT_EQ(kFilmInvalidFrame, reader.Status());
    // After a failed scan the reader can still be positioned and read.
    ASSERT_TRUE(reader.GoToFrame(60)) << reader.Status();
    ASSERT_TRUE(NextFrameItem(reader, &frame, &kind));
    EXPECT_EQ(60u, frame);
  }
}

TEST_F(FilmIOTest, ScansEndOnDamagedChains) {
  const std::string path = PathOf("chain.sgm");
  struct Case {
    const char* what;
    Bytes stream;
    unsigned first, second;  // GoToFrame(first) must work, GoToFrame(second) must fail
    FilmStatus status;
  };
  std::vector<Case> cases;
  {
    // A block length of 0 in the way of a forward scan.
    Bytes stream = MarkerBlock(1, 0);
    Bytes zero = CursorBlockBytes(0);
    zero[1] = zero[2] = zero[3] = zero[4] = 0;
    Append(stream, zero);
    Append(stream, PieceBlock(Bytes(4, 0), 43));
    Bytes dataZero = PieceBlock(Bytes(4, 0), 43);
    dataZero[1] = dataZero[2] = dataZero[3] = dataZero[4] = 0;
    Bytes second = MarkerBlock(1, 0);
    Append(second, dataZero);
    Append(second, MarkerBlock(2, 43));
    cases.push_back({"cursor with length 0", stream, 1, 2, kFilmCorrupted});
    cases.push_back({"data block with length 0", second, 1, 2, kFilmCorrupted});
  }
  {
    // prevBlock pointing at the block itself.
    Bytes stream = MarkerBlock(1, 0);
    Append(stream, MarkerBlock(2, 0));
    Append(stream, MarkerBlock(3, 86));
    cases.push_back({"prevBlock cycle", stream, 3, 1, kFilmCorrupted});
  }
  {
    // No marker 1: the backward step reads the block at offset 0 and cannot go further.
    Bytes stream = CursorBlockBytes(0);
    Append(stream, MarkerBlock(2, 0));
    Append(stream, MarkerBlock(3, 21));
    cases.push_back({"start of the stream", stream, 3, 1, kFilmInvalidFrame});
  }
  {
    // Markers only: a forward key-frame seek has no key frame to go back to.
    Bytes stream = MarkerBlock(1, 0);
    Append(stream, MarkerBlock(2, 0));
    Append(stream, EndBlockBytes(43));
    cases.push_back({"end block", stream, 2, 3, kFilmInvalidFrame});
  }
  for (const Case& c : cases) {
    ASSERT_TRUE(CraftFilm(path, c.stream)) << c.what;
    FilmIO reader;
    FilmHeaderRecord header;
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.ReadHeader(&header));
    ASSERT_TRUE(reader.GoToFrame(c.first)) << c.what << " " << reader.Status();
    EXPECT_FALSE(reader.GoToFrame(c.second)) << c.what;
    EXPECT_EQ(c.status, reader.Status()) << c.what;
  }

  Bytes markers = MarkerBlock(1, 0);
  Append(markers, MarkerBlock(2, 0));
  Append(markers, MarkerBlock(3, 43));
  ASSERT_TRUE(CraftFilm(path, markers));
  FilmIO reader;
  FilmHeaderRecord header;
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_TRUE(reader.ReadHeader(&header));
  EXPECT_FALSE(reader.SeekKeyFrame(3));
  EXPECT_EQ(kFilmInvalidFrame, reader.Status());
  // Frame 1 reached backwards counts as the key frame.
  ASSERT_TRUE(reader.SeekKeyFrame(1)) << reader.Status();
  EXPECT_EQ(1, reader.LastKeyFrame());
}

}  // namespace
