/*
 * Files each unit under the bucket of its x and writes the side, sequence and bucket number on the
 * unit itself, so remove, moved and touch reach its list without a search over the side. The
 * bucket is worked out only in insert and moved, so a change of x has to be followed by moved or
 * queries look in the wrong place. A query gathers the odd units and the covered buckets into the
 * scratch list, then restores scan order.
 */
#include "Logic/Battle/BattleUnitIndex.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Logic/Battle/BattleObj.h"

namespace {
// Units at a position that is not a number are kept apart and offered to every query.
constexpr int kOddBucket = INT_MIN;
// One above the odd marker, so a finite position far to the left is not mistaken for one that is
// not a number.
constexpr int kLowest = INT_MIN + 1;

bool bySeq(const auto& a, const auto& b) {
    return a.seq < b.seq;
}

// Exact bounds would do for a search whose own test is a truncated distance; the slack keeps the
// answer a superset when float rounding puts a unit a hair outside.
float looseLo(float lo) {
    // The fixed 1 covers truncation and the relative part covers rounding at large values, where a
    // float can no longer hold a step of 1. A bound of 1000 becomes about 998.999.
    return lo - 1.0f - std::fabs(lo) * 1e-6f;
}
float looseHi(float hi) {
    return hi + 1.0f + std::fabs(hi) * 1e-6f;
}
}  // namespace

// Reached from bucketOf when the quotient is not within a billion of zero, which includes NaN and
// the infinities. The limits are tested before the cast because converting an out-of-range double
// to int is undefined.
int BattleUnitIndex::slowBucketOf(float x) {
    if (!std::isfinite(x)) return kOddBucket;
    const double b = std::floor(static_cast<double>(x) / kBucketWidth);
    if (b <= kLowest) return kLowest;
    if (b >= INT_MAX) return INT_MAX;
    return static_cast<int>(b);
}

// Grows the array at whichever end is short, so the returned reference holds only until the next
// growth.
BattleUnitIndex::Bucket& BattleUnitIndex::bucketFor(Side& s, int bucket) {
    if (!dense(bucket)) return s.odd;
    if (s.buckets.empty()) {
        s.first = bucket;
        s.buckets.resize(1);
    } else if (bucket < s.first) {
        // With first 5 and bucket 2, three empty buckets go in front and first becomes 2, which
        // leaves old bucket 5 at index 3.
        s.buckets.insert(s.buckets.begin(), static_cast<std::size_t>(s.first - bucket), Bucket());
        s.first = bucket;
    } else if (bucket - s.first >= static_cast<int>(s.buckets.size())) {
        s.buckets.resize(static_cast<std::size_t>(bucket - s.first) + 1);
    }
    return s.buckets[static_cast<std::size_t>(bucket - s.first)];
}

void BattleUnitIndex::insert(BattleObj* unit, int side, uint64_t seq) {
    // A unit that already has a side is refused, so it cannot end up with two entries.
    if (!unit || (side != 0 && side != 1) || unit->unitIndexSide_ >= 0) return;
    unit->unitIndexSide_ = side;
    unit->unitIndexSeq_ = seq;
    unit->unitIndexBucket_ = bucketOf(unit->getPositionX());
    // Each bucket stays in scan order.
    Bucket& v = bucketFor(sides_[side], unit->unitIndexBucket_);
    const Entry e{seq, unit};
    v.entries.insert(std::upper_bound(v.entries.begin(), v.entries.end(), e, bySeq<Entry, Entry>), e);
    stamp(v);
    ++sides_[side].count;
}

void BattleUnitIndex::remove(BattleObj* unit) {
    if (!unit || unit->unitIndexSide_ < 0) return;
    Side& s = sides_[unit->unitIndexSide_];
    // Looks in the bucket recorded on the unit, not the one its present x gives, so this works
    // after the unit has moved.
    if (Bucket* v = bucketOfUnit(unit)) {
        std::vector<Entry>& list = v->entries;
        auto pos = std::find_if(list.begin(), list.end(), [unit](const Entry& e) { return e.unit == unit; });
        if (pos != list.end()) {
            list.erase(pos);
            stamp(*v);
            --s.count;
        }
    }
    unit->unitIndexSide_ = -1;
}

