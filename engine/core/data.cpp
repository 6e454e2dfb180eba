#include "engine/core/data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace engine {

using Json = nlohmann::ordered_json;

struct DataReader::Doc {
  Json root;
  std::string file;
  // For each object a read looked into, the member names the reads asked for.
  std::unordered_map<const Json*, std::unordered_set<std::string>> asked;
};

namespace {

// Drops a cut-off UTF-8 sequence from the end of `s`.
void TrimToCharacter(std::string& s) {
  while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
  if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0) s.pop_back();
}

// A name from the file as it may appear in a one-line message: control characters escaped,
// at most `max` bytes.
std::string Printable(std::string_view s, size_t max = 60) {
  std::string out;
  for (unsigned char c : s) {
    if (out.size() >= max) {
      TrimToCharacter(out);
      out += "...";
      break;
    }
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Describe(const Json& j) {
  std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (s.size() > 40) {
    s.resize(37);
    TrimToCharacter(s);
    s += "...";
  }
  return s;
}

std::string Sized(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// "line L, column C" of the byte at `at` (1-based, in bytes), or "column C" for a one-line text.
std::string Where(std::string_view text, size_t at, bool singleLine) {
  at = std::min(at, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  std::string column = "column " + std::to_string(at - lineStart + 1);
  return singleLine ? column : "line " + std::to_string(line) + ", " + column;
}

// Case-insensitive edit distance, giving up (returning limit + 1) once it exceeds `limit`.
size_t Distance(std::string_view a, std::string_view b, size_t limit) {
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
  std::vector<size_t> row(b.size() + 1), next(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    next[0] = i;
    size_t best = next[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                  std::tolower(static_cast<unsigned char>(b[j - 1]));
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (same ? 0 : 1)});
      best = std::min(best, next[j]);
    }
    if (best > limit) return limit + 1;
    std::swap(row, next);
  }
  return row[b.size()];
}

// The candidate `name` was probably meant as, or empty when none is close.
std::string Closest(std::string_view name, std::vector<std::string> candidates) {
  std::sort(candidates.begin(), candidates.end());
  std::string best;
  size_t bestDistance = SIZE_MAX;
  for (const std::string& c : candidates) {
    if (c == name) continue;
    size_t limit = c.size() <= 4 ? 1 : c.size() <= 8 ? 2 : 3;
    size_t d = Distance(name, c, limit);
    // Never a guess that changes every letter of a short name ("x" for "z").
    if (d <= limit && d < c.size() && d < name.size() && d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

// Where the parser has read up to: the input adapter pulls bytes through this iterator.
struct CountingIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* p = nullptr;
  const char** furthest = nullptr;

  reference operator*() const { return *p; }
  CountingIterator& operator++() {
    ++p;
    if (p > *furthest) *furthest = p;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& o) const { return p == o.p; }
  bool operator!=(const CountingIterator& o) const { return p != o.p; }
};

// Builds the document from the parser's events, checking what only parsing can see: duplicate
// members, the nesting depth, and numbers no reader could take. Throws DataError.
class StrictBuilder {
 public:
  StrictBuilder(std::string_view text, const std::string& file, const DataLimits& limits,
                bool singleLine)
      : text_(text), file_(file), limits_(limits), singleLine_(singleLine) {}

  const char* furthest = nullptr;
  Json root;

  bool null() { return Add(Json(nullptr)); }
  bool boolean(bool v) { return Add(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return Add(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) {
    if (v > static_cast<Json::number_unsigned_t>(std::numeric_limits<int64_t>::max())) {
      FailAt(NumberEnd(), ValuePath() + ": expected a whole number from -2^63 to 2^63 - 1, found " +
                              std::to_string(v));
    }
    return Add(Json(v));
  }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Add(Json(v)); }
  bool string(Json::string_t& v) { return Add(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return Add(Json()); }  // never in JSON text

  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(Json::string_t& k) {
    Frame& f = stack_.back();
    if (!f.keys.insert(k).second) {
      FailAt(LastRead(), ContainerPath() + ": the member \"" + Printable(k) + "\" is given twice");
    }
    f.key = std::move(k);
    return true;
  }

  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& e) {
    size_t at = position > 0 ? position - 1 : 0;
    if (e.id == 406) {  // a number beyond the range of a double
      FailAt(at, ValuePath() + ": expected a number a double can hold, found " +
                     Printable(lastToken, 40));
    }
    std::string reason = e.what();
    // nlohmann's text: "[json.exception.parse_error.101] parse error at line 1, column 4: why"
    size_t column = reason.find(", column ");
    size_t colon = column == std::string::npos ? std::string::npos : reason.find(": ", column);
    if (colon != std::string::npos) {
      reason = reason.substr(colon + 2);
    } else if (size_t bracket = reason.find("] "); bracket != std::string::npos) {
      reason = reason.substr(bracket + 2);
    }
    throw DataError(file_ + ": not valid JSON at " + Where(text_, at, singleLine_) + ": " +
                    Printable(reason, 200));
  }

 private:
  struct Frame {
    Json* node;
    std::unordered_set<std::string> keys;  // objects: the names so far
    std::string key;                       // objects: the member being read
  };

  [[noreturn]] void FailAt(size_t at, const std::string& what) const {
    throw DataError(file_ + ": " + Where(text_, at, singleLine_) + ": " + what);
  }

  size_t LastRead() const {
    size_t read = static_cast<size_t>(furthest - text_.data());
    return read > 0 ? read - 1 : 0;
  }
  // The parser reads one byte past a number to see where it ends.
  size_t NumberEnd() const {
    size_t at = LastRead();
    if (at > 0 && at < text_.size() && !std::strchr("0123456789+-.eE", text_[at])) --at;
    return at;
  }

  // The path of the innermost open container.
  std::string ContainerPath() const {
    std::string path;
    for (size_t i = 0; i + 1 < stack_.size(); ++i) path += Segment(stack_[i], true);
    return path.empty() ? "/" : path;
  }
  // The path of the value being parsed (not yet placed in its container).
  std::string ValuePath() const {
    std::string path;
    for (size_t i = 0; i < stack_.size(); ++i) path += Segment(stack_[i], i + 1 < stack_.size());
    return path.empty() ? "/" : path;
  }
  // An open child is already in its array, as the last element.
  static std::string Segment(const Frame& f, bool childOpen) {
    std::string s(1, '/');
    s += f.node->is_array() ? std::to_string(f.node->size() - (childOpen ? 1 : 0))
                            : Printable(f.key);
    return s;
  }

  Json* Place(Json&& value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    Json& parent = *stack_.back().node;
    if (parent.is_array()) {
      auto& elements = parent.get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    // Straight onto the member list: the duplicate check above has been made, and the ordered
    // map's own insertion would search the whole list for every member.
    auto& members = static_cast<Json::object_t::Container&>(parent.get_ref<Json::object_t&>());
    members.emplace_back(stack_.back().key, std::move(value));
    return &members.back().second;
  }

  bool Add(Json&& value) {
    Place(std::move(value));
    return true;
  }
  bool Open(Json&& container) {
    if (static_cast<int>(stack_.size()) >= limits_.maxDepth) {
      FailAt(LastRead(), "arrays and objects nested deeper than " +
                             std::to_string(limits_.maxDepth) + " levels");
    }
    // The parent does not grow while this container is open, so the pointer stays valid.
    Json* node = Place(std::move(container));
    stack_.push_back(Frame{node, {}, {}});
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  const std::string& file_;
  const DataLimits& limits_;
  bool singleLine_;
  std::vector<Frame> stack_;
};

}  // namespace

#ifdef __EMSCRIPTEN__
// The browser build reads no files (its data is built in) and leaves the file system out.
std::string ReadDataFile(const std::string& path, size_t, const std::string& label) {
  throw DataError((label.empty() ? path : label) +
                  ": cannot be read: the browser build reads no files");
}
#else
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

}  // namespace

std::string ReadDataFile(const std::string& path, size_t maxBytes, const std::string& label) {
  const std::string& name = label.empty() ? path : label;
  // Non-blocking, so that a named pipe without a writer is refused instead of waited for.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw DataError(name + ": cannot be read: " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    throw DataError(name + ": cannot be read: " + std::strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw DataError(name + ": not a regular file (" + KindOf(st.st_mode) + ")");
  }
  auto tooLarge = [&] {
    ::close(fd);
    throw DataError(name + ": larger than the limit of " + Sized(maxBytes));
  };
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) tooLarge();
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      throw DataError(name + ": cannot be read: " + std::strerror(e));
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > maxBytes) tooLarge();  // it grew while being read
  }
  ::close(fd);
  return text;
}
#endif

DataReader DataReader::Parse(std::string_view text, const std::string& file,
                             const DataLimits& limits) {
  if (text.size() > limits.maxBytes) {
    throw DataError(file + ": larger than the limit of " + Sized(limits.maxBytes));
  }
  const bool singleLine = text.find('\n') == std::string_view::npos;
  // The JSON parser takes a NUL byte for the end of the text: whatever followed it would be
  // dropped unseen. A text file holds none (inside a string it is written \u0000).
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
    throw DataError(file + ": not valid JSON at " + Where(text, nul, singleLine) +
                    ": a NUL byte (a text file holds none)");
  }
  StrictBuilder builder(text, file, limits, singleLine);
  builder.furthest = text.data();
  CountingIterator first{text.data(), &builder.furthest};
  CountingIterator last{text.data() + text.size(), &builder.furthest};
  Json::sax_parse(first, last, &builder);
  auto doc = std::make_shared<Doc>();
  doc->root = std::move(builder.root);
  doc->file = file;
  const Json* node = &doc->root;
  return DataReader(std::move(doc), node, "");
}

