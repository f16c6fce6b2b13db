// The engine playing the sound of real movie files, against what the test sound device wrote to
// played.raw: in every format a film's header can name, at the speeds and volumes a user can set,
// the device gets the film's sound in order and complete. The device may add silence between
// batches; the films' samples are never silence, so it is told apart and left out.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "film_io.h"
#include "played_sound.h"

namespace {

using namespace enginetest;

using playedsound::PlayedPath;
using playedsound::ReadAll;

// Samples of 8 bits are never 0x80 and samples of 16 bits never 0, the silence of each.
std::vector<uint8_t> Samples(size_t bytes, bool sixteenBit, uint32_t seed) {
  std::vector<uint8_t> out(bytes);
  uint32_t x = seed;
  for (size_t i = 0; i < bytes; i += sixteenBit ? 2 : 1) {
    x = x * 1103515245u + 12345u;
    if (sixteenBit) {
      uint16_t s = uint16_t(x >> 12);
      if (s == 0) s = 1;
      out[i] = uint8_t(s);
      out[i + 1] = uint8_t(s >> 8);
    } else {
      const uint8_t b = uint8_t(x >> 16);
      out[i] = b == 0x80 ? 0x81 : b;
    }
  }
  return out;
}

std::vector<uint8_t> WithoutSilence(const std::vector<uint8_t>& played, bool sixteenBit) {
  std::vector<uint8_t> out;
  if (sixteenBit) {
    for (size_t i = 0; i + 1 < played.size(); i += 2) {
      if (played[i] || played[i + 1]) out.insert(out.end(), {played[i], played[i + 1]});
    }
  } else {
    for (uint8_t b : played) {
      if (b != 0x80) out.push_back(b);
    }
  }
  return out;
}

struct SoundFilm {
  std::string path;
  std::vector<uint8_t> sound;  // every sound block's bytes, in film order
  uint32_t blockBytes = 0;     // one frame's sound
  // The sound of frames first..last.
  std::vector<uint8_t> Frames(int first, int last) const {
    return std::vector<uint8_t>(sound.begin() + (first - 1) * blockBytes, sound.begin() + last * blockBytes);
  }
};

// Markers 1..frames at 5 frames per second, each followed by one 200 ms sound block, as the
// recorder writes them, payloads compressed or not. With a gap, the markers after the first
// gapAfter carry numbers that many higher, as a capture that fell behind leaves them.
SoundFilm WriteSoundFilm(const std::string& path, uint32_t soundMode, uint8_t kHz, int frames,
                         int compression, int gapAfter = 0, int gap = 0) {
  SoundFilm film;
  film.path = path;
  const uint32_t rate = kHz == 8 ? 7350 : kHz == 11 ? 11025 : kHz == 22 ? 22050 : 44100;
  const uint32_t blockBytes = rate * ((soundMode & 2) ? 2 : 1) * ((soundMode & 1) ? 2 : 1) / 5;
  film.blockBytes = blockBytes;
  FilmIO io;
  if (!io.Create(path.c_str(), 0, 0, 2)) return film;
  FilmHeaderRecord h;
  h.left = 0;
  h.top = 0;
  h.right = kWidth;
  h.bottom = kHeight;
  h.frameRate = 5;
  h.soundKind = 2;
  h.soundMode = soundMode;
  h.soundKHz = kHz;
  if (!io.WriteHeader(h)) return film;
  for (int f = 1; f <= frames; ++f) {
    FilmFrameRecord marker;
    marker.kind = 2;
    marker.frameNumber = uint32_t(f > gapAfter ? f + gap : f);
    io.WriteFrame(marker);
    if (f == 1) {  // the film's only key frame, as in the first minute of a recording
      std::vector<uint8_t> pixels = Pixels(kWidth, kHeight, RGB(10, 20, 30));
      FilmFrameRecord key;
      key.kind = 0;
      key.right = kWidth;
      key.bottom = kHeight;
      key.frameNumber = 1;
      key.data = pixels.data();
      key.length = uint32_t(pixels.size());
      io.WriteFrame(key);
    }
    std::vector<uint8_t> bytes = Samples(blockBytes, soundMode & 1, 1000u * kHz + f);
    FilmSoundRecord s;
    s.data = bytes.data();
    s.length = blockBytes;
    s.sequence = uint32_t(f - 1);
    s.compression = uint32_t(compression);
    if (io.WriteSound(s)) film.sound.insert(film.sound.end(), bytes.begin(), bytes.end());
  }
  io.WriteEnd();
  io.FinishHeader(frames + gap, 1700000100);
  io.Close();
  return film;
}

std::string TempFilm(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return std::string(dir) + "brivo_sound_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

class SoundFilmTest : public EngineTest {
protected:
  // Plays the film to its end at a speed and volume, waits for its sound to play out, and answers
  // what the device played.
  std::vector<uint8_t> Play(const SoundFilm& film, int speed, int volume) {
    Use(new SGP_Player());
    m_engine->SetSpeed(speed);
    m_engine->SetVolume(volume);
    m_engine->LoadFile(film.path.c_str());
    m_recorder.log.clear();
    m_engine->CmdOpen(0);
    EXPECT_TRUE(PumpUntilMessage(SGPM_END));
    EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
    EXPECT_TRUE(m_engine->HasSound());
    EXPECT_TRUE(PumpUntil([&] { return m_engine->SoundIdle(); }));
    delete m_engine;  // closes the device, and with it the file
    m_engine = nullptr;
    return ReadAll(PlayedPath());
  }
};

TEST_F(SoundFilmTest, EveryFormatPlaysTheFilmsSoundInOrderAndComplete) {
  if (getenv("BRIVO_NO_SOUND")) GTEST_SKIP() << "needs the sound device";
  const std::string path = TempFilm("formats.sgm");
  int n = 0;
  for (uint32_t mode = 0; mode <= 3; ++mode) {
    for (uint8_t kHz : {8, 11, 22, 44}) {
      SCOPED_TRACE(testing::Message() << "sound mode " << mode << ", " << int(kHz) << " kHz");
      const SoundFilm film = WriteSoundFilm(path, mode, kHz, 2, n++ % 2);
      ASSERT_FALSE(film.sound.empty());
      const std::vector<uint8_t> played = WithoutSilence(Play(film, 3, 50), mode & 1);
      EXPECT_EQ(film.sound.size(), played.size());
      EXPECT_TRUE(film.sound == played) << "the device played other sound than the film's";
    }
  }
  DeleteFileA(path.c_str());
}

// Sound blocks are handed to the device as the frames read them; the device plays them at their
// own rate, so at any speed all of it plays, in order. The volume is kept and not applied.
TEST_F(SoundFilmTest, EverySpeedAndVolumePlaysAllTheSound) {
  if (getenv("BRIVO_NO_SOUND")) GTEST_SKIP() << "needs the sound device";
  const std::string path = TempFilm("speeds.sgm");
  const SoundFilm film = WriteSoundFilm(path, 2, 11, 4, 1);
  struct Case {
    int speed, volume;
  };
  for (const Case& c : {Case{0, 0}, Case{4, 100}, Case{6, 50}}) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", volume " << c.volume);
    const std::vector<uint8_t> played = WithoutSilence(Play(film, c.speed, c.volume), false);
    EXPECT_EQ(film.sound.size(), played.size());
    EXPECT_TRUE(film.sound == played) << "the device played other sound than the film's";
  }
  DeleteFileA(path.c_str());
}

}  // namespace

