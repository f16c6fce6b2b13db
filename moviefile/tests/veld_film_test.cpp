/*
 * Writes, reads and damages film files and checks both the bytes on disk and what VELDFilmC
 * reports. A film is a header, two 16-byte tags, a 512-byte user slot, a 512-byte spare slot, the
 * data stream and a 16-byte trailer digest; with a 12-byte header the data starts at 1068.
 * WriteFilm and ReadAll cover the ordinary round trip, while HandHeader and HandFile build files
 * that the writer does not produce. Every fixture test works in a folder of its own. Since
 * compression happens when a film is closed, tests look at the file only after Close or the
 * writer's destructor.
 */
#include "format_constants.h"
#include "md5.h"
#include "stream_cipher.h"
#include "veld_film.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kKey[] = {'f', 'i', 'l', 'm', ' ', 'k', 'e', 'y'};

class FilmTest : public testing::Test {
protected:
  std::string PathOf(const char* name) const { return (dir_ / name).string(); }

  // The files in the test folder other than the movies the test made.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      // Matches by the mark "_tmp", which the compress pass puts after the film's path when it
      // names its temporary file.
      if (name.find("_tmp") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  // Must stay declared before dir_: members are initialised in order of declaration, and dir_
  // takes its value from this one. Its destructor removes the folder after each test.
  ScratchFolder scratch_{"brivo_film_"};
  const fs::path dir_ = scratch_.Path();
};

Bytes ReadFileBytes(const std::string& path) {
  Bytes bytes;
  FILE* file = fopen(path.c_str(), "rb");
  // A file that cannot be opened looks the same as an empty one; callers notice through their
  // checks on size or content.
  if (!file) return bytes;
  int c;
  while ((c = fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
  fclose(file);
  return bytes;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  // A failed ASSERT returns from this helper only, and the calling test goes on. It also compiles
  // only in functions that return void.
  ASSERT_TRUE(file);
  if (!bytes.empty()) {
    ASSERT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), file));
  }
  fclose(file);
}

// Digests a followed by b as one message, the way the trailer covers header and data. Without b
// the second update adds nothing.
Bytes Md5Of(const Bytes& a, const Bytes& b = {}) {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, a.data(), unsigned(a.size()));
  Md5Update(&context, b.data(), unsigned(b.size()));
  Bytes digest(16);
  Md5Final(digest.data(), &context);
  return digest;
}

// The range must lie within the bytes, as nothing here checks it; callers assert the file size
// first where it could be wrong.
Bytes Slice(const Bytes& bytes, size_t start, size_t length) {
  return Bytes(bytes.begin() + start, bytes.begin() + start + length);
}

Bytes Pattern(size_t n, unsigned seed = 1) {
  Bytes bytes(n);
  // Repeatable noise from a xorshift generator: the same seed gives the same bytes, and a shorter
  // request is a prefix of a longer one. The state must not be zero, or every byte would be zero;
  // the multiply and the + 1 keep it nonzero for the seeds used here.
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = uint8_t(x);
  }
  return bytes;
}

// Writes a film the way the film writer does: no user bytes, content kind 2, the path as the
// name for the file-name tag.
void WriteFilm(const std::string& path, const Bytes& data, const CipherBase* cipher = nullptr,
               int level = 0, size_t piece = 700) {
  VELDFilmC film(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, cipher, level,
                 path.c_str());
  ASSERT_EQ(VELDFilmC::kOk, film.LastError());
  // With the default piece of 700, 2000 bytes go out as 700, 700 and 600. Empty data makes no
  // Write call at all.
  for (size_t done = 0; done < data.size(); done += piece) {
    const int n = int(std::min(piece, data.size() - done));
    ASSERT_EQ(n, film.Write(data.data() + done, n));
  }
  EXPECT_EQ(int(data.size()), film.Tell());
  // Closed by hand because the compress pass runs here and its result is only visible as the
  // return value; the destructor could not report it.
  EXPECT_EQ(VELDFilmC::kOk, film.Close());
}

// Reads the whole data stream, asking for up to `ask` bytes a time.
Bytes ReadAll(VELDFilmC& film, int ask = 5000) {
  Bytes all;
  Bytes chunk(size_t(ask) + 1);
  for (;;) {
    const int got = film.Read(chunk.data(), ask);
    // Zero means the end and also a failure, so callers that care look at LastError afterwards.
    if (got <= 0) break;
    all.insert(all.end(), chunk.begin(), chunk.begin() + got);
  }
  return all;
}

// A prefix built by hand, for the layouts and faults that the writer never produces.
Bytes HandHeader(uint8_t version, const Bytes& user, uint8_t level, uint8_t cipherKind,
                 uint8_t content, const Bytes& keyCheck) {
  Bytes h;
  h.reserve(12 + user.size() + keyCheck.size());
  // The user length is a single byte, so user data of more than 255 bytes would no longer agree
  // with it. The values are not checked, which lets tests put in faulty ones.
  for (uint8_t b : {uint8_t(0xAA), uint8_t(0xBB), version, uint8_t(user.size())}) h.push_back(b);
  for (uint8_t b : user) h.push_back(b);
  // Without user bytes the level stands at offset 4, the cipher kind at 5, the content kind at 6
  // and the key check length at 11, followed by the key check itself.
  for (uint8_t b : {level, cipherKind, content, uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0),
                    uint8_t(keyCheck.size())}) {
    h.push_back(b);
  }
  for (uint8_t b : keyCheck) h.push_back(b);
  return h;
}

