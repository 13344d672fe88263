# render-mdi: a music file played by the library's player on the virtual machine, as a WAV file.
add_executable(render-mdi ${CMAKE_CURRENT_SOURCE_DIR}/render_mdi.cpp)
target_link_libraries(render-mdi PRIVATE lib_midi host_virtual project_version)
set_target_properties(render-mdi PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
