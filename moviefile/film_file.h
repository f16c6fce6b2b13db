// The file operations of the container that differ between the platforms.
#pragma once

#include <cstdint>
#include <cstdio>

// Whether the platform's file calls take the path whole. A longer one must not be made at all:
// cut to the limit, it would name a file that nobody asked for.
bool FilmPathFits(const char* path);

// Creates path for writing raw bytes only when no file of that name exists; null otherwise.
FILE* FilmCreateExclusive(const char* path);

// Moves source over target in one step, replacing target; target stays as it was on failure.
bool FilmReplaceFile(const char* source, const char* target);

// Cuts the open file to length bytes and leaves the stream positioned there.
bool FilmCutFile(FILE* file, int64_t length);

// Whether path still names the open file. An open file keeps taking writes after its folder was
// deleted, and only its name tells that none of it will remain.
bool FilmStillNamed(FILE* file, const char* path);