// Puts a whole file around a given header. The tags are filler, which is enough because opening a
// film does not compare them; the tests that check tags use files made by the writer.
Bytes HandFile(const Bytes& header, int version, const Bytes& userSlot, const Bytes& stored,
               const Bytes& plain) {
  Bytes file = header;
  file.resize(file.size() + 16, 0x11);  // tagA
  // Before version 3 there is neither a second tag nor a user slot, so with a 12-byte header the
  // data starts at 12 + 16 + 512 = 540 instead of 1068.
  if (version >= 3) {
    file.resize(file.size() + 16, 0x22);  // tagB
    Bytes slot = userSlot;
    // A shorter slot is filled with zeros, a longer one is cut.
    slot.resize(512, 0);
    file.insert(file.end(), slot.begin(), slot.end());
  }
  file.resize(file.size() + 512, 0);  // spare slot
  file.insert(file.end(), stored.begin(), stored.end());
  // The digest covers the plain data even when the stored bytes are enciphered, hence the two
  // separate arguments.
  const Bytes trailer = Md5Of(header, plain);
  file.insert(file.end(), trailer.begin(), trailer.end());
  return file;
}

TEST_F(FilmTest, EmptyFilmHasThePinnedLayout) {
  const std::string path = PathOf("golden.sgm");
  {
    VELDFilmC film(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, 0, path.c_str());
    ASSERT_EQ(VELDFilmC::kOk, film.LastError());
    const Bytes block = Pattern(265);
    EXPECT_TRUE(film.WriteUserHeader(YDataC(block.data(), int(block.size()))));
    EXPECT_EQ(VELDFilmC::kOk, film.Close());
  }
  const Bytes file = ReadFileBytes(path);
  // 12 bytes of header, two tags of 16, two slots of 512 and the trailer of 16, with no data
  // between.
  ASSERT_EQ(1084u, file.size());

  // Signature, version 3, no user bytes, level 0, cipher kind 0, content kind 2, four zero bytes
  // and an empty key check.
  const Bytes header = {0xAA, 0xBB, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(header, Slice(file, 0, 12));
  // The tags follow from the fixed tag constant and cipher; pinned so that neither drifts.
  const Bytes tagA = {0xdd, 0xc0, 0x97, 0x0c, 0xf0, 0xf0, 0x88, 0xd8,
                      0x28, 0x65, 0xa2, 0xe4, 0x25, 0xbd, 0xc4, 0x7b};
  const Bytes tagB = {0xcd, 0xca, 0xac, 0xb8, 0x36, 0x87, 0x14, 0x0a,
                      0x38, 0x1b, 0x5e, 0x03, 0xbd, 0xeb, 0x8a, 0xd8};
  EXPECT_EQ(tagA, Slice(file, 12, 16));
  EXPECT_EQ(tagB, Slice(file, 28, 16));

  // The block is shorter than its slot, and the rest of the slot must read as zeros.
  Bytes slot = Pattern(265);
  slot.resize(512, 0);
  EXPECT_EQ(slot, Slice(file, 44, 512));
  EXPECT_EQ(Bytes(512, 0), Slice(file, 556, 512));
  // With no data the trailer is the digest of the header alone. Neither the tags nor the slots go
  // into it, which is why the user slot can be rewritten later.
  EXPECT_EQ(Md5Of(header), Slice(file, 1068, 16));
}

TEST_F(FilmTest, TagsAreEncipheredDigestsOfTheTagConstantAndTheBytes) {
  const std::string path = PathOf("dir_sep.sgm");
  const Bytes user = {1, 2, 3, 4, 5};
  {
    // Never closed by hand: the destructor at the end of the block must finish the file, trailer
    // included, or the size check below fails.
    VELDFilmC film(path.c_str(), VELDFilmC::kModeCreate, user.data(), int(user.size()), 1,
                   nullptr, 0, nullptr);
    ASSERT_EQ(VELDFilmC::kOk, film.LastError());
  }
  const Bytes file = ReadFileBytes(path);
  const size_t headerLength = 12 + user.size();
  ASSERT_EQ(headerLength + 16 + 16 + 1024 + 16, file.size());

  // Works out a tag independently of the film class: the MD5 of the constant and the bytes,
  // enciphered in place with the same constant as the key.
  auto tagOf = [](const Bytes& bytes) {
    Bytes digest =
        Md5Of(Bytes(kFilmTagConstant, kFilmTagConstant + sizeof kFilmTagConstant), bytes);
    StreamCipher cipher(kFilmTagConstant, sizeof kFilmTagConstant);
    cipher.Encrypt(digest.data(), 16, digest.data(), 16, 0);
    return digest;
  };
  EXPECT_EQ(tagOf(user), Slice(file, headerLength, 16));
  // The name tag is made from the file name alone, without its folder and in upper case, and it is
  // there although the writer was given no name.
  const std::string upper = "DIR_SEP.SGM";
  EXPECT_EQ(tagOf(Bytes(upper.begin(), upper.end())), Slice(file, headerLength + 16, 16));

  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  ASSERT_EQ(VELDFilmC::kOk, reader.LastError());
  EXPECT_EQ(5, reader.UserBytesLength());
  EXPECT_TRUE(reader.CheckHeaderTag());
  // Creation tags the file-name part, so the full path, the bare name and no name all match.
  EXPECT_TRUE(reader.CheckFileName(nullptr));
  EXPECT_TRUE(reader.CheckFileName(path.c_str()));
  // A different folder, backslashes and mixed case make no difference, since only the upper-case
  // last part counts.
  EXPECT_TRUE(reader.CheckFileName("C:\\elsewhere\\dir_sep.SGM"));
  EXPECT_FALSE(reader.CheckFileName("other.sgm"));
}

TEST_F(FilmTest, UserBytesAreKeptModulo256) {
  const std::string path = PathOf("user.sgm");
  const Bytes user = Pattern(300);
  {
    VELDFilmC film(path.c_str(), VELDFilmC::kModeCreate, user.data(), int(user.size()), 0,
                   nullptr, 0, nullptr);
  }
  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  ASSERT_EQ(VELDFilmC::kOk, reader.LastError());
  uint8_t* data = nullptr;
  int size = 0;
  ASSERT_TRUE(reader.GetUserBytes(&data, &size));
  // The header has one byte for the length, so 300 becomes 300 - 256 = 44 and only the first 44
  // bytes are kept. The header tag must be made from those 44 too, or the check below would fail.
  ASSERT_EQ(44, size);
  EXPECT_EQ(Slice(user, 0, 44), Bytes(data, data + size));
  EXPECT_TRUE(reader.CheckHeaderTag());
}

// One combination of enciphering and compression; level 0 means not compressed.
struct StoredForm {
  const char* name;
  bool enciphered;
  int level;
};

// Also used by the seek test, which passes over the plain form.
const StoredForm kForms[] = {
    {"plain", false, 0}, {"enciphered", true, 0}, {"compressed", false, 5}, {"both", true, 9}};

TEST_F(FilmTest, FourStoredFormsRoundTrip) {
  const StreamCipher cipher(kKey, sizeof kKey);
  // Sizes at the chunk boundaries and 1 MB of zeros, which inflates from a few input bytes.
  const std::vector<Bytes> inputs = {Bytes(),          Pattern(1),           Pattern(1023),
                                     Pattern(1024),    Pattern(3 * 1024, 7), Pattern(65536, 3),
                                     Bytes(1 << 20, 0)};
  for (const StoredForm& form : kForms) {
    for (const Bytes& input : inputs) {
      SCOPED_TRACE(std::string(form.name) + " size " + std::to_string(input.size()));
      const std::string path = PathOf("form.sgm");
      WriteFilm(path, input, form.enciphered ? &cipher : nullptr, form.level, 4000);
      EXPECT_TRUE(Leftovers().empty());

      const Bytes file = ReadFileBytes(path);
      // An enciphered film carries a four-byte key check at the end of its header, which moves
      // everything after it by 4.
      const size_t headerLength = form.enciphered ? 16 : 12;
      // Only a lower bound, because the stored length of compressed data is not known beforehand.
      ASSERT_GE(file.size(), headerLength + 32 + 1024 + 16);
      EXPECT_EQ(form.level, file[4]);
      EXPECT_EQ(form.enciphered ? 1 : 0, file[5]);
      if (form.level == 0 && !form.enciphered) {
        // Only the plain form can be compared directly, and with its 12-byte header the data
        // starts at 1068.
        EXPECT_EQ(input, Slice(file, 1068, input.size()));
      }
      // The trailer covers the stored header message and the plain data.
      EXPECT_EQ(Md5Of(Slice(file, 0, headerLength), input), Slice(file, file.size() - 16, 16));

      VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
      ASSERT_EQ(VELDFilmC::kOk, reader.LastError());
      // Must come before the first Read, which checks the key and delivers nothing without a
      // cipher.
      if (form.enciphered) reader.AttachCipher(cipher);
      EXPECT_EQ(input, ReadAll(reader));
      EXPECT_EQ(int(input.size()), reader.Tell());
      EXPECT_EQ(VELDFilmC::kOk, reader.VerifyDigest());
      EXPECT_EQ(VELDFilmC::kOk, reader.Close());
      fs::remove(path);
    }
  }
}

TEST_F(FilmTest, CompressedStreamIsOneZlibStreamAtTheLevel) {
  const std::string path = PathOf("deflated.sgm");
  const Bytes input = Pattern(10000);
  WriteFilm(path, input, nullptr, 5);
  const Bytes file = ReadFileBytes(path);
  EXPECT_EQ(5, file[4]);
  // A zlib header: deflate with the default window, check bits making a multiple of 31.
  EXPECT_EQ(0x78, file[1068]);
  // The two bytes are taken as one big-endian number; 0x785E, for example, is 30814, or 31 times
  // 994.
  EXPECT_EQ(0, ((file[1068] << 8) | file[1069]) % 31);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(FilmTest, ReadsArePartialAndStopBeforeTheTrailer) {
  const std::string path = PathOf("partial.sgm");
  const Bytes input = Pattern(5000);
  WriteFilm(path, input);
  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  Bytes out(10000);
  // The film holds 5000 bytes, so asking for 10000 has to come back short, and the 16 trailer
  // bytes must not be handed out as data.
  const int first = reader.Read(out.data(), 10000);
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 10000);
  Bytes all(out.begin(), out.begin() + first);
  const Bytes rest = ReadAll(reader, 3000);
  all.insert(all.end(), rest.begin(), rest.end());
  EXPECT_EQ(input, all);
  // The stream is used up by now: a further Read gives 0 and the progress stands at 100.
  EXPECT_EQ(0, reader.Read(out.data(), 10));
  EXPECT_EQ(100, reader.Progress());
}

TEST_F(FilmTest, ReadIntoFeedsTheDigestAndRespectsFixedTargets) {
  const std::string path = PathOf("into.sgm");
  const Bytes input = Pattern(3000);
  WriteFilm(path, input);
  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  // Set up so that it cannot grow; the reads below have to stop at 100 bytes.
  YBufferC fixed(100, 0, 0);
  EXPECT_EQ(60, reader.ReadInto(fixed, 60, false));
  EXPECT_EQ(40, reader.ReadInto(fixed, 500, false));  // cut to the room left
  // The buffer is full while 2900 bytes of data remain, so 0 from ReadInto does not by itself mean
  // the end of the film.
  EXPECT_EQ(0, reader.ReadInto(fixed, 10, false));
  Bytes got(100);
  ASSERT_EQ(100u, fixed.Read(got.data(), 100));
  EXPECT_EQ(Slice(input, 0, 100), got);
  EXPECT_EQ(100, reader.Tell());

  // The digest check reads the data stream through ReadInto: it agrees with the trailer only
  // when every byte delivered went into the running digest once. Meanwhile this reader keeps
  // its place.
  EXPECT_EQ(VELDFilmC::kOk, reader.VerifyDigest());
  EXPECT_EQ(100, reader.Tell());
  YBufferC rest(4096, 1, 1024);
  // Takes what is left after the first 100 bytes, which shows that the digest check in between did
  // not move the reader.
  while (reader.ReadInto(rest, 4096, false) > 0) {
  }
  EXPECT_EQ(Slice(input, 100, 2900), Bytes(rest.Data(), rest.Data() + rest.Used()));
}

TEST_F(FilmTest, SeekWithinAPlainFilm) {
  const std::string path = PathOf("seek.sgm");
  const Bytes input = Pattern(4000);
  WriteFilm(path, input);
  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  uint8_t byte = 0;

  // Jumps forward and back, to the first byte, the last byte and a chunk boundary.
  for (int offset : {2500, 0, 3999, 1024}) {
    ASSERT_EQ(VELDFilmC::kOk, reader.Seek(offset));
    EXPECT_EQ(offset, reader.Tell());
    ASSERT_EQ(1, reader.Read(&byte, 1));
    EXPECT_EQ(input[size_t(offset)], byte) << offset;
  }
  // The end itself is a valid position, with nothing left to read; 4001 below is not.
  ASSERT_EQ(VELDFilmC::kOk, reader.Seek(4000));
  EXPECT_EQ(0, reader.Read(&byte, 1));

  // Offsets outside the data stream, among them values from 32-bit fields that a signed int
  // would see as negative, are refused and leave the position alone.
  ASSERT_EQ(VELDFilmC::kOk, reader.Seek(10));
  // The offsets are 64 bits wide, so 0x80000000 arrives as 2147483648 and fails the range check
  // instead of turning negative on the way.
  for (int64_t offset : {int64_t(-1), int64_t(4001), int64_t(0x80000000u), int64_t(0xFFFFFFF0u)}) {
    EXPECT_EQ(VELDFilmC::kErrPosition, reader.Seek(offset)) << offset;
    EXPECT_EQ(VELDFilmC::kErrPosition, reader.LastError());
    EXPECT_EQ(10, reader.Tell());
  }
  ASSERT_EQ(1, reader.Read(&byte, 1));
  EXPECT_EQ(input[10], byte);
}

TEST_F(FilmTest, SeekIsRefusedWhereTheStreamCannotBeEntered) {
  const StreamCipher cipher(kKey, sizeof kKey);
  for (const StoredForm& form : kForms) {
    // Plain films can be entered anywhere and are covered by the test before this one.
    if (form.level == 0 && !form.enciphered) continue;
    const std::string path = PathOf(form.name);
    WriteFilm(path, Pattern(3000), form.enciphered ? &cipher : nullptr, form.level);
    VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
    if (form.enciphered) reader.AttachCipher(cipher);
    uint8_t bytes[10];
    // Moves off the start first, so that Tell can show that a refused Seek changes nothing. Even
    // offset 0 is refused for these forms.
    ASSERT_EQ(10, reader.Read(bytes, 10));
    EXPECT_EQ(VELDFilmC::kErrMode, reader.Seek(0)) << form.name;
    EXPECT_EQ(10, reader.Tell());
  }
  const std::string path = PathOf("writing.sgm");
  VELDFilmC writer(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, 0, nullptr);
  const uint8_t data[3] = {1, 2, 3};
  writer.Write(data, 3);
  // A film being written refuses to seek as well; its next bytes belong at the end of the data.
  EXPECT_EQ(VELDFilmC::kErrMode, writer.Seek(0));
  EXPECT_EQ(3, writer.Tell());
}

TEST_F(FilmTest, OperationsInTheWrongModeOrWithoutAFile) {
  const std::string path = PathOf("modes.sgm");
  const uint8_t data[4] = {1, 2, 3, 4};
  uint8_t out[4];
  {
    VELDFilmC writer(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, 0, nullptr);
    EXPECT_EQ(0, writer.Read(out, 4));
    EXPECT_EQ(VELDFilmC::kErrNotReading, writer.LastError());
    EXPECT_EQ(4, writer.Write(data, 4));
    EXPECT_EQ(VELDFilmC::kOk, writer.Close());
    // The first Close let go of the file, so a second one has nothing to close and says so.
    EXPECT_EQ(VELDFilmC::kErrNoFile, writer.Close());
    EXPECT_EQ(0, writer.Write(data, 4));
    EXPECT_EQ(VELDFilmC::kErrNoFile, writer.LastError());
  }
  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  EXPECT_EQ(0, reader.Write(data, 4));
  EXPECT_EQ(VELDFilmC::kErrNotWriting, reader.LastError());
  EXPECT_FALSE(reader.WriteUserHeader(YDataC(data, 4)));
  EXPECT_EQ(VELDFilmC::kErrMode, reader.LastError());
  EXPECT_EQ(VELDFilmC::kOk, reader.Close());
  EXPECT_EQ(0, reader.Read(out, 4));
  EXPECT_EQ(VELDFilmC::kErrNoFile, reader.LastError());
  EXPECT_EQ(0, reader.Write(data, 4));
  // The mode is checked before the file: a closed reader still answers that it is not writing,
  // whereas the closed writer above reported that it has no file.
  EXPECT_EQ(VELDFilmC::kErrNotWriting, reader.LastError());

  VELDFilmC missing(PathOf("absent.sgm").c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0,
                    nullptr);
  EXPECT_EQ(VELDFilmC::kErrOpenRead, missing.LastError());
  EXPECT_EQ(VELDFilmC::kErrNoFile, missing.Close());
  VELDFilmC uncreatable(PathOf("no/such/dir.sgm").c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2,
                        nullptr, 0, nullptr);
  // The parent folders do not exist and are not made. The mode was right for writing, so the Write
  // that follows complains about the file instead.
  EXPECT_EQ(VELDFilmC::kErrCreate, uncreatable.LastError());
  EXPECT_EQ(0, uncreatable.Write(data, 4));
  EXPECT_EQ(VELDFilmC::kErrNoFile, uncreatable.LastError());
}

TEST_F(FilmTest, HeaderChecksOnOpening) {
  const Bytes plain = Pattern(50);
  // Each faulty header departs from the valid one in a single field and sits just past a limit
  // where there is one: version 3, level 9 and content kind 2 are the highest accepted. The
  // signature case is spelled out because HandHeader always writes the right one.
  const struct {
    const char* what;
    Bytes header;
    VELDFilmC::ErrorT expected;
  } cases[] = {
      {"valid", HandHeader(3, {}, 0, 0, 2, {}), VELDFilmC::kOk},
      {"signature", {0xAA, 0xBC, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0}, VELDFilmC::kErrSignature},
      {"version 4", HandHeader(4, {}, 0, 0, 2, {}), VELDFilmC::kErrVersion},
      {"level 10", HandHeader(3, {}, 10, 0, 2, {}), VELDFilmC::kErrCompression},
      {"cipher kind 7", HandHeader(3, {}, 0, 7, 2, {}), VELDFilmC::kErrCipherKind},
      {"content kind 3", HandHeader(3, {}, 0, 0, 3, {}), VELDFilmC::kErrContentKind},
  };
  for (const auto& c : cases) {
    const std::string path = PathOf("header.sgm");
    WriteFileBytes(path, HandFile(c.header, 3, {}, plain, plain));
    VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
    EXPECT_EQ(c.expected, reader.LastError()) << c.what;
    // Asking again must give the same answer as opening did.
    EXPECT_EQ(c.expected, reader.CheckHeader()) << c.what;
    uint8_t out[10];
    // After a failed opening the reader stays usable but delivers nothing, although the data is
    // there in the file.
    EXPECT_EQ(c.expected == VELDFilmC::kOk ? 10 : 0, reader.Read(out, 10)) << c.what;
  }
}

TEST_F(FilmTest, TruncatedPrefixIsReported) {
  const Bytes whole = HandFile(HandHeader(3, {9, 9, 9}, 0, 0, 2, {}), 3, {}, {}, {});
  // The whole prefix is 15 + 16 + 16 + 512 + 512 = 1071 bytes. The cuts fall before the first
  // byte, in the fixed start, further on in the header, in the first tag, in the user slot and in
  // the spare slot.
  for (size_t length : {size_t(0), size_t(3), size_t(10), size_t(16), size_t(200), size_t(1000)}) {
    const std::string path = PathOf("short.sgm");
    WriteFileBytes(path, Slice(whole, 0, length));
    VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
    EXPECT_EQ(VELDFilmC::kErrPrefix, reader.LastError()) << length;
    uint8_t out[4];
    EXPECT_EQ(0, reader.Read(out, 4));
  }
}

TEST_F(FilmTest, OlderVersionHasNoUserSlot) {
  const std::string path = PathOf("v2.sgm");
  const Bytes plain = Pattern(700);
  const Bytes header = HandHeader(2, {}, 0, 0, 1, {});
  WriteFileBytes(path, HandFile(header, 2, {}, plain, plain));
  EXPECT_EQ(2, VELDFilmC::FileVersion(path.c_str()));

  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  ASSERT_EQ(VELDFilmC::kOk, reader.LastError());
  const YDataC slot = reader.GetUserHeader();
  // The file has no such slot; the reader supplies 512 zeros so that callers need not look at the
  // version.
  ASSERT_EQ(512, slot.Size());
  EXPECT_EQ(Bytes(512, 0), Bytes(slot.Data(), slot.Data() + 512));
  // Without a name tag in the file there is nothing to compare, so any name passes.
  EXPECT_TRUE(reader.CheckFileName("anything at all"));
  EXPECT_EQ(plain, ReadAll(reader));
  // Lands on the right byte only if the reader works from the older layout, where the data starts
  // at 540.
  ASSERT_EQ(VELDFilmC::kOk, reader.Seek(600));
  uint8_t byte;
  ASSERT_EQ(1, reader.Read(&byte, 1));
  EXPECT_EQ(plain[600], byte);
  EXPECT_EQ(VELDFilmC::kOk, reader.VerifyDigest());

  // A file that cannot be opened has no version, which is told apart by a negative result.
  EXPECT_EQ(-1, VELDFilmC::FileVersion(PathOf("absent").c_str()));
}

TEST_F(FilmTest, KeyCheckOutcomes) {
  const Bytes plain = Pattern(2000);
  const StreamCipher right(kKey, sizeof kKey);
  const uint8_t otherKey[] = {'w', 'r', 'o', 'n', 'g'};
  const StreamCipher wrong(otherKey, sizeof otherKey);
  const std::string path = PathOf("keyed.sgm");
  WriteFilm(path, plain, &right);
  uint8_t out[16];

  {
    VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
    ASSERT_EQ(VELDFilmC::kOk, reader.LastError());
    for (int i = 0; i < 2; ++i) {  // not remembered: checked again at each Read
      EXPECT_EQ(0, reader.Read(out, 16));
      EXPECT_EQ(VELDFilmC::kErrNoCipher, reader.LastError());
    }
    // A failed key check does not end the reader: another cipher can be attached, and since
    // nothing was consumed the right one still gets the film from its first byte.
    reader.AttachCipher(wrong);
    EXPECT_EQ(0, reader.Read(out, 16));
    EXPECT_EQ(VELDFilmC::kErrWrongKey, reader.LastError());
    reader.AttachCipher(right);
    EXPECT_EQ(16, reader.Read(out, 16));
    EXPECT_EQ(Slice(plain, 0, 16), Bytes(out, out + 16));
  }

  // Hand-made enciphered files: without a key check reading goes on (21); a key check of fewer
  // than four bytes proves nothing and counts as a wrong key.
  Bytes stored = plain;
  {
    StreamCipher encipher(kKey, sizeof kKey);
    // Enciphered in place from the keyed state, as the stored stream of a film has to be.
    encipher.Encrypt(stored.data(), unsigned(stored.size()), stored.data(),
                     unsigned(stored.size()), 0);
  }
  // The first case is a warning and not a failure: 16 bytes arrive although LastError is set.
  // Callers must therefore judge a Read by its return value and not by the error alone.
  const struct {
    Bytes keyCheck;
    VELDFilmC::ErrorT expected;
    int delivered;
  } cases[] = {{{}, VELDFilmC::kErrNoKeyCheck, 16}, {{1, 2}, VELDFilmC::kErrWrongKey, 0},
               {{1, 2, 3}, VELDFilmC::kErrWrongKey, 0}};
  for (const auto& c : cases) {
    // Cipher kind 1 marks the film as enciphered; the trailer is still made from the plain bytes.
    WriteFileBytes(path, HandFile(HandHeader(3, {}, 0, 1, 2, c.keyCheck), 3, {}, stored, plain));
    VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
    reader.AttachCipher(right);
    EXPECT_EQ(c.delivered, reader.Read(out, 16)) << c.keyCheck.size();
    EXPECT_EQ(c.expected, reader.LastError()) << c.keyCheck.size();
    if (c.delivered) {
      EXPECT_EQ(Slice(plain, 0, 16), Bytes(out, out + 16));
    }
  }
}

TEST_F(FilmTest, CipherRulesOnAttaching) {
  const std::string path = PathOf("attach.sgm");
  const StreamCipher cipher(kKey, sizeof kKey);
  VELDFilmC writer(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, 0, nullptr);
  writer.AttachCipher(cipher);  // plain header: nothing happens
  EXPECT_EQ(VELDFilmC::kOk, writer.LastError());
  // Closed before the reader opens the same path, so that the file is complete by then.
  writer.Close();

  // A plain film ignores an attached cipher and reads as plain.
  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  reader.AttachCipher(cipher);
  EXPECT_EQ(VELDFilmC::kOk, reader.LastError());
}

TEST_F(FilmTest, UserHeaderRewriteLeavesDataAndTrailerValid) {
  const std::string path = PathOf("slot.sgm");
  const Bytes data = Pattern(3000);
  // The lengths differ, and the later block is the longer one, so it covers the earlier block
  // completely.
  const Bytes first = Pattern(265, 5), second = Pattern(268, 6);
  {
    VELDFilmC writer(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, 0,
                     path.c_str());
    EXPECT_TRUE(writer.WriteUserHeader(YDataC(first.data(), int(first.size()))));
    // The slot write before this moved the file position; the data must nevertheless start behind
    // the prefix.
    EXPECT_EQ(1000, writer.Write(data.data(), 1000));
    EXPECT_EQ(2000, writer.Write(data.data() + 1000, 2000));
    // Comes after the data, so the writer has to return to the end before it adds the trailer.
    EXPECT_TRUE(writer.WriteUserHeader(YDataC(second.data(), int(second.size()))));
    // The slot is 512 bytes; a longer header would run into the data.
    const Bytes huge(513, 0xEE);
    // Refused as a whole and not cut to 512; the writer stays usable, as the next call shows.
    EXPECT_FALSE(writer.WriteUserHeader(YDataC(huge.data(), int(huge.size()))));
    EXPECT_TRUE(writer.WriteUserHeader(YDataC(second.data(), int(second.size()))));
  }
  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  const YDataC slot = reader.GetUserHeader();
  ASSERT_EQ(512, slot.Size());
  EXPECT_EQ(second, Bytes(slot.Data(), slot.Data() + second.size()));
  EXPECT_EQ(Bytes(512 - second.size(), 0), Bytes(slot.Data() + second.size(), slot.Data() + 512));
  EXPECT_EQ(data, ReadAll(reader));
  // The slot is not part of the digest, so three rewrites leave the trailer valid.
  EXPECT_EQ(VELDFilmC::kOk, reader.VerifyDigest());
}

TEST_F(FilmTest, VerifyDigestFindsChangedData) {
  const std::string path = PathOf("changed.sgm");
  WriteFilm(path, Pattern(2000));
  Bytes file = ReadFileBytes(path);
  // Turns over one bit of data byte 1500. The reader below touches only the first 200 bytes, so
  // the fault can only be found by a check that goes through the whole stream.
  file[1068 + 1500] ^= 0x01;
  WriteFileBytes(path, file);
  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  uint8_t out[100];
  ASSERT_EQ(100, reader.Read(out, 100));
  EXPECT_EQ(VELDFilmC::kErrDigest, reader.VerifyDigest());
  // The reader's own position is unchanged by the check.
  ASSERT_EQ(100, reader.Read(out, 100));
  // Bytes 100 to 199, directly after those read before the check.
  EXPECT_EQ(Slice(Pattern(2000), 100, 100), Bytes(out, out + 100));
}

TEST_F(FilmTest, ConcurrentSlotRewritesNeverLandInTheData) {
  const std::string path = PathOf("threads.sgm");
  const Bytes block(100, 'D');
  const Bytes header(300, 'H');
  {
    VELDFilmC writer(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, 0, nullptr);
    // Both threads work on one film, and so on one file position. Unless each seek and the write
    // that follows it happen as one step, header bytes would land among the data or data bytes in
    // the slot.
    std::thread slotThread([&] {
      for (int i = 0; i < 300; ++i) writer.WriteUserHeader(YDataC(header.data(), 300));
    });
    for (int i = 0; i < 300; ++i) ASSERT_EQ(100, writer.Write(block.data(), 100));
    // The thread uses the writer by reference, so it has to finish before the block destroys the
    // writer.
    slotThread.join();
  }
  const Bytes file = ReadFileBytes(path);
  // Every block arrived exactly once: 300 times 100 bytes between prefix and trailer. The slot and
  // data checks below then show that no byte went to the wrong place.
  ASSERT_EQ(1068u + 30000 + 16, file.size());
  EXPECT_EQ(header, Slice(file, 44, 300));
  EXPECT_EQ(Bytes(30000, 'D'), Slice(file, 1068, 30000));
}

TEST_F(FilmTest, ProgressOfALargeFilmDoesNotOverflow) {
  const std::string path = PathOf("large.sgm");
  WriteFilm(path, Pattern(10));
  // Grow the file to 40 MB without writing it all: the data stream then reads as zeros.
  FILE* file = fopen(path.c_str(), "r+b");
  ASSERT_TRUE(file);
  // Writing a single byte at the far end extends the file; the old trailer becomes part of the
  // data, which does no harm because the digest is not checked here.
  ASSERT_EQ(0, fseek(file, 40 * 1000 * 1000 - 1, SEEK_SET));
  fputc(0, file);
  fclose(file);

  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  const int dataLength = 40 * 1000 * 1000 - 1068 - 16;
  // The data is 39998916 bytes long and three quarters of it are 29999187. That times 100 is
  // 2999918700, above the largest signed 32-bit value, so a percentage worked out in plain int
  // would go wrong.
  ASSERT_EQ(VELDFilmC::kOk, reader.Seek(dataLength / 4 * 3));
  EXPECT_EQ(75, reader.Progress());
  ASSERT_EQ(VELDFilmC::kOk, reader.Seek(dataLength));
  EXPECT_EQ(100, reader.Progress());
}

TEST(FilmLimit, FilesStayWithinSigned32BitOffsets) {
  const int64_t max = 0x7FFFFFFF;
  EXPECT_TRUE(VELDFilmC::FitsFileLimit(1068, 0));
  // The largest data length that fits: 1068 bytes of prefix, the data and 16 bytes of trailer end
  // exactly at the limit. One byte more is refused on the next line.
  EXPECT_TRUE(VELDFilmC::FitsFileLimit(1068, max - 1068 - 16));
  EXPECT_FALSE(VELDFilmC::FitsFileLimit(1068, max - 1068 - 15));
  // A length that does not fit a signed 32-bit value at all must be refused too, without wrapping
  // to a negative one.
  EXPECT_FALSE(VELDFilmC::FitsFileLimit(1068, int64_t(1) << 31));
  EXPECT_FALSE(VELDFilmC::FitsFileLimit(1068, -1));
}

TEST_F(FilmTest, CompressPassNeverClobbersAnExistingTemporaryName) {
  const std::string path = PathOf("clash.sgm");
  const Bytes data = Pattern(5000);
  auto* writer = new VELDFilmC(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, 5,
                               path.c_str());
  ASSERT_EQ(5000, writer->Write(data.data(), 5000));
  char name[400];
  // Builds the same name as the compress pass does: the path, "_tmp" and the writer's address in
  // hex. If that naming changes, this has to follow, or the clash never happens.
  snprintf(name, sizeof name, "%s_tmp%lx", path.c_str(),
           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(writer)));
  const Bytes precious = {'k', 'e', 'e', 'p'};
  // Has to be there before Close, which is when the temporary file is created.
  WriteFileBytes(name, precious);

  // The pass must give up instead of opening the existing file for writing, which would empty it.
  EXPECT_EQ(VELDFilmC::kErrTempCreate, writer->Close());
  delete writer;
  EXPECT_EQ(precious, ReadFileBytes(name));
  // The film stays as written, plain and whole.
  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  // The level in the header changes only when compression succeeds; a 5 here would make readers
  // try to inflate plain data.
  EXPECT_EQ(0, reader.CompressionLevel());
  EXPECT_EQ(data, ReadAll(reader));
  EXPECT_EQ(VELDFilmC::kOk, reader.VerifyDigest());
}

