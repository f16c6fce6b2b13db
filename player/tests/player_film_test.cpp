// The engine playing real movie files, written here through the movie library's writer from the
// same fixture that the scripted tests use, and spoiled on disk for the error cases.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "film_io.h"
#include "played_sound.h"

namespace {

using namespace enginetest;

std::string TempFilm(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return std::string(dir) + "brivo_player_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

// Writes the scripted fixture as a movie file of format version 2, payloads compressed.
bool WriteFixture(const std::string& path, const ScriptedFilm& film, int frameRate) {
  FilmIO io;
  if (!io.Create(path.c_str(), 0, 0, 2)) return false;
  FilmHeaderRecord header = film.header;
  header.frameRate = static_cast<uint32_t>(frameRate);
  header.lastFrame = 0;
  if (!io.WriteHeader(header)) return false;
  for (const ScriptedBlock& b : film.blocks) {
    std::vector<uint8_t> bytes = b.bytes;
    bool ok = true;
    if (b.type == 2) {
      FilmFrameRecord r;
      r.kind = b.kind;
      r.left = b.rect.left;
      r.top = b.rect.top;
      r.right = b.rect.right;
      r.bottom = b.rect.bottom;
      r.frameNumber = b.frameNumber;
      r.data = bytes.empty() ? nullptr : bytes.data();
      r.length = static_cast<uint32_t>(bytes.size());
      r.compression = bytes.empty() ? 0 : 1;
      ok = io.WriteFrame(r);
    } else if (b.type == 10) {
      FilmCursorRecord r;
      r.x = b.x;
      r.y = b.y;
      r.visible = b.visible;
      r.shapeChanged = b.shapeChanged;
      r.data = bytes.empty() ? nullptr : bytes.data();
      r.length = static_cast<uint32_t>(bytes.size());
      ok = io.WriteCursor(r);
    } else if (b.type == 11) {
      FilmSoundRecord r;
      r.data = bytes.data();
      r.length = static_cast<uint32_t>(bytes.size());
      ok = io.WriteSound(r);
    } else if (b.type == 8) {
      ok = io.WriteEnd();
    }
    if (!ok) return false;
  }
  return io.FinishHeader(static_cast<int>(film.header.lastFrame), 1700000100) && io.Close();
}

using playedsound::ReadAll;

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

class FilmTest : public EngineTest {
protected:
  void TearDown() override {
    EngineTest::TearDown();
    for (const auto& p : m_paths) DeleteFileA(p.c_str());
  }
  std::string Fixture(const char* name, int frameRate = 25) {
    std::unique_ptr<ScriptedFilm> film(MakeFilm());
    const std::string path = TempFilm(name);
    m_paths.push_back(path);
    EXPECT_TRUE(WriteFixture(path, *film, frameRate));
    return path;
  }
  std::vector<std::string> m_paths;
};

TEST_F(FilmTest, PlaysAndSeeksAMovieFile) {
  const std::string path = Fixture("play.sgm");
  Use(new SGP_Player());
  m_engine->LoadFile(path.c_str());
  ASSERT_EQ(0u, m_recorder.Count(SGPM_ERROR));
  EXPECT_EQ(kFrames, m_engine->FrameCount());
  m_recorder.log.clear();
  m_engine->CmdOpen(0);
  ASSERT_TRUE(PumpUntilMessage(SGPM_END));
  EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
  const std::vector<int> want = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(want, m_recorder.Positions());
  for (const auto& r : m_recorder.log) {
    if (r.message == SGPM_POSITION) {
      EXPECT_EQ(Model(r.frame), r.picture) << "frame " << r.frame;
    }
  }
  EXPECT_EQ(5, m_recorder.Last(SGPM_CURSORSHAPE)->shape);

  for (int n : {1, 2, 5, kFrames}) {
    m_recorder.log.clear();
    m_engine->CmdOpen(1);
    m_engine->CmdSeek(n);
    ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND)) << n;
    EXPECT_EQ(Model(n), m_recorder.Picture()) << "frame " << n;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR)) << n;  // an error would come after SGPM_SEEKEND
  }
  m_recorder.log.clear();
  m_engine->CmdOpen(1);
  m_engine->CmdSeek(kFrames + 3);
  ASSERT_TRUE(PumpUntilMessage(SGPM_ERROR));
  EXPECT_EQ(SGP_INVALID_FRAME, m_recorder.Last(SGPM_ERROR)->lParam);
}

