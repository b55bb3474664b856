#pragma once
// Where the soldiers of each side stand, in buckets along x, so a target search looks only at the
// soldiers near it instead of every soldier of the side. A query gives a superset of the units in
// its range, in the order the side lists hold them (their scan order), so a search that filters
// them exactly finds what a scan of the whole lists would.

#include <cstdint>
#include <unordered_map>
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
    // The unit's x changed; it changes bucket when it crossed one.
    void moved(BattleObj* unit);
    // The units of the side whose x may lie in [lo, hi], in scan order.
    void query(int side, float lo, float hi, std::vector<BattleObj*>& out) const;
    std::size_t size(int side) const;
    void clear();

    static int bucketOf(float x);

  private:
    static bool bySeq(const BattleObj* a, const BattleObj* b);
    std::unordered_map<int, std::vector<BattleObj*>> buckets_[2];
    std::size_t count_[2] = {0, 0};
};
