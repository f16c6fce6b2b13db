// The recorder's windows: the main window (class "RIzadarEzuzozi") that holds the main dialog and
// the fold-out settings panel, and the dialog procedures of the main dialog, the panel and its
// four pages. Win32 only.
#pragma once

#include <windows.h>

LRESULT CALLBACK RECORDER_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RecorderDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SettingsPanelDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GeneralPageDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FilePageDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK VideoPageDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SoundPageDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
