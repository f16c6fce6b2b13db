// The about box of both programs: one dialog procedure with two modes, a splash picture that
// closes itself after 2 seconds and an about box with a close button and up to three text lines
// (a line without text is not shown).
// Each program hands in its own look (pictures, texts, the close button's id). Win32 only.
#pragma once

#include <windows.h>

class YSkinBitmapC;

struct AboutBoxLook {
  const char* product;        // "%s Version %s"
  const char* version;
  const char* maker;          // "Produced by %s"
  const char* thirdLine;      // plain text; may be empty
  int closeId;                // the close button's control id
  int lineIds[3];             // the three statics
  RECT panel;                 // the about picture's text panel, where the lines go
  HFONT font;                 // the statics' font
  const YSkinBitmapC* splash;
  const YSkinBitmapC* about;
  const YSkinBitmapC* close;          // normal and disabled
  const YSkinBitmapC* closePressed;
};

enum : int { ABOUT_MODE_ABOUT = 0, ABOUT_MODE_SPLASH = 1 };

// The dialog's init parameter.
struct AboutBoxRequest {
  const AboutBoxLook* look;
  int mode;
};

// Dialog procedure; the result of the dialog is always 1.
INT_PTR CALLBACK AboutDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Shows the box modally: DialogBoxParamA with the request.
INT_PTR ShowAboutBox(HINSTANCE instance, int templateId, HWND owner, const AboutBoxLook* look,
                     int mode);
