// Helpers shared by the skinned window procedures (internal to the library): the state record in
// the user-data slot, memory canvases of a window's size, and the sunken frame.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "memlib.h"

namespace skin {

// The class's winparams, or null when the window has none (its allocation failed).
template <typename T>
T* Params(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// Records are plain data from the C heap, zeroed, taken and given back through the debug
// allocator so that its list mode sees them with the control's source line.
template <typename T>
T* NewParams(const char* file, int line) {
  void* block = MemlibAlloc(std::malloc, sizeof(T), file, line);
  if (block) std::memset(block, 0, sizeof(T));
  return static_cast<T*>(block);
}
inline void FreeParams(void* block, const char* file, int line) {
  MemlibFree(std::free, block, file, line);
}

void StoreParams(HWND hwnd, void* params);

// A memory DC with a bitmap of width x height compatible with the window's DC selected into it.
// Answers false (and leaves both null) when either cannot be made. The record owns both and gives
// them back with FreeCanvas.
bool MakeCanvas(HWND hwnd, int width, int height, HDC* dc, HBITMAP* bitmap);
bool MakeClientCanvas(HWND hwnd, HDC* dc, HBITMAP* bitmap);
void FreeCanvas(HDC* dc, HBITMAP* bitmap);

SIZE ClientSize(HWND hwnd);
void FillArea(HDC dc, const RECT& area, COLORREF colour);

// Copies the update rectangle from a canvas; the whole paint cycle.
void PaintFromCanvas(HWND hwnd, HDC canvas);

// Copies a w x h source rectangle of image over the area [left, right) x [top, bottom) of target.
void TileArea(HDC target, const RECT& area, HDC image, const RECT& source);

// The 2-pixel sunken frame of the edit and the static over a width x height canvas.
void DrawSunkenFrame(HDC dc, int width, int height, bool disabledEdit);

// Registers one skinned class with the shared class settings.
int RegisterSkinClass(HINSTANCE instance, const char* name, WNDPROC proc);

// Handles and record addresses as the debug-log lines print them ("%x").
inline unsigned LogValue(const void* value) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
}

}  // namespace skin
