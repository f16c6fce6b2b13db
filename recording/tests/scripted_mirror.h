// A mirror driver for the tests: plays given change lists, answers control codes as scripted, and
// logs every call with its input bytes, so that capture tests are exact and fast.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mirror_driver.h"
#include "mirror_protocol.h"

class YEventC;

struct ScriptedCall {
  std::string what;  // "open", "close", "control", "device", "mode", "change", "attach"
  uint32_t code;     // control code, device index, change flags or attach value
  std::vector<unsigned char> in;  // control input; the path, device or value name as bytes
  uint32_t outSize;
};

// One scripted answer to a control code.
struct ScriptedAnswer {
  bool ok;
  std::vector<unsigned char> out;  // bytes written (at most outSize of them)
  int64_t returned;                // bytes reported; -1 reports out.size()
  uint32_t error;
};

class ScriptedMirror : public MirrorDriver {
public:
  ScriptedMirror();
  ~ScriptedMirror() override;

  // Set-up, before the capture code runs.
  bool openSucceeds = true;
  std::vector<MirrorDisplayDevice> devices;
  MirrorDisplayMode mode = {};
  bool modeSucceeds = true;
  std::vector<int32_t> changeAnswers;  // one per ChangeMode call; then 0
  bool attachSucceeds = true;

  // Replaces the answer to a control code (the default answers as a working driver does).
  void SetAnswer(uint32_t code, const ScriptedAnswer& answer);
  // Queues one change list; error is what GET_CHANGES answers with it (0 or ERROR_MORE_DATA).
  void AddChanges(const std::vector<MirrorChangeRecord>& records, uint32_t error = 0);
  // Queues raw list bytes; count is what GET_CHANGE_COUNT answers for them.
  void AddRawList(const std::vector<unsigned char>& bytes, uint32_t count, uint32_t error = 0);

  std::vector<ScriptedCall> Calls();
  std::vector<ScriptedCall> ControlCalls();
  size_t PendingLists();

  // MirrorDriver
  bool Open(const char* path) override;
  bool IsOpen() const override;
  void Close() override;
  bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
               uint32_t* returned, uint32_t* error) override;
  bool DisplayDevice(uint32_t index, MirrorDisplayDevice* out) override;
  bool CurrentMode(MirrorDisplayMode* out) override;
  int32_t ChangeMode(const char* deviceName, const MirrorDisplayMode& mode, uint32_t flags) override;
  bool WriteAttachValue(const char* key, const char* subkey, const char* valueName,
                        uint32_t value) override;

  // What ChangeMode was given, in order.
  std::vector<std::string> changedDevices;
  std::vector<MirrorDisplayMode> changedModes;
  std::vector<std::string> attachPath;  // key, subkey, value name of the last attach write

private:
  struct List {
    std::vector<unsigned char> bytes;
    uint32_t count;
    uint32_t error;
  };
  void Log(const std::string& what, uint32_t code, const void* in, size_t inSize, uint32_t outSize);
  void SignalLocked();

  mutable std::mutex m_lock;
  bool m_open = false;
  std::vector<ScriptedCall> m_calls;
  std::map<uint32_t, ScriptedAnswer> m_answers;
  std::deque<List> m_lists;
  std::unique_ptr<YEventC> m_event;  // the notification event, once its name came
  size_t m_changeCalls = 0;
};

// A change record of kind 3.
MirrorChangeRecord Change(uint8_t op, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t frame,
                          uint32_t second = 0, uint8_t kind = MIRROR_KIND_SCREEN);
