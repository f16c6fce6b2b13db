#include "desktop_sequence.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "capture_math.h"
#include "film_io.h"

namespace {

// Holds 35 entries, the number that the constructor and Type use in m_random() % 35, so a change
// of length must be made there too.
const char* const kWords[] = {
    "the",    "report", "shows",   "that",  "sales", "rose",    "in",      "march", "and",
    "april",  "while",  "costs",   "fell",  "we",    "should",  "discuss", "this",  "at",
    "monday", "review", "meeting", "with",  "all",   "numbers", "ready",   "for",   "the",
    "board",  "please", "send",    "your",  "notes", "before",  "friday",  "thanks"};

const int kCell = 7, kLine = 14, kTitle = 18, kTaskbar = 30;
const uint32_t kText = 0x000000, kPaper = 0xFFFFFF, kBorder = 0x404040;

// Rectangles that do not meet give an inverted result: columns 0..10 and 20..30 give left 20,
// right 10. Empty recognises that.
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
  return ScreenRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
}

bool Empty(const ScreenRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// A 5 x 9 glyph per character, the same for every occurrence, so text repeats as text does.
bool GlyphBit(unsigned char c, int x, int y) {
  uint64_t h = 1469598103934665603ull ^ c;
  h *= 1099511628211ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  // The index reaches 8 * 5 + 4 = 44, so bit 50, which decides whether a character has dots
  // outside rows 2, 5 and 8, is not itself a dot.
  const int bit = y * 5 + x;
  // 'f' (102) is divisible by 3 and gets a stem on both sides; 'a' (97) gets just the left one.
  const bool stem = x == 0 || (c % 3 == 0 && x == 4);
  return stem ? y >= 2 : ((h >> bit) & 1) != 0 && (y == 2 || y == 5 || y == 8 || (h >> 50) % 2);
}

}  // namespace

DesktopSequence::DesktopSequence(int width, int height, unsigned seed)
    : m_width(width), m_height(height), m_pixels(size_t(width) * height), m_random(seed) {
  const int h = height - kTaskbar;
  m_windows.push_back({width / 20, h / 12, width * 9 / 20, h * 7 / 12, "Mail - Inbox", {}});
  m_windows.push_back({width / 2, h / 6, width * 2 / 5, h / 2, "Files", {}});
  // The editor must stay last, since Type, CaretRect and Render take m_windows.back() for it. It
  // starts with one empty line because lines.back() needs a line to exist.
  m_windows.push_back({width / 6, h / 3, width / 2, h / 2, "notes.txt - Editor", {""}});
  for (int i = 0; i < 40; ++i) {
    std::string line;
    while (line.size() < 50) line += std::string(kWords[m_random() % 35]) + " ";
    m_windows[0].lines.push_back(line);
    m_windows[1].lines.push_back(line.substr(0, 12 + i % 20));
  }
  // Painting everything once gives Pixels() a complete first frame before Next is called.
  m_damage = ScreenRect{0, 0, width, height};
  Render(m_damage);
  m_cursorX = width / 2;
  m_cursorY = height / 2;
}

void DesktopSequence::Damage(const ScreenRect& r) {
  const ScreenRect c = Intersect(r, ScreenRect{0, 0, m_width, m_height});
  if (Empty(c)) return;
  // An empty box is replaced, not merged: merging {0, 0, 0, 0} would stretch the result to the top
  // left corner.
  if (Empty(m_damage)) {
    m_damage = c;
    return;
  }
  m_damage = ScreenRect{std::min(m_damage.left, c.left), std::min(m_damage.top, c.top),
                        std::max(m_damage.right, c.right), std::max(m_damage.bottom, c.bottom)};
}

// The clip is the sole bounds check on the write into m_pixels, so it must lie within the screen.
// Damage sees to that for the boxes Next renders.
void DesktopSequence::Fill(int l, int t, int r, int b, uint32_t colour, const ScreenRect& clip) {
  const ScreenRect area = Intersect(ScreenRect{l, t, r, b}, clip);
  if (Empty(area)) return;
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = &m_pixels[size_t(y) * m_width];
    std::fill(row + area.left, row + area.right, colour);
  }
}

void DesktopSequence::DrawText(const std::string& text, int x, int y, uint32_t colour,
                               const ScreenRect& clip) {
  // Glyph rows run from y + 2 to y + 10. Clear dots are skipped, so the background has to be
  // painted before the text.
  if (y + 12 <= clip.top || y >= clip.bottom) return;
  for (size_t i = 0; i < text.size(); ++i) {
    const int cx = x + int(i) * kCell;
    if (cx + kCell <= clip.left || text[i] == ' ') continue;
    if (cx >= clip.right) break;
    for (int gy = 0; gy < 9; ++gy) {
      const int py = y + 2 + gy;
      if (py < clip.top || py >= clip.bottom) continue;
      for (int gx = 0; gx < 5; ++gx) {
        const int px = cx + 1 + gx;
        if (px >= clip.left && px < clip.right && GlyphBit(uint8_t(text[i]), gx, gy))
          m_pixels[size_t(py) * m_width + px] = colour;
      }
    }
  }
}

