#include "app/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace app {

namespace {

#ifndef __EMSCRIPTEN__
// Where a path leads: the file's identity where it exists, else the path a write would make.
struct Place {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool shared = false;  // a pipe or a character device: any number of outputs may write to it
  std::string resolved;
};

Place PlaceOf(const std::string& path) {
  Place p;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    p.exists = true;
    p.device = st.st_dev;
    p.inode = st.st_ino;
    p.shared = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
  }
  p.resolved = engine::ResolveWritePath(path);
  return p;
}

bool SameFile(const Place& a, const Place& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return !a.exists && !b.exists && a.resolved == b.resolved;
}

// ": x", or ": x (the same file as y)" where the two were named differently.
std::string Naming(const std::string& path, const std::string& other) {
  return ": " + path + (path == other ? "" : " (the same file as " + other + ")");
}
#endif

// Why `path` cannot be written as `how` says, or empty when it can. Changes nothing on disk: an
// existing file is opened for appending (not emptied), a new one is only looked for in its
// folder.
std::string Unwritable(const std::string& path, Writing how) {
#ifdef __EMSCRIPTEN__
  // The browser build writes no files and leaves the file system out.
  (void)path;
  (void)how;
  return "the browser build writes no files";
#else
  struct stat st {};
  const bool inPlace = how == Writing::Streamed || engine::WrittenInPlace(path);
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    // Non-blocking: a named pipe without a reader is refused instead of waited for.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO && S_ISFIFO(st.st_mode)) return "a named pipe nothing reads";
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    if (how == Writing::Appended && !inPlace && ::access(path.c_str(), R_OK) != 0) {
      return std::string("what it holds cannot be read to append to it: ") + std::strerror(errno);
    }
    if (inPlace) return "";
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  // A file that is made, or replaced whole by one made beside it: its folder must take files.
  std::filesystem::path folder =
      std::filesystem::path(inPlace ? path : engine::ResolveWritePath(path)).parent_path();
  if (folder.empty()) folder = ".";
  if (::stat(folder.c_str(), &st) != 0) return "its folder " + folder.string() + " does not exist";
  if (!S_ISDIR(st.st_mode)) return folder.string() + " is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "no file can be made in " + folder.string() + ": " + std::strerror(errno);
  }
  return "";
#endif
}

}  // namespace

void FileRoles::Input(std::string option, std::string what, const std::string& path) {
  if (!path.empty()) inputs_.push_back({std::move(option), std::move(what), path});
}

void FileRoles::Output(std::string option, std::string what, const std::string& path, Writing how) {
  if (!path.empty()) outputs_.push_back({std::move(option), std::move(what), path, how});
}

std::string FileRoles::Problem() const {
#ifndef __EMSCRIPTEN__
  std::vector<Place> in, out;
  for (const Role& r : inputs_) in.push_back(PlaceOf(r.path));
  for (const Role& r : outputs_) out.push_back(PlaceOf(r.path));
  for (size_t o = 0; o < outputs_.size(); ++o) {
    const Role& w = outputs_[o];
    for (size_t i = 0; i < inputs_.size(); ++i) {
      if (SameFile(out[o], in[i])) {
        return w.option + " would overwrite " + inputs_[i].what + " given to " + inputs_[i].option +
               Naming(w.path, inputs_[i].path);
      }
    }
    for (size_t e = 0; e < o; ++e) {
      if (SameFile(out[o], out[e]) && !(out[o].shared && out[e].shared)) {
        return outputs_[e].option + " and " + w.option + " would write the same file" +
               Naming(outputs_[e].path, w.path);
      }
    }
  }
#endif
  for (const Role& w : outputs_) {
    std::string why = Unwritable(w.path, w.how);
    if (!why.empty()) return w.what + " " + w.path + " cannot be written: " + why;
  }
  return "";
}

FileRoles RolesOf(const Options& o) {
  FileRoles roles;
  for (const std::string& path : o.dataFiles) {
    // "the course file", "the tuning file": the data files are known by their names.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
      name.resize(name.size() - 5);
    roles.Input("--data", "the " + name + " file", path);
  }
  roles.Input("--replay", "the replay", o.replayPath);
  for (const std::string& path : o.mergeReports) {
    roles.Input("--merge-reports", "a shard report", path);
  }
  roles.Output("--trace", "the trace file", o.tracePath, Writing::Streamed);
#ifndef __EMSCRIPTEN__
  // The browser's recording goes to the page, not to a file.
  roles.Output("--record", "the recording", o.recordPath, Writing::Whole);
#endif
  roles.Output("--report", "the report", o.reportPath, Writing::Whole);
  roles.Output("--report", "the report page", o.htmlReportPath, Writing::Whole);
  roles.Output("--sdk-journal", "the service journal", o.sdkJournalPath, Writing::Appended);
  roles.Output("--screenshot", "the screenshot", o.screenshotPath, Writing::Whole);
  return roles;
}

bool JournalOutput::Write(const engine::ServiceJournal& journal) {
  if (path_.empty() || !error_.empty()) return error_.empty();
  if (!file_.isOpen() && !file_.Open(path_, engine::AtomicFile::Mode::Append)) {
    error_ = file_.error();
    return false;
  }
  return journal.AppendTo(file_, &error_);
}

void JournalOutput::Flush(engine::ServiceJournal& journal) {
  Write(journal);
  journal.Clear();
}

bool JournalOutput::Finish(const engine::ServiceJournal& journal) {
  if (!Write(journal)) return false;
  if (path_.empty() || file_.Commit()) return true;
  error_ = file_.error();
  return false;
}

}  // namespace app
