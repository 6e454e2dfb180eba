
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/engine/core_test.cpp" "tests/CMakeFiles/engine_tests.dir/engine/core_test.cpp.o" "gcc" "tests/CMakeFiles/engine_tests.dir/engine/core_test.cpp.o.d"
  "/work/main/tests/support/test_main.cpp" "tests/CMakeFiles/engine_tests.dir/support/test_main.cpp.o" "gcc" "tests/CMakeFiles/engine_tests.dir/support/test_main.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/dev/engine/CMakeFiles/engine.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
