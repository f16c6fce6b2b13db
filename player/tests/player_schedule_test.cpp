// The engine's schedule and transport against a reference worked out here: which frame each tick
// shows, the time it names and the interval armed for the next one, at every speed, with pauses,
// seeks, steps and speed changes in the middle of play; and what every command does in every
// state. Actions are taken inside the engine's position message, while it waits for the answer,
// so they land at a known frame and nothing depends on how fast the machine is.
#include "engine_test_support.h"

#include <string>

namespace {

using namespace enginetest;

// ---- the reference ----

// Milliseconds per frame: 25 % .. 100 % stretch the base interval 4, 3, 2 and 1 times, 200 % to
// 400 % divide it by 2, 3 and 4; never below 1 ms.
int WantInterval(int rate, int speed) {
  static const int times[] = {4, 3, 2, 1};
  const int base = 1000 / rate;
  int ms = base;
  if (speed >= 0 && speed <= 3) ms = base * times[speed];
  if (speed >= 4 && speed <= 6) ms = base / (speed - 2);
  return ms < 1 ? 1 : ms;
}

// The time of the last complete frame: frame 1 is at 0, each further frame 1 / rate later.
void WantClock(int rate, int frame, int clock[4]) {
  const long long tenthsIn = frame > 0 ? (frame - 1) * 10LL / rate : 0;
  const long long seconds = tenthsIn / 10;
  clock[0] = static_cast<int>(seconds / 3600);
  clock[1] = static_cast<int>(seconds % 3600 / 60);
  clock[2] = static_cast<int>(seconds % 60);
  clock[3] = static_cast<int>(tenthsIn % 10);
}

struct Tick {
  int frame;
  int interval;
  bool operator==(const Tick& o) const { return frame == o.frame && interval == o.interval; }
};

std::string Show(const std::vector<Tick>& ticks) {
  std::string s;
  for (const Tick& t : ticks) s += std::to_string(t.frame) + "/" + std::to_string(t.interval) + " ";
  return s;
}

class ScheduleTest : public EngineTest {
protected:
  // A fresh engine on the film; the last case's hook and engine are gone first.
  void Restart(ScriptedFilm* film) {
    m_recorder.onPosition = nullptr;
    m_recorder.engine = nullptr;
    delete m_engine;
    m_engine = nullptr;
    m_recorder.log.clear();
    Make(film);
  }
  // A stop has been served once its position follows its clear and the film is closed.
  bool PumpUntilStopped(size_t from) {
    return PumpUntil([&] {
      bool cleared = false;
      for (size_t i = from; i < m_recorder.log.size(); ++i) {
        cleared |= m_recorder.log[i].message == SGPM_CLEAR;
        if (cleared && m_recorder.log[i].message == SGPM_POSITION) return !m_engine->IsFilmOpen();
      }
      return false;
    });
  }

