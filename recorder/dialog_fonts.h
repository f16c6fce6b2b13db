// The dialogs' normal and bold fonts, shared by both programs. Win32 only.
#pragma once

#include <windows.h>

// The dialogs' font face where the system leaves it open.
extern const char kDialogFontFace[];

// Makes both fonts (height 14, weight 400 and 700, anti-aliased) into *normal and *bold; a font
// that cannot be made is null. The caller owns both.
void CreateDialogFonts(HFONT* normal, HFONT* bold);
