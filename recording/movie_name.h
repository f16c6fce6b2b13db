// Where a recording goes: the date-and-time name of a new movie, the path built from the File
// settings, and the choice of a free path, so that a start within the same second as the last
// one, or a fixed name used before, never truncates the film already there.
#pragma once

#include "settings_store.h"
#include "ystring.h"

// Year (4 digits), month, day, hour, minute, second (2 digits each) and ".sgm".
YStringC MakeMovieFileName(int year, int month, int day, int hour, int minute, int second);

// autocreatefile 1: dirname, a backslash unless dirname is empty or already ends in one, then
// stampName; otherwise filename as it stands.
YStringC MovieFilePath(const FileSettings& file, const char* stampName);

// True when a file of that name exists.
typedef bool (*FileExistsFn)(const char* path);
bool MovieFileExists(const char* path);

// The highest suffix tried for a taken date-and-time name.
const int kMovieNameMaxSuffix = 999;

// For a movie path "...\20060307090502.sgm" or a fixed "...\take.sgm": the path itself when no
// file has it, else the first free one of "..._2.sgm" to "..._999.sgm". False (path untouched)
// when all are taken.
bool ChooseFreeMoviePath(YStringC* path, FileExistsFn exists);
