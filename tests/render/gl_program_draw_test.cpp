// Shader programs started together and finished one by one: each says whether it built, and a
// program that did not says which half failed, in the compiler's or the linker's words.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/gl/gl_program.h"
#include "gl_fixture.h"

namespace {

using engine::GlProgram;

constexpr const char* kVertex =
    "#version 300 es\nin vec3 aPos;\nout vec2 vUv;\n"
    "void main() { vUv = aPos.xy; gl_Position = vec4(aPos, 1.0); }\n";
constexpr const char* kFragment =
    "#version 300 es\nprecision mediump float;\nin vec2 vUv;\nout vec4 oColor;\n"
    "void main() { oColor = vec4(vUv, 0.0, 1.0); }\n";
constexpr const char* kBroken = "#version 300 es\nvoid main() { undeclared = 1.0; }\n";
// Reads a varying the vertex half never writes: both compile, the link fails.
constexpr const char* kMismatched =
    "#version 300 es\nprecision mediump float;\nin vec3 vOther;\nout vec4 oColor;\n"
    "void main() { oColor = vec4(vOther, 1.0); }\n";

class GlProgramTest : public rendertest::GlTest {};

TEST_F(GlProgramTest, ProgramsStartedTogetherEachSayHowTheyBuilt) {
  struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
    const char* error;  // how the message begins; "" when it builds
  } cases[] = {
      {"good", kVertex, kFragment, ""},
      {"badvertex", kBroken, kFragment, "badvertex vertex shader: "},
      {"badfragment", kVertex, kBroken, "badfragment fragment shader: "},
      {"unlinked", kVertex, kMismatched, "unlinked program: "},
  };
  GlProgram programs[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) {
    programs[i].Start(cases[i].name, cases[i].vertex, cases[i].fragment);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string error;
    const bool built = programs[i].Finish(&error);
    const std::string expected = cases[i].error;
    EXPECT_EQ(built, expected.empty()) << cases[i].name << ": " << error;
    if (expected.empty()) {
      EXPECT_NE(programs[i].id(), 0u) << cases[i].name;
    } else {
      EXPECT_EQ(programs[i].id(), 0u) << cases[i].name;
      EXPECT_EQ(error.rfind(expected, 0), 0u) << cases[i].name << ": " << error;
      EXPECT_GT(error.size(), expected.size()) << cases[i].name << " gives no reason";
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
