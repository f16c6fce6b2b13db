/*
 * Works in plain integers and keeps no state between calls. ComputeMovieLayout starts each axis
 * from the centred offset and, where the picture is larger than the client area, replaces it with
 * the scroll offset and adds a page size. Scroll products are formed in 64 bits before the
 * division, so large film sizes do not overflow on the way.
 */
#include "movie_geometry.h"

#include <cstdint>

namespace {

int CentredOffset(int client, int picture) { return (client - picture) / 2; }

// A client of 400 over a picture of 800 gives 500, half the range. A picture without size gives 0,
// which avoids dividing by zero.
int Page(int client, int picture) {
  if (picture <= 0) return 0;
  return static_cast<int>(int64_t(client) * kMovieScrollRange / picture);
}

int Clamp(int64_t v, int64_t lo, int64_t hi) { return static_cast<int>(v < lo ? lo : v > hi ? hi : v); }

// Indexed by shape number; a colourId of 0 marks a shape without pictures.
const CursorPictureIds kCursorPictures[kCursorShapeCount] = {
    {117, 115, 12, 8},   // 0 arrow
    {130, 131, 7, 4},    // 1 arrow with hourglass
    {0, 0, 0, 0},        // 2 cross
    {121, 125, 12, 7},   // 3 hand
    {0, 0, 0, 0},        // 4 help
    {144, 145, 16, 16},  // 5 text beam
    {0, 0, 0, 0},        // 6 icon
    {0, 0, 0, 0},        // 7 no
    {119, 120, 16, 16},  // 8 size
    {119, 120, 16, 16},  // 9 size all
    {141, 140, 16, 16},  // 10 size NE-SW
    {134, 135, 16, 16},  // 11 size N-S
    {142, 143, 16, 16},  // 12 size NW-SE
    {132, 133, 16, 16},  // 13 size W-E
    {0, 0, 0, 0},        // 14 up arrow
    {127, 129, 16, 16},  // 15 wait
};

}  // namespace

// Holds each shape whose row above has a colourId; a row filled in later belongs here too.
const int kCursorLoadOrder[11] = {0, 5, 9, 8, 15, 3, 1, 13, 11, 10, 12};

MovieLayout ComputeMovieLayout(int cw, int ch, int fw, int fh, int hpos, int vpos) {
  MovieLayout l = {CentredOffset(cw, fw), CentredOffset(ch, fh), false, false, 0, 0};
  if (cw < fw) {
    l.hbar = true;
    l.hpage = Page(cw, fw);
    l.x = ScrollOffset(fw, hpos);
  }
  if (ch < fh) {
    l.vbar = true;
    l.vpage = Page(ch, fh);
    l.y = ScrollOffset(fh, vpos);
  }
  return l;
}

int ScrollPositionAfter(int request, int position, int thumb) {
  switch (request) {
    case kScrollLineBack:
      return position - kMovieScrollLine < 0 ? 0 : position - kMovieScrollLine;
    case kScrollLineForward:
      return position + kMovieScrollLine > kMovieScrollRange ? kMovieScrollRange
                                                            : position + kMovieScrollLine;
    case kScrollThumbPosition:
      return Clamp(thumb, 0, kMovieScrollRange);
    default:
      return -1;
  }
}

int ScrollOffset(int extent, int position) {
  // With a page of 500 the bar stops at 501, so an extent of 800 gives -400 and a client of 400
  // shows exactly the far half.
  return static_cast<int>(-(int64_t(extent) * position / kMovieScrollRange));
}

CursorOrigin CursorWindowOrigin(int x, int y, int hotX, int hotY) {
  // Window coordinates beyond 16 bits are not portable; a cursor that far out is off the picture.
  const int64_t kLimit = 32767;
  return {Clamp(int64_t(x) - hotX, -kLimit, kLimit), Clamp(int64_t(y) - hotY, -kLimit, kLimit)};
}

const CursorPictureIds* CursorPicturesOf(int shape) {
  if (shape < 0 || shape >= kCursorShapeCount) return nullptr;
  const CursorPictureIds* p = &kCursorPictures[shape];
  return p->colourId ? p : nullptr;
}