ScreenRect DesktopSequence::WindowRect(const Window& w) const {
  return ScreenRect{w.x, w.y, w.x + w.w, w.y + w.h};
}

void DesktopSequence::DrawWindow(const Window& w, const ScreenRect& clip) {
  const ScreenRect c = Intersect(WindowRect(w), clip);
  if (Empty(c)) return;
  Fill(w.x, w.y, w.x + w.w, w.y + w.h, kBorder, c);
  for (int x = std::max(c.left, w.x + 1); x < std::min(c.right, w.x + w.w - 1); ++x) {
    // The shade follows from the distance to the window's left edge, not to the clip's, so
    // repainting a few columns gives the same colours as painting the whole title.
    const int t = (x - w.x) * 255 / std::max(1, w.w);
    const uint32_t shade = uint32_t(t * 16 / 255) << 16 | uint32_t(t * 132 / 255) << 8 |
                           uint32_t(128 + t * 80 / 255);
    Fill(x, w.y + 1, x + 1, w.y + kTitle, shade, c);
  }
  DrawText(w.title, w.x + 6, w.y + 3, 0xFFFFFF, c);
  // Leaves the border pixel free on three sides and the title above. Clipping to this area keeps
  // long or surplus lines inside the window.
  const ScreenRect client = Intersect(c, ScreenRect{w.x + 1, w.y + kTitle, w.x + w.w - 1,
                                                    w.y + w.h - 1});
  Fill(client.left, client.top, client.right, client.bottom, kPaper, client);
  for (size_t i = 0; i < w.lines.size(); ++i)
    DrawText(w.lines[i], w.x + 5, w.y + kTitle + 4 + int(i) * kLine, kText, client);
}

// Derived from the text, not stored: after three characters the caret stands at e.x + 5 + 21. Code
// that edits the text must therefore take the old rectangle first.
ScreenRect DesktopSequence::CaretRect() const {
  const Window& e = m_windows.back();
  const int x = e.x + 5 + int(e.lines.back().size()) * kCell;
  const int y = e.y + kTitle + 4 + int(e.lines.size() - 1) * kLine;
  return ScreenRect{x, y, x + 1, y + 13};
}

// Paints back to front: wallpaper, taskbar, windows from the bottom up, then the caret. What lies
// underneath needs no saving, as it is drawn again from the state.
void DesktopSequence::Render(const ScreenRect& r) {
  const int desk = m_height - kTaskbar;
  for (int y = r.top; y < std::min(r.bottom, desk); ++y) {
    const uint32_t g = uint32_t(60 - y * 40 / desk), b = uint32_t(120 - y * 60 / desk);
    Fill(r.left, y, r.right, y + 1, 0x10 << 16 | g << 8 | b, r);
  }
  Fill(0, desk, m_width, m_height, 0xC0C0C0, r);
  Fill(2, desk + 3, 60, m_height - 3, 0xA0A0A0, r);
  char clock[16];
  // 300 frames make a minute and 18000 an hour: frame 18300 shows 10:01. The hour runs from 9 to
  // 20 and then starts again.
  snprintf(clock, sizeof clock, "%02d:%02d", 9 + m_frame / 18000 % 12, m_frame / 300 % 60);
  DrawText(clock, m_width - 50, desk + 9, kText, r);
  for (const Window& w : m_windows) DrawWindow(w, r);
  if (m_caretOn) {
    const ScreenRect caret = CaretRect();
    const Window& e = m_windows.back();
    Fill(caret.left, caret.top, caret.right, caret.bottom, kText,
         Intersect(r, ScreenRect{e.x + 1, e.y + kTitle, e.x + e.w - 1, e.y + e.h - 1}));
  }
}