const std::string& DataReader::file() const { return doc_->file; }

void DataReader::FailWith(const std::string& what) const {
  throw DataError(doc_->file + ": " + (path_.empty() ? "/" : path_) + ": " + what);
}

void DataReader::Fail(const std::string& expected) const {
  FailWith("expected " + expected + ", found " + Describe(*node_));
}

void DataReader::Asked(const std::string& key) const { doc_->asked[node_].insert(key); }

DataReader DataReader::operator[](const std::string& key) const {
  if (!node_->is_object()) Fail("an object");
  Asked(key);
  auto it = node_->find(key);
  if (it == node_->end()) {
    std::vector<std::string> present;
    for (auto m = node_->begin(); m != node_->end(); ++m) present.push_back(m.key());
    std::string near = Closest(key, std::move(present));
    FailWith("missing the member \"" + key + "\"" +
             (near.empty() ? "" : " (\"" + Printable(near) + "\" is given: a misspelling?)"));
  }
  return DataReader(doc_, &*it, path_ + "/" + key);
}

DataReader DataReader::operator[](size_t index) const {
  if (!node_->is_array()) Fail("an array");
  if (index >= node_->size()) Fail("at least " + std::to_string(index + 1) + " elements");
  return DataReader(doc_, &(*node_)[index], path_ + "/" + std::to_string(index));
}

