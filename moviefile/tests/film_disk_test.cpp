// The film writer against a disk that misbehaves: one that fills (and frees space again), one
// that is full before the film starts or as the compress pass runs, and a folder deleted while
// the film is written. A file-size limit (RLIMIT_FSIZE) plays the full disk: writes beyond it
// fail as on a full disk, part of the bytes landing first, and lifting it is space coming back.
// Every film is read back: it must hold exactly the records whose writes succeeded.
#include "film_io.h"
#include "film_test_support.h"
#include "stream_cipher.h"
#include "veld_film.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace filmtest;

namespace {

// Writes beyond the limit answer EFBIG instead of raising SIGXFSZ while this lives.
class FileSizeLimit {
public:
  FileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    Lift();
    signal(SIGXFSZ, m_oldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  void Set(uintmax_t bytes) {
    rlimit limit = m_saved;
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  void Lift() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
  rlimit m_saved = {};
  void (*m_oldHandler)(int) = SIG_DFL;
};

uintmax_t FileSize(const std::string& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// What the writer was told, and what it answered.
struct WriteLog {
  bool created = false;
  std::vector<Item> written;  // the records whose writes succeeded, in order
  uint32_t failed = 0;
  uint32_t lastMarker = 0;
  bool closed = false;
  FilmStatus statusAfterClose = kFilmOk;
  uint32_t lost = 0;
};

// Before each step of the film the hook may break or mend the disk: frame numbers 1..frames,
// then frames + 1 before the end block and frames + 2 before Close.
using DiskHook = std::function<void(int step)>;

const int kFrames = 30;

// A film written the way the recording engine writes one: a marker per frame, a key frame every
// five frames, three changed rectangles (one larger than a piece), the cursor and sound.
WriteLog WriteFilm(const std::string& path, int compressionMode, const DiskHook& hook) {
  WriteLog log;
  FilmIO io;
  hook(0);
  log.created = io.Create(path.c_str(), compressionMode, 0, 2);
  if (!log.created) return log;
  SampleFilm film;
  film.width = 320;  // the reader bounds a payload by the picture's size
  film.height = 240;
  io.WriteHeader(SampleHeader(film));
  auto note = [&](bool ok, const Item& item) {
    if (ok) {
      log.written.push_back(item);
    } else {
      ++log.failed;
    }
  };
  for (int f = 1; f <= kFrames; ++f) {
    hook(f);
    FilmFrameRecord marker;
    marker.kind = kFilmFrameMarker;
    marker.frameNumber = uint32_t(f);
    const bool markerOk = io.WriteFrame(marker);
    note(markerOk, {kFilmFrameBlock, kFilmFrameMarker, uint32_t(f), 0, 0, {}});
    if (markerOk) log.lastMarker = uint32_t(f);

    std::vector<Bytes> pictures;
    if (f % 5 == 1) pictures.push_back(Pattern(9216, unsigned(f)));
    pictures.push_back(Pattern(300 + size_t(f), unsigned(f + 40)));
    pictures.push_back(Pattern(40000, unsigned(f + 80)));  // two pieces even when compressed
    pictures.push_back(Pattern(700, unsigned(f + 120)));
    for (size_t i = 0; i < pictures.size(); ++i) {
      FilmFrameRecord frame;
      frame.kind = (f % 5 == 1 && i == 0) ? kFilmKeyFrame : kFilmChangedRect;
      frame.frameNumber = uint32_t(f);
      frame.right = 4;
      frame.bottom = 4;
      frame.data = pictures[i].data();
      frame.length = uint32_t(pictures[i].size());
      frame.compression = 1;
      note(io.WriteFrame(frame), {kFilmFrameBlock, frame.kind, uint32_t(f), 0, 0, pictures[i]});
    }

    FilmCursorRecord cursor;
    cursor.x = uint32_t(f * 3);
    cursor.y = uint32_t(f * 2);
    cursor.visible = 1;
    note(io.WriteCursor(cursor), {kFilmCursorBlock2, 0, 0, cursor.x, cursor.y, {}});

    Bytes samples = Pattern(1470, unsigned(200 + f));
    FilmSoundRecord sound;
    sound.data = samples.data();
    sound.length = uint32_t(samples.size());
    sound.sequence = uint32_t(f - 1);
    sound.compression = 1;
    note(io.WriteSound(sound), {kFilmSoundBlock, 0, uint32_t(f - 1), 0, 0, samples});
  }
  hook(kFrames + 1);
  note(io.WriteEnd(), {kFilmEndBlock, 0, 0, 0, 0, {}});
  io.FinishHeader(int(log.lastMarker), 1700000100);
  hook(kFrames + 2);
  log.lost = io.LostRecords();
  log.closed = io.Close();
  log.statusAfterClose = io.Status();
  return log;
}

struct ReadBack {
  bool opened = false;
  bool headerOk = false;
  FilmHeaderRecord header;
  std::vector<Item> items;
  FilmStatus lastStatus = kFilmOk;
  VELDFilmC::ErrorT digest = VELDFilmC::kOk;
};

ReadBack ReadFilm(const std::string& path) {
  ReadBack back;
  FilmIO io;
  back.opened = io.Open(path.c_str());
  if (!back.opened) return back;
  back.headerOk = io.ReadHeader(&back.header);
  back.items = ReadItems(io);
  back.lastStatus = io.Status();
  VELDFilmC container(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  back.digest = container.VerifyDigest();
  return back;
}

// The items of frame f (its marker up to the next marker), in the order written.
bool HasWholeFrame(const std::vector<Item>& items, uint32_t f) {
  size_t seen = 0;
  for (const Item& item : items) {
    if (item.type == kFilmFrameBlock && item.number == f) ++seen;
  }
  return seen >= 4;  // marker, two or three rectangles, more with a key frame
}

class FilmDiskTest : public testing::Test {
protected:
  void TearDown() override { limit_.Lift(); }

  // The disk fills a few bytes after what the film holds now.
  void FillNow(uintmax_t slack = 100) { limit_.Set(FileSize(path_) + slack); }

  ScratchFolder scratch_{"brivo_filmdisk_"};
  const fs::path dir_ = scratch_.Path();
  const std::string path_ = (dir_ / "film.sgm").string();
  FileSizeLimit limit_;
};

TEST_F(FilmDiskTest, EveryFaultLeavesAFilmOfTheRecordsThatWereWritten) {
  struct Case {
    const char* what;
    std::function<void(int step)> disk;
    bool recordsLost;     // some writes failed
    int wholeUpTo;        // frames 1..wholeUpTo are complete
    int wholeFrom;        // frames wholeFrom..kFrames are complete (0: none need be)
  } cases[] = {
      {"the disk fills and stays full", [&](int s) { if (s == 9) FillNow(); }, true, 8, 0},
      {"the disk fills and frees space again",
       [&](int s) {
         if (s == 9) FillNow();
         if (s == 15) limit_.Lift();
       },
       true, 8, 15},
      {"the disk fills with a few bytes free",
       [&](int s) { if (s == 20) FillNow(3); }, true, 19, 0},
      {"the disk fills right before the end block",
       [&](int s) { if (s == kFrames + 1) FillNow(0); }, false, kFrames, kFrames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WriteLog log = WriteFilm(path_, 0, c.disk);
    limit_.Lift();
    ASSERT_TRUE(log.created);
    EXPECT_EQ(c.recordsLost, log.failed > 0);
    EXPECT_EQ(log.failed, log.lost) << "the writer counts what it dropped";
    EXPECT_EQ(!c.recordsLost, log.closed) << "Close says whether records were lost";
    EXPECT_EQ(c.recordsLost ? kFilmWriteError : kFilmOk, log.statusAfterClose);

    const ReadBack back = ReadFilm(path_);
    ASSERT_TRUE(back.headerOk) << "the header digest holds";
    EXPECT_EQ(VELDFilmC::kOk, back.digest) << "the trailer digest holds";
    EXPECT_EQ(log.lastMarker, back.header.lastFrame);
    ASSERT_EQ(log.written.size(), back.items.size()) << "exactly the records written whole";
    for (size_t i = 0; i < back.items.size(); ++i) {
      ASSERT_TRUE(log.written[i] == back.items[i]) << "item " << i;
    }
    EXPECT_EQ(uint32_t(kFilmEndBlock), back.items.back().type) << "the film is ended";
    bool lastMarkerRead = false;
    for (const Item& item : back.items) {
      lastMarkerRead |= item.kind == kFilmFrameMarker && item.type == kFilmFrameBlock &&
                        item.number == back.header.lastFrame;
    }
    EXPECT_TRUE(lastMarkerRead) << "the header's last frame is in the film";
    for (int f = 1; f <= c.wholeUpTo; ++f) EXPECT_TRUE(HasWholeFrame(back.items, uint32_t(f))) << f;
    if (c.wholeFrom > 0) {
      for (int f = c.wholeFrom; f <= kFrames; ++f) {
        EXPECT_TRUE(HasWholeFrame(back.items, uint32_t(f))) << f;
      }
    }
    fs::remove(path_);
  }
}

// The cipher runs on over the whole stream, so a write that failed must give it back the state
// it had, not start it again from the key: else every byte after the fault reads as noise.
TEST_F(FilmDiskTest, AnEncipheredStreamReadsWholeAfterWritesFailed) {
  const uint8_t key[] = {'d', 'i', 's', 'k'};
  StreamCipher cipher(key, sizeof key);
  std::vector<uint8_t> kept;
  int failed = 0;
  {
    VELDFilmC film(path_.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, &cipher, 0, nullptr);
    ASSERT_EQ(VELDFilmC::kOk, film.LastError());
    std::mt19937 random(5);
    for (int piece = 0; piece < 40; ++piece) {
      if (piece == 10) FillNow();
      if (piece == 25) limit_.Lift();
      std::vector<uint8_t> bytes(300);
      for (uint8_t& b : bytes) b = uint8_t(random());
      if (film.Write(bytes.data(), int(bytes.size())) == int(bytes.size())) {
        kept.insert(kept.end(), bytes.begin(), bytes.end());
      } else {
        ++failed;
      }
    }
    EXPECT_EQ(VELDFilmC::kOk, film.Close());
  }
  ASSERT_GT(failed, 0) << "the full disk refused writes";
  ASSERT_LT(failed, 40);

  VELDFilmC film(path_.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 3, nullptr, 0, nullptr);
  film.AttachCipher(cipher);
  std::vector<uint8_t> read;
  uint8_t chunk[4096];
  for (int n; (n = film.Read(chunk, sizeof chunk)) > 0;) read.insert(read.end(), chunk, chunk + n);
  EXPECT_EQ(VELDFilmC::kOk, film.LastError());
  EXPECT_TRUE(kept == read) << "read " << read.size() << " bytes of " << kept.size();
  EXPECT_EQ(VELDFilmC::kOk, film.VerifyDigest());
}

TEST_F(FilmDiskTest, AFullDiskAtCreateLeavesNoFile) {
  const WriteLog log = WriteFilm(path_, 0, [&](int s) { if (s == 0) limit_.Set(600); });
  limit_.Lift();
  EXPECT_FALSE(log.created);
  EXPECT_FALSE(fs::exists(path_)) << "the file the create made is gone";
}

TEST_F(FilmDiskTest, AFolderDeletedWhileWritingIsReportedAtClose) {
  const WriteLog log = WriteFilm(path_, 0, [&](int s) {
    if (s == 10) fs::remove_all(dir_);
  });
  EXPECT_EQ(0u, log.failed) << "the open file takes every write";
  EXPECT_FALSE(log.closed);
  EXPECT_EQ(kFilmWriteError, log.statusAfterClose);
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(FilmDiskTest, AFolderReplacedWhileWritingIsReportedAtClose) {
  // The name now names another file: the film is as lost as with no name at all.
  const WriteLog log = WriteFilm(path_, 0, [&](int s) {
    if (s != 10) return;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteFileBytes(path_, Bytes(10, 1));
  });
  EXPECT_FALSE(log.closed);
  EXPECT_EQ(Bytes(10, 1), ReadFileBytes(path_));
}

// A film of noise, which the compress pass makes larger: its copy cannot fit where the film did.
// Answers Close's answer.
bool WriteNoiseFilm(const std::string& path, int compressionMode, const DiskHook& beforeClose) {
  FilmIO io;
  if (!io.Create(path.c_str(), compressionMode, 0, 1)) return false;
  SampleFilm film;
  film.width = 320;
  film.height = 240;
  io.WriteHeader(SampleHeader(film));
  std::mt19937 random(11);
  for (int f = 1; f <= 4; ++f) {
    FilmFrameRecord marker;
    marker.kind = kFilmFrameMarker;
    marker.frameNumber = uint32_t(f);
    io.WriteFrame(marker);
    Bytes noise(100000);
    for (uint8_t& b : noise) b = uint8_t(random());
    FilmFrameRecord frame;
    frame.kind = kFilmKeyFrame;
    frame.frameNumber = uint32_t(f);
    frame.data = noise.data();
    frame.length = uint32_t(noise.size());
    io.WriteFrame(frame);
  }
  io.WriteEnd();
  io.FinishHeader(4, 1700000100);
  beforeClose(0);
  return io.Close();
}

TEST_F(FilmDiskTest, AFailedCompressPassRemovesItsCopyAndKeepsTheFilm) {
  ASSERT_TRUE(WriteNoiseFilm(path_, 0, [](int) {}));
  const uintmax_t size = FileSize(path_);
  const ReadBack plain = ReadFilm(path_);
  fs::remove(path_);
  EXPECT_FALSE(WriteNoiseFilm(path_, 2, [&](int) { limit_.Set(size); }));
  limit_.Lift();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(std::vector<std::string>{"film.sgm"}, names) << "no temporary file left";
  const ReadBack back = ReadFilm(path_);
  ASSERT_TRUE(back.headerOk);
  EXPECT_EQ(VELDFilmC::kOk, back.digest);
  EXPECT_EQ(plain.items.size(), back.items.size());
  EXPECT_EQ(uint32_t(kFilmEndBlock), back.items.back().type);
}

}  // namespace
