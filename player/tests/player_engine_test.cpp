// The playback engine against scripted films, reporting to a window that records its messages.
#include "engine_test_support.h"

#include "engine_calls.h"
#include "main_dialog_logic.h"
#include "played_sound.h"

#include <thread>

namespace {

using namespace enginetest;

TEST_F(EngineTest, LoadingReportsTheFilmAndClosesItAgain) {
  Make(MakeFilm());
  m_engine->LoadFile("fixture.sgm");
  ASSERT_EQ(3u, m_recorder.log.size());
  EXPECT_EQ(SGPM_SOUND, m_recorder.log[0].message);
  EXPECT_EQ(0u, m_recorder.log[0].wParam);
  EXPECT_EQ(SGPM_INFO, m_recorder.log[1].message);
  EXPECT_EQ(kFrames, m_recorder.log[1].frameCount);
  EXPECT_EQ(SGPM_POSITION, m_recorder.log[2].message);
  EXPECT_EQ(0, m_recorder.log[2].frame);
  EXPECT_EQ(kFrames, m_engine->FrameCount());
  EXPECT_FALSE(m_engine->IsFilmOpen());
  EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
}

// One frame per tick: the first tick reads only marker 1, the end block completes the last frame.
TEST_F(EngineTest, PlaysEveryFrameInTurnToTheEnd) {
  Make(MakeFilm());
  m_engine->LoadFile("fixture.sgm");
  m_recorder.log.clear();
  ASSERT_TRUE(m_engine->CmdOpen(0));
  ASSERT_TRUE(PumpUntilMessage(SGPM_END));
  EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
  EXPECT_EQ(10, m_engine->FrameInterval());

  const std::vector<int> want = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(want, m_recorder.Positions());
  for (const auto& r : m_recorder.log) {
    if (r.message == SGPM_POSITION) {
      EXPECT_EQ(Model(r.frame), r.picture) << "frame " << r.frame;
    }
  }
  EXPECT_EQ(SGPM_END, m_recorder.log.back().message);
  EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
  EXPECT_FALSE(m_engine->IsFilmOpen());

  ASSERT_EQ(1u, m_recorder.Count(SGPM_CURSORSHAPE));  // the two-byte shape is not handed on
  EXPECT_EQ(5, m_recorder.Last(SGPM_CURSORSHAPE)->shape);
  EXPECT_EQ(2u, m_recorder.Count(SGPM_CURSORPOS));
  EXPECT_EQ(4, m_recorder.Last(SGPM_CURSORPOS)->x);
  const Record* geometry = m_recorder.Last(SGPM_GEOMETRY);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(1u, geometry->wParam);
  EXPECT_EQ(kWidth, geometry->rect.right);
}

TEST_F(EngineTest, CommandsFollowTheStateTable) {
  Make(MakeFilm());
  m_engine->LoadFile("fixture.sgm");
  m_recorder.log.clear();

  // Stopped: pause and resume change nothing.
  m_engine->CmdPause();
  m_engine->CmdResume();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
  EXPECT_EQ(0u, m_recorder.Count(SGPM_DRAWRECT));

  // Open paused: nothing is read yet.
  m_recorder.log.clear();
  m_engine->CmdOpen(1);
  ASSERT_TRUE(PumpUntilMessage(SGPM_GEOMETRY));
  ASSERT_TRUE(PumpUntilState(SGP_STATE_PAUSED));
  EXPECT_EQ(0u, m_recorder.Count(SGPM_DRAWRECT));

  // Paused: a step seeks (the picture stays), reports the position and that the engine is paused.
  m_engine->CmdStepTo(3);
  ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED));
  ASSERT_TRUE(m_recorder.Last(SGPM_SEEKBEGIN));
  EXPECT_EQ(1u, m_recorder.Last(SGPM_SEEKBEGIN)->wParam);
  EXPECT_EQ(1u, m_recorder.Count(SGPM_SEEKEND));
  EXPECT_EQ(3, m_recorder.Last(SGPM_POSITION)->frame);
  EXPECT_EQ(Model(3), m_recorder.Picture());
  m_engine->CmdStepBackTo(2);
  ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED, 2));
  EXPECT_EQ(2, m_recorder.Last(SGPM_POSITION)->frame);
  EXPECT_EQ(Model(2), m_recorder.Picture());

  // A step beyond the film seeks nothing but still reports.
  const size_t seeks = m_recorder.Count(SGPM_SEEKBEGIN);
  m_engine->CmdStepTo(kFrames + 3);
  ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED, 3));
  EXPECT_EQ(seeks, m_recorder.Count(SGPM_SEEKBEGIN));

  // Resume plays, pause pauses, stop clears and closes.
  m_engine->CmdResume();
  ASSERT_TRUE(PumpUntilState(SGP_STATE_PLAYING));
  m_engine->CmdPause();
  ASSERT_TRUE(PumpUntilState(SGP_STATE_PAUSED));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
  EXPECT_EQ(0, m_recorder.Last(SGPM_POSITION)->frame);
  EXPECT_FALSE(m_engine->IsFilmOpen());

  // Stopped: a step opens the film and goes to frame 1 whatever its argument, and stays stopped,
  // so it does not say "paused"; a step back goes to its argument.
  m_recorder.log.clear();
  m_engine->CmdStepTo(5);
  ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND));
  PumpUntil([&] { return m_recorder.Count(SGPM_POSITION) >= 1; });
  EXPECT_EQ(1, m_recorder.Last(SGPM_POSITION)->frame);
  EXPECT_EQ(0u, m_recorder.Count(SGPM_PAUSED));
  EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
  EXPECT_TRUE(m_engine->IsFilmOpen());
  m_engine->CmdStepBackTo(5);
  ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND, 2));
  PumpUntil([&] { return m_recorder.Count(SGPM_POSITION) >= 2; });
  EXPECT_EQ(5, m_recorder.Last(SGPM_POSITION)->frame);
  EXPECT_EQ(Model(5), m_recorder.Picture());
  EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
}

