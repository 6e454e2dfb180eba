#pragma once
// Sorting for short lists and lists nearly in order already: an insertion sort that keeps equal
// elements in the order they came. It allocates nothing, takes one pass over a list already in
// order (a data file's keys must be), and is a few dozen bytes of code where each comparator
// given to std::stable_sort brings its own few kilobytes to the browser build.

#include <utility>
#include <vector>

namespace engine {

template <class T, class Less>
void SmallStableSort(T* first, T* last, Less less) {
  const size_t n = static_cast<size_t>(last - first);
  for (size_t i = 1; i < n; ++i) {
    for (size_t j = i; j > 0 && less(first[j], first[j - 1]); --j)
      std::swap(first[j - 1], first[j]);
  }
}

template <class T, class Less>
void SmallStableSort(std::vector<T>& v, Less less) {
  SmallStableSort(v.data(), v.data() + v.size(), less);
}

// A merge sort for lists that may be long, with the same result as std::stable_sort (a stable
// sort's result is fixed by the order alone): runs of 8 sorted in place, then merged pairwise
// through `scratch`, which keeps its room for the next call (nothing is allocated once it has
// grown). A few hundred bytes of code, where std::stable_sort brings a few kilobytes per
// comparator to the browser build.
//
// Where no two elements are equal in the order (creation numbers, serials), any sort gives the
// same result, and this one stands in for std::sort too.
template <class T, class Less>
void StableSort(std::vector<T>& v, std::vector<T>& scratch, Less less) {
  const size_t n = v.size();
  constexpr size_t kRun = 8;
  for (size_t a = 0; a < n; a += kRun) {
    const size_t b = a + kRun < n ? a + kRun : n;
    for (size_t i = a + 1; i < b; ++i) {
      for (size_t j = i; j > a && less(v[j], v[j - 1]); --j) std::swap(v[j - 1], v[j]);
    }
  }
  if (n <= kRun) return;
  scratch.resize(n);
  std::vector<T>* from = &v;
  std::vector<T>* to = &scratch;
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t a = 0; a < n; a += 2 * width) {
      const size_t m = a + width < n ? a + width : n;
      const size_t e = a + 2 * width < n ? a + 2 * width : n;
      size_t i = a, j = m, k = a;
      // Equal elements: the left run's first, so the order they came in is kept.
      while (i < m && j < e)
        (*to)[k++] = less((*from)[j], (*from)[i]) ? (*from)[j++] : (*from)[i++];
      while (i < m) (*to)[k++] = (*from)[i++];
      while (j < e) (*to)[k++] = (*from)[j++];
    }
    std::swap(from, to);
  }
  if (from != &v) v.swap(scratch);
}

}  // namespace engine
