// The placement form of operator new that attributes a block to the caller's source line, and its
// release counterpart. The plain global operator new and delete are replaced in memlib_cpp.cpp.
#pragma once

#include <cstddef>

void* operator new(std::size_t size, const char* file, int line);
void operator delete(void* block, const char* file, int line);
