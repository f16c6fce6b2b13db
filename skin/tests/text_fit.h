// For the programs' dialog tests: every label and button text of a dialog, and of the dialogs
// inside it, measured against the room its control gives it. A control that shows text the
// helper cannot measure is a failure too, and the count of measured controls lets a test see
// that the walk found the controls it expects. Works on the windows of another process too, as
// long as the caller names the fonts. Win32 only.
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

struct TextFit {
  std::vector<TextMisfit> misfits;
  // Controls that show text whose room or extent could not be read: "control ID (CLASS) "TEXT"".
  std::vector<std::string> unmeasured;
  int measured = 0;  // controls whose text was measured, fitting or not
};

// fontOf: the font a control draws its text with (null: the system's default GUI font).
TextFit MeasureTexts(HWND dialog, const std::function<HFONT(HWND)>& fontOf);

// One line per misfit and per control that could not be measured, for a test's failure message;
// empty when every text was measured and fits.
std::string Describe(const TextFit& fit);
