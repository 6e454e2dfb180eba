#pragma once
// Reading design-time data files (JSON) with errors that name the file, the JSON path and what
// was expected:  tuning.json: /player/levelMax: expected an integer, found "seventy".
//
//   DataReader r = DataReader::Parse(text, "tuning.json");   // throws DataError
//   DataReader player = r.Section("player");                  // a required object
//   int cap = player["levelMax"].Int();
//   float speed = player.Get("moveSpeedRate", 1.0f);          // optional with a default
//   r.RejectUnknownKeys();                                    // refuses what nobody asked for
//
// Every file is outside input: whatever its bytes, reading it either succeeds or throws one
// DataError whose text is a single line. Parsing alone refuses duplicate members, nesting and
// sizes beyond the limits, numbers a double cannot hold (1e400) and whole numbers beyond the
// 64-bit range (2^64 - 1); reading refuses wrong types, integers beyond the int range and
// non-finite or out-of-range numbers; RejectUnknownKeys refuses members that no read asked for,
// with the name that was probably meant where one is close.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/curve.h"
#include "engine/math/math.h"

namespace engine {

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one text may hold; beyond either limit it is refused with a message of its own.
struct DataLimits {
  size_t maxBytes = 4u << 20;  // the whole text
  int maxDepth = 64;           // arrays and objects inside one another
};

// Reads a file whole. Refuses, naming `label` (the path when empty): what is not a regular file
// (a directory, a named pipe, a device), what cannot be opened or read, and what is larger than
// `maxBytes`. Never waits for a writer.
std::string ReadDataFile(const std::string& path, size_t maxBytes, const std::string& label = {});

class DataReader {
 public:
  // Parses `text`. `file` names it in every error (the path the user gave, where there is one).
  // Syntax errors name the line and column ("at column C" alone for one-line texts, such as a
  // replay's lines).
  static DataReader Parse(std::string_view text, const std::string& file,
                          const DataLimits& limits = {});

  // Required member; the error names a present member that is probably a misspelling of it.
  DataReader operator[](const std::string& key) const;
  DataReader operator[](size_t index) const;  // required element
  // Required member that must be an object (a section of the file).
  DataReader Section(const std::string& key) const;
  // Whether an optional member is present. This must be an object (else DataError).
  bool Has(const std::string& key) const;
  size_t size() const;  // elements of an array (error if not an array)
  // The members' names in file order (this must be an object); every one counts as read.
  std::vector<std::string> Keys() const;

  int Int() const;
  float Float() const;
  bool Bool() const;
  std::string String() const;
  Color ColorValue() const;  // [r, g, b] or [r, g, b, a], each 0..1
  Vector3 Vec3() const;      // [x, y, z]
  Vector2 Vec2() const;      // [x, y]
  // [{"time": t, "value": v, "in": a, "out": b}, ...] or {"linear": [t0, v0, t1, v1]}
  AnimationCurve Curve() const;
  std::vector<int> IntList() const;

  // Optional members: the default when absent; a present member of the wrong kind is an error.
  int Get(const std::string& key, int fallback) const;
  float Get(const std::string& key, float fallback) const;
  bool Get(const std::string& key, bool fallback) const;
  std::string Get(const std::string& key, const char* fallback) const;

  // Checked ranges: min <= value <= max, else DataError.
  int IntIn(int min, int max) const;
  float FloatIn(float min, float max) const;

  // Call once every read of this part of the file is done. Refuses the first member, in file
  // order, that no read asked for (through [], Section, Has, Get or Keys) in this object or in
  // any object below it that a read looked into; an object that was never looked into is not
  // checked (it was taken whole, or its own member was refused). The message names the member
  // and, where one is close, the name that was probably meant:
  //   tuning.json: /gameParam: unknown member "startStag" (did you mean "startStage"?)
  void RejectUnknownKeys() const;

  [[noreturn]] void Fail(const std::string& expected) const;
  const std::string& path() const { return path_; }
  const std::string& file() const;
  const nlohmann::ordered_json& json() const { return *node_; }

 private:
  struct Doc;
  DataReader(std::shared_ptr<Doc> doc, const nlohmann::ordered_json* node, std::string path)
      : doc_(std::move(doc)), node_(node), path_(std::move(path)) {}
  [[noreturn]] void FailWith(const std::string& what) const;
  void Asked(const std::string& key) const;
  std::shared_ptr<Doc> doc_;
  const nlohmann::ordered_json* node_;
  std::string path_;
};

}  // namespace engine
