// The main dialog's platform-free rules: what each view enables, the movie window's title and
// the lamp for each mode, the speed labels, where the button row goes, what the buttons ask of
// the engine, and the title name of a path. The Win32 dialog applies them; every target tests
// them.
#pragma once

#include <string>

// The dialog's mode, one per process.
enum DialogMode : int {
  kModeIdle = 0,  // no film, loaded, or stopped
  kModePlaying = 1,
  kModePaused = 2,
  kModeSeeking = 3,
  kModeError = 4,
};

// A control in a view: left as it is, disabled or enabled.
enum Switch : signed char { kLeave = -1, kOff = 0, kOn = 1 };

struct ViewControls {
  bool apply;  // false: the view changes only the lamp (paused while already paused)
  int mode;
  Switch play, next, previous, stop, pause, position, open, about, info, unused40003;
  bool initialTexts;  // current time "000:00:00:0", frame "-"
};

// The view's effect, with the position slider at p of n frames and the mode before it.
ViewControls ViewFor(int view, int p, int n, int modeBefore);

// The view to show when no film is loaded: the views that offer Play, Next, Previous and the
// position slider (loaded, stopped, paused) become the initial one.
int ViewWithFilm(int view, bool filmLoaded);

// Movie window title by mode; name is the loaded film's file name and extension.
std::string TitleFor(int mode, const char* name);

// Status lamp style by mode.
unsigned LampStyleFor(int mode);

// "25 %" .. "400 %" for speed slider positions 0..6; for any other position the text it gave
// last ("??" before the first call).
const char* SpeedLabel(int position);

// The file name and extension of a path, the part after the last '\' or '/' (and a drive's
// ':'); false when it is longer than 260 characters, which keeps the old title name.
bool TitleNameOf(const char* path, std::string* name);

// Left edges of the six picture buttons (Previous, Play, Next, Pause, Stop, Mute) around the
// client area's middle.
void ButtonRowLefts(int clientWidth, int lefts[6]);

// "%03d:%02d:%02d:%1d".
std::string TimeText(int hours, int minutes, int seconds, int tenths);

// Whether a position report reaches the command line's end frame: it names the end, or it
// passes it coming from before it, since frame numbers may skip (a capture that fell behind
// folds frames away) and a skipped end is never named. Frame 0 is no frame, only the report of a
// stop.
bool ReachesEndFrame(int end, int previousFrame, int frame);

// The engine as the buttons use it.
class DialogEngine {
public:
  virtual ~DialogEngine() = default;
  virtual bool CmdOpen(int mode) = 0;
  virtual bool CmdStepTo(int frame) = 0;
  virtual bool CmdStepBackTo(int frame) = 0;
  virtual bool CmdSeek(int frame) = 0;
  virtual bool CmdPause() = 0;
  virtual bool CmdResume() = 0;
  virtual bool CmdStop() = 0;
  // Whether the film is open is the engine thread's to know: the dialog never checks it and
  // then acts, since the film may end between the two.
  virtual bool CmdOpenUnlessOpen() = 0;
  virtual int FrameCount() = 0;
};

// What a button press does besides its engine calls.
struct ButtonOutcome {
  int postView;          // view to post to the dialog first, or -1
  bool showMovie;        // show the movie window afterwards
  bool clearDragged;     // the slider position has been used
  bool endOptions;       // the command line's options stop being in force
};

// p: the position slider; dragged: the user moved it since the last Play, Next or Previous.
ButtonOutcome PressPlay(DialogEngine& engine, int mode, int p, bool dragged);
ButtonOutcome PressNext(DialogEngine& engine, int mode, int p, bool dragged);
ButtonOutcome PressPrevious(DialogEngine& engine, int mode, int p, bool dragged);
// Pause acts only while a film plays (or seeks on its way to playing); in any other mode it
// would show a paused view that the engine is not in.
ButtonOutcome PressPause(DialogEngine& engine, int mode);
ButtonOutcome PressStop(DialogEngine& engine);
