#pragma once
// The frame's loops walk hundreds of units and skills whose data left the cache since the last
// frame, and each one's data hangs off pointers. fetchAhead hints the data of the elements after
// `it` in stages: an element's own fields far ahead, what they point at nearer, one step further
// next, each stage reading only what an earlier stage fetched for that element. Hints change
// nothing; the element type has prefetchOwn, prefetchLinked and prefetchDeep. A loop whose steps
// are short looks further ahead (`reach` elements for the own fields).

#include <iterator>
#include <type_traits>

template <int reach = 6, class It>
inline void fetchAhead(It it, const It& end) {
    constexpr int kOwn = reach, kLinked = 2 * reach / 3, kDeep = reach / 3;
    static_assert(kDeep >= 1 && kDeep < kLinked && kLinked < kOwn);
    if constexpr (std::is_base_of_v<std::random_access_iterator_tag,
                                    typename std::iterator_traits<It>::iterator_category>) {
        const auto left = end - it;
        if (left > kDeep && it[kDeep]) it[kDeep]->prefetchDeep();
        if (left > kLinked && it[kLinked]) it[kLinked]->prefetchLinked();
        if (left > kOwn && it[kOwn]) it[kOwn]->prefetchOwn();
    } else {
        for (int k = 1; k <= kOwn; ++k) {
            if (++it == end) return;
            const auto* e = *it;
            if (!e) continue;
            if (k == kDeep) {
                e->prefetchDeep();
            } else if (k == kLinked) {
                e->prefetchLinked();
            } else if (k == kOwn) {
                e->prefetchOwn();
            }
        }
    }
}
