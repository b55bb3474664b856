#pragma once
// What the recording stand-ins share: a thread-safe list of calls, oldest first, and the one way
// numbers are written into a record.

#include <charconv>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform::detail {

template <class Call>
class CallLog {
  public:
    void add(Call call) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::vector<Call> all() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    template <class Pred>
    std::vector<Call> matching(Pred pred) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Call> out;
        for (const auto& c : calls_)
            if (pred(c)) out.push_back(c);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// Shortest decimal text that reads back as the same double ("40", "2.5").
inline std::string shortestDecimal(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

}  // namespace platform::detail
