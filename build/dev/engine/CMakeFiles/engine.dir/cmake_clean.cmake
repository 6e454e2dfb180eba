file(REMOVE_RECURSE
  "CMakeFiles/engine.dir/core/component.cpp.o"
  "CMakeFiles/engine.dir/core/component.cpp.o.d"
  "CMakeFiles/engine.dir/core/format.cpp.o"
  "CMakeFiles/engine.dir/core/format.cpp.o.d"
  "CMakeFiles/engine.dir/core/game_object.cpp.o"
  "CMakeFiles/engine.dir/core/game_object.cpp.o.d"
  "CMakeFiles/engine.dir/core/log.cpp.o"
  "CMakeFiles/engine.dir/core/log.cpp.o.d"
  "CMakeFiles/engine.dir/core/object.cpp.o"
  "CMakeFiles/engine.dir/core/object.cpp.o.d"
  "CMakeFiles/engine.dir/core/random.cpp.o"
  "CMakeFiles/engine.dir/core/random.cpp.o.d"
  "CMakeFiles/engine.dir/core/routine.cpp.o"
  "CMakeFiles/engine.dir/core/routine.cpp.o.d"
  "CMakeFiles/engine.dir/core/runtime.cpp.o"
  "CMakeFiles/engine.dir/core/runtime.cpp.o.d"
  "CMakeFiles/engine.dir/core/transform.cpp.o"
  "CMakeFiles/engine.dir/core/transform.cpp.o.d"
  "CMakeFiles/engine.dir/input/input.cpp.o"
  "CMakeFiles/engine.dir/input/input.cpp.o.d"
  "CMakeFiles/engine.dir/math/curve.cpp.o"
  "CMakeFiles/engine.dir/math/curve.cpp.o.d"
  "CMakeFiles/engine.dir/math/math.cpp.o"
  "CMakeFiles/engine.dir/math/math.cpp.o.d"
  "CMakeFiles/engine.dir/render/model.cpp.o"
  "CMakeFiles/engine.dir/render/model.cpp.o.d"
  "CMakeFiles/engine.dir/ui/ui.cpp.o"
  "CMakeFiles/engine.dir/ui/ui.cpp.o.d"
  "libengine.a"
  "libengine.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/engine.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
