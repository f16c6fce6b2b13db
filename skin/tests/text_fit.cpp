#include "text_fit.h"

#include "skin_controls.h"
#include "skin_messages.h"
#include "win32_handles.h"

#include <cstring>

namespace {

// How a control's room for its text is known.
enum class Room {
  kNone,     // shows no text of one line to fit: an edit, a slider, a picture, a frame
  kKnown,    // the room is in `room`
  kUnknown,  // shows text, but its room cannot be read
};

bool Is(const char* cls, const char* name) { return _stricmp(cls, name) == 0; }

// The classes whose text is no label: an edit scrolls its text, the others show none.
bool ShowsNoLabel(const char* cls) {
  for (const char* name :
       {"Edit", "RichEdit20A", "RichEdit20W", "RICHEDIT50W", "ComboBox", "ListBox",
        "msctls_trackbar32", "msctls_progress32", "SysListView32", "SysTreeView32", "ScrollBar",
        SKIN_CLASS_EDIT, SKIN_CLASS_SLIDER, SKIN_CLASS_STATUS, SKIN_CLASS_PS})
    if (Is(cls, name)) return true;
  return false;
}

// A skinned label or option answers the width of its text rectangle, 0 when it has none left;
// a skinned button answers 0 when it shows pictures instead of text.
Room SkinRoom(HWND control, const char* cls, int* room) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(control, SKM_GETTEXTWIDTH, 0, 0, SMTO_NORMAL, 5000, &answer))
    return Room::kUnknown;
  *room = static_cast<int>(answer);
  if (*room == 0 && Is(cls, SKIN_CLASS_IMAGE_BUTTON)) return Room::kNone;
  return Room::kKnown;
}

Room RoomOf(HWND control, const char* cls, int* room) {
  if (ShowsNoLabel(cls)) return Room::kNone;
  if (Is(cls, SKIN_CLASS_STATIC) || Is(cls, SKIN_CLASS_IMAGE_RADIO_BUTTON) ||
      Is(cls, SKIN_CLASS_IMAGE_BUTTON))
    return SkinRoom(control, cls, room);
  RECT c;
  if (!GetClientRect(control, &c)) return Room::kUnknown;
  const int width = c.right - c.left;
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  if (Is(cls, "Static")) {
    const LONG kind = style & SS_TYPEMASK;
    if (kind <= SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) {
      *room = width;
      return Room::kKnown;
    }
    return Room::kNone;  // an icon, a bitmap, a rectangle or a frame: its text is not shown
  }
  if (Is(cls, "Button")) {
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
      case BS_3STATE:
      case BS_AUTO3STATE: *room = width - GetSystemMetrics(SM_CXMENUCHECK) - 4; return Room::kKnown;
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON: *room = width - 2 * GetSystemMetrics(SM_CXEDGE); return Room::kKnown;
      default: return Room::kUnknown;  // owner-drawn buttons and group boxes lay text out their way
    }
  }
  return Room::kUnknown;
}

struct Walk {
  const std::function<HFONT(HWND)>* fontOf;
  HDC dc;
  TextFit fit;
};

std::string Name(HWND control, const char* cls, const char* text) {
  return "control " + std::to_string(GetDlgCtrlID(control)) + " (" + cls + ") \"" + text + "\"";
}

BOOL CALLBACK Visit(HWND control, LPARAM lParam) {
  Walk* w = reinterpret_cast<Walk*>(lParam);
  char cls[64] = "";
  char text[512] = "";
  GetClassNameA(control, cls, sizeof cls);
  GetWindowTextA(control, text, sizeof text);
  if (!text[0]) return TRUE;
  int room = 0;
  const Room how = RoomOf(control, cls, &room);
  if (how == Room::kNone) return TRUE;
  if (how == Room::kUnknown) {
    w->fit.unmeasured.push_back(Name(control, cls, text) + ": its room cannot be read");
    return TRUE;
  }
  HFONT font = (*w->fontOf)(control);
  brivo::ScopedSelect select(w->dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent = {0, 0};
  if (!GetTextExtentPoint32A(w->dc, text, static_cast<int>(std::strlen(text)), &extent)) {
    w->fit.unmeasured.push_back(Name(control, cls, text) + ": its text cannot be measured");
    return TRUE;
  }
  ++w->fit.measured;
  if (extent.cx > room) w->fit.misfits.push_back({GetDlgCtrlID(control), text, extent.cx, room});
  return TRUE;
}

}  // namespace

TextFit MeasureTexts(HWND dialog, const std::function<HFONT(HWND)>& fontOf) {
  brivo::ScopedGetDC screen(nullptr);
  Walk w = {&fontOf, screen.Get(), {}};
  EnumChildWindows(dialog, Visit, reinterpret_cast<LPARAM>(&w));
  return w.fit;
}

std::string Describe(const TextFit& fit) {
  std::string out;
  for (const TextMisfit& m : fit.misfits) {
    out += "control " + std::to_string(m.id) + " \"" + m.text + "\" needs " +
           std::to_string(m.needed) + " px, has " + std::to_string(m.room) + "\n";
  }
  for (const std::string& u : fit.unmeasured) out += u + "\n";
  return out;
}
