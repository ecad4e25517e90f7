# GEDCOM exchange: the kinfolio_gedcom library (gedcom/*.cpp) over the program's
# own libraries, the kinged program, and the hooks of its test, fuzz target and
# benchmark into the targets the top-level globs make.

file(GLOB kf_gedcom_sources CONFIGURE_DEPENDS ${KF_SRC}/core/gedcom/*.cpp)
add_library(kinfolio_gedcom STATIC ${kf_gedcom_sources})
target_link_libraries(kinfolio_gedcom PUBLIC kinfolio_core)

if(NOT KF_FUZZ)
  add_executable(kinged ${KF_SRC}/programs/kinged/main.cpp)
  target_link_libraries(kinged PRIVATE kinfolio_gedcom)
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
