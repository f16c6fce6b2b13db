// A host window for the skinned controls in tests and in the gallery: registers the classes,
// creates controls on itself, records the notifications they post, and reads their pixels.
#pragma once

#include "skin_bitmap.h"
#include "skin_controls.h"

#include <memory>
#include <string>
#include <vector>

struct HostMessage {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class SkinHost {
public:
  SkinHost(int width, int height, COLORREF background = 0xEAA438);
  ~SkinHost();

  HWND Window() const { return m_hwnd; }
  HWND Create(const char* cls, const char* text, int x, int y, int w, int h, int id,
              DWORD style = 0);

  void DestroyChildren();
  // Runs the message loop until nothing is pending; paints what is invalid.
  void Pump();
  // The control's pixel at client coordinates, after painting.
  COLORREF Pixel(HWND control, int x, int y);
  // Whether any pixel of the control's rectangle has the colour.
  bool AreaHas(HWND control, RECT area, COLORREF colour);
  // The leftmost and topmost x, y of pixels of the colour in the area, or -1.
  POINT FirstOf(HWND control, RECT area, COLORREF colour);

  // Notifications the host received (WM_COMMAND, WM_HSCROLL), oldest first; Take empties.
  std::vector<HostMessage> Take();

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:

  HWND m_hwnd = nullptr;
  std::vector<HostMessage> m_messages;
};

// A skin picture of one colour (COLORREF), or with a first column of another colour.
std::unique_ptr<YSkinBitmapC> SolidPicture(int width, int height, COLORREF colour,
                                           COLORREF firstColumn = CLR_INVALID);

// Loads what the controls need once per process: common controls and Rich Edit 2.0.
void PrepareSkinControls();
