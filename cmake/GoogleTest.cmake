# GoogleTest from the sources that the distribution installs, built for the current target.
set(BRIVO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${BRIVO_GTEST_SOURCE}/googletest/src/gtest-all.cc)
  message(FATAL_ERROR "GoogleTest sources not found in ${BRIVO_GTEST_SOURCE}; run tools/setup")
endif()

set(_gt ${BRIVO_GTEST_SOURCE}/googletest)
add_library(gtest STATIC ${_gt}/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${_gt}/include PRIVATE ${_gt})
find_package(Threads REQUIRED)
target_link_libraries(gtest PUBLIC Threads::Threads)

add_library(gtest_main STATIC ${_gt}/src/gtest_main.cc)
target_link_libraries(gtest_main PUBLIC gtest)

set(_gm ${BRIVO_GTEST_SOURCE}/googlemock)
add_library(gmock STATIC ${_gm}/src/gmock-all.cc)
target_include_directories(gmock SYSTEM PUBLIC ${_gm}/include PRIVATE ${_gm})
target_link_libraries(gmock PUBLIC gtest)
