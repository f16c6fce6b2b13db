// Stand-in while the recording engine is not in the build: the settings store works, recording
// does not start and reports no error code, so no box appears.
#include "recorder_engine_link.h"
#include "settings_store.h"

#include <new>

namespace {

class PendingEngine : public RecorderEngineLink {
public:
  SettingsStore& Settings() override { return m_settings; }
  bool ProbeDriver() override { return true; }
  bool ReleaseDriver() override { return true; }
  bool StartRecording() override { return false; }
  bool RequestStopRecording() override { return true; }
  int GetError() override { return 0; }

private:
  SettingsStore m_settings;
};

}  // namespace

RecorderEngineLink* CreateRecorderEngine() { return new (std::nothrow) PendingEngine; }
