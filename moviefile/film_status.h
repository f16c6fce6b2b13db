// FilmStatus: the outcome of the last FilmIO operation, with its texts.
#pragma once

enum FilmStatus {
  kFilmOk = 0,
  kFilmOpenError = 1,
  kFilmCreateError = 2,
  kFilmNotOpened = 3,
  kFilmWriteError = 4,
  kFilmReadError = 5,
  kFilmCorrupted = 6,
  kFilmInvalidFormat = 7,
  kFilmInvalidStreamKey = 8,
  kFilmCompressError = 9,
  kFilmInvalidFrame = 10,
};

// The text of codes 0 to 10. Any other code answers the text answered last ("unknown" before the
// first call).
const char* FilmStatusText(int code);
