// Class names in log lines: the short reader of mangled names gives what the C++ library's full
// demangler gives for the forms class names take, and the mangled name itself for the rest.

#include "engine/core/type_name.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace outer::inner {
struct Plain {};
template <typename A, typename B>
struct Pair {};
template <int N, bool B, unsigned U>
struct Fixed {};
struct Host {
  struct Nested {};
};
}  // namespace outer::inner

namespace {
struct Hidden {};

const std::type_info& LocalInFunction() {
  struct Probe {};
  return typeid(Probe);
}

struct Holder {
  const std::type_info& LocalInConstMember() const {
    struct Probe {};
    return typeid(Probe);
  }
};
}  // namespace

struct Global {};

namespace {

std::string FullDemangle(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : "(not demangled)";
  std::free(d);
  return out;
}

TEST(TypeNameTest, ClassNamesReadAsTheFullDemanglerReadsThem) {
  const std::type_info* types[] = {
      &typeid(Global),
      &typeid(outer::inner::Plain),
      &typeid(outer::inner::Host::Nested),
      &typeid(Hidden),
      &typeid(std::runtime_error),
      &typeid(outer::inner::Pair<int, outer::inner::Plain>),
      &typeid(outer::inner::Pair<const char*, float&>),
      &typeid(outer::inner::Pair<outer::inner::Pair<long, bool>, unsigned char>),
      &typeid(outer::inner::Pair<outer::inner::Plain, const outer::inner::Plain*>),
      &typeid(outer::inner::Pair<outer::inner::Pair<Global, Global>, outer::inner::Pair<int, int>>),
      &typeid(outer::inner::Fixed<-3, true, 7>),
      &LocalInFunction(),
      &Holder().LocalInConstMember(),
  };
  for (const std::type_info* t : types) {
    EXPECT_EQ(engine::ReadableTypeName(t->name()), FullDemangle(t->name())) << t->name();
  }
  EXPECT_EQ(engine::ReadableTypeName(typeid(outer::inner::Plain).name()), "outer::inner::Plain");
  EXPECT_EQ(engine::ReadableTypeName(typeid(Hidden).name()), "(anonymous namespace)::Hidden");
}

TEST(TypeNameTest, WhatItDoesNotReadComesBackUnchanged) {
  // A function type as an argument, a cut-off name, a length past the end, trailing text.
  const char* names[] = {
      typeid(outer::inner::Pair<void (*)(int), int>).name(),
      "N5outer5inner",
      "N5outer9innerE",
      "7Global",
      "6GlobalX",
      "",
  };
  for (const char* name : names) EXPECT_EQ(engine::ReadableTypeName(name), name) << name;
}

}  // namespace
