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

// What playing a marker film from the start shows once it has reported frame n or a later one:
// the block groups that tick has read (none before the first marker: black, no cursor).
struct Shown {
  std::vector<uint32_t> picture;
  CursorState cursor;
  size_t tick;  // index in TickFrames
};

Shown PlayingShows(const std::vector<int>& markers, const std::vector<size_t>& keys, int n) {
  const std::vector<int> ticks = TickFrames(markers);
  Shown s;
  s.tick = 0;
  while (s.tick + 1 < ticks.size() && ticks[s.tick] < n) ++s.tick;
  if (s.tick == 0) {
    s.picture.assign(kWidth * kHeight, RGB(0, 0, 0));
  } else {
    s.picture = MarkerModel(s.tick - 1, keys);
    s.cursor = MarkerCursor(s.tick - 1);
  }
  return s;
}

class IrregularFilmTest : public FilmTest {
protected:
  // Writes the film (with its cursor samples) and loads it into a fresh engine.
  void Load(const char* name, const std::vector<int>& markers, const std::vector<size_t>& keys) {
    m_markers = markers;
    m_keys = keys;
    m_ticks = TickFrames(markers);
    std::unique_ptr<ScriptedFilm> film(MarkerFilm(markers, 50, keys, true));
    const std::string path = TempFilm((std::string(name) + ".sgm").c_str());
    m_paths.push_back(path);
    ASSERT_TRUE(WriteFixture(path, *film, 50));
    delete m_engine;
    m_recorder.log.clear();
    Use(new SGP_Player());
    m_engine->LoadFile(path.c_str());
    ASSERT_EQ(0u, m_recorder.Count(SGPM_ERROR));
  }
  // "" when the movie window shows what playing shows at frame n, else what differs.
  std::string ShowsAsPlaying(int n) const {
    const Shown want = PlayingShows(m_markers, m_keys, n);
    std::string d;
    if (m_recorder.Picture() != want.picture) d += "the picture differs; ";
    const CursorState c = CursorSeen(m_recorder.log, m_recorder.log.size());
    if (!(c == want.cursor)) {
      d += "the cursor is " + std::to_string(c.x) + "," + std::to_string(c.y) + " shown " +
           std::to_string(c.visible) + " shape " + std::to_string(c.shape) + ", not " +
           std::to_string(want.cursor.x) + "," + std::to_string(want.cursor.y) + " shown " +
           std::to_string(want.cursor.visible) + " shape " + std::to_string(want.cursor.shape);
    }
    return d;
  }
  // The first position after `from`, posted (by a step) or sent (by a tick).
  const Record* FirstPosition(size_t from, bool sent) const {
    for (size_t i = from; i < m_recorder.log.size(); ++i)
      if (m_recorder.log[i].message == SGPM_POSITION && m_recorder.log[i].sent == sent)
        return &m_recorder.log[i];
    return nullptr;
  }
  // Plain play from the start to the end; every tick in turn shows what the model says.
  void PlayThrough() {
    const size_t from = m_recorder.log.size();
    m_engine->CmdOpen(0);
    ASSERT_TRUE(PumpUntilMessage(SGPM_END, m_recorder.Count(SGPM_END) + 1));
    std::vector<int> seen;
    for (size_t i = from; i < m_recorder.log.size(); ++i) {
      const Record& r = m_recorder.log[i];
      if (r.message != SGPM_POSITION || !r.sent) continue;
      const size_t t = seen.size();
      seen.push_back(r.frame);
      if (t == 0 || t >= m_ticks.size()) continue;
      EXPECT_EQ(MarkerModel(t - 1, m_keys), r.picture) << "tick " << t;
      EXPECT_TRUE(CursorSeen(m_recorder.log, i) == MarkerCursor(t - 1)) << "tick " << t;
    }
    EXPECT_EQ(m_ticks, seen);
  }
  // A step as Next or Previous makes it while paused, the film opened again when it has ended:
  // waits for it and checks the frame named and what is shown.
  void ExpectStep(bool back, int n, const std::string& what) {
    SCOPED_TRACE(what);
    const size_t from = m_recorder.log.size();
    const size_t ends = m_recorder.Count(SGPM_END);
    const size_t pauses = m_recorder.Count(SGPM_PAUSED);
    m_engine->CmdOpenUnlessOpen();
    if (back) {
      m_engine->CmdStepBackTo(n);
    } else {
      m_engine->CmdStepTo(n);
    }
    ASSERT_TRUE(PumpUntil([&] { return FirstPosition(from, false) != nullptr; }));
    const Shown want = PlayingShows(m_markers, m_keys, n);
    const bool toTheEnd = want.tick + 1 == m_ticks.size();
    if (toTheEnd) {
      ASSERT_TRUE(PumpUntilMessage(SGPM_END, ends + 1));
    } else {
      ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED, pauses + 1));
    }
    EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
    // The frame sought; or the film's last frame when the step read to the end.
    EXPECT_EQ(toTheEnd ? m_ticks[want.tick] : n, FirstPosition(from, false)->frame);
    EXPECT_EQ("", ShowsAsPlaying(n));
  }
  // Served once the stop's position has followed its clear (ticks may come before it).
  void StopAndSettle() {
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

  std::vector<int> m_markers;
  std::vector<size_t> m_keys;
  std::vector<int> m_ticks;
};