void BattleUnitIndex::forget(const BattleObj* unit) {
    if (!unit) return;
    auto drop = [&](Side& s, Bucket& v) {
        std::vector<Entry>& list = v.entries;
        auto pos = std::find_if(list.begin(), list.end(), [unit](const Entry& e) { return e.unit == unit; });
        if (pos == list.end()) return false;
        list.erase(pos);
        stamp(v);
        --s.count;
        return true;
    };
    // The recorded side and bucket cannot be read from a unit that may be gone, so both sides are
    // searched by address alone.
    for (Side& s : sides_) {
        if (drop(s, s.odd)) return;
        for (Bucket& v : s.buckets)
            if (drop(s, v)) return;
    }
}

void BattleUnitIndex::moved(BattleObj* unit) {
    if (!unit || unit->unitIndexSide_ < 0) return;
    const int bucket = bucketOf(unit->getPositionX());
    if (bucket == unit->unitIndexBucket_) {
        touch(unit);
        return;
    }
    // Saved first because remove clears the side, and insert needs the old sequence to keep the
    // unit's place in scan order. Both the bucket left and the bucket entered get a new stamp.
    const int side = unit->unitIndexSide_;
    const uint64_t seq = unit->unitIndexSeq_;
    remove(unit);
    insert(unit, side, seq);
}

void BattleUnitIndex::query(int side, float lo, float hi, std::vector<BattleObj*>& out) const {
    out.clear();
    if ((side != 0 && side != 1) || sides_[side].count == 0) return;
    const Side& s = sides_[side];
    const bool bounded = std::isfinite(lo) && std::isfinite(hi);
    const float fLo = bounded ? looseLo(lo) : lo;
    const float fHi = bounded ? looseHi(hi) : hi;
    // The scratch list belongs to the index, so two queries on one index must not overlap.
    std::vector<Entry>& got = scratch_;
    got.clear();
    int runs = 0;
    auto take = [&](const Bucket& v, bool filter) {
        const std::size_t before = got.size();
        if (filter) {
            for (const Entry& e : v.entries) {
                const float x = e.unit->getPositionX();
                if (x >= fLo && x <= fHi) got.push_back(e);
            }
        } else {
            got.insert(got.end(), v.entries.begin(), v.entries.end());
        }
        if (got.size() != before) ++runs;
    };
    take(s.odd, false);
    // This empty range skips the loop below when the side has only odd units.
    int from = 0, to = -1;
    if (!s.buckets.empty()) {
        const int last = s.first + static_cast<int>(s.buckets.size()) - 1;
        const int bLo = bounded ? bucketOf(fLo) : INT_MIN;
        const int bHi = bounded ? bucketOf(fHi) : INT_MAX;
        // An odd marker here means there is no usable bound, so that end falls back to the end of
        // the array.
        from = std::max(bLo == kOddBucket ? s.first : bLo, s.first);
        to = std::min(bHi == kOddBucket ? last : bHi, last);
    }
    const Bucket* bucket = s.buckets.data();
    for (long long b = from; b <= to; ++b) {
        const Bucket& v = bucket[b - s.first];
        if (v.entries.empty()) continue;  // much of a wide range is empty ground
        // A bucket wholly inside the range needs no look at its units' positions.
        const double left = static_cast<double>(b) * kBucketWidth;
        // For a query of 200 to 500, bucket 2 (256 to 384) is taken whole, while buckets 1 and 3
        // reach past the ends and are filtered unit by unit.
        const bool inside = bounded && left >= fLo && left + kBucketWidth <= fHi;
        take(v, bounded && !inside);
    }
    // Each bucket is in scan order already; only several of them need sorting together.
    if (runs > 1) std::sort(got.begin(), got.end(), bySeq<Entry, Entry>);
    out.reserve(got.size());
    for (const Entry& e : got) out.push_back(e.unit);
}

void BattleUnitIndex::bucketRange(float lo, float hi, int& bLo, int& bHi) {
    // Widens the range just as query does, so a caller comparing stamps watches the same buckets
    // the query reads.
    bLo = bucketOf(looseLo(lo));
    bHi = bucketOf(looseHi(hi));
}

std::size_t BattleUnitIndex::size(int side) const {
    return side == 0 || side == 1 ? sides_[side].count : 0;
}

void BattleUnitIndex::clear() {
    for (Side& s : sides_) {
        // Writes to every indexed unit, so they must all still exist; a unit that is gone has to
        // be dropped through forget beforehand.
        for (const Bucket& v : s.buckets)
            for (const Entry& e : v.entries) e.unit->unitIndexSide_ = -1;
        for (const Entry& e : s.odd.entries) e.unit->unitIndexSide_ = -1;
        s = Side();
    }
}
