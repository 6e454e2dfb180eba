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

  // Compiles and links in two halves, so that several programs compile together: Start hands
  // the sources to the driver without waiting for it, Finish waits and is false with the
  // compiler's (or the linker's) message in `error`. Asking the driver for a result makes the
  // caller wait for the compiler (in a browser, for the GPU process), so a renderer starts all
  // its programs before it finishes any.
  void Start(const char* name, const char* vertexSource, const char* fragmentSource);
  bool Finish(std::string* error);
  void Use() const { glUseProgram(id_); }
  // -1 for a uniform the program does not use (GL ignores those).
  GLint Uniform(const char* name);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  GLuint vertex_ = 0, fragment_ = 0;  // between Start and Finish
  const char* name_ = "";
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace engine
