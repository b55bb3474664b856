#pragma once
// Where the soldiers of each side stand, in buckets along x, so a target search looks only at the
// soldiers near it instead of every soldier of the side. A query gives the units whose x lies in
// its range (with a small slack, plus any unit at a position that is not a number), in the order
// the side lists hold them (their scan order), so a search that filters them exactly finds what a
// scan of the whole lists would.
//
// The buckets are one array per side, so a query walks the buckets it covers without hashing, and
// its scratch space is kept between queries: a steady frame allocates nothing here.
//
// Each bucket also carries a change stamp from one clock: every insert, removal and move of a unit,
// and every touch (a change a search filters on: hit points, visibility, death), stamps the unit's
// bucket, so "nothing in these buckets changed since S" is a few compares.

#include <algorithm>
#include <cstdint>
#include <vector>

class BattleObj;

class BattleUnitIndex {
  public:
    static constexpr float kBucketWidth = 128.0f;
    // Army support soldiers come after every soldier in scan order.
    static constexpr uint64_t kArmySeqBase = uint64_t(1) << 40;

    // `seq` orders units as the side's lists do.
    void insert(BattleObj* unit, int side, uint64_t seq);
    void remove(BattleObj* unit);
    // Drops the unit's entry without touching the unit, which may be gone already (its layer
    // leaves with the scene before the battle's managers are released).
    void forget(const BattleObj* unit);
    // The unit's x changed; it changes bucket when it crossed one.
    void moved(BattleObj* unit);
    // Something a search filters on changed for the unit (or it moved within its bucket).
    void touch(const BattleObj* unit) {
        if (Bucket* v = bucketOfUnit(unit)) stamp(*v);
    }
    // The units of the side whose x may lie in [lo, hi], in scan order.
    void query(int side, float lo, float hi, std::vector<BattleObj*>& out) const;
    // The buckets a query over the finite range [lo, hi] looks at.
    static void bucketRange(float lo, float hi, int& bLo, int& bHi);
    // The clock's current value; a stamp above it is a later change.
    static uint64_t now() { return clock_; }
    // No bucket of the side in [bLo, bHi] changed after `since`, and no unit of the side stands
    // where no bucket holds it.
    bool quietSince(int side, int bLo, int bHi, uint64_t since) const {
        if (side != 0 && side != 1) return false;
        const Side& s = sides_[side];
        if (!s.odd.entries.empty()) return false;
        const long long last = static_cast<long long>(s.first) + static_cast<long long>(s.buckets.size()) - 1;
        const long long from = std::max<long long>(bLo, s.first), to = std::min<long long>(bHi, last);
        // Buckets beyond the array hold nobody; one that gets a unit later is stamped then.
        for (long long b = from; b <= to; ++b)
            if (s.buckets[static_cast<std::size_t>(b - s.first)].stamp > since) return false;
        return true;
    }
    bool hasOdd(int side) const { return (side == 0 || side == 1) && !sides_[side].odd.entries.empty(); }
    // fn(unit, seq) for the side's units in buckets [bLo, bHi], bucket by bucket, each bucket in
    // scan order; the units where no bucket holds them are not visited.
    template <class F>
    void forEachIn(int side, int bLo, int bHi, F&& fn) const {
        if (side != 0 && side != 1) return;
        const Side& s = sides_[side];
        const long long last = static_cast<long long>(s.first) + static_cast<long long>(s.buckets.size()) - 1;
        const long long from = std::max<long long>(bLo, s.first), to = std::min<long long>(bHi, last);
        for (long long b = from; b <= to; ++b)
            for (const Entry& e : s.buckets[static_cast<std::size_t>(b - s.first)].entries) fn(e.unit, e.seq);
    }
    std::size_t size(int side) const;
    void clear();

    // floor(x / width); INT_MIN for a position that is not a number, clamped to the int range.
    static int bucketOf(float x) {
        // x / 128 is exact in double, so the bucket edges are exact too.
        const double q = static_cast<double>(x) * (1.0 / kBucketWidth);
        if (q > -1e9 && q < 1e9) {
            const int t = static_cast<int>(q);
            return q < t ? t - 1 : t;
        }
        return slowBucketOf(x);
    }

  private:
    static int slowBucketOf(float x);
    struct Entry {
        uint64_t seq;
        BattleObj* unit;
    };
    struct Bucket {
        std::vector<Entry> entries;
        uint64_t stamp = 0;
    };
    struct Side {
        // buckets[i] holds bucket number first + i.
        std::vector<Bucket> buckets;
        int first = 0;
        // Units at a position that is not a number, or beyond the array's reach.
        Bucket odd;
        std::size_t count = 0;
    };
    Bucket& bucketFor(Side& s, int bucket);
    inline Bucket* bucketOfUnit(const BattleObj* unit);
    static bool dense(int bucket) { return bucket > -kDenseLimit && bucket < kDenseLimit; }
    // Buckets this far from 0 live in the array; a unit flung further sits with the odd ones,
    // which every query offers, so the index never grows without bound.
    static constexpr int kDenseLimit = 1 << 16;
    static void stamp(Bucket& b) { b.stamp = ++clock_; }

    // One clock for every index, so a stamp never repeats from one battle to the next.
    static inline uint64_t clock_ = 0;

    Side sides_[2];
    mutable std::vector<Entry> scratch_;
};

#include "Logic/Battle/BattleObj.h"

inline BattleUnitIndex::Bucket* BattleUnitIndex::bucketOfUnit(const BattleObj* unit) {
    if (!unit || unit->unitIndexSide_ < 0) return nullptr;
    Side& s = sides_[unit->unitIndexSide_];
    const int b = unit->unitIndexBucket_;
    if (!dense(b)) return &s.odd;
    if (b >= s.first && b - s.first < static_cast<int>(s.buckets.size()))
        return &s.buckets[static_cast<std::size_t>(b - s.first)];
    return nullptr;
}
