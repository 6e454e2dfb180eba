/*
 * Builds a GL program from two shader sources and caches its uniform locations. Start issues every
 * compile and link call without querying a status; Finish reads the link result and looks into the
 * shaders only when that failed. Uniform lookups count on a Finish that returned true.
 */
#include "engine/render/gl/gl_program.h"

#include <vector>

namespace engine {

namespace {

GLuint Compile(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

// The compiler's message for `shader`, or "" when it compiled.
std::string CompileLog(GLuint shader) {
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return "";
  GLint n = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &n);
  // The length counts the terminating NUL; at least one zeroed byte keeps text[0] readable when
  // there is no log.
  std::vector<char> text(static_cast<size_t>(n > 1 ? n : 1));
  glGetShaderInfoLog(shader, n, nullptr, text.data());
  return text[0] ? text.data() : "it did not compile";
}

}  // namespace

GlProgram::~GlProgram() {
  // Still set when Finish never ran, as when GlRenderer::Init stops at an earlier program's
  // failure.
  if (vertex_) glDeleteShader(vertex_);
  if (fragment_) glDeleteShader(fragment_);
  if (id_) glDeleteProgram(id_);
}

void GlProgram::Start(const char* name, const char* vs, const char* fs) {
  // Only the pointer is kept, so the string must live until Finish has built its message.
  name_ = name;
  vertex_ = Compile(GL_VERTEX_SHADER, vs);
  fragment_ = Compile(GL_FRAGMENT_SHADER, fs);
  id_ = glCreateProgram();
  glAttachShader(id_, vertex_);
  glAttachShader(id_, fragment_);
  glLinkProgram(id_);
}

bool GlProgram::Finish(std::string* error) {
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  std::string why;
  if (!ok) {
    // A shader that did not compile says why; otherwise the linker does.
    if (std::string log = CompileLog(vertex_); !log.empty()) {
      why = std::string(name_) + " vertex shader: " + log;
    } else if (std::string log = CompileLog(fragment_); !log.empty()) {
      why = std::string(name_) + " fragment shader: " + log;
    } else {
      GLint n = 0;
      glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &n);
      std::vector<char> text(static_cast<size_t>(n > 1 ? n : 1));
      glGetProgramInfoLog(id_, n, nullptr, text.data());
      why = std::string(name_) + " program: " + text.data();
    }
  }
  // Must follow the log queries above, which still need the shaders.
  glDeleteShader(vertex_);
  glDeleteShader(fragment_);
  vertex_ = fragment_ = 0;
  if (!ok) {
    glDeleteProgram(id_);
    id_ = 0;
    if (error) *error = why;
    return false;
  }
  return true;
}

GLint GlProgram::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, name);
  // A location of -1 is cached too, so absent names are not asked for again.
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace engine
