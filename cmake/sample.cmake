# The sample family: tools/kinsample writes SAMPLE.CRD and SAMPLE.KEY through the
# program's own functions, at build time, into <build>/sample/, beside a copy
# of the sample report sample/SAMPLE.RPD (two charts of the family).
file(GLOB kinsample_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/kinsample/*.cpp)
add_executable(kinsample ${kinsample_sources})
# The same libraries as the program, whatever the layers are called.
get_target_property(kinsample_libraries kinfolio LINK_LIBRARIES)
target_link_libraries(kinsample PRIVATE ${kinsample_libraries})

set(KF_SAMPLE_DIR ${CMAKE_BINARY_DIR}/sample)
add_custom_command(
  OUTPUT ${KF_SAMPLE_DIR}/SAMPLE.CRD ${KF_SAMPLE_DIR}/SAMPLE.KEY
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KF_SAMPLE_DIR}
  COMMAND $<TARGET_FILE:kinsample> ${KF_SAMPLE_DIR} SAMPLE
  DEPENDS kinsample
  COMMENT "Writing the sample family"
  VERBATIM)
add_custom_command(
  OUTPUT ${KF_SAMPLE_DIR}/SAMPLE.RPD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/sample/SAMPLE.RPD ${KF_SAMPLE_DIR}/SAMPLE.RPD
  DEPENDS ${CMAKE_SOURCE_DIR}/sample/SAMPLE.RPD
  VERBATIM)
set(KF_SAMPLE_FILES ${KF_SAMPLE_DIR}/SAMPLE.CRD ${KF_SAMPLE_DIR}/SAMPLE.KEY ${KF_SAMPLE_DIR}/SAMPLE.RPD)
add_custom_target(kf_sample ALL DEPENDS ${KF_SAMPLE_FILES})
