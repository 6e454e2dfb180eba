# Drawn checks of the level badge over a walking character (label "render": needs a GL context,
# from a virtual display or the offscreen one). The frames are saved under badge-frames/ in the
# build folder for a look.

if(TARGET engine_render AND TARGET game_content)
  add_executable(render_badge_tests ${CMAKE_CURRENT_SOURCE_DIR}/badge_render_test.cpp
                                    ${CMAKE_CURRENT_SOURCE_DIR}/../support/test_main.cpp)
  target_include_directories(render_badge_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(render_badge_tests PRIVATE engine_render game_content game engine
                        GTest::gtest)
  target_compile_definitions(render_badge_tests PRIVATE
                             BADGE_FRAMES_DIR="${CMAKE_CURRENT_BINARY_DIR}/badge-frames")
  gtest_discover_tests(render_badge_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS render)
endif()
