// Small helpers for file names and files.
#pragma once

#include "ystring.h"

// A new, empty file of a unique name in the folder named by TMPDIR, else TMP, else the system's
// default folder; the file is created exclusively, so that nobody else can have made it first.
// The answer is its name, or empty when no file could be made.
YStringC TempFileName(const char* prefix);

// The text after the last backslash or slash (the whole path without either; empty after a
// trailing separator).
YStringC FileNamePart(const char* path);

// 1 when the C library's file-status query succeeds for the path.
int FileExists(const char* path);

// Reverses n bytes in place; n below 2 changes nothing.
void ReverseBytes(unsigned char* bytes, int n);
