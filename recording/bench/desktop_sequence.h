// A deterministic desktop for the benchmarks, as the software mirror would see it at 5 frames a
// second: a wallpaper, a taskbar with a clock, three windows of text, one of them an editor in
// which someone types behind a blinking caret, and now and then a window dragged elsewhere.
// Each step repaints only what changed and says where, so that comparing two frames can keep to
// that area; and DesktopFilm records the sequence into a film as the recorder writes one.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "film_io.h"
#include "screen_diff.h"

class DesktopSequence {
public:
  DesktopSequence(int width, int height, unsigned seed = 1);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // 0x00RRGGBB, top row first.
  const std::vector<uint32_t>& Pixels() const { return m_pixels; }
  // The mouse, where the person's attention is.
  int CursorX() const { return m_cursorX; }
  int CursorY() const { return m_cursorY; }

  // One frame later (200 ms): answers the box around everything repainted (right <= left when
  // nothing was).
  ScreenRect Next();

private:
  struct Window {
    int x, y, w, h;
    std::string title;
    std::vector<std::string> lines;
  };
  void Damage(const ScreenRect& r);
  void Render(const ScreenRect& r);
  void DrawWindow(const Window& w, const ScreenRect& clip);
  void DrawText(const std::string& text, int x, int y, uint32_t colour, const ScreenRect& clip);
  void Fill(int l, int t, int r, int b, uint32_t colour, const ScreenRect& clip);
  ScreenRect WindowRect(const Window& w) const;
  ScreenRect CaretRect() const;
  void Type();
  void Drag();

  int m_width, m_height;
  std::vector<uint32_t> m_pixels;
  std::mt19937 m_random;
  std::vector<Window> m_windows;  // bottom first; the last is the editor, on top
  ScreenRect m_damage;
  int m_frame = 0;
  bool m_caretOn = true;
  int m_pause = 0;        // frames before the next burst of typing
  std::string m_word;     // what is left of the word being typed
  int m_dragWindow = -1;  // the window being dragged, and how far each frame
  int m_dragFrames = 0, m_dragDx = 0, m_dragDy = 0;
  int m_cursorX = 0, m_cursorY = 0;
};

// Films of the sequence written through FilmIO as the recording engine writes them: per frame
// its marker, a key frame every 301 markers from the first, a cursor sample and one compressed
// changed rectangle per area the software mirror's compare reports.
struct DesktopFilmOptions {
  int width = 1280, height = 800;
  int frames = 300;
  ScreenTiles tiles = kScreenDiffTiles;
  int level = kFilmPayloadLevel;  // zlib's, for the payloads
  int percent = 100;              // below 100: a reduced resolution, scaled as the capture does
  bool grey = false;
  double* grabSeconds = nullptr;  // when set, gets the time spent grabbing and scaling
  // The markers after the first skipAfter carry numbers skipCount higher: the frames that a
  // capture which fell behind folded away.
  int skipAfter = 0, skipCount = 0;
};

// The capture's grab of rectangle r (width 0: the whole screen) from a screen held in memory
// (width × height, rows of width pixels): the same plan and scaling as a grab from the real
// screen, the picture in *out and the rectangle the film stores in *stored. False when the plan
// fails.
bool GrabDesktop(const std::vector<uint32_t>& screen, int width, int height, const ScreenRect& r,
                 int percent, bool grey, std::vector<uint8_t>* out, ScreenRect* stored);

// Writes the film; answers its size in bytes, or -1 when a step failed (the message says which).
int64_t WriteDesktopFilm(const std::string& path, const DesktopFilmOptions& options,
                         std::string* failure);
