#pragma once
// Intrusive reference counting shared by every engine object.
//
// A new object starts with a count of one, owned by its creator; create() functions hand that
// reference to the autorelease pool, which drops it at the end of the frame. Parents, actions and
// RefPtr holders retain. WeakRef observes without owning and reads null once the object is gone.
// Everything here is main-thread only.

#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refCount_; }
    void release() {
        assert(refCount_ > 0);
        if (--refCount_ == 0) delete this;
    }
    // Hands one reference to the current autorelease pool, released when the frame ends.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Shared flag that WeakRef watches; created on first use.
    const std::shared_ptr<bool>& aliveFlag() const;

  protected:
    Ref() = default;
    virtual ~Ref();

  private:
    unsigned refCount_ = 1;
    mutable std::shared_ptr<bool> alive_;
};

// Holds autoreleased objects until drain(); the director drains it at the end of each frame.
class AutoreleasePool {
  public:
    static AutoreleasePool& current();
    void add(Ref* object) { objects_.push_back(object); }
    // Releases every object added so far, including ones added while draining.
    void drain();
    std::size_t size() const { return objects_.size(); }
    bool contains(const Ref* object) const;

  private:
    std::vector<Ref*> objects_;
};

template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = std::exchange(p_, p);
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }

  private:
    T* p_ = nullptr;
};

template <class T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* p) : p_(p) {
        if (p_) flag_ = p_->aliveFlag();
    }
    // Null once the object has been destroyed.
    T* get() const { return (flag_ && *flag_) ? p_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return get() == nullptr; }
    // True when both name the same object, alive or not; lets registries match owners.
    bool refersTo(const void* p) const { return p_ == p && flag_ != nullptr; }

  private:
    T* p_ = nullptr;
    std::shared_ptr<bool> flag_;
};

// new T(args...) with its first reference autoreleased: the create() idiom.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* t = new T(std::forward<Args>(args)...);
    t->autorelease();
    return t;
}

}  // namespace engine
