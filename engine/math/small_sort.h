#pragma once
// Sorting for short lists and lists nearly in order already: an insertion sort that keeps equal
// elements in the order they came. It allocates nothing, takes one pass over a list already in
// order (a data file's keys must be), and is a few dozen bytes of code where each comparator
// given to std::stable_sort brings its own few kilobytes to the browser build.

#include <utility>
#include <vector>

namespace engine {

template <class T, class Less>
void SmallStableSort(std::vector<T>& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i) {
    for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j - 1], v[j]);
  }
}

}  // namespace engine
