game/CMakeFiles/game.dir/__/cmake/empty.cpp.o: /work/main/cmake/empty.cpp \
 /usr/include/stdc-predef.h