// The picture after a seek to n is the one that playing from the start shows at n.
TEST_F(EngineTest, SeekingRebuildsThePictureOfPlaying) {
  Make(MakeFilm());
  m_engine->LoadFile("fixture.sgm");
  for (int n : {1, 2, 5, 3, kFrames}) {
    m_recorder.log.clear();
    m_engine->CmdOpen(1);
    m_engine->CmdSeek(n);
    ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND)) << n;
    EXPECT_EQ(0u, m_recorder.Last(SGPM_SEEKBEGIN)->wParam);
    EXPECT_EQ(Model(n), m_recorder.Picture()) << "frame " << n;
    if (n == kFrames) {
      // The last frame is completed by the end block: the film ends after the seek has, and
      // the engine stops.
      ASSERT_TRUE(PumpUntilMessage(SGPM_END));
      EXPECT_EQ(1u, m_recorder.Count(SGPM_END));
      EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
    } else {
      EXPECT_EQ(SGP_STATE_PAUSED, m_engine->State());
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR)) << n;  // an error would come after SGPM_SEEKEND
  }

  // A frame beyond the film: its status.
  m_recorder.log.clear();
  m_engine->CmdOpen(1);
  m_engine->CmdSeek(kFrames + 2);
  ASSERT_TRUE(PumpUntilMessage(SGPM_ERROR));
  EXPECT_EQ(SGP_INVALID_FRAME, m_recorder.Last(SGPM_ERROR)->lParam);
  EXPECT_EQ(1u, m_recorder.Count(SGPM_SEEKEND));
}

// A step that reaches the end stops the engine: it must not then say "paused".
TEST_F(EngineTest, StepToTheLastFrameEndsWithoutPaused) {
  Make(MakeFilm());
  m_engine->LoadFile("fixture.sgm");
  m_engine->CmdOpen(1);
  m_engine->CmdStepTo(kFrames);
  ASSERT_TRUE(PumpUntilMessage(SGPM_END));
  PumpUntil([&] { return m_recorder.Count(SGPM_POSITION) >= 2; });
  // The seek ends before the film does: the dialog's stopped view then has the last word.
  std::vector<UINT> order;
  for (const Record& r : m_recorder.log)
    if (r.message == SGPM_SEEKEND || r.message == SGPM_END) order.push_back(r.message);
  EXPECT_EQ((std::vector<UINT>{SGPM_SEEKEND, SGPM_END}), order);
  EXPECT_EQ(0u, m_recorder.Count(SGPM_PAUSED));
  EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
  EXPECT_EQ(kFrames, m_recorder.Last(SGPM_POSITION)->frame);
}

