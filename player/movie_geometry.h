// The movie window's platform-free arithmetic: where the picture sits in the window, what its
// scroll bars show, how a scroll request moves them, where the cursor window goes, and which
// pictures draw each recorded cursor shape. Plain functions, so every target tests them.
#pragma once

// Scroll bars run 0..1000 whatever the picture's size; a line step is 2 of them.
constexpr int kMovieScrollRange = 1000;
constexpr int kMovieScrollLine = 2;

// Scroll requests as the window receives them (the values of SB_LINELEFT, SB_LINERIGHT and
// SB_THUMBPOSITION; SB_LINEUP and SB_LINEDOWN share them).
enum : int {
  kScrollLineBack = 0,
  kScrollLineForward = 1,
  kScrollThumbPosition = 4,
};

struct MovieLayout {
  int x, y;          // the picture's top-left corner in the window's client area
  bool hbar, vbar;   // the scroll bar is shown
  int hpage, vpage;  // page of a shown bar, in range units
};

// A picture of fw x fh in a client area of cw x ch: centred where it fits; where it does not, a
// bar is shown and the bar's position (0..1000) places the picture.
MovieLayout ComputeMovieLayout(int cw, int ch, int fw, int fh, int hpos, int vpos);

// The bar's position after a request, or -1 when the request moves nothing (page steps, thumb
// tracking). thumb is the position that a released thumb carries.
int ScrollPositionAfter(int request, int position, int thumb);

// The picture's offset for a bar position: -(extent x position / 1000).
int ScrollOffset(int extent, int position);

// Top-left corner of the 32 x 32 cursor window that puts the hot spot at (x, y); recorded
// positions are film values, so the result is kept to a range a window can take.
struct CursorOrigin {
  int x, y;
};
CursorOrigin CursorWindowOrigin(int x, int y, int hotX, int hotY);

constexpr int kCursorShapeCount = 16;
constexpr int kCursorSize = 32;

// The bitmap resources and hot spot of a recorded cursor shape; null for a shape without
// pictures of its own (2, 4, 6, 7, 14) and for ids outside 0..15.
struct CursorPictureIds {
  int colourId;
  int maskId;
  int hotX, hotY;
};
const CursorPictureIds* CursorPicturesOf(int shape);

// The shapes that have pictures, in the order they are loaded.
extern const int kCursorLoadOrder[11];
