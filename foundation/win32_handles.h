// Scoped owners for GDI and kernel handles (Win32 only): each releases its handle on every path,
// early returns included, so window and capture code never leaks a DC, bitmap or handle.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace brivo {

// A window's (or the screen's, with a null window) device context from GetDC.
class ScopedGetDC {
public:
  explicit ScopedGetDC(HWND hwnd) : m_hwnd(hwnd), m_dc(GetDC(hwnd)) {}
  // A context the caller got otherwise (GetDCEx), released the same way.
  ScopedGetDC(HWND hwnd, HDC dc) : m_hwnd(hwnd), m_dc(dc) {}
  ~ScopedGetDC() {
    if (m_dc) ReleaseDC(m_hwnd, m_dc);
  }
  ScopedGetDC(const ScopedGetDC&) = delete;
  ScopedGetDC& operator=(const ScopedGetDC&) = delete;
  HDC Get() const { return m_dc; }
  explicit operator bool() const { return m_dc != nullptr; }

private:
  HWND m_hwnd;
  HDC m_dc;
};

// A memory device context from CreateCompatibleDC.
class ScopedMemDC {
public:
  explicit ScopedMemDC(HDC compatible) : m_dc(CreateCompatibleDC(compatible)) {}
  ~ScopedMemDC() {
    if (m_dc) DeleteDC(m_dc);
  }
  ScopedMemDC(const ScopedMemDC&) = delete;
  ScopedMemDC& operator=(const ScopedMemDC&) = delete;
  HDC Get() const { return m_dc; }
  explicit operator bool() const { return m_dc != nullptr; }

private:
  HDC m_dc;
};

// Any GDI object (bitmap, brush, pen, font, region) deleted with DeleteObject.
template <typename T>
class ScopedGdiObject {
public:
  explicit ScopedGdiObject(T object = nullptr) : m_object(object) {}
  ~ScopedGdiObject() { Reset(); }
  ScopedGdiObject(const ScopedGdiObject&) = delete;
  ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
  T Get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  void Reset(T object = nullptr) {
    if (m_object) DeleteObject(m_object);
    m_object = object;
  }
  T Release() {
    T object = m_object;
    m_object = nullptr;
    return object;
  }

private:
  T m_object;
};

using ScopedBitmap = ScopedGdiObject<HBITMAP>;
using ScopedBrush = ScopedGdiObject<HBRUSH>;
using ScopedPen = ScopedGdiObject<HPEN>;
using ScopedFont = ScopedGdiObject<HFONT>;
using ScopedRegion = ScopedGdiObject<HRGN>;

// Selects an object into a DC and selects the previous one back at the end of the scope.
class ScopedSelect {
public:
  ScopedSelect(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(dc && object ? SelectObject(dc, object) : nullptr) {}
  ~ScopedSelect() {
    if (m_old) SelectObject(m_dc, m_old);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
  HDC m_dc;
  HGDIOBJ m_old;
};

// A kernel handle closed with CloseHandle; both null and INVALID_HANDLE_VALUE mean none.
class ScopedHandle {
public:
  explicit ScopedHandle(HANDLE handle = nullptr) : m_handle(handle) {}
  ~ScopedHandle() { Reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE Get() const { return m_handle; }
  bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE handle = nullptr) {
    if (Valid()) CloseHandle(m_handle);
    m_handle = handle;
  }
  HANDLE Release() {
    HANDLE handle = m_handle;
    m_handle = nullptr;
    return handle;
  }

private:
  HANDLE m_handle;
};

}  // namespace brivo

#endif  // _WIN32