// Pause, then Play, Next or Previous, pressed while the engine reads the film's last block: the
// film ends and closes before the engine gets to the presses. Whether to open it again is decided
// when the engine does get there, so each press still acts on the film.
TEST_F(EngineTest, APressWhileTheFilmEndsActsOnTheFilmOpenedAgain) {
  enum Button { Play, Next, Previous };
  const struct {
    const char* name;
    Button button;
    int p;
    bool dragged;
    int frame;  // the first frame shown after the end
  } cases[] = {
      {"play from a dragged position", Play, 3, true, 4},  // sought to 3, then on
      {"next", Next, 3, false, 4},
      {"previous", Previous, 5, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delete m_engine;
    m_recorder.log.clear();
    brivo::ScopedHandle held(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    brivo::ScopedHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ScriptedFilm* film = MakeFilm();
    film->holdAt = static_cast<int>(film->blocks.size()) - 1;  // the end block
    film->held = held.Get();
    film->release = release.Get();
    Make(film);
    m_engine->LoadFile("fixture.sgm");
    ASSERT_TRUE(m_engine->CmdOpen(0));
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(held.Get(), 0) == WAIT_OBJECT_0; }));

    EngineCalls calls(m_engine);
    PressPause(calls, kModePlaying);
    if (c.button == Play) PressPlay(calls, kModePaused, c.p, c.dragged);
    if (c.button == Next) PressNext(calls, kModePaused, c.p, c.dragged);
    if (c.button == Previous) PressPrevious(calls, kModePaused, c.p, c.dragged);
    const size_t before = m_recorder.log.size();
    SetEvent(release.Get());

    ASSERT_TRUE(PumpUntilMessage(SGPM_END));
    std::vector<int> frames;
    ASSERT_TRUE(PumpUntil([&] {
      frames.clear();
      bool ended = false;
      for (size_t i = before; i < m_recorder.log.size(); ++i) {
        const Record& r = m_recorder.log[i];
        if (r.message == SGPM_END) ended = true;
        if (ended && r.message == SGPM_POSITION && r.frame > 0) frames.push_back(r.frame);
      }
      return !frames.empty();
    })) << "nothing shown after the end";
    EXPECT_EQ(c.frame, frames.front());
    if (c.button == Play) {
      EXPECT_TRUE(PumpUntilMessage(SGPM_END, 2));  // played on to the end again
    } else {
      EXPECT_TRUE(PumpUntilState(SGP_STATE_PAUSED));
    }
    EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
  }
}

// A film loaded while the engine is still reading (just after a Stop was pressed, say) waits for
// the engine: the reader is never used by two threads at once.
TEST_F(EngineTest, LoadingWhileTheEngineReadsWaitsForIt) {
  brivo::ScopedHandle held(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  brivo::ScopedHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  brivo::ScopedHandle touched(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ScriptedFilm* film = MakeFilm();
  film->holdAt = 3;
  film->held = held.Get();
  film->release = release.Get();
  film->touched = touched.Get();
  Make(film);
  ASSERT_TRUE(m_engine->LoadFile("fixture.sgm"));
  ASSERT_TRUE(m_engine->CmdOpen(0));
  ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(held.Get(), 0) == WAIT_OBJECT_0; }));
  // Lets the read go on at once when the reader is touched meanwhile, else after a generous time.
  std::thread reader([&] {
    WaitForSingleObject(touched.Get(), 1000);
    SetEvent(release.Get());
  });
  const bool loaded = m_engine->LoadFile("fixture.sgm");
  reader.join();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(0, film->overlaps.load());
  EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
  EXPECT_FALSE(m_engine->IsFilmOpen());
}

struct ErrorCase {
  const char* name;
  std::function<void(ScriptedFilm*)> spoil;
  bool headerError;  // refused when loading as well as when opening
  int status;
};

