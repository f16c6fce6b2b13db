// Drives the reader over one file the way the player does, with the seeks given: Open, ReadHeader,
// a bounded run of ReadBlock, GoToFrame, SeekKeyFrame and a few more reads, Close. Every record
// handed out is freed. Shared by the robustness test and the fuzz target.
#pragma once

#include "film_status.h"

#include <vector>

namespace film_samples {

// Answers the status of the last call; it never loops for longer than the file allows.
FilmStatus ExerciseReader(const char* path, const std::vector<unsigned>& seeks);

}  // namespace film_samples
