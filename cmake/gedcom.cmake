# GEDCOM exchange: the kinfolio_gedcom library (the gedcom layer of the chain,
# over the core alone), the kinged program, and the hooks of its test, fuzz
# target and benchmark into the targets the top-level globs make.

add_library(kinfolio_gedcom INTERFACE)
target_link_libraries(kinfolio_gedcom INTERFACE kf_gedcom)

if(NOT KF_FUZZ)
  # kinged sees the headers of the core and links it alone: no screen.
  add_executable(kinged ${KF_SRC}/programs/kinged/main.cpp)
  target_include_directories(kinged PRIVATE ${CMAKE_BINARY_DIR}/layers/gedcom)
  target_link_libraries(kinged PRIVATE kf_gedcom)
  install(TARGETS kinged RUNTIME DESTINATION bin)
endif()

# The test, fuzz and bench targets of this folder are made by the globs further
# down the top-level file; they get the library (and the test the program it
# runs) once every target is known.
function(kf_gedcom_hook_targets)
  if(TARGET test_gedcom)
    target_link_libraries(test_gedcom PRIVATE kinfolio_gedcom)
    add_dependencies(test_gedcom kinged)
    target_compile_definitions(test_gedcom PRIVATE KINGED_BINARY="$<TARGET_FILE:kinged>")
  endif()
  if(TARGET fuzz_gedcom)
    target_link_libraries(fuzz_gedcom PRIVATE kinfolio_gedcom)
  endif()
  if(TARGET bench_gedcom)
    target_link_libraries(bench_gedcom PRIVATE kinfolio_gedcom)
  endif()
  if(TARGET bench_large_file)
    target_link_libraries(bench_large_file PRIVATE kinfolio_gedcom)
  endif()
endfunction()
cmake_language(DEFER CALL kf_gedcom_hook_targets)
