// The global operator new and delete of every program that links the foundation: all of them go
// through MEMLIB to malloc and free (so that the sanitizers of the native build still see every
// block). A failed allocation answers null instead of throwing; callers test for it, which the
// build keeps meaningful with -fcheck-new. The aligned forms stay the runtime's own.
#include "memlib.h"
#include "memlib_new.h"

#include <cstdlib>
#include <new>

namespace {

const int kNewLine = 57;
const int kDeleteLine = 63;
const int kPlacementDeleteLine = 70;

void* Allocate(std::size_t size) { return MemlibAlloc(malloc, size, MEMLIB_SOURCE, kNewLine); }
void Release(void* block) { MemlibFree(free, block, MEMLIB_SOURCE, kDeleteLine); }

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

void* operator new(std::size_t size, const char* file, int line) {
  return MemlibAlloc(malloc, size, file, line);
}

void operator delete(void* block, const char*, int) {
  MemlibFree(free, block, MEMLIB_SOURCE, kPlacementDeleteLine);
}
