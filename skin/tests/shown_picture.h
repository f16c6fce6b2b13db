// For the programs' tests: whether a window shows a generated picture at its top-left corner,
// read from the screen, so that the window may belong to another process. Win32 only.
#pragma once

#include <windows.h>

#include "skin_pictures.h"

// How many pixels of the part of the picture that the client area holds differ from what the
// screen shows there; -1 when the screen cannot be read.
int PictureMismatches(HWND window, const SkinPicture& picture);
