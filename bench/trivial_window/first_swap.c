/* For the window benchmark: preloaded into the program it times (LD_PRELOAD), it notes the
   moment the program's first frame is shown. It stands in for glfwSwapBuffers, calls GLFW's own,
   and after the first one writes the monotonic clock in nanoseconds as text to the file
   descriptor named by FIRST_SWAP_FD. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct GLFWwindow GLFWwindow;

void glfwSwapBuffers(GLFWwindow* window) {
  static void (*swap)(GLFWwindow*) = NULL;
  static int shown = 0;
  if (!swap) {
    /* GLFW may be in a module loaded on its own (the game's desktop module): ask it by name. */
    void* glfw = dlopen("libglfw.so.3", RTLD_LAZY | RTLD_NOLOAD);
    if (glfw) swap = (void (*)(GLFWwindow*))dlsym(glfw, "glfwSwapBuffers");
    if (!swap) abort();
  }
  swap(window);
  if (shown) return;
  shown = 1;
  const char* fd = getenv("FIRST_SWAP_FD");
  if (!fd) return;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  char text[32];
  int n = snprintf(text, sizeof text, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
  if (write(atoi(fd), text, (size_t)n) != n) abort();
}
