#include "Logic/Battle/BattleUnitIndex.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Logic/Battle/BattleObj.h"

namespace {
// Units at a position that is not a number are kept apart and offered to every query.
constexpr int kOddBucket = INT_MIN;
constexpr int kLowest = INT_MIN + 1;
}  // namespace

bool BattleUnitIndex::bySeq(const BattleObj* a, const BattleObj* b) {
    return a->unitIndexSeq_ < b->unitIndexSeq_;
}

int BattleUnitIndex::bucketOf(float x) {
    if (!std::isfinite(x)) return kOddBucket;
    const double b = std::floor(static_cast<double>(x) / kBucketWidth);
    if (b <= kLowest) return kLowest;
    if (b >= INT_MAX) return INT_MAX;
    return static_cast<int>(b);
}

void BattleUnitIndex::insert(BattleObj* unit, int side, uint64_t seq) {
    if (!unit || (side != 0 && side != 1) || unit->unitIndexSide_ >= 0) return;
    unit->unitIndexSide_ = side;
    unit->unitIndexSeq_ = seq;
    unit->unitIndexBucket_ = bucketOf(unit->getPositionX());
    // Each bucket stays in scan order, so a query only merges the buckets it takes.
    auto& v = buckets_[side][unit->unitIndexBucket_];
    v.insert(std::upper_bound(v.begin(), v.end(), unit, bySeq), unit);
    ++count_[side];
}

void BattleUnitIndex::remove(BattleObj* unit) {
    if (!unit || unit->unitIndexSide_ < 0) return;
    const int side = unit->unitIndexSide_;
    auto it = buckets_[side].find(unit->unitIndexBucket_);
    if (it != buckets_[side].end()) {
        auto& v = it->second;
        auto pos = std::lower_bound(v.begin(), v.end(), unit, bySeq);
        while (pos != v.end() && *pos != unit && (*pos)->unitIndexSeq_ == unit->unitIndexSeq_) ++pos;
        if (pos == v.end() || *pos != unit) pos = std::find(v.begin(), v.end(), unit);
        if (pos != v.end()) {
            v.erase(pos);
            --count_[side];
        }
        if (v.empty()) buckets_[side].erase(it);
    }
    unit->unitIndexSide_ = -1;
}

void BattleUnitIndex::moved(BattleObj* unit) {
    if (!unit || unit->unitIndexSide_ < 0) return;
    const int bucket = bucketOf(unit->getPositionX());
    if (bucket == unit->unitIndexBucket_) return;
    const int side = unit->unitIndexSide_;
    const uint64_t seq = unit->unitIndexSeq_;
    remove(unit);
    insert(unit, side, seq);
}

void BattleUnitIndex::query(int side, float lo, float hi, std::vector<BattleObj*>& out) const {
    out.clear();
    if ((side != 0 && side != 1) || count_[side] == 0) return;
    const auto& map = buckets_[side];
    auto take = [&](int b) {
        auto it = map.find(b);
        if (it == map.end()) return;
        const std::size_t mid = out.size();
        out.insert(out.end(), it->second.begin(), it->second.end());
        std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(mid), out.end(), bySeq);
    };
    take(kOddBucket);
    const int from = bucketOf(lo), to = bucketOf(hi);
    if (from == kOddBucket || to == kOddBucket ||
        static_cast<long long>(to) - from > static_cast<long long>(map.size())) {
        for (const auto& [b, units] : map)
            if (b != kOddBucket) take(b);
    } else {
        for (long long b = from; b <= to; ++b) take(static_cast<int>(b));
    }
}

std::size_t BattleUnitIndex::size(int side) const {
    return side == 0 || side == 1 ? count_[side] : 0;
}

void BattleUnitIndex::clear() {
    for (auto& side : buckets_)
        for (auto& [b, units] : side)
            for (BattleObj* u : units) u->unitIndexSide_ = -1;
    for (auto& side : buckets_) side.clear();
    count_[0] = count_[1] = 0;
}