TEST_F(FilmTest, CompressPassRejectsBadLevels) {
  for (int level : {-1, 10}) {
    const std::string path = PathOf("level.sgm");
    VELDFilmC writer(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, level, nullptr);
    const Bytes data = Pattern(100);
    writer.Write(data.data(), 100);
    // A bad level comes to light only when the film is closed, after the data has been written.
    EXPECT_EQ(VELDFilmC::kErrCompression, writer.Close()) << level;
    VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
    // The refused pass leaves the film plain, so the data is still readable.
    EXPECT_EQ(data, ReadAll(reader));
  }
}

TEST_F(FilmTest, TruncatedCompressedStreamKeepsWhatItHolds) {
  const std::string path = PathOf("cut.sgm");
  const Bytes input = Pattern(20000);
  WriteFilm(path, input, nullptr, 1);
  Bytes file = ReadFileBytes(path);
  // Cut the zlib stream in half, keep a trailer's worth of bytes behind it.
  const size_t stored = file.size() - 1068 - 16;
  Bytes cut = Slice(file, 0, 1068 + stored / 2);
  // Readers take the last 16 bytes as the trailer; without these the cut would also cost 16 bytes
  // of the compressed stream.
  cut.resize(cut.size() + 16, 0);
  WriteFileBytes(path, cut);

  VELDFilmC reader(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  const Bytes got = ReadAll(reader);
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), input.size());
  // What was inflated before the break is delivered and is a true beginning of the input; the
  // error says that it is not the whole.
  EXPECT_EQ(Slice(input, 0, got.size()), got);
  EXPECT_EQ(VELDFilmC::kErrInflate, reader.LastError());
}

