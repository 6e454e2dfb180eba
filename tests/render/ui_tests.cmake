# Drawn checks of the game's screens (the result overlay's two sequences, the title), with the
# pictures saved under ui-screens/ in the build folder for a look. Needs a GL context (label
# "render": run under a virtual display or with the offscreen context).

if(TARGET engine_platform_desktop AND TARGET game_content)
  add_executable(render_ui_tests ${CMAKE_CURRENT_SOURCE_DIR}/ui_screens_test.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/ui_effects_test.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/../support/test_main.cpp)
  target_include_directories(render_ui_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(render_ui_tests PRIVATE engine_platform_desktop engine_render game_content
                        game engine GTest::gtest)
  target_compile_definitions(render_ui_tests PRIVATE
                             UI_SCREENS_DIR="${CMAKE_CURRENT_BINARY_DIR}/ui-screens")
  gtest_discover_tests(render_ui_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS render)
endif()
