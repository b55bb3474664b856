/*
 * Checks when reference-counted objects die, using a probe whose destructor bumps a counter owned
 * by the test, which stays readable once the object is gone.
 */
#include <gtest/gtest.h>

#include "engine/Ref.h"

namespace {

struct Probe : engine::Ref {
    explicit Probe(int* deaths) : deaths_(deaths) {}
    ~Probe() override { ++*deaths_; }
    int* deaths_;
};

TEST(Ref, WeakRefReadsNullAfterLastRelease) {
    int deaths = 0;
    auto* p = new Probe(&deaths);
    engine::WeakRef<Probe> weak(p);
    engine::RefPtr<Probe> strong(p);
    p->release();  // creator's reference
    EXPECT_EQ(weak.get(), p);
    strong.reset();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(weak.get(), nullptr);
}

TEST(Ref, AutoreleasedObjectLivesUntilPoolDrains) {
    int deaths = 0;
    auto* p = engine::makeAutoreleased<Probe>(&deaths);
    engine::WeakRef<Probe> weak(p);
    EXPECT_EQ(deaths, 0);
    // The pool holds the only counted reference, since a WeakRef does not keep its object alive.
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(weak);
}

}  // namespace
