// SGR_ScreenCapture: turns what the mirror display driver reports into CaptureMessage records.
// It opens the driver's device, hands it the notification event's name, waits for that event on
// its own thread, fetches the change records in batches and, for each one, grabs the rectangle
// from the screen (full colour or grey, optionally scaled), adds a key frame of the whole target
// at fixed intervals and samples the cursor after every frame marker. The object is also an
// event, signalled while its output queue holds records. Win32 build only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "capture_math.h"
#include "capture_records.h"
#include "mirror_driver.h"
#include "mirror_protocol.h"
#include "ycriticalsection.h"
#include "yqueue.h"
#include "ysync.h"
#include "ythread.h"
#include "ywaitset.h"

// The seven settings words.
struct CaptureSettings {
  uint32_t keyFrameInterval;  // frame markers between two key frames (300)
  uint32_t frameRate;         // for the movie header (5)
  uint32_t passAlong;         // handed to every grab, no effect
  uint32_t grey;              // 1: grey pictures
  uint32_t scaling;           // 1: scale pictures and the cursor by scalePercent
  uintptr_t targetWindow;     // 0: the desktop window
  uint32_t scalePercent;      // 1..100
};

class SGR_ScreenCapture : public YThreadClass, public YEventC {
public:
  // The backend comes from BRIVO_MIRROR (mirror_select.h).
  explicit SGR_ScreenCapture(int waitId);
  // Takes driver (tests give a scripted one).
  SGR_ScreenCapture(int waitId, MirrorDriver* driver);
  ~SGR_ScreenCapture() override;

  void Action() override;
  int Stop() override;

  bool ConnectDriver();
  bool StopDriver();
  bool AttachMirror();
  bool DetachMirror();

  void SetSettings(const CaptureSettings& settings);
  void GetSettings(CaptureSettings& settings) const;

  void PostCaptureMessage(const CaptureMessage& message);
  bool PopMessage(CaptureMessage* out);

  uint32_t DeviceState() const { return m_deviceState; }
  // The next frame marker brings a key frame, whatever the schedule says: the film lost part of
  // its picture. Any thread.
  void RequestKeyFrame() { m_keyFrameWanted = true; }
  // Until the frame marker that takes the requested key frame has been reached.
  bool KeyFrameWanted() const { return m_keyFrameWanted; }

private:
  void Init(MirrorDriver* driver);
  void ProcessChanges();
  enum GrabOutcome { GRAB_DONE, GRAB_FAILED, GRAB_OUTSIDE };
  // Fills the message's picture; a failed grab is logged and the message goes out without one,
  // which the engine counts as a lost picture. False for a rectangle wholly outside the target:
  // there is nothing to draw and nothing lost, so no message goes out for it.
  bool GrabRect(CaptureMessage* message);
  GrabOutcome GrabInto(CaptureMessage* message);
  void SampleCursor(CaptureMessage* message);
  void TargetSize(int32_t* width, int32_t* height);

  CaptureSettings m_settings;
  YWaitSetC m_waitSet;
  YEventC m_stop{0};
  YEventC m_wake{1};
  std::unique_ptr<YEventC> m_notify;  // id 2, once connected
  std::unique_ptr<MirrorDriver> m_driver;
  std::unique_ptr<MirrorClient> m_client;
  HWND m_target;
  YQueueC<CaptureMessage> m_queue{3};
  YCriticalSectionC m_postLock;  // push and post, pop and clear, each as one step
  uint32_t m_deviceState = CAPTURE_DEVICE_MISSING;
  KeyFrameCounter m_keyFrames;
  std::atomic<bool> m_keyFrameWanted{false};
  uintptr_t m_cursors[kCursorShapeCount];
  int m_lastShape = kCursorShapeCount;  // matches no shape: the first sample reports one
  MirrorChangeRecord m_records[kMirrorMaxRecords];
};