TEST_F(FilmTest, SpoiledFilesGiveTheirStatus) {
  const std::string good = Fixture("good.sgm");
  const std::vector<uint8_t> bytes = ReadAll(good);
  ASSERT_GT(bytes.size(), 1000u);

  // The header block sits in the container's first user-header slot; any byte of it breaks the
  // digest. The cut leaves the file ending inside a block.
  const std::string digest = TempFilm("digest.sgm");
  const std::string cut = TempFilm("cut.sgm");
  m_paths.push_back(digest);
  m_paths.push_back(cut);
  std::vector<uint8_t> spoiled = bytes;
  bool flipped = false;
  for (size_t i = 0; i + 4 < spoiled.size() && !flipped; ++i) {
    // The creator text of the header block is a byte sequence no other part carries.
    if (memcmp(&spoiled[i], "Briv", 4) == 0) {
      spoiled[i] ^= 0x20;
      flipped = true;
    }
  }
  ASSERT_TRUE(flipped);
  WriteAll(digest, spoiled);
  WriteAll(cut, std::vector<uint8_t>(bytes.begin(), bytes.end() - 40));
  const std::string rateZero = Fixture("rate0.sgm", 0);

  const struct { std::string path; bool atLoad; int status; } cases[] = {
      {digest, true, SGP_CORRUPTED},
      {TempFilm("missing.sgm"), true, SGP_OPEN_ERROR},
      {rateZero, true, SGP_INVALID_FORMAT},
      {cut, false, SGP_CORRUPTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    delete m_engine;
    m_recorder.log.clear();
    Use(new SGP_Player());
    m_engine->LoadFile(c.path.c_str());
    if (c.atLoad) {
      ASSERT_TRUE(m_recorder.Last(SGPM_ERROR));
      EXPECT_EQ(c.status, m_recorder.Last(SGPM_ERROR)->lParam);
      EXPECT_FALSE(m_engine->IsFilmOpen());
      m_recorder.log.clear();
      m_engine->CmdOpen(1);
      m_engine->CmdSeek(3);
      m_engine->CmdResume();
    } else {
      ASSERT_EQ(0u, m_recorder.Count(SGPM_ERROR));
      m_engine->CmdOpen(0);
    }
    ASSERT_TRUE(PumpUntilMessage(SGPM_ERROR));
    EXPECT_EQ(c.status, m_recorder.Last(SGPM_ERROR)->lParam);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(0u, m_recorder.Count(SGPM_SEEKBEGIN));
    EXPECT_FALSE(m_engine->IsFilmOpen());
  }
}

// Films whose frame numbers start late, jump or repeat, written and read back through the movie
// library: plain play shows one frame per tick in the file's order, and a step to any number from
// 1 to the last, whether a marker carries it or not, reports that frame, shows what playing shows
// when it first reports that frame or a later one, and goes on from there.
TEST_F(FilmTest, StepsInIrregularFilmsLandWherePlayingWould) {
  const struct { const char* name; std::vector<int> markers; std::vector<size_t> keys; } films[] = {
      {"regular", {1, 2, 3, 4, 5, 6}, {3}},
      {"first frame 5", {5, 6, 7, 8, 9}, {2}},
      {"gaps", {1, 2, 10, 11, 40}, {2}},
      {"equal numbers", {1, 2, 2, 3, 3, 3, 4}, {2, 4}},
  };
  for (const auto& f : films) {
    SCOPED_TRACE(f.name);
    std::unique_ptr<ScriptedFilm> film(MarkerFilm(f.markers, 50, f.keys));
    const std::string path = TempFilm((std::string(f.name) + ".sgm").c_str());
    m_paths.push_back(path);
    ASSERT_TRUE(WriteFixture(path, *film, 50));
    delete m_engine;
    m_recorder.log.clear();
    Use(new SGP_Player());
    m_engine->LoadFile(path.c_str());
    ASSERT_EQ(0u, m_recorder.Count(SGPM_ERROR));
    const std::vector<int> ticks = TickFrames(f.markers);
    m_recorder.log.clear();
    m_engine->CmdOpen(0);
    ASSERT_TRUE(PumpUntilMessage(SGPM_END));
    EXPECT_EQ(ticks, m_recorder.Positions());
    EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));

    std::vector<int> targets;
    for (int n = 1; n <= f.markers.back(); ++n) targets.push_back(n);
    for (int n : targets) {
      SCOPED_TRACE("step to " + std::to_string(n));
      size_t t = 0;
      while (ticks[t] < n) ++t;
      m_recorder.log.clear();
      m_engine->CmdOpen(1);
      m_engine->CmdStepBackTo(n);
      // The step's position is posted; the ticks after a resume are sent.
      auto first = [&](bool sent) -> const Record* {
        for (const Record& r : m_recorder.log)
          if (r.message == SGPM_POSITION && r.sent == sent) return &r;
        return nullptr;
      };
      ASSERT_TRUE(PumpUntil([&] { return first(false) != nullptr; }));
      const bool ends = t + 1 == ticks.size();
      if (ends) {
        ASSERT_TRUE(PumpUntilMessage(SGPM_END));
      } else {
        ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED));
      }
      EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
      // The frame sought, which shows the picture of the last marker at or before it; or the
      // film's last frame when the step read to the end.
      EXPECT_EQ(ends ? ticks[t] : n, first(false)->frame);
      if (t > 0) {
        EXPECT_EQ(MarkerModel(t - 1, f.keys), m_recorder.Picture());
      }
      if (!ends) {
        m_engine->CmdResume();
        ASSERT_TRUE(PumpUntil([&] { return first(true) != nullptr; }));
        EXPECT_EQ(ticks[t + 1], first(true)->frame);
        EXPECT_EQ(MarkerModel(t, f.keys), first(true)->picture);
      }
      // Served once the stop's position has followed its clear (ticks may come before it).
      const size_t mark = m_recorder.log.size();
      m_engine->CmdStop();
      ASSERT_TRUE(PumpUntil([&] {
        bool cleared = false;
        for (size_t i = mark; i < m_recorder.log.size(); ++i) {
          cleared |= m_recorder.log[i].message == SGPM_CLEAR;
          if (cleared && m_recorder.log[i].message == SGPM_POSITION) return true;
        }
        return false;
      }));
    }
  }
}

}  // namespace
