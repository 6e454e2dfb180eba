# embed_files(TARGET name NAMESPACE ns FILES a.json b.ttf ...)
# Builds the files into the program: a generated source defines, for each file, its bytes and an
# entry in a lookup table `ns::Find(name)` by base name.
function(embed_files)
  cmake_parse_arguments(E "" "TARGET;NAMESPACE" "FILES" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded_${E_TARGET})
  set(out_cpp ${out_dir}/${E_TARGET}.cpp)
  set(out_h ${out_dir}/${E_NAMESPACE}.h)
  add_custom_command(
    OUTPUT ${out_cpp} ${out_h}
    COMMAND ${CMAKE_COMMAND} -DOUT_CPP=${out_cpp} -DOUT_H=${out_h} -DNS=${E_NAMESPACE}
            "-DFILES=${E_FILES}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedGenerate.cmake
    DEPENDS ${E_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedGenerate.cmake
    COMMENT "Embedding ${E_TARGET}"
    VERBATIM)
  add_library(${E_TARGET} STATIC ${out_cpp} ${out_h})
  target_include_directories(${E_TARGET} PUBLIC ${out_dir})
endfunction()
