# The recording engine: the sound interleave, the movie naming and writing (both targets) and
# SGR_Recorder itself (Win32 build). Included from this folder's CMakeLists.txt.
add_library(recording_engine STATIC
  movie_name.cpp
  movie_writing.cpp
  sound_interleave.cpp
)
if(WIN32)
  target_sources(recording_engine PRIVATE recorder_engine_win32.cpp)
endif()
target_include_directories(recording_engine PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(recording_engine PUBLIC recording moviefile recorder_settings foundation)

brivo_add_test(recording_engine_logic_test LABEL recording
  SOURCES tests/sound_interleave_test.cpp tests/movie_name_test.cpp tests/movie_writing_test.cpp
  LIBS recording_engine)

# A file that this process cannot open still has its name: no descriptor left. POSIX only.
brivo_add_test(recording_movie_name_posix_test LABEL recording NATIVE_ONLY
  SOURCES tests/movie_name_posix_test.cpp
  LIBS recording_engine)

# A film that nobody may read still has its name. Win32: sharing modes make it so.
brivo_add_test(recording_held_film_test LABEL recording WIN32_ONLY
  SOURCES tests/held_film_test.cpp
  LIBS recording_engine)

# End to end under Wine: the whole screen and the test sound device.
brivo_add_test(recording_engine_test LABEL recording WIN32_ONLY DISK_LIMIT
  SOURCES tests/recorder_engine_test.cpp tests/scripted_mirror.cpp
  LIBS recording_engine)
if(WIN32)
  set_tests_properties(recording_engine_test PROPERTIES RESOURCE_LOCK "desktop;sound")
endif()

# Recordings with sound in every format the settings offer, against a known signal.
brivo_add_test(recording_sound_film_test LABEL recording WIN32_ONLY
  SOURCES tests/recorder_sound_test.cpp
  LIBS recording_engine)
if(WIN32)
  set_tests_properties(recording_sound_film_test PROPERTIES RESOURCE_LOCK "desktop;sound")
endif()

# What films show under Wine: the software mirror over the desktop, a disk that fills and frees.
brivo_add_test(recording_picture_test LABEL recording WIN32_ONLY DISK_LIMIT
  SOURCES tests/recorder_picture_test.cpp
  LIBS recording_engine)
if(WIN32)
  set_tests_properties(recording_picture_test PROPERTIES RESOURCE_LOCK "desktop;sound")
endif()
