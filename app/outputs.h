#pragma once
// The files a run reads and writes, checked together before the first frame, and the service
// journal's file.
//
// Every file the command line names is registered with the option that named it: the files
// read (the data files, the replay) as inputs, the files written (the trace, the recording, the
// report, the journal, the screenshot) as outputs. Before anything is opened for writing, each
// output is compared with every input and every other output: by the file's identity (device
// and inode) where it exists, so that a symbolic or a hard link is caught, and by the path a
// write would make where it does not ("./x", "d/../x" and a path through a linked folder are one
// file). The game never writes where it reads, and only a pipe or a character device
// (/dev/stdout, /dev/null) takes more than one output. Then each output is checked to be
// writable without changing anything.
//
// A new option adds one line to `RolesOf`.

#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/atomic_file.h"
#include "engine/services/services.h"

namespace app {

// How an output is written (the checks differ).
enum class Writing {
  Streamed,  // as the run goes, in place (the trace)
  Whole,     // replacing the file when complete (engine::AtomicFile)
  Appended,  // replacing the file by what it held plus the run's lines
};

class FileRoles {
 public:
  // A file the run reads. `option` as the command line has it ("--data"), `what` for messages
  // ("the course file"). An empty path is not registered.
  void Input(std::string option, std::string what, const std::string& path);
  // A file the run writes ("--trace", "the trace file").
  void Output(std::string option, std::string what, const std::string& path, Writing how);

  // Why the run must not start, as one line without the "game: " prefix, or empty: an output
  // that would overwrite an input or write the same file as another output
  // ("--trace would overwrite the course file given to --data: my/course.json"), or one that
  // cannot be written. Creates, empties and changes nothing.
  std::string Problem() const;

 private:
  struct Role {
    std::string option;
    std::string what;
    std::string path;
    Writing how = Writing::Streamed;
  };
  std::vector<Role> inputs_;
  std::vector<Role> outputs_;
};

// Every file the command line names.
FileRoles RolesOf(const Options& o);

// The service journal's file for a run (--sdk-journal): what it held, then every call of the
// run, made whole when the run ends; a failure leaves the file as it was. Without a path it only
// lets go of the calls.
class JournalOutput {
 public:
  explicit JournalOutput(std::string path) : path_(std::move(path)) {}
  // Writes the calls recorded so far and forgets them (many attempts let go as they go).
  void Flush(engine::ServiceJournal& journal);
  // Writes the calls left and replaces the file. False, with error(), when any write failed.
  bool Finish(const engine::ServiceJournal& journal);
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  bool Write(const engine::ServiceJournal& journal);

  std::string path_;
  engine::AtomicFile file_;
  std::string error_;
};

}  // namespace app