// Films whose frame numbers start late, jump or repeat, written and read back through the movie
// library: plain play shows one frame per tick in the file's order, and a step from a film just
// opened to any number from 1 to the last, whether a marker carries it or not, reports that
// frame, shows the picture and cursor that playing shows when it first reports that frame or a
// later one, and goes on from there.
TEST_F(IrregularFilmTest, StepsLandWherePlayingWould) {
  const struct { const char* name; std::vector<int> markers; std::vector<size_t> keys; } films[] = {
      {"regular", {1, 2, 3, 4, 5, 6}, {3}},
      {"first frame 5", {5, 6, 7, 8, 9}, {2}},
      {"gaps", {1, 2, 10, 11, 40}, {2}},
      {"equal numbers", {1, 2, 2, 3, 3, 3, 4}, {2, 4}},
  };
  for (const auto& f : films) {
    SCOPED_TRACE(f.name);
    Load(f.name, f.markers, f.keys);
    PlayThrough();
    for (int n = 1; n <= f.markers.back(); ++n) {
      const size_t t = PlayingShows(m_markers, m_keys, n).tick;
      m_engine->CmdOpen(1);
      ExpectStep(true, n, "step to " + std::to_string(n) + " in a film just opened");
      if (t + 1 < m_ticks.size()) {
        const size_t from = m_recorder.log.size();
        m_engine->CmdResume();
        ASSERT_TRUE(PumpUntil([&] { return FirstPosition(from, true) != nullptr; }));
        EXPECT_EQ(m_ticks[t + 1], FirstPosition(from, true)->frame) << n;
        EXPECT_EQ(MarkerModel(t, m_keys), FirstPosition(from, true)->picture) << n;
      }
      StopAndSettle();
    }
  }
}

// A film with gaps early (it starts at frame 5), late and on both sides of a key frame, each one
// reached from the states a user leaves the engine in: every number by Next from the frame before
// it and by Previous from the frame after it, by a seek while paused elsewhere and while playing,
// and by a step after the film has ended. Each shows what playing from the start shows there.
TEST_F(IrregularFilmTest, EveryNumberOfAFilmWithGapsShowsWhatPlayingShows) {
  // Key frames after markers 5, 10 (just after a gap) and 13 (just before one).
  Load("gapped", {5, 6, 7, 10, 11, 12, 13, 17, 18, 21}, {3, 6});
  const int last = m_markers.back();
  PlayThrough();

  for (int n = 1; n <= last; ++n) ExpectStep(false, n, "Next to " + std::to_string(n));
  for (int n = last; n >= 1; --n) ExpectStep(true, n, "Previous to " + std::to_string(n));

  // Seeks while paused, each from the frame seven numbers on (round the film).
  for (int n = 1; n <= last; ++n) {
    SCOPED_TRACE("seek to " + std::to_string(n) + " while paused");
    const int from = (n + 6) % last + 1;
    ExpectStep(true, from, "the step before");
    const size_t seeks = m_recorder.Count(SGPM_SEEKEND);
    m_engine->CmdOpenUnlessOpen();
    m_engine->CmdSeek(n);
    ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND, seeks + 1));
    EXPECT_EQ("", ShowsAsPlaying(n));
    ASSERT_TRUE(PumpUntil([&] { return m_engine->State() != SGP_STATE_PLAYING; }));
  }
  StopAndSettle();

  // Seeks while playing: the tick after the seek goes on from the frame sought.
  for (int n : {2, 8, 9, 15, 19, 20}) {
    SCOPED_TRACE("seek to " + std::to_string(n) + " while playing");
    const size_t t = PlayingShows(m_markers, m_keys, n).tick;
    bool acted = false;
    size_t seekEnd = 0;
    m_recorder.onPosition = [&](const Record& r) {
      if (acted || !r.sent || r.frame != 12) return;
      acted = true;
      m_engine->CmdSeek(n);
    };
    const size_t from = m_recorder.log.size();
    const size_t ends = m_recorder.Count(SGPM_END);
    m_engine->CmdOpen(0);
    ASSERT_TRUE(PumpUntilMessage(SGPM_END, ends + 1));
    m_recorder.onPosition = nullptr;
    for (size_t i = from; i < m_recorder.log.size() && !seekEnd; ++i)
      if (m_recorder.log[i].message == SGPM_SEEKEND) seekEnd = i;
    ASSERT_NE(0u, seekEnd);
    const Record* next = FirstPosition(seekEnd, true);
    ASSERT_TRUE(next);
    EXPECT_EQ(m_ticks[t + 1], next->frame);
    EXPECT_EQ(MarkerModel(t, m_keys), next->picture);
    EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
  }

  // After the end, the film closed: a step opens it again.
  for (int n : {3, 9, 16, 20}) {
    ExpectStep(true, n, "after the end, Previous to " + std::to_string(n));
    ExpectStep(false, last, "to the end again");
  }
}
}  // namespace
