#include "main_dialog_logic.h"

#include "player_messages.h"
#include "skin_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the engine calls as text, e.g. "stop open0 seek25 resume".
class RecordingEngine : public DialogEngine {
public:
  // What CmdSeek answers; the other commands report success.
  bool acceptSeek = true;
  // The last frame in the button tests, where Next wraps round to frame 1.
  int frames = 10;
  std::vector<std::string> calls;

  bool CmdOpen(int mode) override { return Add("open" + std::to_string(mode)); }
  bool CmdStepTo(int f) override { return Add("step" + std::to_string(f)); }
  bool CmdStepBackTo(int f) override { return Add("back" + std::to_string(f)); }
  // Logged before the answer, so a refused seek still shows in the text; what the cases look for
  // is that no "resume" follows it.
  bool CmdSeek(int f) override {
    Add("seek" + std::to_string(f));
    return acceptSeek;
  }
  bool CmdPause() override { return Add("pause"); }
  bool CmdResume() override { return Add("resume"); }
  bool CmdStop() override { return Add("stop"); }
  // Logged under its own word, to tell it apart from CmdOpen, whose text carries the mode.
  bool CmdOpenUnlessOpen() override { return Add("reopen"); }
  int FrameCount() override { return frames; }

  // Joins the calls with single spaces; no calls give an empty string, which the Pause test relies
  // on.
  std::string Calls() const {
    std::string s;
    for (const std::string& c : calls) s += (s.empty() ? "" : " ") + c;
    return s;
  }

private:
  bool Add(const std::string& c) {
    calls.push_back(c);
    return true;
  }
};

TEST(MainDialogButtons, EngineCallsByModePositionAndDrag) {
  enum Button { Play, Next, Previous };
  // Each row gives the button, the mode and position p before the press, whether the slider was
  // dragged to p, and the engine's answer to a seek. A postView of -1 means no view change is
  // asked for. Undragged, Next from 4 goes to 5; dragged to 8, it shows 8 itself. Previous steps
  // back only from a pause: from idle the film has just been reopened, so it is reached by a
  // forward step.
  const struct {
    Button button;
    int mode, p;
    bool dragged, acceptSeek;
    const char* calls;
    int postView;
  } cases[] = {
      // Paused: resume, or seek to the dragged position first. The film may have ended under
      // the paused view: the engine opens it again first unless it is open.
      {Play, kModePaused, 4, false, true, "reopen resume", SGPS_PLAYING},
      {Play, kModePaused, 25, true, true, "reopen seek25 resume", SGPS_PLAYING},
      {Play, kModePaused, 25, true, false, "reopen seek25", SGPS_PLAYING},
      // Otherwise from the start, or from the dragged position by way of a paused open.
      {Play, kModeIdle, 7, false, true, "stop open0", SGPS_PLAYING},
      {Play, kModeIdle, 7, true, true, "reopen seek7 resume", SGPS_PLAYING},
      {Play, kModeIdle, 7, true, false, "reopen seek7", SGPS_PLAYING},
      // Next while paused: the next frame, the dragged one itself, or round to the first.
      {Next, kModePaused, 4, false, true, "reopen step5", -1},
      {Next, kModePaused, 10, false, true, "reopen step1", -1},
      {Next, kModePaused, 8, true, true, "reopen step8", -1},
      // Stopped after the end: open paused and show frame 1.
      {Next, kModeIdle, 10, false, true, "stop open1 step1", SGPS_PLAYING},
      {Next, kModeIdle, 6, true, true, "reopen step6", SGPS_PLAYING},
      // Previous while paused never goes below frame 1.
      {Previous, kModePaused, 5, false, true, "reopen back4", -1},
      {Previous, kModePaused, 1, false, true, "reopen back1", -1},
      {Previous, kModePaused, 8, true, true, "reopen back8", -1},
      {Previous, kModeIdle, 5, false, true, "stop reopen step4", SGPS_PLAYING},
      {Previous, kModeIdle, 1, false, true, "stop reopen step1", SGPS_PLAYING},
      {Previous, kModeIdle, 3, true, true, "reopen step3", SGPS_PLAYING},
  };
  for (const auto& c : cases) {
    // A fresh engine for each row, so that the log holds this press alone.
    RecordingEngine e;
    e.acceptSeek = c.acceptSeek;
    ButtonOutcome o = c.button == Play       ? PressPlay(e, c.mode, c.p, c.dragged)
                      : c.button == Next     ? PressNext(e, c.mode, c.p, c.dragged)
                                             : PressPrevious(e, c.mode, c.p, c.dragged);
    SCOPED_TRACE(testing::Message() << "button " << c.button << " mode " << c.mode << " p "
                                    << c.p << " dragged " << c.dragged);
    EXPECT_EQ(c.calls, e.Calls());
    EXPECT_EQ(c.postView, o.postView);
    // These hold for every row, even where the engine refuses the seek.
    EXPECT_TRUE(o.showMovie);
    EXPECT_TRUE(o.clearDragged);
    EXPECT_FALSE(o.endOptions);
  }
}

