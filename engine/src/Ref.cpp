/*
 * Ties objects to a shared pool of deferred releases and to a flag that outlives them. The flag is
 * made on first request and cleared by the destructor, so its holders can detect death without
 * touching the object.
 */
#include "engine/Ref.h"

#include <algorithm>

namespace engine {

Ref::~Ref() {
    if (alive_) *alive_ = false;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

const std::shared_ptr<bool>& Ref::aliveFlag() const {
    if (!alive_) alive_ = std::make_shared<bool>(true);
    return alive_;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Releasing can destroy objects whose destructors autorelease more; keep going until empty.
    while (!objects_.empty()) {
        // Swapping first lets releases append to objects_ without disturbing this loop.
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* r : batch) r->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
