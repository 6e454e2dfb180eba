#include "engine/core/type_name.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace engine {

namespace {

// Reads the few forms of the Itanium C++ ABI's mangling that class names take. A general
// demangler is a large piece of code for names that, here, only ever reach log lines.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  bool Whole(std::string& out) { return Name(out) && i_ == s_.size(); }

 private:
  bool Peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++i_;
    return true;
  }
  bool TakeStd() {
    if (s_.substr(i_, 2) != "St") return false;
    i_ += 2;
    return true;
  }

  // Digits, for at most `limit`.
  bool Number(size_t& n, size_t limit) {
    size_t start = i_;
    n = 0;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
      const size_t digit = static_cast<size_t>(s_[i_] - '0');
      if (digit > limit || n > (limit - digit) / 10) return false;
      n = n * 10 + digit;
      ++i_;
    }
    return i_ > start;
  }

  bool SourceName(std::string& out) {
    size_t n = 0;
    if (!Number(n, s_.size()) || n > s_.size() - i_) return false;
    std::string_view id = s_.substr(i_, n);
    i_ += n;
    if (id.substr(0, 10) == "_GLOBAL__N") {
      out += "(anonymous namespace)";
    } else {
      out += id;
    }
    return true;
  }

  // A back reference to an earlier name or type: S_ is the first, S0_ the second, S1_ the third
  // (the number in base 36). The abbreviations of std (Sa, Ss, ...) are not read.
  bool IsBackReference() const {
    if (!Peek('S') || i_ + 1 >= s_.size()) return false;
    const char c = s_[i_ + 1];
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
  }
  bool BackReference(std::string& out) {
    ++i_;
    size_t index = 0;
    if (!Take('_')) {
      size_t n = 0;
      for (; i_ < s_.size() && s_[i_] != '_'; ++i_) {
        const char c = s_[i_];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) || n > s_.size()) return false;
        n = n * 36 + static_cast<size_t>(c <= '9' ? c - '0' : c - 'A' + 10);
      }
      if (!Take('_')) return false;
      index = n + 1;
    }
    if (index >= seen_.size()) return false;
    out += seen_[index];
    return true;
  }

  bool Name(std::string& out) {
    if (Peek('N')) return Nested(out, nullptr, false);
    if (Peek('Z')) return Local(out);
    return Unscoped(out, false);
  }

  // [St] name [template arguments]; `remember` says whether the whole may be referred back to
  // (a type may, the name being read may not).
  bool Unscoped(std::string& out, bool remember) {
    std::string name;
    if (TakeStd()) name = "std::";
    if (!SourceName(name)) return false;
    if (Peek('I')) {
      seen_.push_back(name);
      if (!TemplateArgs(name)) return false;
    }
    if (remember) seen_.push_back(name);
    out += name;
    return true;
  }

  // N [K] component... E. Each leading part may be referred back to, the whole only where
  // `rememberWhole` says (a type; not a function's name). `isConst` (when asked for) says
  // whether a K qualified it (a const member function).
  bool Nested(std::string& out, bool* isConst, bool rememberWhole) {
    Take('N');
    const bool k = Take('K');
    if (k && !isConst) return false;
    if (isConst) *isConst = k;
    std::string name;
    bool any = false;
    if (IsBackReference()) {
      if (!BackReference(name)) return false;
      any = true;
    } else if (TakeStd()) {
      name = "std::";
    }
    while (!Take('E')) {
      if (i_ >= s_.size()) return false;
      if (!Peek('I')) {
        if (any) name += "::";
        if (!SourceName(name)) return false;
        any = true;
        if (!Peek('I')) {
          if (!Peek('E') || rememberWhole) seen_.push_back(name);
          continue;
        }
        seen_.push_back(name);
      }
      if (!any || !TemplateArgs(name)) return false;
      if (!Peek('E') || rememberWhole) seen_.push_back(name);
    }
    out += name;
    return any;
  }

  // Z function parameters E name [discriminator]: a class inside a function.
  bool Local(std::string& out) {
    Take('Z');
    bool isConst = false;
    if (Peek('N')) {
      if (!Nested(out, &isConst, false)) return false;
    } else if (!Unscoped(out, false)) {
      return false;
    }
    // A function template's parameters follow its result's type: not read.
    if (!out.empty() && out.back() == '>') return false;
    out += '(';
    if (!Take('v')) {
      for (bool first = true; !Peek('E'); first = false) {
        if (!first) out += ", ";
        if (!Type(out)) return false;
      }
    }
    out += ')';
    if (isConst) out += " const";
    if (!Take('E')) return false;
    out += "::";
    if (!Unscoped(out, false)) return false;
    // Which of several classes of that name in the function: not part of what is shown.
    if (Take('_')) {
      size_t n = 0;
      if (Take('_')) return Number(n, s_.size()) && Take('_');
      return Number(n, s_.size());
    }
    return true;
  }

  bool TemplateArgs(std::string& out) {
    Take('I');
    out += '<';
    for (bool first = true; !Take('E'); first = false) {
      if (i_ >= s_.size()) return false;
      if (!first) out += ", ";
      if (!(Take('L') ? Literal(out) : Type(out))) return false;
    }
    if (out.back() == '>') out += ' ';
    out += '>';
    return true;
  }

  // L type value E, after the L: a number or a truth value as a template argument.
  bool Literal(std::string& out) {
    if (i_ >= s_.size()) return false;
    const char type = s_[i_++];
    const bool negative = Take('n');
    size_t n = 0;
    if (!Number(n, std::numeric_limits<size_t>::max()) || !Take('E')) return false;
    if (type == 'b') {
      out += n ? "true" : "false";
      return n <= 1 && !negative;
    }
    const char* suffix = type == 'i'   ? ""
                         : type == 'j' ? "u"
                         : type == 'l' ? "l"
                         : type == 'm' ? "ul"
                                       : nullptr;
    if (!suffix) return false;
    if (negative) out += '-';
    out += std::to_string(n);
    out += suffix;
    return true;
  }

  bool Type(std::string& out) {
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (const char* builtin = Builtin(c)) {
      ++i_;
      out += builtin;
      return true;
    }
    std::string type;
    if (c == 'P' || c == 'R' || c == 'O' || c == 'K') {
      ++i_;
      if (!Type(type)) return false;
      type += c == 'P' ? "*" : c == 'R' ? "&" : c == 'O' ? "&&" : " const";
      seen_.push_back(type);
    } else if (c == 'N') {
      if (!Nested(type, nullptr, true)) return false;
    } else if (IsBackReference()) {
      if (!BackReference(type)) return false;
      if (Peek('I')) {
        if (!TemplateArgs(type)) return false;
        seen_.push_back(type);
      }
    } else if ((c >= '0' && c <= '9') || c == 'S') {
      if (!Unscoped(type, true)) return false;
    } else {
      return false;  // functions, arrays and the rest
    }
    out += type;
    return true;
  }

  static const char* Builtin(char c) {
    switch (c) {
      case 'v':
        return "void";
      case 'b':
        return "bool";
      case 'c':
        return "char";
      case 'a':
        return "signed char";
      case 'h':
        return "unsigned char";
      case 's':
        return "short";
      case 't':
        return "unsigned short";
      case 'i':
        return "int";
      case 'j':
        return "unsigned int";
      case 'l':
        return "long";
      case 'm':
        return "unsigned long";
      case 'x':
        return "long long";
      case 'y':
        return "unsigned long long";
      case 'f':
        return "float";
      case 'd':
        return "double";
      case 'e':
        return "long double";
      default:
        return nullptr;
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  std::vector<std::string> seen_;  // what back references refer to, in order
};

}  // namespace

std::string ReadableTypeName(std::string_view mangled) {
  std::string out;
  if (Reader(mangled).Whole(out)) return out;
  return std::string(mangled);
}

}  // namespace engine
