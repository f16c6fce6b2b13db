# The recording engine: the sound interleave, the movie naming and writing (both targets) and
# SGR_Recorder itself (Win32 build). Included from this folder's CMakeLists.txt.
add_library(recording_engine STATIC
  movie_name.cpp
  movie_writing.cpp
  sound_interleave.cpp
)
target_include_directories(recording_engine PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(recording_engine PUBLIC recording moviefile recorder_settings foundation)
if(WIN32)
  target_sources(recording_engine PRIVATE recorder_engine_win32.cpp)
endif()

brivo_add_test(recording_engine_logic_test LABEL recording
  SOURCES tests/sound_interleave_test.cpp tests/movie_writing_test.cpp tests/movie_name_test.cpp
  LIBS recording_engine)
