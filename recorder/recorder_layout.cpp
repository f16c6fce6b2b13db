/*
 * Works out window positions and label texts from plain numbers, without calling Windows or
 * keeping state. The divisions are integer ones, so an odd difference loses half a pixel. Texts
 * come back as a YStringC or a string literal, so callers have nothing to free.
 */
#include "recorder_layout.h"

#include <cstdio>

LayoutPoint AboutBoxOrigin(int left, int top, int windowW, int windowH, int clientW, int clientH,
                           int picW, int picH) {
  return {left - (picW + windowW - 2 * clientW) / 2, top - (picH + windowH - 2 * clientH) / 2};
}

int AboutCloseButtonX(int splashWidth, int closeWidth) { return splashWidth - closeWidth - 10; }

MainDialogLayout LayOutMainDialog(int clientWidth, int recordY) {
  return {clientWidth / 2 - 56, clientWidth / 2, recordY + 14, clientWidth / 2 - 14};
}

int HeightWithPanel(int heightWithoutPanel, int panelClientHeight) {
  return heightWithoutPanel + panelClientHeight - 12;
}

int CentredEditTop(int upperTop, int lowerTop, int editHeight) {
  // 28 is added, not subtracted, because the offset counts from upperTop: tops 100 and 160 with an
  // edit of 20 give 134, which leaves 6 pixels below the option's end at 128 and 6 above 160.
  return (lowerTop - upperTop + 28 - editHeight) / 2 + upperTop;
}

int CentredButtonTop(int editTop, int editHeight, int buttonHeight) {
  return editTop - (buttonHeight - editHeight) / 2;
}

namespace {

// Text beyond 127 characters is cut, and a format that uses fewer than three numbers ignores the
// rest.
YStringC Format(const char* format, int a, int b, int c) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  return YStringC(text);
}

}  // namespace

YStringC CurrentResolutionText(int width, int height) {
  return Format("Current desktop resolution is %d x %d.", width, height, 0);
}

YStringC RecordingResolutionText(int width, int height, int percent) {
  // Multiplying before dividing matters in integers: 1366 at 75 percent gives 1024, where percent
  // / 100 first would give 0.
  return Format("Recording desktop resolution is %d x %d (%d %%).", width * percent / 100,
                height * percent / 100, percent);
}

const char* SoundFrequencyText(int rateIndex) {
  switch (rateIndex) {
    case 1: return "8";
    case 2: return "11";
    case 3: return "22";
    case 4: return "44";
    default: return "??";
  }
}

YStringC SoundFrequencyLabel(int rateIndex) {
  char text[96];
  std::snprintf(text, sizeof text, "Current sound recording frequency is %s kHz.",
                SoundFrequencyText(rateIndex));
  return YStringC(text);
}

const char* SettingsPageTitle(int titleNumber) {
  switch (titleNumber) {
    case 2000: return "General";
    case 2001: return "File";
    case 2002: return "Video Quality";
    case 2003: return "Sound Quality";
    default: return "";
  }
}

YStringC IncompleteFilmText(const char* path) {
  YStringC text("Error writing file ! The film is incomplete:\n");
  // A null path leaves just the heading line.
  text += path ? path : "";
  return text;
}