TEST_F(EngineTest, ErrorFilmsGiveTheirStatus) {
  const ErrorCase cases[] = {
      {"frame rate 0", [](ScriptedFilm* f) { f->header.frameRate = 0; }, true, SGP_INVALID_FORMAT},
      {"frame rate beyond the time record",
       [](ScriptedFilm* f) { f->header.frameRate = 0x80000000u; }, true, SGP_INVALID_FORMAT},
      {"frame count beyond the time record",
       [](ScriptedFilm* f) { f->header.lastFrame = 0xFFFFFFF0u; }, true, SGP_INVALID_FORMAT},
      {"version 3", [](ScriptedFilm* f) { f->header.version = 3; }, true, SGP_INVALID_VERSION},
      {"bad digest", [](ScriptedFilm* f) { f->headerFails = true; }, true, SGP_CORRUPTED},
      {"missing file", [](ScriptedFilm* f) { f->path = "elsewhere.sgm"; }, true, SGP_OPEN_ERROR},
      {"huge picture", [](ScriptedFilm* f) { f->header.right = 20000; }, true, SGP_INVALID_FORMAT},
      {"unknown block",
       [](ScriptedFilm* f) {
         ScriptedBlock b;
         b.type = 5;
         f->blocks.insert(f->blocks.begin() + 3, b);
       },
       false, SGP_CORRUPTED},
      {"cut mid-block", [](ScriptedFilm* f) { f->cutAt = 4; }, false, SGP_CORRUPTED},
      {"cut after the last marker", [](ScriptedFilm* f) { f->blocks.pop_back(); }, false,
       SGP_CORRUPTED},
      {"rectangle outside the picture",
       [](ScriptedFilm* f) { f->blocks[3] = Picture(2, 1, SGP_Rect{6, 3, 9, 4}, 0); }, false,
       SGP_CORRUPTED},
      {"payload shorter than the rectangle",
       [](ScriptedFilm* f) { f->blocks[3].bytes.resize(2); }, false, SGP_CORRUPTED},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    delete m_engine;
    m_recorder.log.clear();
    ScriptedFilm* film = MakeFilm();
    c.spoil(film);
    Make(film);

    m_engine->LoadFile("fixture.sgm");
    if (c.headerError) {
      ASSERT_TRUE(m_recorder.Last(SGPM_ERROR));
      EXPECT_EQ(c.status, m_recorder.Last(SGPM_ERROR)->lParam);
      EXPECT_FALSE(m_engine->IsFilmOpen());
      m_recorder.log.clear();
    }
    // The dialog queues open-paused, seek and resume together.
    m_engine->CmdOpen(c.headerError ? 1 : 0);
    if (c.headerError) {
      m_engine->CmdSeek(3);
      m_engine->CmdResume();
    }
    ASSERT_TRUE(PumpUntilMessage(SGPM_ERROR));
    EXPECT_EQ(c.status, m_recorder.Last(SGPM_ERROR)->lParam);
    if (c.headerError) {
      ASSERT_TRUE(Settle());
      EXPECT_EQ(1u, m_recorder.Count(SGPM_ERROR));
      EXPECT_EQ(0u, m_recorder.Count(SGPM_SEEKBEGIN));  // no seek without a film
      EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
    } else {
      EXPECT_EQ(SGP_STATE_PLAYING, m_engine->State());  // the window side answers with stop
      ASSERT_TRUE(Settle());
    }
    EXPECT_FALSE(m_engine->IsFilmOpen());
    EXPECT_GE(film->closes.load(), film->opens.load());  // every open was closed again
  }
}

TEST_F(EngineTest, AfterSetClosingNoMessageLeavesTheEngine) {
  ScriptedFilm* film = MakeFilm();
  // A long film, so that it still plays when the flag is set.
  film->blocks.pop_back();
  for (int f = kFrames + 1; f <= 400; ++f) film->blocks.push_back(Marker(f));
  film->blocks.push_back(End());
  film->header.lastFrame = 400;
  Make(film);
  m_engine->LoadFile("fixture.sgm");
  m_engine->CmdOpen(0);
  ASSERT_TRUE(PumpUntilMessage(SGPM_POSITION, 5));
  m_engine->SetClosing();
  PumpFor(50);  // a message sent just before the flag is served
  const size_t seen = m_recorder.log.size();
  m_engine->CmdStop();
  m_engine->CmdOpen(0);
  PumpFor(300);
  EXPECT_EQ(seen, m_recorder.log.size());
  EXPECT_EQ(SGP_STATE_PLAYING, m_engine->State());  // the popped stop was dropped
}

// The window thread deletes the engine without serving its messages first, as a closing window
// does; the engine is inside a message to that thread. The delete still returns, long before a
// message's time limit.
TEST_F(EngineTest, DeletingThePlayingEngineReturnsPromptly) {
  ScriptedFilm* film = MakeFilm();
  film->blocks.pop_back();
  for (int f = kFrames + 1; f <= 400; ++f) film->blocks.push_back(Marker(f));
  film->blocks.push_back(End());
  Make(film);
  m_engine->LoadFile("fixture.sgm");
  m_engine->CmdOpen(0);
  ASSERT_TRUE(PumpUntilMessage(SGPM_POSITION, 3));
  Sleep(100);  // not serving: the engine waits in its next message
  const DWORD start = GetTickCount();
  delete m_engine;
  m_engine = nullptr;
  EXPECT_LT(GetTickCount() - start, SGP_Player::kSendTimeoutMs / 2);
}

