# brivo_add_test(NAME LABEL <library folder> [tsan] SOURCES ... [LIBS ...] [WIN32_ONLY | NATIVE_ONLY]
#                [RESOURCE_LOCK <name>])   tests sharing a lock (the sound files, the programs
#                                          prefix-wide names) never run at the same time
# The label tsan also runs the program natively under ThreadSanitizer.
#
# One CTest test per test program: every Wine process start costs, so a program holds a whole
# group of cases. Each run leaves a GoogleTest XML report that tools/test adds up.
function(brivo_add_test name)
  cmake_parse_arguments(T "WIN32_ONLY;NATIVE_ONLY" "RESOURCE_LOCK" "LABEL;SOURCES;LIBS" ${ARGN})
  if(T_WIN32_ONLY AND NOT WIN32)
    return()
  endif()
  if(T_NATIVE_ONLY AND WIN32)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
  set(report ${BRIVO_TEST_REPORTS}/${name}.xml)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(report "Z:${report}")  # Wine's drive for the Unix root
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:${report})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT 600)
  if(T_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
endfunction()
