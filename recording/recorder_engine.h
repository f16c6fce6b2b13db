// SGR_Recorder: the recorder's engine. One object lives from program start to exit; it owns the
// settings store and a thread of its own that writes recordings. The window code calls it on
// the GUI thread: check and attach the mirror driver at start-up, start a recording, ask it to
// stop, read the last error, detach the driver at exit. A start sets up capture and opens the
// movie on the caller's thread; from then on the engine thread takes capture records and sound
// packets as they come, interleaves them and writes them, until a stop request makes it stop
// the driver, write what is pending and close the movie. Win32 build only.
#pragma once

#include <atomic>
#include <cstdint>

#include "movie_writing.h"
#include "settings_store.h"
#include "sound_interleave.h"
#include "ysync.h"
#include "ythread.h"
#include "ywaitset.h"

class FilmIO;
class SGR_ScreenCapture;
class SGR_SoundIn;

enum RecorderError {
  RECORDER_OK = 0,
  RECORDER_NO_DRIVER = 1,      // the mirror driver's device is missing
  RECORDER_SOUND_FAILED = 2,   // wave-in recording could not be set up or started
  RECORDER_ATTACH_FAILED = 3,  // the mirror is present, attaching or connecting to it failed
  RECORDER_FILE_ERROR = 4,     // creating the movie file or writing its header failed
  RECORDER_FILM_INCOMPLETE = 5,  // a stop: records were lost, or the film could not be finished
};

// Wait ids in the engine's set.
enum : int {
  RECORDER_ID_QUIT = 0,
  RECORDER_ID_CAPTURE = 2,
  RECORDER_ID_SOUND = 3,
  RECORDER_ID_STOP_REQUEST = 6,
  RECORDER_ID_REFRESH = 7,
};

class SGR_Recorder : public YThreadClass, private MovieSinkC {
public:
  // Starts the engine thread; the settings store is not opened yet.
  SGR_Recorder();
  // Stops a running recording, ends the engine thread and closes the settings store.
  ~SGR_Recorder() override;

  void Action() override;
  // Posts the quit event; Action returns at its next wake-up.
  int Stop() override;

  RecorderError GetError() const { return RecorderError(m_error.load()); }
  SettingsStore& Settings() { return m_settings; }

  // Start-up check of the mirror driver, which also attaches the mirror display.
  bool ProbeDriver();
  // Exit step: detaches the mirror display.
  bool ReleaseDriver();
  // True when the recording runs. A start that fails leaves nothing behind, and GetError names
  // the step that failed.
  bool StartRecording();
  // True from a successful start until the stop that ends it. Caller's thread.
  bool IsRecording() const { return m_capture != nullptr; }
  // Blocks until the engine thread has ended the recording (or acknowledged, when idle).
  bool RequestStopRecording();

  // The name of the movie that the last successful start opened.
  const YStringC& MoviePath() const { return m_moviePath; }
  // True once after a stop that left its film incomplete (error RECORDER_FILM_INCOMPLETE), with
  // the film's name: the caller tells the user.
  bool TakeIncompleteFilm(YStringC* path);

protected:
  // The capture objects of a recording or a driver check; tests give other mirrors.
  virtual SGR_ScreenCapture* CreateScreenCapture(int waitId);
  virtual SGR_SoundIn* CreateSoundIn(int waitId);

private:
  // MovieSinkC, engine thread.
  void WriteVideoMessage(CaptureMessage& message) override;
  void WriteSoundPacket(SoundPacket& packet) override;

  // Engine thread (and the clean-up of a failed start).
  bool StopRecording();
  void PumpVideo();
  void PumpVideoWithSound();
  void PumpSound();
  bool CloseMovie();
  // Waits for the stopped event; when the engine thread has ended meanwhile, runs the clean-up
  // here instead, so that no caller waits for ever.
  void WaitStopped();

  // Caller's thread.
  bool SetUpSound();
  void ApplyVideoSettings();
  bool OpenMovie();
  YStringC MakeMovieFileName();
  // The stop clean-up of a failed start, which keeps the error of the step that failed.
  bool FailStart(RecorderError error);
  // A new capture object with its status record taken: null when it could not be made or its
  // status record did not come; *deviceState gets the state it reported.
  SGR_ScreenCapture* NewCheckedCapture(int waitId, uint32_t* deviceState);

  uint32_t m_lastFrame = 0;
  FilmPictureState m_picture;  // engine thread, from the start of a recording
  std::atomic<int> m_error{RECORDER_OK};
  YWaitSetC m_waitSet;
  YEventC m_quit{RECORDER_ID_QUIT};
  YEventC m_stopRequest{RECORDER_ID_STOP_REQUEST};
  YEventC m_refresh{RECORDER_ID_REFRESH};
  YEventC m_stopped;
  SGR_ScreenCapture* m_capture = nullptr;
  SGR_SoundIn* m_sound = nullptr;
  SoundInterleaveC m_interleave{this};
  int m_soundOn = 0;
  FilmIO* m_writer = nullptr;
  int m_compression = 0;
  YStringC m_moviePath;
  std::atomic<int> m_incompleteFilm{0};
  SettingsStore m_settings;
};
