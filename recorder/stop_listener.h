// StopListener: in command-line mode, a thread that waits for the named stop event that a second
// recorder started with --stop signals, and then asks the main window to stop and close.
// Win32 only.
#pragma once

#include <windows.h>

#include "ysync.h"
#include "ythread.h"
#include "ywaitset.h"

class StopListener : public YThreadClass {
public:
  // Starts the thread at once.
  explicit StopListener(HWND mainWindow);
  // Ends and joins the thread.
  ~StopListener() override;

  void Action() override;
  int Stop() override;

private:
  // False when the thread was asked to end meanwhile.
  bool SendStopAndClose();

  YWaitSetC m_waitSet;
  YEventC m_stop;
  YEventC m_named;
  HWND m_mainWindow;
};
