// The two file operations of the compress pass that differ between the platforms.
#pragma once

#include <cstdio>

// Creates path for writing raw bytes only when no file of that name exists; null otherwise.
FILE* FilmCreateExclusive(const char* path);

// Moves source over target in one step, replacing target; target stays as it was on failure.
bool FilmReplaceFile(const char* source, const char* target);