TEST(MainDialogButtons, PauseAndStopEndTheCommandLineOptions) {
  RecordingEngine e;
  ButtonOutcome o = PressPause(e, kModePlaying);
  EXPECT_EQ("pause", e.Calls());
  EXPECT_EQ(SGPS_PAUSED, o.postView);
  EXPECT_TRUE(o.endOptions);

  // Stopped (the movie window closed after the end), paused or in error: nothing happens.
  for (int mode : {kModeIdle, kModePaused, kModeError}) {
    RecordingEngine idle;
    o = PressPause(idle, mode);
    EXPECT_EQ("", idle.Calls()) << mode;
    EXPECT_EQ(-1, o.postView) << mode;
    EXPECT_FALSE(o.endOptions) << mode;
  }
  // A seek under way can be paused just like normal play.
  RecordingEngine seeking;
  EXPECT_EQ(SGPS_PAUSED, PressPause(seeking, kModeSeeking).postView);
  EXPECT_EQ("pause", seeking.Calls());

  RecordingEngine s;
  o = PressStop(s);
  EXPECT_EQ("stop", s.Calls());
  EXPECT_EQ(SGPS_LOADED, o.postView);
  EXPECT_TRUE(o.endOptions);
}

TEST(MainDialogViews, ModesAndTheButtonsThatDependOnThePosition) {
  // The arguments are the view, the current frame, the frame count and the mode held before. The
  // initial view leads to idle even out of the error mode.
  ViewControls v = ViewFor(SGPS_INITIAL, 0, 0, kModeError);
  EXPECT_EQ(kModeIdle, v.mode);
  EXPECT_EQ(kOff, v.play);
  EXPECT_EQ(kOn, v.open);
  EXPECT_EQ(kOff, v.unused40003);
  EXPECT_TRUE(v.initialTexts);

  EXPECT_EQ(kOff, ViewFor(SGPS_LOADED, 1, 1, kModeIdle).next);  // a film of one frame
  EXPECT_EQ(kOn, ViewFor(SGPS_LOADED, 1, 2, kModeIdle).next);
  EXPECT_EQ(kLeave, ViewFor(SGPS_LOADED, 1, 2, kModeIdle).info);

  v = ViewFor(SGPS_SEEKING, 3, 9, kModePaused);
  EXPECT_EQ(kModeSeeking, v.mode);
  EXPECT_EQ(kOff, v.open);
  EXPECT_EQ(kOff, v.about);

  // The end of a seek must give the same controls as playing.
  for (int view : {SGPS_SEEKDONE, SGPS_PLAYING}) {
    v = ViewFor(view, 3, 9, kModeIdle);
    EXPECT_EQ(kModePlaying, v.mode);
    EXPECT_EQ(kOn, v.stop);
    EXPECT_EQ(kOn, v.pause);
    EXPECT_EQ(kOff, v.position);
    EXPECT_EQ(kOff, v.open);  // no file is loaded while the engine plays
  }

  // Stopped on the last frame, 9 of 9, there is no next one; stopped at 4 of 9 there is.
  v = ViewFor(SGPS_STOPPED, 9, 9, kModePlaying);
  EXPECT_EQ(kModeIdle, v.mode);
  EXPECT_EQ(kOff, v.next);
  EXPECT_EQ(kOn, v.previous);
  EXPECT_EQ(kOn, ViewFor(SGPS_STOPPED, 4, 9, kModePlaying).next);

  v = ViewFor(SGPS_ERROR, 4, 9, kModePlaying);
  EXPECT_EQ(kModeError, v.mode);
  EXPECT_EQ(kOff, v.play);
  EXPECT_EQ(kOn, v.open);

  v = ViewFor(SGPS_PAUSED, 1, 9, kModePlaying);
  EXPECT_TRUE(v.apply);
  EXPECT_EQ(kModePaused, v.mode);
  EXPECT_EQ(kOff, v.previous);  // at frame 1
  EXPECT_EQ(kOn, v.next);
  EXPECT_EQ(kLeave, v.stop);
  EXPECT_EQ(kOff, ViewFor(SGPS_PAUSED, 9, 9, kModePlaying).next);
  // The mode held before decides: entering the pause from playing applies the view, while a
  // repeated pause does not. An unknown view such as 99 is not applied either.
  EXPECT_FALSE(ViewFor(SGPS_PAUSED, 1, 9, kModePaused).apply);  // only the lamp
  EXPECT_FALSE(ViewFor(99, 1, 9, kModePaused).apply);
}

