# brivo_add_test(NAME LABEL <library folder> [tsan] SOURCES ... [LIBS ...] [WIN32_ONLY | NATIVE_ONLY]
#                [RESOURCE_LOCK <name>]    tests sharing a lock (the sound files, the programs
#                                          prefix-wide names) never run at the same time
#                [DISK_LIMIT])             Win32: run under tools/lib/disk_limit_run.sh, which gives
#                                          the program a file-size limit it can move (a full disk)
# The label tsan also runs the program natively under ThreadSanitizer. Win32 programs get a main of
# their own that ends the process once the cases have run (foundation/tests/test_main_win32.cpp).
#
# One CTest test per test program: every Wine process start costs, so a program holds a whole
# group of cases. Each run leaves a GoogleTest XML report that tools/test adds up.
function(brivo_add_test name)
  cmake_parse_arguments(T "WIN32_ONLY;NATIVE_ONLY;DISK_LIMIT" "RESOURCE_LOCK" "LABEL;SOURCES;LIBS" ${ARGN})
  if(T_WIN32_ONLY AND NOT WIN32)
    return()
  endif()
  if(T_NATIVE_ONLY AND WIN32)
    return()
  endif()
  if(WIN32)
    add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/foundation/tests/test_main_win32.cpp)
    target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest)
  else()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
  endif()
  set(report ${BRIVO_TEST_REPORTS}/${name}.xml)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(report "Z:${report}")  # Wine's drive for the Unix root
  endif()
  if(T_DISK_LIMIT AND WIN32 AND CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/tools/lib/disk_limit_run.sh
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> --gtest_output=xml:${report})
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:${report})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT 600)
  if(T_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
endfunction()
