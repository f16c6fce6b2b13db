// The platform-free arithmetic and texts of the recorder's windows, so that both builds can test
// them: positions of the about box and the main dialog's controls, the File page's centring, the
// labels of the Video and Sound pages and the tab titles.
#pragma once

#include "ystring.h"

struct LayoutPoint {
  int x;
  int y;
};

// The about box sized to a picture of picW x picH: its new top-left corner, so that the picture
// stays centred where the template window was (the window and client sizes are the template's).
LayoutPoint AboutBoxOrigin(int left, int top, int windowW, int windowH, int clientW, int clientH,
                           int picW, int picH);
// The close button's x: 10 pixels from the right edge of the splash picture.
int AboutCloseButtonX(int splashWidth, int closeWidth);

// The main dialog's buttons on a client area cw wide; recordY is the Record button's template y.
struct MainDialogLayout {
  int recordX;
  int stopX;
  int infoY;
  int lampX;
};
MainDialogLayout LayOutMainDialog(int clientWidth, int recordY);

// The main window's height with the settings panel folded out.
int HeightWithPanel(int heightWithoutPanel, int panelClientHeight);

// An edit's top, centred in the gap between an option (28 pixels high from upperTop) and the
// control below it (lowerTop).
int CentredEditTop(int upperTop, int lowerTop, int editHeight);
// A button's top, centred on an edit.
int CentredButtonTop(int editTop, int editHeight, int buttonHeight);

YStringC CurrentResolutionText(int width, int height);
YStringC RecordingResolutionText(int width, int height, int percent);
// The rate text of a sound rate index: "8", "11", "22", "44", else "??".
const char* SoundFrequencyText(int rateIndex);
YStringC SoundFrequencyLabel(int rateIndex);
// Tab titles 2000..2003; any other number gives "".
const char* SettingsPageTitle(int titleNumber);

// The box and debug-log text for a film that a stop left incomplete.
YStringC IncompleteFilmText(const char* path);
