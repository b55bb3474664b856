#pragma once
// Where the soldiers of each side stand, in buckets along x, so a target search looks only at the
// soldiers near it instead of every soldier of the side. A query gives the units whose x lies in
// its range (with a small slack, plus any unit at a position that is not a number), in the order
// the side lists hold them (their scan order), so a search that filters them exactly finds what a
// scan of the whole lists would.
//
// The buckets are one array per side, so a query walks the buckets it covers without hashing, and
// its scratch space is kept between queries: a steady frame allocates nothing here.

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
    // The units of the side whose x may lie in [lo, hi], in scan order.
    void query(int side, float lo, float hi, std::vector<BattleObj*>& out) const;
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
    using Bucket = std::vector<Entry>;
    struct Side {
        // buckets[i] holds bucket number first + i.
        std::vector<Bucket> buckets;
        int first = 0;
        // Units at a position that is not a number, or beyond the array's reach.
        Bucket odd;
        std::size_t count = 0;
    };
    Bucket& bucketFor(Side& s, int bucket);
    static bool dense(int bucket);

    Side sides_[2];
    mutable std::vector<Entry> scratch_;
};
