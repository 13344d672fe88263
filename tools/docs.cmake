# make-docs: the reference pages of docs/ from the public headers' comments. `make docs` writes
# them; the test says when they no longer match the headers, miss a name they declare, or leave
# out a header the package installs (listed by cmake/install.cmake).
add_executable(make-docs ${CMAKE_CURRENT_SOURCE_DIR}/make_docs.cpp)
set_target_properties(make-docs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_test(NAME docs_match_the_headers
         COMMAND make-docs --check ${PROJECT_SOURCE_DIR} --installed
                 ${PROJECT_BINARY_DIR}/package/installed_headers.txt)
