# Third-party libraries. The desktop build finds Debian's packages; the browser build sees only
# Emscripten's sysroot, so header-only libraries come through a folder of symlinks
# (scripts/build-web makes it) and GLFW and OpenAL come from Emscripten's own ports.

add_library(thirdparty INTERFACE)
# The game formats no number by the C++ locale (its marks are engine::Culture's): a fixed
# thousands separator keeps fmt from bringing in the whole of <locale>. Nor does it format
# 128-bit integers or long doubles, whose code would be in every program that formats anything.
target_compile_definitions(
  thirdparty INTERFACE FMT_HEADER_ONLY "FMT_STATIC_THOUSANDS_SEPARATOR=','" FMT_USE_INT128=0
                       FMT_USE_LONG_DOUBLE=0 GLM_FORCE_SILENT_WARNINGS)

if(GAME_WEB)
  set(GAME_WEB_INCLUDE "" CACHE PATH "Folder of symlinks to header-only libraries")
  target_include_directories(thirdparty SYSTEM INTERFACE ${GAME_WEB_INCLUDE})
else()
  find_package(PkgConfig REQUIRED)
  find_package(glm REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(Threads REQUIRED)
  target_link_libraries(thirdparty INTERFACE glm::glm nlohmann_json::nlohmann_json)
  target_include_directories(thirdparty SYSTEM INTERFACE /usr/include/stb)
endif()
