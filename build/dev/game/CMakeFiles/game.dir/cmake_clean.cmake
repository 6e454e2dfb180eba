file(REMOVE_RECURSE
  "CMakeFiles/game.dir/player/player.cpp.o"
  "CMakeFiles/game.dir/player/player.cpp.o.d"
  "CMakeFiles/game.dir/screens/result_ui.cpp.o"
  "CMakeFiles/game.dir/screens/result_ui.cpp.o.d"
  "libgame.a"
  "libgame.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/game.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