// Without a film the views that would offer Play fall back to the initial one.
TEST(MainDialogViews, WithoutAFilmNothingOffersPlay) {
  for (int view : {SGPS_LOADED, SGPS_STOPPED, SGPS_PAUSED}) {
    EXPECT_EQ(SGPS_INITIAL, ViewWithFilm(view, false)) << view;
    EXPECT_EQ(view, ViewWithFilm(view, true)) << view;
  }
  // These views stay as they are even without a film.
  for (int view : {SGPS_INITIAL, SGPS_SEEKING, SGPS_PLAYING, SGPS_ERROR})
    EXPECT_EQ(view, ViewWithFilm(view, false)) << view;
}

TEST(MainDialogTexts, TitlesLampsSpeedsAndTimes) {
  // The file name appears only while playing, paused or seeking; the idle and error titles leave
  // it out.
  EXPECT_EQ("Brivola Player", TitleFor(kModeIdle, "a.sgm"));
  EXPECT_EQ("Brivola Player (play movie) [a.sgm]", TitleFor(kModePlaying, "a.sgm"));
  EXPECT_EQ("Brivola Player (paused) [a.sgm]", TitleFor(kModePaused, "a.sgm"));
  EXPECT_EQ("Brivola Player (seek) [a.sgm]", TitleFor(kModeSeeking, "a.sgm"));
  EXPECT_EQ("Brivola Player Error", TitleFor(kModeError, "a.sgm"));

  EXPECT_EQ(SKST_IMAGE0, LampStyleFor(kModeIdle));
  EXPECT_EQ(SKST_IMAGE0, LampStyleFor(kModePaused));
  EXPECT_EQ(SKST_IMAGE0, LampStyleFor(kModeSeeking));
  EXPECT_EQ(132u, LampStyleFor(kModePlaying));
  EXPECT_EQ(136u, LampStyleFor(kModeError));

  // The order of these calls matters, because SpeedLabel remembers the last valid index. This one
  // must run before any valid index has been given. After the loop ends on 6, index -1 repeats
  // "400 %"; once 0 has been given, 7 repeats "25 %".
  EXPECT_STREQ("??", SpeedLabel(7));  // nothing given yet
  const char* const want[] = {"25 %", "33 %", "50 %", "100 %", "200 %", "300 %", "400 %"};
  for (int i = 0; i <= 6; ++i) EXPECT_STREQ(want[i], SpeedLabel(i));
  EXPECT_STREQ("400 %", SpeedLabel(-1));
  EXPECT_STREQ("25 %", SpeedLabel(0));
  EXPECT_STREQ("25 %", SpeedLabel(7));

  // The position slider dragged to frame 25 shows its time at 5 frames per second.
  SGP_TimeInfo t;
  // Frame 1 is time zero, so frame 25 lies 24 / 5 = 4.8 seconds in.
  t.rate = 5;
  t.frame = 25;
  t.UpdatePosition();
  EXPECT_EQ("000:00:04:8", TimeText(t.hours, t.minutes, t.seconds, t.tenths));
  EXPECT_EQ("123:59:59:9", TimeText(123, 59, 59, 9));
}

