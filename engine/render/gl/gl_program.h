#pragma once
// A linked GLSL ES 3.00 program and its uniform locations.

#include <string>
#include <unordered_map>

#include "engine/render/gl/gl.h"

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the compiler's message in `error`.
  bool Build(const char* name, const char* vertexSource, const char* fragmentSource,
             std::string* error);
  void Use() const { glUseProgram(id_); }
  // -1 for a uniform the program does not use (GL ignores those).
  GLint Uniform(const char* name);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace engine