DataReader DataReader::Section(const std::string& key) const {
  DataReader s = (*this)[key];
  if (!s.node_->is_object()) s.Fail("an object");
  doc_->asked[s.node_];  // looked into: its members are checked even if none is read
  return s;
}

bool DataReader::Has(const std::string& key) const {
  if (!node_->is_object()) Fail("an object");
  Asked(key);
  return node_->contains(key);
}

std::vector<std::string> DataReader::Keys() const {
  if (!node_->is_object()) Fail("an object");
  std::vector<std::string> keys;
  for (auto it = node_->begin(); it != node_->end(); ++it) {
    Asked(it.key());
    keys.push_back(it.key());
  }
  return keys;
}

size_t DataReader::size() const {
  if (!node_->is_array()) Fail("an array");
  return node_->size();
}

int DataReader::Int() const {
  constexpr int64_t kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  if (node_->is_number_unsigned()) {
    if (node_->get<uint64_t>() > static_cast<uint64_t>(kMax)) Fail("a 32-bit integer");
    return static_cast<int>(node_->get<uint64_t>());
  }
  if (node_->is_number_integer()) {
    int64_t v = node_->get<int64_t>();
    if (v < kMin || v > kMax) Fail("a 32-bit integer");
    return static_cast<int>(v);
  }
  if (node_->is_number_float()) {
    double d = node_->get<double>();
    if (std::floor(d) == d) {
      if (d < double(kMin) || d > double(kMax)) Fail("a 32-bit integer");
      return static_cast<int>(d);
    }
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
  if (node_->is_object()) {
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

void DataReader::RejectUnknownKeys() const {
  // The way down to a node, spelled out only for a member that is refused: a check that finds
  // nothing (every start of the game, for the files built in) builds no path.
  struct Step {
    const Step* up;
    const std::string* root;  // the reader's own path, at the top
    std::string_view key;
    size_t index;
    std::string Path() const {
      if (!up) return *root;
      return up->Path() + "/" + (key.data() ? Printable(key) : std::to_string(index));
    }
  };
  struct Walk {
    const Doc& doc;
    void Check(const Json& node, const Step& at) const {
      if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) Check(node[i], Step{&at, nullptr, {}, i});
        return;
      }
      if (!node.is_object()) return;
      auto asked = doc.asked.find(&node);
      if (asked == doc.asked.end()) return;
      for (auto it = node.begin(); it != node.end(); ++it) {
        if (asked->second.count(it.key())) {
          Check(it.value(), Step{&at, nullptr, it.key(), 0});
          continue;
        }
        std::vector<std::string> known(asked->second.begin(), asked->second.end());
        std::string meant = Closest(it.key(), std::move(known));
        const std::string path = at.Path();
        throw DataError(doc.file + ": " + (path.empty() ? "/" : path) + ": unknown member \"" +
                        Printable(it.key()) + "\"" +
                        (meant.empty() ? "" : " (did you mean \"" + meant + "\"?)"));
      }
    }
  };
  Walk{*doc_}.Check(*node_, Step{nullptr, &path_, {}, 0});
}

}  // namespace engine