// A seek decodes from the key frame before its frame; the sound of the frames on the way is in
// the past by then and is not played, or every step would play the sound since the key frame (up
// to a minute in a recording) and the sound would trail the picture after every seek. The frame
// reached plays its own sound, and playing on goes on from there.
TEST_F(SoundFilmTest, ASeekOrStepPlaysOnlyTheSoundOfTheFrameReached) {
  if (getenv("BRIVO_NO_SOUND")) GTEST_SKIP() << "needs the sound device";
  const std::string path = TempFilm("seek.sgm");
  const SoundFilm film = WriteSoundFilm(path, 0, 22, 11, 1);
  Use(new SGP_Player());
  m_engine->SetSpeed(3);
  m_engine->LoadFile(path.c_str());
  m_engine->CmdOpen(1);
  m_engine->CmdSeek(8);
  ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND));
  m_engine->CmdStepTo(9);
  ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED));
  m_engine->CmdStepBackTo(4);
  ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED, 2));
  m_engine->CmdSeek(10);
  ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND, 4));
  m_engine->CmdResume();
  ASSERT_TRUE(PumpUntilMessage(SGPM_END));
  EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
  ASSERT_TRUE(PumpUntil([&] { return m_engine->SoundIdle(); }));
  delete m_engine;
  m_engine = nullptr;
  std::vector<uint8_t> want = film.Frames(8, 9);
  for (const auto& part : {film.Frames(4, 4), film.Frames(10, 11)}) want.insert(want.end(), part.begin(), part.end());
  const std::vector<uint8_t> played = WithoutSilence(ReadAll(PlayedPath()), false);
  EXPECT_EQ(want.size() / film.blockBytes, played.size() / film.blockBytes) << "frames of sound played";
  EXPECT_TRUE(want == played) << "frames 8, 9, 4, 10 and 11, each once";
  DeleteFileA(path.c_str());

  // Numbers 6 to 9 skipped: a seek or step to one of them plays the sound of frame 5, which it
  // shows.
  const SoundFilm gapped = WriteSoundFilm(path, 0, 22, 11, 1, 5, 4);
  Use(new SGP_Player());
  m_engine->SetSpeed(3);
  m_engine->LoadFile(path.c_str());
  m_engine->CmdOpen(1);
  const size_t seeks = m_recorder.Count(SGPM_SEEKEND);
  m_engine->CmdSeek(7);
  ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND, seeks + 1));
  const size_t pauses = m_recorder.Count(SGPM_PAUSED);
  m_engine->CmdStepTo(8);
  ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED, pauses + 1));
  m_engine->CmdStepBackTo(3);
  ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED, pauses + 2));
  m_engine->CmdSeek(12);  // the eighth marker
  ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND, seeks + 4));
  const size_t ends = m_recorder.Count(SGPM_END);
  m_engine->CmdResume();
  ASSERT_TRUE(PumpUntilMessage(SGPM_END, ends + 1));
  EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
  ASSERT_TRUE(PumpUntil([&] { return m_engine->SoundIdle(); }));
  delete m_engine;
  m_engine = nullptr;
  want.clear();
  for (const auto& part : {gapped.Frames(5, 5), gapped.Frames(5, 5), gapped.Frames(3, 3),
                           gapped.Frames(8, 11)})
    want.insert(want.end(), part.begin(), part.end());
  const std::vector<uint8_t> playedGapped = WithoutSilence(ReadAll(PlayedPath()), false);
  EXPECT_TRUE(want == playedGapped) << "the sound of the fifth, fifth, third and eighth to last "
                                       "frames, each once";
  DeleteFileA(path.c_str());
}

