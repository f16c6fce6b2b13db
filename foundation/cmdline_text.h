// Text helpers of the command-line parser and the keyword scanner.
#pragma once

// The length of name when it begins text (bytes, so case matters), else 0; an empty name or an
// empty text gives 0.
int PrefixLength(const char* name, const char* text);

// Blanks, then a digit or a sign, then digits only to the end; a sign alone passes.
bool IsIntegerText(const char* text);

enum IntTextT { INT_TEXT_OK = 0, INT_TEXT_NO_DIGITS = 1, INT_TEXT_OUT_OF_RANGE = 2 };
// Converts a text that passed IsIntegerText; a value outside int is refused instead of wrapping.
IntTextT IntTextValue(const char* text, int* value);
