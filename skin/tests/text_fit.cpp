#include "text_fit.h"

#include "skin_controls.h"
#include "skin_messages.h"
#include "win32_handles.h"

#include <cstring>

namespace {

bool IsSkinClass(const char* cls) { return std::strncmp(cls, "__yclass_", 9) == 0; }

// The room a control gives its text; 0 when it is no label or button, or shows no text. A
// check box or a push button with less room than its frame answers a negative room.
int RoomOf(HWND control, const char* cls) {
  RECT c;
  GetClientRect(control, &c);
  const int width = c.right - c.left;
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  if (IsSkinClass(cls)) {
    DWORD_PTR room = 0;
    SendMessageTimeoutA(control, SKM_GETTEXTWIDTH, 0, 0, SMTO_NORMAL, 5000, &room);
    return static_cast<int>(room);
  }
  if (_stricmp(cls, "Static") == 0) {
    const LONG kind = style & SS_TYPEMASK;
    return kind <= SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP ? width : 0;
  }
  if (_stricmp(cls, "Button") == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
      case BS_3STATE:
      case BS_AUTO3STATE: return width - GetSystemMetrics(SM_CXMENUCHECK) - 4;
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON: return width - 2 * GetSystemMetrics(SM_CXEDGE);
      default: return 0;  // owner-drawn and group boxes draw their own way
    }
  }
  return 0;
}

struct Walk {
  const std::function<HFONT(HWND)>* fontOf;
  HDC dc;
  std::vector<TextMisfit> misfits;
};

BOOL CALLBACK Visit(HWND control, LPARAM lParam) {
  Walk* w = reinterpret_cast<Walk*>(lParam);
  char cls[64] = "";
  char text[512] = "";
  GetClassNameA(control, cls, sizeof cls);
  GetWindowTextA(control, text, sizeof text);
  if (!text[0]) return TRUE;
  const int room = RoomOf(control, cls);
  if (room == 0) return TRUE;
  HFONT font = (*w->fontOf)(control);
  brivo::ScopedSelect select(w->dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(w->dc, text, static_cast<int>(std::strlen(text)), &extent);
  if (extent.cx > room) w->misfits.push_back({GetDlgCtrlID(control), text, extent.cx, room});
  return TRUE;
}

}  // namespace

std::vector<TextMisfit> TextsThatDoNotFit(HWND dialog, const std::function<HFONT(HWND)>& fontOf) {
  brivo::ScopedGetDC screen(nullptr);
  Walk w = {&fontOf, screen.Get(), {}};
  EnumChildWindows(dialog, Visit, reinterpret_cast<LPARAM>(&w));
  return w.misfits;
}

std::string Describe(const std::vector<TextMisfit>& misfits) {
  std::string out;
  for (const TextMisfit& m : misfits) {
    out += "control " + std::to_string(m.id) + " \"" + m.text + "\" needs " +
           std::to_string(m.needed) + " px, has " + std::to_string(m.room) + "\n";
  }
  return out;
}