namespace {

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

uint32_t BigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void PutBigEndian(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Where the sound block with this sequence number starts in the file: type 11, length 26. The
// movie's data stream is stored as it is, so its blocks can be found in the file's bytes.
size_t FindSoundBlock(const std::vector<uint8_t>& file, uint32_t sequence) {
  for (size_t i = 0; i + 26 <= file.size(); ++i) {
    if (file[i] == 11 && BigEndian(&file[i + 1]) == 26 && BigEndian(&file[i + 9]) == sequence &&
        file[i + 13] <= 1 && i + 26 < file.size() && file[i + 26] == 12) {
      return i;
    }
  }
  return std::string::npos;
}

// A film whose third sound block is damaged or cut plays the sound before it, then stops with
// "File corrupted.": no crash, nothing of the sound before the damage lost, nothing of the damage
// played.
TEST_F(SoundFilmTest, ADamagedOrCutSoundBlockEndsWithAnErrorAfterTheSoundBeforeIt) {
  if (getenv("BRIVO_NO_SOUND")) GTEST_SKIP() << "needs the sound device";
  struct Case {
    const char* what;
    int compression;
    void (*spoil)(std::vector<uint8_t>& file, size_t block);
  };
  const Case cases[] = {
      {"cut inside its data", 0,
       [](std::vector<uint8_t>& f, size_t at) { f.resize(at + 26 + 15 + 100); }},
      {"cut inside the sound block", 1, [](std::vector<uint8_t>& f, size_t at) { f.resize(at + 20); }},
      {"raw length one more", 0,
       [](std::vector<uint8_t>& f, size_t at) { PutBigEndian(&f[at + 14], BigEndian(&f[at + 14]) + 1); }},
      {"raw length 2 GB", 0, [](std::vector<uint8_t>& f, size_t at) { PutBigEndian(&f[at + 14], 0x7FFFFFF0u); }},
      {"raw length 0", 1, [](std::vector<uint8_t>& f, size_t at) { PutBigEndian(&f[at + 14], 0); }},
      {"two pieces announced", 0, [](std::vector<uint8_t>& f, size_t at) { PutBigEndian(&f[at + 22], 2); }},
      {"compression 7", 0, [](std::vector<uint8_t>& f, size_t at) { f[at + 13] = 7; }},
      {"compressed bytes spoiled", 1,
       [](std::vector<uint8_t>& f, size_t at) {
         for (size_t i = at + 26 + 13 + 4; i < at + 26 + 13 + 40; ++i) f[i] ^= 0x5A;
       }},
      {"stored length above the piece", 1,
       [](std::vector<uint8_t>& f, size_t at) { PutBigEndian(&f[at + 18], BigEndian(&f[at + 18]) + 9); }},
  };
  const std::string good = TempFilm("good.sgm");
  const std::string spoiled = TempFilm("spoiled.sgm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SoundFilm film = WriteSoundFilm(good, 0, 22, 4, c.compression);
    std::vector<uint8_t> bytes = ReadAll(good);
    const size_t at = FindSoundBlock(bytes, 2);
    ASSERT_NE(std::string::npos, at);
    c.spoil(bytes, at);
    WriteAll(spoiled, bytes);

    Use(new SGP_Player());
    m_engine->SetSpeed(3);
    m_recorder.log.clear();
    m_engine->LoadFile(spoiled.c_str());
    ASSERT_EQ(0u, m_recorder.Count(SGPM_ERROR)) << "the header is whole";
    m_engine->CmdOpen(0);
    ASSERT_TRUE(PumpUntilMessage(SGPM_ERROR));
    EXPECT_EQ(SGP_CORRUPTED, m_recorder.Last(SGPM_ERROR)->lParam);
    EXPECT_EQ(0u, m_recorder.Count(SGPM_END));
    EXPECT_TRUE(PumpUntil([&] { return m_engine->SoundIdle(); }));
    delete m_engine;
    m_engine = nullptr;
    const std::vector<uint8_t> played = WithoutSilence(ReadAll(PlayedPath()), false);
    const std::vector<uint8_t> before = film.Frames(1, 2);
    EXPECT_EQ(before.size(), played.size());
    EXPECT_TRUE(before == played) << "the sound before the damage, and nothing else";
  }
  DeleteFileA(good.c_str());
  DeleteFileA(spoiled.c_str());
}

}  // namespace
