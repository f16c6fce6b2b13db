// FilmIO's block objects, shared by its reading and seeking files: the reader decodes into them,
// made once, since building one costs more than decoding it.
#pragma once

#include "film_io.h"

struct FilmIO::Blocks {
  FilmBlock base;
  FilmFrameBlock frame;
  FilmDataBlock data{kFilmDataBlock};
  FilmDataBlock soundData{kFilmSoundDataBlock};
  FilmCursorBlock cursor1;
  FilmCursorBlock2 cursor2;
  FilmSoundBlock sound;
};
