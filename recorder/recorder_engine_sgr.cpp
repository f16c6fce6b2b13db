// The windows' engine operations, served by the recording engine SGR_Recorder.
#include "recorder_engine_link.h"
#include "recorder_engine.h"

#include <new>

namespace {

// Forwards each operation to an engine held by value, so the engine is built and destroyed with
// the link, and the reference from Settings() is good only while the link lives.
class EngineLink : public RecorderEngineLink {
public:
  SettingsStore& Settings() override { return m_engine.Settings(); }
  bool ProbeDriver() override { return m_engine.ProbeDriver(); }
  bool ReleaseDriver() override { return m_engine.ReleaseDriver(); }
  bool StartRecording() override { return m_engine.StartRecording(); }
  bool RequestStopRecording() override { return m_engine.RequestStopRecording(); }
  int GetError() override { return static_cast<int>(m_engine.GetError()); }

private:
  SGR_Recorder m_engine;
};

}  // namespace

// The caller owns the result and may delete it through the base, whose destructor is virtual.
RecorderEngineLink* CreateRecorderEngine() { return new (std::nothrow) EngineLink; }
