// The client-sized background pictures of the recorder's dialogs: built once when a dialog
// initialises, copied to the screen on every paint, deleted when the dialog goes. Win32 only.
#pragma once

#include <windows.h>

class YSkinBitmapC;

struct DialogBackground {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
};

// Tiled with a skin picture from the top-left corner ((w / tw + 1) x (h / th + 1) tiles).
bool MakeTiledBackground(HWND hwnd, const YSkinBitmapC& tile, DialogBackground* background);
// One colour.
bool MakeSolidBackground(HWND hwnd, COLORREF colour, DialogBackground* background);
void FreeBackground(DialogBackground* background);
// WM_PAINT: copies the update rectangle from the background.
void PaintFromBackground(HWND hwnd, const DialogBackground& background);
