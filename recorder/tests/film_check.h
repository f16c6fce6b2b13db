// Whether a film that the recorder wrote is complete: its header digest, every block up to the
// end block, and the trailing digest of the whole file.
#pragma once

#include <string>

#include "film_readback.h"
#include "veld_film.h"

inline bool FilmIsComplete(const std::string& path, std::string* why) {
  const enginetest::Film film = enginetest::ReadFilm(path);
  if (!film.opened) {
    *why = "does not open";
    return false;
  }
  if (!film.headerOk) {
    *why = "header digest";
    return false;
  }
  if (!film.endedCleanly) {
    *why = "no end block";
    return false;
  }
  VELDFilmC container(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  if (container.LastError() != VELDFilmC::kOk || container.VerifyDigest() != VELDFilmC::kOk) {
    *why = "trailing digest";
    return false;
  }
  return true;
}
