
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/engine/core/component.cpp" "engine/CMakeFiles/engine.dir/core/component.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/core/component.cpp.o.d"
  "/work/main/engine/core/data.cpp" "engine/CMakeFiles/engine.dir/core/data.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/core/data.cpp.o.d"
  "/work/main/engine/core/format.cpp" "engine/CMakeFiles/engine.dir/core/format.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/core/format.cpp.o.d"
  "/work/main/engine/core/game_object.cpp" "engine/CMakeFiles/engine.dir/core/game_object.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/core/game_object.cpp.o.d"
  "/work/main/engine/core/log.cpp" "engine/CMakeFiles/engine.dir/core/log.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/core/log.cpp.o.d"
  "/work/main/engine/core/object.cpp" "engine/CMakeFiles/engine.dir/core/object.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/core/object.cpp.o.d"
  "/work/main/engine/core/random.cpp" "engine/CMakeFiles/engine.dir/core/random.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/core/random.cpp.o.d"
  "/work/main/engine/core/routine.cpp" "engine/CMakeFiles/engine.dir/core/routine.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/core/routine.cpp.o.d"
  "/work/main/engine/core/runtime.cpp" "engine/CMakeFiles/engine.dir/core/runtime.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/core/runtime.cpp.o.d"
  "/work/main/engine/core/transform.cpp" "engine/CMakeFiles/engine.dir/core/transform.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/core/transform.cpp.o.d"
  "/work/main/engine/input/input.cpp" "engine/CMakeFiles/engine.dir/input/input.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/input/input.cpp.o.d"
  "/work/main/engine/math/curve.cpp" "engine/CMakeFiles/engine.dir/math/curve.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/math/curve.cpp.o.d"
  "/work/main/engine/math/math.cpp" "engine/CMakeFiles/engine.dir/math/math.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/math/math.cpp.o.d"
  "/work/main/engine/platform/headless/headless.cpp" "engine/CMakeFiles/engine.dir/platform/headless/headless.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/platform/headless/headless.cpp.o.d"
  "/work/main/engine/render/model.cpp" "engine/CMakeFiles/engine.dir/render/model.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/render/model.cpp.o.d"
  "/work/main/engine/ui/ui.cpp" "engine/CMakeFiles/engine.dir/ui/ui.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/ui/ui.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
