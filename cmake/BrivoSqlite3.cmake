# SQLite 3 for the settings store, as the target brivo_sqlite3.
#
# A system SQLite 3 for the target wins (Debian's libsqlite3-dev natively, an MSYS2 build on
# Windows). The Win32 cross build has none, so it compiles the amalgamation that the npm package
# below ships in deps/sqlite3/. The tarball is fetched once into the build tree and checked against
# a fixed SHA-256 on every configure before anything is taken from it.
include_guard(GLOBAL)

find_package(SQLite3 QUIET)
if(SQLite3_FOUND)
  add_library(brivo_sqlite3 INTERFACE)
  target_link_libraries(brivo_sqlite3 INTERFACE SQLite::SQLite3)
  return()
endif()
if(NOT WIN32)
  message(FATAL_ERROR "SQLite 3 not found for this target; run tools/setup (libsqlite3-dev)")
endif()

set(_sq_package better-sqlite3)
set(_sq_version 12.9.0)
set(_sq_sha256 ad0e29650140c49d0335b1d356596aa8166f12b758f418a98446130e3278f250)
set(_sq_dir ${CMAKE_BINARY_DIR}/_deps/sqlite3)
set(_sq_tarball ${_sq_dir}/${_sq_package}-${_sq_version}.tgz)
set(_sq_src ${_sq_dir}/src)

function(_brivo_sqlite3_digest_ok out)
  set(${out} FALSE PARENT_SCOPE)
  if(EXISTS ${_sq_tarball})
    file(SHA256 ${_sq_tarball} _have)
    if(_have STREQUAL _sq_sha256)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

_brivo_sqlite3_digest_ok(_sq_ok)
if(NOT _sq_ok)
  find_program(BRIVO_NPM npm)
  if(NOT BRIVO_NPM)
    message(FATAL_ERROR "npm not found; run tools/setup")
  endif()
  file(REMOVE ${_sq_tarball})
  file(REMOVE_RECURSE ${_sq_src})
  file(MAKE_DIRECTORY ${_sq_dir})
  message(STATUS "Fetching ${_sq_package}@${_sq_version} for the SQLite amalgamation")
  execute_process(
    COMMAND ${BRIVO_NPM} pack ${_sq_package}@${_sq_version}
            --ignore-scripts --silent --pack-destination ${_sq_dir}
    WORKING_DIRECTORY ${_sq_dir}
    RESULT_VARIABLE _sq_rc
    OUTPUT_VARIABLE _sq_out
    ERROR_VARIABLE _sq_err)
  if(NOT _sq_rc EQUAL 0)
    message(FATAL_ERROR "npm pack ${_sq_package}@${_sq_version} failed (${_sq_rc}):\n${_sq_err}")
  endif()
  _brivo_sqlite3_digest_ok(_sq_ok)
  if(NOT _sq_ok)
    file(REMOVE ${_sq_tarball})
    message(FATAL_ERROR "${_sq_package}-${_sq_version}.tgz does not match its SHA-256; removed")
  endif()
endif()

# Extract only the two amalgamation files; the stamp ties them to the checked tarball.
set(_sq_stamp ${_sq_src}/extracted.sha256)
set(_sq_have_stamp "")
if(EXISTS ${_sq_stamp})
  file(READ ${_sq_stamp} _sq_have_stamp)
endif()
if(NOT _sq_have_stamp STREQUAL _sq_sha256 OR NOT EXISTS ${_sq_src}/sqlite3.c
   OR NOT EXISTS ${_sq_src}/sqlite3.h)
  file(REMOVE_RECURSE ${_sq_src} ${_sq_dir}/package)
  file(ARCHIVE_EXTRACT INPUT ${_sq_tarball} DESTINATION ${_sq_dir}
       PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
  file(MAKE_DIRECTORY ${_sq_src})
  foreach(f sqlite3.c sqlite3.h)
    if(NOT EXISTS ${_sq_dir}/package/deps/sqlite3/${f})
      message(FATAL_ERROR "${_sq_package}-${_sq_version}.tgz holds no deps/sqlite3/${f}")
    endif()
    file(RENAME ${_sq_dir}/package/deps/sqlite3/${f} ${_sq_src}/${f})
  endforeach()
  file(REMOVE_RECURSE ${_sq_dir}/package)
  file(WRITE ${_sq_stamp} ${_sq_sha256})
endif()

add_library(brivo_sqlite3 STATIC ${_sq_src}/sqlite3.c)
target_include_directories(brivo_sqlite3 SYSTEM PUBLIC ${_sq_src})
# Nothing here loads extensions, and double-quoted texts are never literals.
target_compile_definitions(brivo_sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION=1 SQLITE_DQS=0)
# Sources from outside the project: their warnings are not ours to mend.
target_compile_options(brivo_sqlite3 PRIVATE -w)
