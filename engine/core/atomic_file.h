#pragma once
// Files written whole or not at all: what is written goes to a temporary file beside the target
// and is renamed over the target when complete, so that a run that dies, or a disk that fills up,
// never leaves a half-written file where a good one was. The temporary file has no name until it
// is complete where the file system allows (O_TMPFILE), so a run that dies leaves nothing; else
// it is ".NAME.tmp-PID" in the same folder.
// A new file gets the mode the umask gives; a replaced one keeps its mode. A symbolic link is
// followed: the file it names is replaced and the link stays.
//
// A pipe, a device or a path under /dev or /proc (/dev/stdout, /dev/null) cannot be replaced:
// there the writes go straight to the path, appended to what it already holds.
//
//   AtomicFile f;
//   if (!f.Open("report.json", AtomicFile::Mode::Replace) || !f.Write(text) || !f.Commit())
//     Fail(f.error());   // report.json is as it was

#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
 public:
  enum class Mode {
    Replace,  // the file becomes what is written
    Append,   // the file becomes what it held, then what is written
  };

  AtomicFile() = default;
  ~AtomicFile();  // an uncommitted file is discarded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Opens the temporary file (in Append mode holding the target's content already), or the
  // target itself where it is written in place. False, with error(), when it cannot.
  bool Open(const std::string& path, Mode mode);
  // Writes all of `data`. After a failure nothing more is written and Commit fails.
  bool Write(std::string_view data);
  // Renames the temporary file over the target once it is safely on the disk. False, with
  // error(), when any write, the flush or the rename failed: the target is then as it was and
  // the temporary file is gone.
  bool Commit();
  // Throws away what was written: the target stays as it was.
  void Discard();

  bool isOpen() const { return fd_ >= 0; }
  // Written straight to the target (a pipe, a device).
  bool inPlace() const { return inPlace_; }
  // Why writing failed ("No space left on device"), or empty.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  bool Fail(const std::string& why);
  // Names the temporary file: opens a new one (`unnamed` -1), or links the open file without a
  // name (its descriptor) into the folder.
  bool MakeTemp(int unnamed);

  int fd_ = -1;
  bool inPlace_ = false;
  std::string path_;    // as given
  std::string target_;  // the file that is replaced (a link followed)
  std::string temp_;    // the temporary file beside it
  std::string error_;
};

// Writes `data` to `path` whole or not at all (see AtomicFile). False, with the reason in
// `error`, when it could not: the file is then as it was.
bool WriteWholeFile(const std::string& path, std::string_view data, std::string* error = nullptr);

// True for what is written where it is rather than replaced: a path under /dev or /proc, or an
// existing file that is not a regular one (a pipe, a device).
bool WrittenInPlace(const std::string& path);

// The file a write to `path` makes or replaces: symbolic links in the last part followed, the
// folder made absolute with its links, "." and ".." resolved ("x", "./x" and "d/../x" give one
// path). Where the folder does not exist, `path` as given.
std::string ResolveWritePath(const std::string& path);

}  // namespace engine
