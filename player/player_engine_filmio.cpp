// The engine as the program makes it: reading through the movie library's FilmIO. Kept apart so
// that the engine's tests, which script their films, need no movie file at all.
#include <new>

#include "film_io_source.h"
#include "player_engine.h"

SGP_Player::SGP_Player() : SGP_Player(new (std::nothrow) SGP_FilmIOSource()) {}