TEST_F(EngineTest, CommandsAndSettingsOfTheWindowSide) {
  Make(MakeFilm());
  EXPECT_FALSE(m_engine->SetVolume(-1));
  EXPECT_FALSE(m_engine->SetVolume(256));
  EXPECT_EQ(128, m_engine->Volume());
  EXPECT_TRUE(m_engine->SetVolume(255));
  EXPECT_EQ(255, m_engine->Volume());
  EXPECT_TRUE(m_engine->SetSpeed(0));
  m_engine->LoadFile(nullptr);  // nothing happens
  EXPECT_TRUE(m_recorder.log.empty());
  m_engine->LoadFile("fixture.sgm");
  m_engine->CmdOpen(0);
  ASSERT_TRUE(PumpUntilMessage(SGPM_POSITION, 2));
  EXPECT_EQ(160, m_engine->FrameInterval());  // 40 ms at 25 frames per second, times 4
}

// ---- sound ----

using playedsound::PlayedPath;

std::vector<int16_t> NonSilentSamples(const std::string& path) {
  std::vector<int16_t> out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  int16_t s;
  while (fread(&s, sizeof s, 1, f) == 1) {
    if (s != 0) out.push_back(s);
  }
  fclose(f);
  return out;
}

// A film with one block of 16-bit mono samples per frame; samples are never 0.
ScriptedFilm* MakeSoundFilm(std::vector<int16_t>* all) {
  ScriptedFilm* film = MakeFilm();
  film->header.soundKind = 2;
  film->header.soundMode = 1;
  film->header.soundKHz = 22;
  std::vector<ScriptedBlock> blocks;
  int value = 11;
  for (const ScriptedBlock& b : film->blocks) {
    blocks.push_back(b);
    if (b.type == 2 && b.kind == 2) {
      ScriptedBlock sound;
      sound.type = 11;
      std::vector<int16_t> samples(2205);
      for (auto& s : samples) {
        value = value % 20000 + 3;
        s = static_cast<int16_t>(value);
      }
      all->insert(all->end(), samples.begin(), samples.end());
      sound.bytes.resize(samples.size() * 2);
      memcpy(sound.bytes.data(), samples.data(), sound.bytes.size());
      blocks.push_back(sound);
    }
  }
  film->blocks = blocks;
  return film;
}

TEST_F(EngineTest, SoundBlocksReachTheDeviceInOrderToTheLast) {
  if (getenv("BRIVO_NO_SOUND")) GTEST_SKIP() << "needs the sound device";
  std::vector<int16_t> want;
  Make(MakeSoundFilm(&want));
  m_engine->LoadFile("fixture.sgm");
  EXPECT_EQ(1u, m_recorder.log[0].wParam);  // SGPM_SOUND: the film has sound
  m_engine->CmdOpen(0);
  ASSERT_TRUE(PumpUntilMessage(SGPM_END));
  EXPECT_TRUE(m_engine->HasSound());
  // The last blocks are still playing at the end of the film; they play out.
  ASSERT_TRUE(PumpUntil([&] { return m_engine->SoundIdle(); }));
  delete m_engine;
  m_engine = nullptr;
  EXPECT_EQ(want, NonSilentSamples(PlayedPath()));
}

// Run under the ALSA configuration without a PCM: the film plays to its end, silently.
TEST_F(EngineTest, WithoutASoundDeviceTheFilmPlaysSilently) {
  if (!getenv("BRIVO_NO_SOUND")) GTEST_SKIP() << "runs under the no-device configuration";
  std::vector<int16_t> want;
  Make(MakeSoundFilm(&want));
  m_engine->LoadFile("fixture.sgm");
  m_recorder.log.clear();
  m_engine->CmdOpen(0);
  ASSERT_TRUE(PumpUntilMessage(SGPM_END));
  EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
  EXPECT_TRUE(m_engine->HasSound());
  const std::vector<int> frames = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(frames, m_recorder.Positions());
}

}  // namespace