TEST_F(FilmTest, FailedWritesAreReported) {
  // A device that takes no bytes; where it does not exist, there is nothing to test.
  FILE* probe = fopen("/dev/full", "wb");
  if (!probe) GTEST_SKIP() << "no /dev/full";
  // Without buffering the byte goes to the device at once; otherwise fputc would succeed and the
  // failure would appear only at fclose.
  setvbuf(probe, nullptr, _IONBF, 0);
  const bool takesBytes = fputc('x', probe) != EOF;
  fclose(probe);
  if (takesBytes) GTEST_SKIP() << "/dev/full takes bytes here";

  // The prefix does not fit: the create fails, and the device it did not make stays.
  VELDFilmC writer("/dev/full", VELDFilmC::kModeCreate, nullptr, 0, 2, nullptr, 0, nullptr);
  // Opening the device works, so the fault shows in the first write and is reported as a short
  // write, not as a failed create.
  EXPECT_EQ(VELDFilmC::kErrShortWrite, writer.LastError());
  const uint8_t data[8] = {};
  // The writer gave up its file when the create failed, so it takes no data and has nothing left
  // to close.
  EXPECT_EQ(0, writer.Write(data, 8));
  EXPECT_EQ(VELDFilmC::kErrNoFile, writer.Close());
  // Still openable: cleaning up after a failed create must not delete a path that was there
  // before.
  probe = fopen("/dev/full", "rb");
  EXPECT_NE(nullptr, probe);
  if (probe) fclose(probe);
}

}  // namespace
