# brivo_add_bench(NAME SOURCES ... [LIBS ...] [WINE] [CALLGRIND])
#
# Benchmarks build only in the benchmark builds (tools/bench: Release, no sanitizers): natively,
# and with WINE also in the Win32 build that tools/bench runs under Wine. Each prints its figures
# as ratios against a reference measured in the same run (foundation/bench.h), so a noisy machine
# moves both sides alike. With CALLGRIND (native only), tools/bench also runs it under callgrind,
# where its figures are estimated cycles (foundation/bench_cost.h).
function(brivo_add_bench name)
  cmake_parse_arguments(B "WINE;CALLGRIND" "" "SOURCES;LIBS" ${ARGN})
  if(NOT BRIVO_BENCH OR (WIN32 AND NOT B_WINE))
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  set(how "")
  if(B_CALLGRIND)
    set(how "callgrind\n")
  endif()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/benchmarks/${name}.path
       CONTENT "$<TARGET_FILE:${name}>\n${how}")
endfunction()

# brivo_add_fuzzer(NAME SOURCES ... [LIBS ...] [SEEDS <folder>])
#
# libFuzzer targets build only in the fuzz build (tools/fuzz: clang, ASan and UBSan). SEEDS names
# a folder whose files start the corpus.
function(brivo_add_fuzzer name)
  if(NOT BRIVO_FUZZ OR WIN32)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers/${name}.path
       CONTENT "$<TARGET_FILE:${name}>\n${F_SEEDS}\n")
endfunction()
