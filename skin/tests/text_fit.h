// For the programs' dialog tests: every label and button text of a dialog, and of the dialogs
// inside it, that is wider than the room its control gives it. Works on the windows of another
// process too, as long as the caller names the fonts. Win32 only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct TextMisfit {
  int id;
  std::string text;
  int needed;  // the text's extent in pixels
  int room;    // what the control gives it
};

// fontOf: the font a control draws its text with (null: the system's default GUI font).
std::vector<TextMisfit> TextsThatDoNotFit(HWND dialog, const std::function<HFONT(HWND)>& fontOf);

// One line per misfit, for a test's failure message.
std::string Describe(const std::vector<TextMisfit>& misfits);
