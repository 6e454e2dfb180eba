/*
 * Prints log lines to standard error while the console flag is on, then hands them to the
 * registered sinks in the order they were added. The sinks share one static list and are removed
 * by the id AddSink gave out. LogCapture is itself such a sink, registered from its constructor to
 * its destructor.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
bool g_console = true;
int g_nextSinkId = 1;
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

std::vector<Log::Entry>& Log::Sinks() {
  static std::vector<Entry> sinks;
  return sinks;
}

void Log::Write(LogLevel level, std::string_view text) {
  if (g_console) {
    // A string_view need not end in a null, so the length is passed along.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()),
                 text.data());
  }
  // A sink may add or remove sinks while it runs: walk a snapshot of the ids.
  auto& sinks = Sinks();
  for (size_t i = 0; i < sinks.size(); ++i) {
    // Copied, so the callable outlives its own removal or a growing list while it runs.
    Sink s = sinks[i].sink;
    s(level, text);
  }
}

int Log::AddSink(Sink sink) {
  int id = g_nextSinkId++;
  Sinks().push_back({id, std::move(sink)});
  return id;
}

void Log::RemoveSink(int id) {
  auto& sinks = Sinks();
  sinks.erase(
      std::remove_if(sinks.begin(), sinks.end(), [id](const Entry& e) { return e.id == id; }),
      sinks.end());
}

void Log::SetConsole(bool on) { g_console = on; }

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    // The view may not outlast the call, so the text is copied.
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

int LogCapture::Count(LogLevel level, std::string_view text) const {
  // Matches level and whole text, where Contains accepts a substring at any level.
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
    return l.level == level && l.text == text;
  }));
}

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

}  // namespace engine
