// The trace's and the recording's file of lines: lines are buffered, yet every line written
// reaches the file in order, also when the process dies of a fatal signal, and a full disk is
// reported.

#include "app/line_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LineFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("line_file_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "lines.jsonl").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::string path_;
};

// Lines of every size, far more of them than the buffer holds: the file has them all, in order,
// whole, and what was flushed is there before the file closes.
TEST_F(LineFileTest, KeepsEveryLineInOrderAcrossFlushes) {
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) lines.push_back("{\"frame\":" + std::to_string(i) + "}");
  lines.insert(lines.begin() + 2500, std::string(70 * 1024, 'x'));  // longer than the buffer
  lines.push_back("");
  lines.push_back(std::string(64 * 1024 - 1, 'y'));  // exactly the buffer with its newline
  std::string expected, first100;
  for (size_t i = 0; i < lines.size(); ++i) {
    expected += lines[i] + "\n";
    if (i < 100) first100 += lines[i] + "\n";
  }

  app::LineFile file;
  ASSERT_TRUE(file.Open(path_));
  for (size_t i = 0; i < 100; ++i) file.WriteLine(lines[i]);
  ASSERT_TRUE(file.Flush());
  EXPECT_EQ(Slurp(path_), first100);
  for (size_t i = 100; i < lines.size(); ++i) file.WriteLine(lines[i]);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Slurp(path_), expected);
}

// A frame's end puts what the buffer holds in the file once the last write is 10 ms old: a
// reader following the file sees the lines while the game runs.
TEST_F(LineFileTest, AFrameEndWritesLinesOutOnceTheLastWriteIsTenMillisecondsOld) {
  app::LineFile file;
  ASSERT_TRUE(file.Open(path_));
  file.WriteLine("{\"event\":\"scene\"}");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  file.FlushIfDue();
  EXPECT_EQ(Slurp(path_), "{\"event\":\"scene\"}\n");
  EXPECT_TRUE(file.Close());
}

TEST_F(LineFileTest, AFullDiskIsReportedAndNothingIsWrittenAfterIt) {
  app::LineFile file;
  ASSERT_TRUE(file.Open("/dev/full"));
  file.WriteLine("{\"event\":\"scene\"}");
  EXPECT_FALSE(file.Flush());
  EXPECT_EQ(file.error(), "No space left on device");
  EXPECT_FALSE(file.isOpen());
  file.WriteLine("{\"event\":\"end\"}");  // dropped, no crash
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(file.error(), "No space left on device");
}

// The processor's own fault, not the undefined-behaviour sanitizer's report of it.
[[gnu::noinline, gnu::no_sanitize_undefined]] void DivideByZero() {
  volatile int one = 1, zero = 0;
  volatile int n = one / zero;
  (void)n;
}

// Goes deeper than any stack reaches.
[[gnu::noinline]] int Deeper(long depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth > (1L << 40)) return frame[0];
  return Deeper(depth + 1) + frame[0];
}

// However the process dies of a fatal signal, sent or by a fault, even with its stack used up,
// the file holds every line written before it. (Under the address sanitizer, its own report
// ends the process instead of the signal; the lines are there all the same.)
TEST_F(LineFileTest, AFatalSignalStillWritesEveryLineOut) {
  const struct {
    const char* name;
    void (*crash)();
  } crashes[] = {
      {"SIGSEGV sent", [] { std::raise(SIGSEGV); }},
      {"abort", [] { std::abort(); }},
      {"a trap (SIGILL)", [] { __builtin_trap(); }},
      {"SIGBUS sent", [] { ::kill(::getpid(), SIGBUS); }},
      {"a division by zero (SIGFPE)", DivideByZero},
      {"a stack overflow", [] { (void)Deeper(0); }},
  };
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += "{\"frame\":" + std::to_string(i) + "}\n";
  for (const auto& c : crashes) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path_);
    auto died = [](int status) {
      return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    };
    EXPECT_EXIT(
        {
          app::LineFile file;
          if (!file.Open(path_)) std::_Exit(0);
          for (int i = 0; i < 3000; ++i) file.WriteLine("{\"frame\":" + std::to_string(i) + "}");
          c.crash();
          std::_Exit(0);  // not reached
        },
        died, "");
    EXPECT_EQ(Slurp(path_), expected);
  }
}

}  // namespace
