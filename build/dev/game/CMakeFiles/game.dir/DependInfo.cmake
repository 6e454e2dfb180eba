
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/game/player/player.cpp" "game/CMakeFiles/game.dir/player/player.cpp.o" "gcc" "game/CMakeFiles/game.dir/player/player.cpp.o.d"
  "/work/main/game/screens/result_ui.cpp" "game/CMakeFiles/game.dir/screens/result_ui.cpp.o" "gcc" "game/CMakeFiles/game.dir/screens/result_ui.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/dev/engine/CMakeFiles/engine.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
