// The seven skinned window classes that both programs draw their dialogs with, and the record
// that hands a page to the property sheet. Messages and style values: skin_messages.h.
#pragma once

#include "skin_messages.h"

#ifdef _WIN32
#include <windows.h>

// Sent with SKM_ADDPAGE.
struct SkinPageInfo {
  HWND page;          // a modeless dialog whose parent is the property sheet
  int index;          // 0..19; also the control id of its tab button
  const char* title;  // tab text
  int selected;       // 1: this page is the one shown
};

// Registers the seven classes with the program's instance; results are ignored. Call once,
// before any dialog that names them is created.
void RegisterSkinControls(HINSTANCE instance);

// Each answers 1 when its class was registered.
int RegisterStaticClass(HINSTANCE instance);
int RegisterStatusClass(HINSTANCE instance);
int RegisterImageButtonClass(HINSTANCE instance);
int RegisterEditClass(HINSTANCE instance);
int RegisterSliderClass(HINSTANCE instance);
int RegisterImageRadioButtonClass(HINSTANCE instance);
int RegisterPsClass(HINSTANCE instance);

LRESULT CALLBACK __static__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK __status__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK __image_button__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK __edit__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK __slider__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK __image_radio_button__WindowProc(HWND hwnd, UINT msg, WPARAM wParam,
                                                   LPARAM lParam);
LRESULT CALLBACK __ps__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

#define SKIN_CLASS_STATIC "__yclass_static__"
#define SKIN_CLASS_STATUS "__yclass_status__"
#define SKIN_CLASS_IMAGE_BUTTON "__yclass_image_button__"
#define SKIN_CLASS_EDIT "__yclass_edit__"
#define SKIN_CLASS_SLIDER "__yclass_slider__"
#define SKIN_CLASS_IMAGE_RADIO_BUTTON "__yclass_image_radio_button__"
#define SKIN_CLASS_PS "__yclass_ps__"

#endif  // _WIN32