void DesktopSequence::Type() {
  Window& e = m_windows.back();
  const int perLine = (e.w - 12) / kCell;
  const int lines = (e.h - kTitle - 8) / kLine;
  // One key a frame, or two in about a third of the frames.
  const int keys = 1 + int(m_random() % 3 == 0);
  for (int k = 0; k < keys; ++k) {
    if (m_word.empty()) {
      m_word = std::string(kWords[m_random() % 35]) + " ";
      // The chosen word stays in m_word through the pause, so typing resumes with it. A pause
      // lasts 5 to 24 frames.
      if (m_random() % 9 == 0) {
        m_pause = 5 + int(m_random() % 20);  // thinking
        return;
      }
    }
    // Must come before the text changes, or the old caret would stay on the screen when the line
    // wraps.
    Damage(CaretRect());
    // Wraps at a character count, so a word can be split. An editor 640 wide takes (640 - 12) / 7
    // = 89 characters a line.
    if (int(e.lines.back().size()) >= perLine) {
      e.lines.emplace_back();
      if (int(e.lines.size()) > lines) {  // the text scrolls up a line
        e.lines.erase(e.lines.begin());
        Damage(WindowRect(e));
      }
    }
    e.lines.back() += m_word[0];
    m_word.erase(0, 1);
    const ScreenRect caret = CaretRect();
    // Reaches one cell left of the caret to take in the character just typed.
    Damage(ScreenRect{caret.left - kCell, caret.top, caret.right, caret.bottom});
    m_cursorX = caret.left + 30;
    m_cursorY = caret.top + 40;
  }
}

void DesktopSequence::Drag() {
  Window& w = m_windows[size_t(m_dragWindow)];
  // Damaged both before and after the move, so that what the window uncovers is repainted as well.
  Damage(WindowRect(w));
  // Holds the window on the screen and above the taskbar. At an edge it stops moving, but the
  // frame still counts towards the drag.
  w.x = std::max(0, std::min(m_width - w.w, w.x + m_dragDx));
  w.y = std::max(0, std::min(m_height - kTaskbar - w.h, w.y + m_dragDy));
  Damage(WindowRect(w));
  m_cursorX = w.x + 40;
  m_cursorY = w.y + 8;
  if (--m_dragFrames == 0) m_dragWindow = -1;
}

// The order matters: the box is emptied, the step and the caret add to it, and Render runs last,
// when the state is final. A drag goes before a pause and typing, and holds up the pause's
// countdown.
ScreenRect DesktopSequence::Next() {
  ++m_frame;
  m_damage = ScreenRect{0, 0, 0, 0};
  if (m_frame % 300 == 0) Damage(ScreenRect{m_width - 60, m_height - kTaskbar, m_width, m_height});

  if (m_dragWindow < 0 && m_frame % 300 == 150) {  // once a minute
    m_dragWindow = int(m_random() % m_windows.size());
    m_dragFrames = 2 + int(m_random() % 2);
    // Gives -20 to 20 pixels across and, below, -15 to 15 down for each of the drag's 2 or 3
    // frames.
    m_dragDx = int(m_random() % 41) - 20;
    m_dragDy = int(m_random() % 31) - 15;
  }
  if (m_dragWindow >= 0) {
    Drag();
  } else if (m_pause > 0) {
    --m_pause;
  } else {
    Type();
  }
  const bool typed = m_pause == 0 && m_dragWindow < 0;
  const bool caretOn = typed || (m_frame / 3) % 2 == 0;  // blinks every 600 ms while idle
  if (caretOn != m_caretOn) {
    // Set before Render runs, which reads it to decide whether the caret is drawn.
    m_caretOn = caretOn;
    Damage(CaretRect());
  }
  if (!Empty(m_damage)) Render(m_damage);
  return m_damage;
}

namespace {

int64_t FileSize(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return -1;
  const bool ok = fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? ftell(file) : -1;
  fclose(file);
  return size;
}

}  // namespace

bool GrabDesktop(const std::vector<uint32_t>& screen, int width, int height, const ScreenRect& r,
                 int percent, bool grey, std::vector<uint8_t>* out, ScreenRect* stored) {
  // Unscaled, PlanGrab does not clip r to the screen, so the caller must pass a rectangle that
  // lies inside it.
  const GrabPlan plan = PlanGrab(r.left, r.top, r.right, r.bottom, width, height, percent != 100, percent);
  if (!plan.ok) return false;
  const uint32_t row = DibStride(plan.width);
  // Zeroes the row padding too, so no bytes from the previous use of the buffer get into the
  // picture.
  out->assign(DibImageSize(plan.width, plan.height), 0);
  if (plan.scaled) {
    // What the grab copies from the screen, and nothing more.
    const uint32_t* source = &screen[size_t(plan.srcTop) * width + plan.srcLeft];
    if (!ScalePart(plan.mapping, source, plan.srcLeft, plan.srcTop, plan.srcWidth, plan.srcHeight,
                   size_t(width), plan.left, plan.top, plan.right, plan.bottom, out->data())) {
      return false;
    }
  } else {
    for (int y = 0; y < plan.height; ++y) {  // bottom row first
      // For y = 0 this is the last source row, srcTop + height - 1.
      const uint32_t* src = &screen[size_t(plan.srcTop + plan.height - 1 - y) * width + plan.srcLeft];
      uint8_t* dst = &(*out)[size_t(row) * y];
      for (int x = 0; x < plan.width; ++x) {
        dst[3 * x] = uint8_t(src[x]);
        dst[3 * x + 1] = uint8_t(src[x] >> 8);
        dst[3 * x + 2] = uint8_t(src[x] >> 16);
      }
    }
  }
  if (grey) GreyPicture(out->data(), plan.width, plan.height);
  *stored = ScreenRect{plan.left, plan.top, plan.right, plan.bottom};
  return true;
}

