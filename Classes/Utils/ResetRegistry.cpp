#include "Utils/ResetRegistry.h"

#include <utility>

namespace {
struct Entry {
    std::string name;
    std::function<void()> reset;
};
// A function-local static: joins run during static initialisation, in any file order.
std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}
}  // namespace

bool ResetRegistry::join(const std::string& name, std::function<void()> reset) {
    for (Entry& e : entries()) {
        if (e.name == name) {
            e.reset = std::move(reset);
            return true;
        }
    }
    entries().push_back({name, std::move(reset)});
    return true;
}

void ResetRegistry::resetAll() {
    // Copied: a reset may touch state whose own file joins lazily.
    const std::vector<Entry> snapshot = entries();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (it->reset) it->reset();
    }
}

std::vector<std::string> ResetRegistry::names() {
    std::vector<std::string> out;
    for (const Entry& e : entries()) out.push_back(e.name);
    return out;
}