  // The ticks seen so far: frame and the interval armed after it; and every shown time checked.
  std::vector<Tick> Ticks(int rate) {
    std::vector<Tick> ticks;
    for (const Record& r : m_recorder.log) {
      if (r.message != SGPM_POSITION || !r.sent) continue;
      ticks.push_back(Tick{r.frame, r.interval});
      int want[4];
      WantClock(rate, r.frame, want);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(want[i], r.clock[i]) << "frame " << r.frame << " part " << i;
    }
    return ticks;
  }
};

// Plain play over films with regular, late-starting, gapped and repeated frame numbers, at every
// speed: every frame in turn, each followed by the interval of the speed.
TEST_F(ScheduleTest, EverySpeedShowsEveryTickInTurnWithItsInterval) {
  const int rate = 50;
  const struct { const char* name; std::vector<int> markers; } films[] = {
      {"regular", {1, 2, 3, 4, 5}},
      {"first frame 5", {5, 6, 7, 8}},
      {"gaps", {1, 2, 10, 11, 40}},
      {"equal numbers", {1, 2, 2, 3, 3, 3, 4}},
  };
  for (const auto& f : films) {
    for (int speed = 0; speed <= 6; ++speed) {
      SCOPED_TRACE(std::string(f.name) + " speed " + std::to_string(speed));
      Restart(MarkerFilm(f.markers, rate));
      m_engine->SetSpeed(speed);
      m_engine->LoadFile("fixture.sgm");
      m_recorder.log.clear();
      ASSERT_TRUE(m_engine->CmdOpen(0));
      ASSERT_TRUE(PumpUntilMessage(SGPM_END));
      std::vector<Tick> want;
      for (int frame : TickFrames(f.markers)) want.push_back(Tick{frame, WantInterval(rate, speed)});
      const std::vector<Tick> seen = Ticks(rate);
      EXPECT_EQ(want, seen) << "want " << Show(want) << "\nseen " << Show(seen);
      EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
      EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
    }
  }
}

// Actions in the middle of play on the fixture film (frames 1..7, key frames 1 and 4). The
// reference: a pause and resume go on with the next frame; a seek to n while playing or paused
// goes on with n + 1; a step while playing is ignored, while paused it shows n; a new speed
// takes effect with the interval armed after the next tick.
TEST_F(ScheduleTest, PauseSeekStepAndSpeedChangesKeepTheSchedule) {
  enum What { Speed, Seek, Step, PauseResume, PausedSeek, PausedStep, PausedSpeed };
  const int rate = 50;
  const struct {
    const char* name;
    What what;
    int at;     // the tick's frame at which it happens
    int value;  // speed or frame
    std::vector<int> frames;  // frames of the ticks, in order
    std::vector<int> speeds;  // the speed in force at each tick
  } cases[] = {
      {"speed up", Speed, 2, 6, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 6, 6, 6, 6, 6}},
      {"slow down", Speed, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7}, {4, 1, 1, 1, 1, 1, 1, 1}},
      {"seek ahead", Seek, 1, 5, {0, 1, 6, 7}, {3, 3, 3, 3}},
      {"seek back", Seek, 5, 2, {0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
      {"seek past the middle key frame", Seek, 6, 4, {0, 1, 2, 3, 4, 5, 6, 5, 6, 7},
       {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {"seek to the last frame", Seek, 2, 7, {0, 1, 2}, {3, 3, 3}},
      {"step while playing", Step, 2, 5, {0, 1, 2, 3, 4, 5, 6, 7}, {5, 5, 5, 5, 5, 5, 5, 5}},
      {"pause and resume", PauseResume, 3, 0, {0, 1, 2, 3, 4, 5, 6, 7}, {3, 3, 3, 3, 3, 3, 3, 3}},
      {"pause at the first tick", PauseResume, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7},
       {6, 6, 6, 6, 6, 6, 6, 6}},
      {"paused seek ahead", PausedSeek, 2, 5, {0, 1, 2, 6, 7}, {3, 3, 3, 3, 3}},
      {"paused seek back", PausedSeek, 5, 1, {0, 1, 2, 3, 4, 5, 2, 3, 4, 5, 6, 7},
       {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
      {"paused step", PausedStep, 1, 4, {0, 1, 5, 6, 7}, {4, 4, 4, 4, 4}},
      {"paused step back", PausedStep, 6, 3, {0, 1, 2, 3, 4, 5, 6, 4, 5, 6, 7},
       {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
      {"speed while paused", PausedSpeed, 2, 0, {0, 1, 2, 3, 4, 5, 6, 7}, {5, 5, 5, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFilm* film = MakeFilm();
    film->header.frameRate = rate;
    Restart(film);
    m_engine->SetSpeed(c.speeds.front());
    m_engine->LoadFile("fixture.sgm");
    m_recorder.log.clear();
    bool acted = false;
    m_recorder.onPosition = [&](const Record& r) {
      if (acted || !r.sent || r.frame != c.at) return;
      acted = true;
      switch (c.what) {
        case Speed: m_engine->SetSpeed(c.value); break;
        case Seek: m_engine->CmdSeek(c.value); break;
        case Step: m_engine->CmdStepTo(c.value); break;
        default: m_engine->CmdPause(); break;
      }
    };
    ASSERT_TRUE(m_engine->CmdOpen(0));
    const bool paused = c.what >= PauseResume;
    if (paused) {
      ASSERT_TRUE(PumpUntil([&] { return acted && m_engine->State() == SGP_STATE_PAUSED; }));
      if (c.what == PausedSeek) {
        m_engine->CmdSeek(c.value);
        ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND));
      } else if (c.what == PausedStep) {
        m_engine->CmdStepTo(c.value);
        ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED));
        EXPECT_EQ(c.value, m_recorder.Last(SGPM_POSITION)->frame);
        EXPECT_FALSE(m_recorder.Last(SGPM_POSITION)->sent);
        EXPECT_EQ(Model(c.value), m_recorder.Picture());
      } else if (c.what == PausedSpeed) {
        m_engine->SetSpeed(c.speeds.back());
      }
      EXPECT_EQ(SGP_STATE_PAUSED, m_engine->State());
      m_engine->CmdResume();
    }
    ASSERT_TRUE(PumpUntilMessage(SGPM_END));
    std::vector<Tick> want;
    for (size_t i = 0; i < c.frames.size(); ++i)
      want.push_back(Tick{c.frames[i], WantInterval(rate, c.speeds[i])});
    const std::vector<Tick> seen = Ticks(rate);
    EXPECT_EQ(want, seen) << "want " << Show(want) << "\nseen " << Show(seen);
    // Each tick shows the picture that playing from the start shows at that frame.
    for (const Record& r : m_recorder.log) {
      if (r.message == SGPM_POSITION && r.sent && r.frame > 0) {
        EXPECT_EQ(Model(r.frame), r.picture) << r.frame;
      }
    }
    EXPECT_EQ(0u, m_recorder.Count(SGPM_ERROR));
    EXPECT_EQ(1u, m_recorder.Count(SGPM_END));
    EXPECT_EQ(SGP_STATE_STOPPED, m_engine->State());
    EXPECT_FALSE(m_engine->IsFilmOpen());
  }
}

// Every command in every state a user can reach, against the engine's state table.
TEST_F(ScheduleTest, EveryCommandInEveryState) {
  enum Start { NoFilm, Loaded, Playing, Paused, AtEnd };
  const char* const startNames[] = {"no film", "loaded", "playing", "paused", "at the end"};
  enum Cmd { Play, OpenPaused, StepTo, StepBackTo, Stop, Pause, Resume, Seek };
  const char* const cmdNames[] = {"play",  "open paused", "step to", "step back to",
                                  "stop",  "pause",       "resume",  "seek"};
  struct Want {
    int state;
    int firstFrame;  // the first position after the command; -1 none
    bool seek, paused, clear, end;
    int error;  // status of an SGPM_ERROR; -1 none
    bool open;
  };
  // Frame 5 is the argument of steps and seeks; the playing and paused engine stand at frame 2.
  const Want ignoredStopped = {SGP_STATE_STOPPED, -1, false, false, false, false, -1, false};
  const Want cleared = {SGP_STATE_STOPPED, 0, false, false, true, false, -1, false};
  const Want noFilm = {SGP_STATE_STOPPED, -1, false, false, false, false, SGP_OPEN_ERROR, false};
  const Want playsOn = {SGP_STATE_STOPPED, 3, false, false, false, true, -1, false};
  const Want ignoredPaused = {SGP_STATE_PAUSED, -1, false, false, false, false, -1, true};
  const Want fromStart = {SGP_STATE_STOPPED, 0, false, false, false, true, -1, false};
  const Want opensPaused = {SGP_STATE_PAUSED, -1, false, false, false, false, -1, true};
  const Want stepsToFirst = {SGP_STATE_STOPPED, 1, true, false, false, false, -1, true};
  const Want stepsBackStopped = {SGP_STATE_STOPPED, 5, true, false, false, false, -1, true};
  const Want stepsPaused = {SGP_STATE_PAUSED, 5, true, true, false, false, -1, true};
  const Want seeksOn = {SGP_STATE_STOPPED, 6, true, false, false, true, -1, false};
  const Want seeksPaused = {SGP_STATE_PAUSED, -1, true, false, false, false, -1, true};
  const Want pauses = {SGP_STATE_PAUSED, -1, false, false, false, false, -1, true};
  const Want resumes = playsOn;
  // Rows: commands; columns: start states. A seek without an open film seeks nothing.
  const Want table[8][5] = {
      {noFilm, fromStart, playsOn, ignoredPaused, fromStart},
      {noFilm, opensPaused, playsOn, ignoredPaused, opensPaused},
      {noFilm, stepsToFirst, playsOn, stepsPaused, stepsToFirst},
      {noFilm, stepsBackStopped, playsOn, stepsPaused, stepsBackStopped},
      {cleared, cleared, cleared, cleared, cleared},
      {ignoredStopped, ignoredStopped, pauses, ignoredPaused, ignoredStopped},
      {ignoredStopped, ignoredStopped, playsOn, resumes, ignoredStopped},
      {ignoredStopped, ignoredStopped, seeksOn, seeksPaused, ignoredStopped},
  };
  for (int cmd = Play; cmd <= Seek; ++cmd) {
    for (int start = NoFilm; start <= AtEnd; ++start) {
      SCOPED_TRACE(std::string(cmdNames[cmd]) + " while " + startNames[start]);
      const Want& want = table[cmd][start];
      Restart(MakeFilm());
      auto issue = [&] {
        switch (cmd) {
          case Play: m_engine->CmdOpen(0); break;
          case OpenPaused: m_engine->CmdOpen(1); break;
          case StepTo: m_engine->CmdStepTo(5); break;
          case StepBackTo: m_engine->CmdStepBackTo(5); break;
          case Stop: m_engine->CmdStop(); break;
          case Pause: m_engine->CmdPause(); break;
          case Resume: m_engine->CmdResume(); break;
          default: m_engine->CmdSeek(5); break;
        }
      };
      if (start != NoFilm) m_engine->LoadFile("fixture.sgm");
      size_t from = 0;
      if (start == Playing || start == Paused) {
        bool acted = false;
        m_recorder.onPosition = [&](const Record& r) {
          if (acted || !r.sent || r.frame != 2) return;
          acted = true;
          from = m_recorder.log.size();
          if (start == Playing) issue(); else m_engine->CmdPause();
        };
        m_engine->CmdOpen(0);
        ASSERT_TRUE(PumpUntil([&] { return acted; }));
        m_recorder.onPosition = nullptr;
        if (start == Paused) {
          ASSERT_TRUE(PumpUntilState(SGP_STATE_PAUSED));
          from = m_recorder.log.size();
          issue();
        }
      } else {
        if (start == AtEnd) {
          m_engine->CmdOpen(0);
          ASSERT_TRUE(PumpUntilMessage(SGPM_END));
        }
        from = m_recorder.log.size();
        issue();
      }
      // Wait for what the command does; a command that changes nothing is followed by a stop,
      // which the engine serves after it.
      const size_t ends = m_recorder.Count(SGPM_END);
      if (want.end) {
        ASSERT_TRUE(PumpUntilMessage(SGPM_END, ends + 1));
      } else if (want.error >= 0) {
        ASSERT_TRUE(PumpUntilMessage(SGPM_ERROR));
      } else if (want.paused) {
        ASSERT_TRUE(PumpUntilMessage(SGPM_PAUSED));
      } else if (want.seek && want.firstFrame >= 0) {
        ASSERT_TRUE(PumpUntil([&] {
          for (size_t i = from; i < m_recorder.log.size(); ++i)
            if (m_recorder.log[i].message == SGPM_POSITION) return true;
          return false;
        }));
      } else if (want.seek) {
        ASSERT_TRUE(PumpUntilMessage(SGPM_SEEKEND));
      } else if (want.clear) {
        ASSERT_TRUE(PumpUntilStopped(from));
      } else if (want.state != m_engine->State()) {
        ASSERT_TRUE(PumpUntilState(want.state));
      }
      const int state = m_engine->State();
      const bool open = m_engine->IsFilmOpen();
      size_t upTo = m_recorder.log.size();
      if (!want.end && !want.clear && want.error < 0) {
        const size_t mark = m_recorder.log.size();
        m_engine->CmdStop();
        ASSERT_TRUE(PumpUntilStopped(mark));
        upTo = mark;  // what came before the probe's clear was the command's
        while (m_recorder.log[upTo].message != SGPM_CLEAR) ++upTo;
      }
      int firstFrame = -1;
      bool seek = false, paused = false, clear = false, end = false;
      int error = -1;
      for (size_t i = from; i < upTo; ++i) {
        const Record& r = m_recorder.log[i];
        if (r.message == SGPM_POSITION && firstFrame < 0) firstFrame = r.frame;
        seek |= r.message == SGPM_SEEKBEGIN;
        paused |= r.message == SGPM_PAUSED;
        clear |= r.message == SGPM_CLEAR;
        end |= r.message == SGPM_END;
        if (r.message == SGPM_ERROR) error = static_cast<int>(r.lParam);
      }
      EXPECT_EQ(want.state, state);
      EXPECT_EQ(want.open, open);
      EXPECT_EQ(want.firstFrame, firstFrame);
      EXPECT_EQ(want.seek, seek);
      EXPECT_EQ(want.paused, paused);
      EXPECT_EQ(want.clear, clear);
      EXPECT_EQ(want.end, end);
      EXPECT_EQ(want.error, error);
    }
  }
}

}  // namespace
