#pragma once
// Reading design-time data files (JSON) with errors that name the file, the JSON path and what
// was expected:  tuning.json: /player/levelMax: expected an integer, found "seventy".
//
//   DataReader r = DataReader::Parse(text, "tuning.json");   // throws DataError
//   int cap = r["player"]["levelMax"].Int();
//   float speed = r["player"].Get("moveSpeedRate", 1.0f);    // optional with a default

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/curve.h"
#include "engine/math/math.h"

namespace engine {

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DataReader {
 public:
  // Parses `text`; a syntax error throws DataError naming the file and the place.
  static DataReader Parse(std::string_view text, const std::string& file);

  DataReader operator[](const std::string& key) const;  // required member
  DataReader operator[](size_t index) const;            // required element
  bool Has(const std::string& key) const;
  size_t size() const;  // elements of an array (error if not an array)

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

  [[noreturn]] void Fail(const std::string& expected) const;
  const std::string& path() const { return path_; }
  const std::string& file() const { return *file_; }
  const nlohmann::json& json() const { return *node_; }

 private:
  DataReader(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node,
             std::shared_ptr<const std::string> file, std::string path)
      : root_(std::move(root)), node_(node), file_(std::move(file)), path_(std::move(path)) {}
  std::shared_ptr<const nlohmann::json> root_;
  const nlohmann::json* node_;
  std::shared_ptr<const std::string> file_;
  std::string path_;
};

}  // namespace engine
