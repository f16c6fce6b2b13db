/*
 * Fills one process-wide table of cursor pictures and looks entries up in it. LoadCursorImages
 * must run first; Load marks an entry usable by setting both its DCs, and CursorImageFor hands out
 * only such entries, so its callers need no DC checks of their own.
 */
#include "cursor_images.h"

#include <new>

namespace {

std::unique_ptr<brivo::ScopedMemDC> NewMemDC(HDC compatible) {
  std::unique_ptr<brivo::ScopedMemDC> dc(new (std::nothrow) brivo::ScopedMemDC(compatible));
  if (dc && !*dc) dc.reset();
  return dc;
}

}  // namespace

void CursorImage::Free() {
  // The DCs go before the bitmaps because GDI does not delete a bitmap that is still selected into
  // a DC.
  colourDC.reset();
  maskDC.reset();
  colour.Reset();
  mask.Reset();
  hotX = hotY = 0;
}

bool CursorImage::Load(HINSTANCE instance, int shape) {
  Free();  // a second cursor window reloads the table
  brivo::ScopedGetDC desktop(GetDesktopWindow());
  if (!desktop) return false;
  std::unique_ptr<brivo::ScopedMemDC> cdc = NewMemDC(desktop.Get());
  std::unique_ptr<brivo::ScopedMemDC> mdc = NewMemDC(desktop.Get());
  const CursorPictureIds* ids = CursorPicturesOf(shape);
  if (ids) {
    colour.Reset(LoadBitmapA(instance, MAKEINTRESOURCEA(ids->colourId)));
    mask.Reset(LoadBitmapA(instance, MAKEINTRESOURCEA(ids->maskId)));
    hotX = ids->hotX;
    hotY = ids->hotY;
  }
  if (!colour || !mask || !cdc || !mdc) return false;
  if (!SelectObject(cdc->Get(), colour.Get()) || !SelectObject(mdc->Get(), mask.Get()))
    return false;
  // The DCs reach the members only after both selections succeed, so Loaded() stays false after
  // any failure.
  colourDC = std::move(cdc);
  maskDC = std::move(mdc);
  return true;
}

CursorImage* CursorImages() {
  static CursorImage table[kCursorShapeCount];
  return table;
}

bool LoadCursorImages(HINSTANCE instance) {
  for (int shape : kCursorLoadOrder)
    if (!CursorImages()[shape].Load(instance, shape)) return false;
  return true;
}

const CursorImage* CursorImageFor(int shape) {
  // An id outside the table gets null, not the arrow.
  if (shape < 0 || shape >= kCursorShapeCount) return nullptr;
  const CursorImage* own = &CursorImages()[shape];
  if (own->Loaded()) return own;
  const CursorImage* arrow = &CursorImages()[0];
  return arrow->Loaded() ? arrow : nullptr;
}
