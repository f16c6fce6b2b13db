// What a failed or refused start tells whoever started the recorder from a shell or a script,
// which sees no boxes: the text goes to the debugger output and to the standard error handle
// that the program inherited (none is fine: a start from a desktop shortcut has none). Win32 only.
#pragma once

// Writes the text and a line end.
void TellCaller(const char* text);
