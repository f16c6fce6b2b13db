// SGP_Player: the playback engine (Win32 only). It plays the loaded film on a thread of its own:
// one frame per tick of a one-shot timer, rectangles converted into a scratch bitmap and handed to
// the movie window, the recorded cursor moved, sound blocks passed to the sound output. The window
// thread drives it by commands in a queue and a few direct calls; the engine answers only with
// SGPM_* messages, and none once the closing flag is set.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "film_source.h"
#include "player_logic.h"
#include "player_messages.h"
#include "shared_message.h"
#include "sound_out.h"
#include "win32_handles.h"
#include "yqueue.h"
#include "ystring.h"
#include "ysync.h"
#include "ythread.h"
#include "ytimer.h"
#include "ywaitset.h"

struct SGP_CommandRecord {
  int32_t command;
  int32_t argument;
};

class SGP_CommandQueue : public YQueueC<SGP_CommandRecord> {
public:
  explicit SGP_CommandQueue(int id) : YQueueC<SGP_CommandRecord>(id) {}
};

class SGP_Player : public YThreadClass, public YEventC {
public:
  // How long a message to a window may take before the engine goes on without its answer.
  static constexpr unsigned kSendTimeoutMs = 10000;

  // Reads through the movie library's reader. The thread starts at once.
  SGP_Player();
  // Reads through the given source (owned); the tests script their films this way.
  explicit SGP_Player(SGP_FilmSource* source);
  // Stops and joins the thread; while it waits it serves messages sent to this thread, so an
  // engine caught in a message to the caller's windows can finish.
  ~SGP_Player() override;

  void Action() override;
  // Posts the stop event; 1.
  int Stop() override;

  // UI thread.
  void SetWindows(HWND notify, HWND view);
  void SetClosing();
  bool CmdOpen(int mode);
  bool CmdStepTo(int frame);
  bool CmdStepBackTo(int frame);
  bool CmdSeek(int frame);
  bool CmdPause();
  bool CmdResume();
  bool CmdStop();
  // Opens the film paused unless it is open; the engine thread decides when it gets there, so
  // a film that ends in the meantime is opened again before the commands queued after this.
  bool CmdOpenUnlessOpen();
  // Stops, and has the engine thread read the film's header, in turn with the commands queued
  // before, so that the reader is never used by two threads; waits for it while serving the
  // messages sent to this thread. False, after the error has been reported, when the film cannot
  // be played.
  bool LoadFile(const char* path);
  // Whether the film was open when the engine last finished a command or a frame: a snapshot
  // the engine thread publishes, for tests and displays, never for a decision that acts on it.
  bool IsFilmOpen() const { return m_filmOpen.load(); }
  int FrameCount() const { return m_frameCount.load(); }
  bool SetSpeed(int index);
  bool SetVolume(int volume);
  // How long a message may wait for a window; kSendTimeoutMs unless a test shortens it.
  void SetSendTimeout(unsigned ms) { m_sendTimeout = ms; }

  // Snapshots for the window side and tests.
  int State() const { return m_state; }
  int Status() const { return m_status; }
  int FrameInterval() const { return m_frameInterval; }
  int Volume() const { return m_volume; }
  bool HasSound() const { return m_sound != nullptr; }
  // No sound output, or one that has played everything it was given and waits paused.
  bool SoundIdle();

private:
  bool Push(int command, int argument);

  void OnCommand();
  void PublishFilmState();
  bool LoadOnEngineThread();
  void FinishLoad(bool loaded);
  bool OpenFilm();
  bool ReadFilmInfo();
  bool CheckHeader(const FilmHeaderRecord& header);
  static bool FilmHasSound(const FilmHeaderRecord& header);
  bool MakeFrameBitmap(const FilmHeaderRecord& header);
  void FreeFrameBitmap();
  void CloseFilm();

  void EnableSound();
  void DisableSound();
  bool StartSound();
  void StopSound();

  void UpdateInterval();
  void OnFrameTimer();
  bool ReadFrame(int* endFlag, int* frame);
  bool DrawRectangle(const FilmFrameRecord& rect);
  void OnCursorBlock(const FilmCursorRecord& cursor);
  void QueueSound(const uint8_t* data, uint32_t length);
  // A sound block as ReadFrame meets it: queued at once, or held while a seek decodes.
  void TakeSound(const uint8_t* data, uint32_t length);
  void QueueHeldSound();
  void OnSoundNotify();

  void SeekFrame(int frame, int step);
  bool PositionForSeek(int frame);
  void ShowFilmStart(HWND view);
  bool DecodeUntil(int frame, bool* ended);
  void GoToFrame(int frame);
  void StartPlaying();
  void PausePlaying();
  void ResumePlaying();
  void StopPlaying();
  void OnEndOfFilm();
  void ReportError();

  // A message to a window of the window side: nothing once closing, nothing to a window that is
  // gone, and never a wait without end.
  LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The same for a message that points to data: the window gets a copy (SGPM_SHARED) that
  // outlives a send that timed out, and the data here may change as soon as the call returns.
  LRESULT SendCopy(HWND window, UINT message, SGP_SharedMessage::Slot slot, const void* data,
                   size_t size, LPARAM other);
  void PostCopy(HWND window, UINT message, const void* data, size_t size);
  LRESULT SendTime(HWND window, UINT message, const SGP_TimeInfo& time) {
    return SendCopy(window, message, SGP_SharedMessage::kInLParam, &time, sizeof time, 0);
  }
  bool Reachable(HWND window) const;
  bool Closing() const { return m_closing.load() != 0; }

  std::atomic<HWND> m_notify{nullptr};
  std::atomic<HWND> m_view{nullptr};
  int m_frameRate = 1;
  std::atomic<int> m_frameInterval{1000};
  std::atomic<int> m_speed{SGP_SPEED_NORMAL};
  std::atomic<int> m_volume{128};
  std::unique_ptr<brivo::ScopedMemDC> m_frameDC;
  brivo::ScopedBitmap m_frameBitmap;
  HGDIOBJ m_oldBitmap = nullptr;
  SGP_Rect m_picture = {0, 0, 0, 0};
  std::atomic<int> m_state{SGP_STATE_STOPPED};
  SGP_CommandQueue* m_commands = nullptr;
  SGP_SoundOut* m_sound = nullptr;
  // While a seek decodes, the sound blocks of the frame being read wait here (see DecodeUntil).
  bool m_holdSound = false;
  std::vector<std::vector<uint8_t>> m_heldSound;
  YWaitSetC m_waitSet;
  YEventC* m_stop = nullptr;
  YTimerEventC* m_timer = nullptr;
  YStringC m_fileName;
  std::unique_ptr<SGP_FilmSource> m_film;
  // Set only by a successful OpenFilm and cleared when the film closes: a seek needs it.
  bool m_filmReady = false;
  std::atomic<bool> m_filmOpen{false};
  std::atomic<int> m_frameCount{0};
  // The path LoadFile hands the engine thread (written before the command is queued, read after
  // it is taken), the event that answers it, and the answer.
  YStringC m_loadPath;
  brivo::ScopedHandle m_loadDone;
  std::atomic<bool> m_loaded{false};
  SGP_TimeInfo m_time;
  // The frame the last marker read completes, which the end block's frame follows. The time
  // record says the same, but after a seek into skipped numbers it names the frame sought.
  int32_t m_markerFrame = 0;
  std::atomic<int> m_status{SGP_OK};
  std::atomic<int> m_closing{0};
  std::atomic<unsigned> m_sendTimeout{kSendTimeoutMs};
};
