file(REMOVE_RECURSE
  "CMakeFiles/game.dir/__/cmake/empty.cpp.o"
  "CMakeFiles/game.dir/__/cmake/empty.cpp.o.d"
  "libgame.a"
  "libgame.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/game.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
