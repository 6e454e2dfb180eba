#include "engine/core/data.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

std::string Describe(const nlohmann::json& j) {
  std::string s = j.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

}  // namespace

DataReader DataReader::Parse(std::string_view text, const std::string& file) {
  auto root = std::make_shared<nlohmann::json>();
  try {
    *root = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    throw DataError(file + ": not valid JSON (" + e.what() + ")");
  }
  const nlohmann::json* node = root.get();
  return DataReader(root, node, std::make_shared<const std::string>(file), "");
}

void DataReader::Fail(const std::string& expected) const {
  throw DataError(*file_ + ": " + (path_.empty() ? "/" : path_) + ": expected " + expected +
                  ", found " + Describe(*node_));
}

DataReader DataReader::operator[](const std::string& key) const {
  if (!node_->is_object()) Fail("an object");
  auto it = node_->find(key);
  if (it == node_->end()) {
    throw DataError(*file_ + ": " + (path_.empty() ? "/" : path_) + ": missing the member \"" +
                    key + "\"");
  }
  return DataReader(root_, &*it, file_, path_ + "/" + key);
}

DataReader DataReader::operator[](size_t index) const {
  if (!node_->is_array()) Fail("an array");
  if (index >= node_->size()) Fail("at least " + std::to_string(index + 1) + " elements");
  return DataReader(root_, &(*node_)[index], file_, path_ + "/" + std::to_string(index));
}

bool DataReader::Has(const std::string& key) const {
  return node_->is_object() && node_->contains(key);
}

size_t DataReader::size() const {
  if (!node_->is_array()) Fail("an array");
  return node_->size();
}

int DataReader::Int() const {
  if (node_->is_number_integer()) {
    auto v = node_->get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      Fail("a 32-bit integer");
    return static_cast<int>(v);
  }
  if (node_->is_number_float()) {
    double d = node_->get<double>();
    if (std::floor(d) == d && std::fabs(d) < 2147483647.0) return static_cast<int>(d);
  }
  Fail("an integer");
}

float DataReader::Float() const {
  if (!node_->is_number()) Fail("a number");
  double d = node_->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 3.4e38) Fail("a finite 32-bit number");
  return static_cast<float>(d);
}

bool DataReader::Bool() const {
  if (!node_->is_boolean()) Fail("true or false");
  return node_->get<bool>();
}

std::string DataReader::String() const {
  if (!node_->is_string()) Fail("a string");
  return node_->get<std::string>();
}

Color DataReader::ColorValue() const {
  if (!node_->is_array() || (node_->size() != 3 && node_->size() != 4))
    Fail("a colour [r, g, b] or [r, g, b, a]");
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < node_->size(); ++i) c[i] = (*this)[i].FloatIn(0.0f, 1.0f);
  return {c[0], c[1], c[2], c[3]};
}

Vector3 DataReader::Vec3() const {
  if (!node_->is_array() || node_->size() != 3) Fail("a vector [x, y, z]");
  return {(*this)[0].Float(), (*this)[1].Float(), (*this)[2].Float()};
}

Vector2 DataReader::Vec2() const {
  if (!node_->is_array() || node_->size() != 2) Fail("a vector [x, y]");
  return {(*this)[0].Float(), (*this)[1].Float()};
}

AnimationCurve DataReader::Curve() const {
  if (node_->is_object() && node_->contains("linear")) {
    DataReader l = (*this)["linear"];
    if (l.size() != 4) l.Fail("[t0, v0, t1, v1]");
    return AnimationCurve::Linear(l[0].Float(), l[1].Float(), l[2].Float(), l[3].Float());
  }
  if (!node_->is_array() || node_->empty()) Fail("a curve: a non-empty array of keys");
  std::vector<Keyframe> keys;
  for (size_t i = 0; i < node_->size(); ++i) {
    DataReader k = (*this)[i];
    Keyframe f;
    f.time = k["time"].Float();
    f.value = k["value"].Float();
    f.inTangent = k.Get("in", 0.0f);
    f.outTangent = k.Get("out", 0.0f);
    if (!keys.empty() && f.time < keys.back().time) k["time"].Fail("keys in order of time");
    keys.push_back(f);
  }
  return AnimationCurve(std::move(keys));
}

std::vector<int> DataReader::IntList() const {
  std::vector<int> out;
  for (size_t i = 0; i < size(); ++i) out.push_back((*this)[i].Int());
  return out;
}

int DataReader::Get(const std::string& key, int fallback) const {
  return Has(key) ? (*this)[key].Int() : fallback;
}
float DataReader::Get(const std::string& key, float fallback) const {
  return Has(key) ? (*this)[key].Float() : fallback;
}
bool DataReader::Get(const std::string& key, bool fallback) const {
  return Has(key) ? (*this)[key].Bool() : fallback;
}
std::string DataReader::Get(const std::string& key, const char* fallback) const {
  return Has(key) ? (*this)[key].String() : std::string(fallback);
}

int DataReader::IntIn(int min, int max) const {
  int v = Int();
  if (v < min || v > max)
    Fail("an integer from " + std::to_string(min) + " to " + std::to_string(max));
  return v;
}

float DataReader::FloatIn(float min, float max) const {
  float v = Float();
  if (v < min || v > max) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "a number from %g to %g", double(min), double(max));
    Fail(buf);
  }
  return v;
}

}  // namespace engine
