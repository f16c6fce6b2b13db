// The pictures of the recorded mouse cursor shapes, one entry per shape id: a colour image on
// black and an AND mask on white, each selected into a memory DC, with the hot spot. The cursor
// window composes them over the frame. Win32 only.
#pragma once

#include <windows.h>

#include <memory>

#include "movie_geometry.h"
#include "win32_handles.h"

class CursorImage {
public:
  // Loads the shape's two bitmap resources into DCs compatible with the desktop; true when both
  // were selected. A shape without pictures of its own loads nothing and answers false.
  bool Load(HINSTANCE instance, int shape);
  void Free();
  bool Loaded() const { return colourDC && maskDC; }

  int hotX = 0;
  int hotY = 0;
  // The bitmaps outlive the DCs they are selected into: members are destroyed in reverse order.
  brivo::ScopedBitmap colour;
  brivo::ScopedBitmap mask;
  std::unique_ptr<brivo::ScopedMemDC> colourDC;
  std::unique_ptr<brivo::ScopedMemDC> maskDC;
};

// The table, indexed by shape; it lives for the whole process.
CursorImage* CursorImages();

// Loads the shapes with pictures, in their load order, and stops at the first that fails.
bool LoadCursorImages(HINSTANCE instance);

// The entry that draws a shape: its own, or the arrow's for a shape without pictures; null when
// neither is loaded.
const CursorImage* CursorImageFor(int shape);
