// The platform half of the file helpers.
#pragma once

enum CreateNewResult { CREATE_NEW_MADE, CREATE_NEW_EXISTS, CREATE_NEW_FAILED };

// Creates an empty file that must not exist yet, and closes it at once.
CreateNewResult CreateNewFile(const char* path);

// The folder for temporary files when the environment names none, and the separator behind it.
const char* DefaultTempFolder();
char PathSeparator();
