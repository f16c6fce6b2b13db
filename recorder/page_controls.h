// Small helpers that the settings pages share for placing and skinning their controls. Win32 only.
#pragma once

#include <windows.h>

// A control's rectangle in its parent's client coordinates.
RECT ControlRect(HWND page, int id);
void SetControlHeight(HWND page, int id, int height);
void MoveControlTop(HWND page, int id, int top);
// An option or check: the pictures of its slots (skin slots) with the 28 x 28 rectangle.
void SetOptionImages(HWND control, const int* skinSlots, int count);
void SetChecked(HWND page, int id, bool checked);
bool IsChecked(HWND page, int id);
void EnableControl(HWND page, int id, bool enabled);
void SetNormalFont(HWND page, int id);
// The skinned slider's thumb and channel pictures.
void SkinSlider(HWND slider);
// A static of the Video and Sound pages.
void SkinPageStatic(HWND page, int id);
// An option or check of the Video and Sound pages: font, background, height 28.
void SkinPageOption(HWND page, int id);
