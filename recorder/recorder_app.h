// Program-wide values of the recorder, owned by start-up (recorder_main_win32.cpp), and the
// start-up helpers that the windows call. Win32 only; GUI thread only.
#pragma once

#include <windows.h>

#include "ystring.h"

class SGR_Recorder;

extern HINSTANCE g_recorderInstance;
extern HWND g_mainWindow;
extern HWND g_mainDialog;
extern HWND g_settingsPanel;
// 1 in command-line mode: the pages save nothing, Record does not reopen the store, the main
// dialog applies the options. Only a change on the General or File page clears it.
extern int g_commandLineMode;
// 0 idle, 1 recording; the lamp follows it.
extern int g_uiState;
// WinMain's answer, so that a command-line session, which shows no boxes, still tells its
// caller: 0, or one of the codes below.
extern int g_exitCode;
// A stop left a film incomplete.
const int kExitFilmIncomplete = 2;
// The start failed: the settings file does not open, or the --record start could not begin.
const int kExitStartFailed = 3;
// A command-line start found a recorder already running; it showed that one and did nothing else.
const int kExitAlreadyRunning = 4;
// --stop found no recorder started with options to tell: nothing was stopped.
const int kExitNothingToStop = 5;
// The dialogs' fonts, made when the main dialog initialises and kept to the end.
extern HFONT g_normalFont;
extern HFONT g_boldFont;

// The settings database path; creates the folder "brivola" under APPDATA when that is set.
YStringC SettingsFilePath();

bool IsWinXP();
// Terminal-services notification, bound late by name; 0 when missing.
BOOL RegisterSessionNotification(HWND hwnd, DWORD flags);
BOOL UnregisterSessionNotification(HWND hwnd);

// Every page saves (unless in command-line mode); answers 1.
int FlushSettings();
