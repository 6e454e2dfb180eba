game/CMakeFiles/game.dir/placeholder.cpp.o: \
 /work/main/game/placeholder.cpp /usr/include/stdc-predef.h
