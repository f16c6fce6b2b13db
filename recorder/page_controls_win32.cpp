/*
 * Looks controls up by id on their page and sends them standard or skin messages, keeping no state
 * of its own. Moves and resizes go through ControlRect, because MoveWindow wants a child's
 * position in its parent's client coordinates. The skinning helpers read g_normalFont and the skin
 * pictures, so both have to be ready before a page calls them.
 */
#include "page_controls.h"

#include "recorder_app.h"
#include "recorder_skin.h"
#include "skin_messages.h"

#include <commctrl.h>

RECT ControlRect(HWND page, int id) {
  RECT r = {};
  HWND control = GetDlgItem(page, id);
  // A missing control gives an all-zero rectangle, which a caller cannot tell from an empty one.
  if (!control) return r;
  GetWindowRect(control, &r);
  // GetWindowRect answers in screen coordinates; the count of 2 converts both corners, as a RECT
  // is laid out like two POINTs.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void SetControlHeight(HWND page, int id, int height) {
  const RECT r = ControlRect(page, id);
  MoveWindow(GetDlgItem(page, id), r.left, r.top, r.right - r.left, height, TRUE);
}

void MoveControlTop(HWND page, int id, int top) {
  const RECT r = ControlRect(page, id);
  MoveWindow(GetDlgItem(page, id), r.left, top, r.right - r.left, r.bottom - r.top, TRUE);
}

void SetOptionImages(HWND control, const int* skinSlots, int count) {
  RECT r = {0, 0, 28, 28};
  for (int slot = 0; slot < count; ++slot) {
    SendMessageA(control, SKM_SETIMAGE, slot, SkinImage(skinSlots[slot]));
    SendMessageA(control, SKM_SETIMAGERECT, slot, reinterpret_cast<LPARAM>(&r));
  }
}

void SetChecked(HWND page, int id, bool checked) {
  SendMessageA(GetDlgItem(page, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool IsChecked(HWND page, int id) {
  // A three-state button in its indeterminate state also reads as false.
  return SendMessageA(GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void EnableControl(HWND page, int id, bool enabled) {
  EnableWindow(GetDlgItem(page, id), enabled ? TRUE : FALSE);
}

void SetNormalFont(HWND page, int id) {
  SendMessageA(GetDlgItem(page, id), WM_SETFONT, reinterpret_cast<WPARAM>(g_normalFont), 1);
}

void SkinSlider(HWND slider) {
  RECT thumb = {0, 0, 24, 28};
  SendMessageA(slider, SKM_SETIMAGE, 0, SkinImage(47));
  SendMessageA(slider, SKM_SETIMAGERECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageA(slider, SKM_SETIMAGE, 1, SkinImage(48));
  SendMessageA(slider, SKM_SETIMAGERECT, 1, reinterpret_cast<LPARAM>(&thumb));
  // Slots 2, 3 and 4 take pictures 45, 44 and 46 in that order, each at its own bitmap's size,
  // while slots 0 and 1 share the fixed 24 x 28 rectangle.
  const int channel[3] = {45, 44, 46};
  for (int i = 0; i < 3; ++i) {
    const YSkinBitmapC& b = RecorderSkinImages[channel[i]];
    RECT r = {0, 0, b.GetWidth(), b.GetHeight()};
    SendMessageA(slider, SKM_SETIMAGE, i + 2, SkinImage(channel[i]));
    SendMessageA(slider, SKM_SETIMAGERECT, i + 2, reinterpret_cast<LPARAM>(&r));
  }
  SendMessageA(slider, TBM_SETTHUMBLENGTH, 48, 0);
  RECT one = {0, 0, 1, 1};
  SendMessageA(slider, SKM_TILEBKIMAGE, reinterpret_cast<WPARAM>(&one), SkinImage(7));
}

void SkinPageStatic(HWND page, int id) {
  HWND s = GetDlgItem(page, id);
  SendMessageA(s, WM_SETFONT, reinterpret_cast<WPARAM>(g_normalFont), 1);
  SendMessageA(s, SKM_SETBKCOLOR, 0, kSkinDialogBackground);
  SendMessageA(s, SKM_SETSTYLE, 0, SKSS_VCENTER | SKSS_INDENT);
}

void SkinPageOption(HWND page, int id) {
  SetNormalFont(page, id);
  SendMessageA(GetDlgItem(page, id), SKM_SETBKCOLOR, 0, kSkinDialogBackground);
  SetControlHeight(page, id, 28);
}
