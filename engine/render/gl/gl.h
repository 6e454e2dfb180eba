#pragma once
// The one GL dialect the renderer speaks: OpenGL ES 3.0, which is also WebGL2.

#include <GLES3/gl3.h>
