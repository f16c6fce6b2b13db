// The engine operations that the recorder's windows call, on the GUI thread. One backend file
// links them to the recording engine; while that is not in the build, a stand-in keeps only the
// settings store and refuses to record.
#pragma once

class SettingsStore;

class RecorderEngineLink {
public:
  virtual ~RecorderEngineLink() = default;
  virtual SettingsStore& Settings() = 0;
  virtual bool ProbeDriver() = 0;
  virtual bool ReleaseDriver() = 0;
  virtual bool StartRecording() = 0;
  // Returns when the movie is closed (at once when idle).
  virtual bool RequestStopRecording() = 0;
  // 0 none, 1 driver missing, 3 attach refused, 4 movie file not created.
  virtual int GetError() = 0;
};

// The engine (its thread starts); null when it cannot be allocated.
RecorderEngineLink* CreateRecorderEngine();
