// The private window messages of the recorder's windows (WM_USER + 0xA00 + n) and its named
// objects; shared by the program and its tests.
#pragma once

enum : unsigned {
  SGM_SAVESETTINGS = 0xE00,
  SGM_CMDLINEOPTIONS = 0xE01,   // lParam RecorderOptions*
  SGM_STOPANDCLOSE = 0xE03,
  SGM_GETMAINDIALOG = 0xE04,
  SGM_GETSETTINGSPANEL = 0xE05,
  SGM_SETUISTATE = 0xE06,       // wParam 0 idle, 1 recording
  SGM_SHOWSETTINGS = 0xE07,     // wParam 1 show, 0 hide
  SGM_SETMAINWINDOW = 0xE08,    // lParam the main window
  SGM_ENDRECORDING = 0xE09,     // wParam 1 when a box may report an incomplete film
};

#define RECORDER_WINDOW_CLASS "RIzadarEzuzozi"
#define RECORDER_WINDOW_TITLE "Brivola Recorder"
#define RECORDER_MUTEX_NAME "__YORVANE_ROVOVA_VIVAZER_MUTEX_01__"
#define RECORDER_STOP_EVENT_NAME "__BRIVO_STOP_RECORDING_01__"

#include "recorder_ids.h"