int64_t WriteDesktopFilm(const std::string& path, const DesktopFilmOptions& o,
                         std::string* failure) {
  auto fail = [&](const char* what) {
    *failure = what;
    return int64_t(-1);
  };
  DesktopSequence desktop(o.width, o.height);
  const std::vector<uint32_t>& screen = desktop.Pixels();
  std::vector<uint32_t> previous = screen;
  FilmIO io;
  if (!io.Create(path.c_str(), 0, 0, 1)) return fail("Create");
  io.SetPayloadLevel(o.level);
  FilmHeaderRecord header;
  header.right = int32_t(ScaleByPercent(o.width, o.percent));
  header.bottom = int32_t(ScaleByPercent(o.height, o.percent));
  header.frameRate = 5;
  header.startTime = 1700000000;
  if (!io.WriteHeader(header)) return fail("WriteHeader");

  const ScreenTiles t = o.tiles;
  int keyCountdown = 0;  // the capture's: a key frame, then 300 markers without one
  std::vector<ScreenRect> rects;
  std::vector<uint8_t> payload;
  auto writePicture = [&](uint32_t kind, uint32_t frame, const ScreenRect& r) {
    ScreenRect stored;
    const auto start = std::chrono::steady_clock::now();
    const bool grabbed = GrabDesktop(screen, o.width, o.height, r, o.percent, o.grey, &payload, &stored);
    if (o.grabSeconds) {
      *o.grabSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (!grabbed) return false;
    FilmFrameRecord record;
    record.kind = kind;
    record.frameNumber = frame;
    record.left = stored.left;
    record.top = stored.top;
    record.right = stored.right;
    record.bottom = stored.bottom;
    record.data = payload.data();
    record.length = uint32_t(payload.size());
    record.compression = 1;
    return io.WriteFrame(record);
  };

  auto numberOf = [&](int f) {
    return uint32_t(o.skipAfter > 0 && f > o.skipAfter ? f + o.skipCount : f);
  };
  for (int f = 1; f <= o.frames; ++f) {
    rects.clear();
    if (f > 1) {
      const ScreenRect box = desktop.Next();
      if (box.right > box.left && box.bottom > box.top) {
        // Outside the repainted box both frames are equal, so comparing the box on the tile
        // grid finds exactly what comparing the whole screen finds.
        const int l = box.left / t.width * t.width, top = box.top / t.height * t.height;
        const int r = std::min(o.width, (box.right + t.width - 1) / t.width * t.width);
        const int b = std::min(o.height, (box.bottom + t.height - 1) / t.height * t.height);
        const size_t at = size_t(top) * o.width + l;
        DiffScreens(&previous[at], &screen[at], r - l, b - top, o.width, &rects, t);
        for (ScreenRect& c : rects) c = ScreenRect{c.left + l, c.top + top, c.right + l, c.bottom + top};
        for (int y = top; y < b; ++y)
          std::copy(&screen[size_t(y) * o.width + l], &screen[size_t(y) * o.width + r],
                    &previous[size_t(y) * o.width + l]);
      }
    }
    FilmFrameRecord marker;
    marker.kind = kFilmFrameMarker;
    marker.frameNumber = numberOf(f);
    if (!io.WriteFrame(marker)) return fail("WriteFrame (marker)");
    if (keyCountdown == 0) {
      if (!writePicture(kFilmKeyFrame, numberOf(f), ScreenRect{0, 0, 0, 0}))
        return fail("WriteFrame (key frame)");
      keyCountdown = 300;
    } else {
      --keyCountdown;
    }
    FilmCursorRecord cursor;
    cursor.x = uint32_t(desktop.CursorX());
    cursor.y = uint32_t(desktop.CursorY());
    cursor.visible = 1;
    uint8_t shape[4] = {0, 0, 0, 0};
    if (f == 1) {
      cursor.shapeChanged = 1;
      cursor.data = shape;
      cursor.length = 4;
    }
    if (!io.WriteCursor(cursor)) return fail("WriteCursor");
    for (const ScreenRect& r : rects)
      if (!writePicture(kFilmChangedRect, numberOf(f), r)) return fail("WriteFrame (rectangle)");
  }
  if (!io.WriteEnd() || !io.FinishHeader(int(numberOf(o.frames)), 1700000000 + o.frames / 5) ||
      !io.Close())
    return fail("finishing the film");
  const int64_t size = FileSize(path);
  return size < 0 ? fail("the film's size") : size;
}
