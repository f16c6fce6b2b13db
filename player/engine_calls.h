// The playback engine behind the main dialog's button rules. Win32 only.
#pragma once

#include "main_dialog_logic.h"
#include "player_engine.h"

// Passes each dialog command straight to the player and returns its answer. With a null player
// every command answers false and the frame count is 0. The player is borrowed, so it must outlive
// this object.
class EngineCalls : public DialogEngine {
public:
  explicit EngineCalls(SGP_Player* e) : m_e(e) {}
  bool CmdOpen(int mode) override { return m_e && m_e->CmdOpen(mode); }
  bool CmdStepTo(int frame) override { return m_e && m_e->CmdStepTo(frame); }
  bool CmdStepBackTo(int frame) override { return m_e && m_e->CmdStepBackTo(frame); }
  bool CmdSeek(int frame) override { return m_e && m_e->CmdSeek(frame); }
  bool CmdPause() override { return m_e && m_e->CmdPause(); }
  bool CmdResume() override { return m_e && m_e->CmdResume(); }
  bool CmdStop() override { return m_e && m_e->CmdStop(); }
  bool CmdOpenUnlessOpen() override { return m_e && m_e->CmdOpenUnlessOpen(); }
  // With a count of 0, PressNext's wrap turns any positive frame into 1.
  int FrameCount() override { return m_e ? m_e->FrameCount() : 0; }

private:
  SGP_Player* m_e;
};