TEST(MainDialogTexts, TitleNameIsTheFileNameOfThePath) {
  // Each success overwrites the name. A backslash, a slash or a drive colon ends the directory
  // part, and a path with none of them is taken whole.
  std::string name = "old";
  EXPECT_TRUE(TitleNameOf("C:\\films\\demo.sgm", &name));
  EXPECT_EQ("demo.sgm", name);
  EXPECT_TRUE(TitleNameOf("/tmp/x/y.sgm", &name));
  EXPECT_EQ("y.sgm", name);
  EXPECT_TRUE(TitleNameOf("D:clip.sgm", &name));
  EXPECT_EQ("clip.sgm", name);
  EXPECT_TRUE(TitleNameOf("plain", &name));
  EXPECT_EQ("plain", name);
  // The limit of 260 characters applies to the file name, not the path: this path has 263 and
  // passes, while a name of 261 fails.
  const std::string longest(260, 'n');
  EXPECT_TRUE(TitleNameOf(("C:\\" + longest).c_str(), &name));
  EXPECT_EQ(longest, name);
  // A failure, for a null path too, must leave the earlier name in place.
  name = "kept";
  EXPECT_FALSE(TitleNameOf(("C:\\" + longest + "x").c_str(), &name));
  EXPECT_FALSE(TitleNameOf(nullptr, &name));
  EXPECT_EQ("kept", name);
}

TEST(MainDialogEndFrame, ReachedWhenNamedOrPassedFromBefore) {
  struct Case {
    int end, previous, frame;
    bool reached;
  } cases[] = {
      {10, 9, 10, true},    // named, as play reaches it
      {10, 12, 10, true},   // named by a step back
      {10, 0, 10, true},    // a seek from the stopped view
      {8, 6, 9, true},      // skipped: the first frame after it
      {3, 0, 4, true},      // before a film's first frame
      {10, 10, 11, false},  // already reached
      {10, 11, 12, false},
      {10, 12, 9, false},
      {10, 0, 0, false},    // the report of a stop
      {0, 0, 1, false},     // no frame 0 or below to reach
      {0, 0, 0, false},
      {-1, 0, 1, false},
      {13, 11, 12, false},  // beyond the film
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.reached, ReachesEndFrame(c.end, c.previous, c.frame))
        << c.end << " " << c.previous << " -> " << c.frame;
  }
}

TEST(MainDialogLayout, ButtonRowAroundTheMiddle) {
  int lefts[6];
  ButtonRowLefts(398, lefts);
  // The middle of 398 is 199, where the fourth button starts. The lefts are 56 apart, so the first
  // is 199 - 3 * 56 = 31 and the last 199 + 2 * 56 = 311.
  const int want[6] = {31, 87, 143, 199, 255, 311};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(want[i], lefts[i]) << i;
}

}  // namespace
