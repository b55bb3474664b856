// Frames of the headless engine, as shares of the 1/60 s frame budget.
//
// Busy scene: 2,000 nodes, 1,000 of them running a looping move-and-scale.
// Battle: 5,000 nodes in all; 1,000 units on one layer, each moving and re-ordered by its y every
// frame, with three timers each of which a quarter of the units re-arm every frame, and a draw-like
// walk that reads every node's child order and world transform.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/SceneNode.h"
#include "engine/testing/Driver.h"

namespace {

constexpr double kBudget = 1.0 / 60;

engine::SceneNode* buildScene(int nodes, int animated) {
    auto* scene = engine::SceneNode::create();
    // Twenty groups of a hundred, like layers of buildings and units.
    engine::Node* group = nullptr;
    for (int i = 0; i < nodes; ++i) {
        if (i % 100 == 0) {
            group = engine::Node::create();
            scene->addChild(group, i / 100);
        }
        auto* n = engine::Node::create();
        n->setContentSize(engine::Size(64, 64));
        n->setPosition(static_cast<float>(i % 40) * 25, static_cast<float>(i / 40) * 15);
        group->addChild(n, i % 7, i);
        if (i < animated) {
            auto* lap = engine::Sequence::create(
                engine::MoveBy::create(0.5f, engine::Vec2(20, 0)),
                engine::EaseSineOut::create(engine::ScaleTo::create(0.2f, 1.2f)),
                engine::MoveBy::create(0.5f, engine::Vec2(-20, 0)), engine::ScaleTo::create(0.2f, 1.0f));
            n->runAction(engine::RepeatForever::create(lap));
        }
    }
    return scene;
}

// --- battle ---

constexpr int kUnits = 1000;
constexpr int kBattleNodes = 5000;

// A unit walks up and down the field; its depth follows its y so nearer units cover farther ones.
// Every fourth unit re-arms its attack each frame, as a unit does when it picks a new target.
struct Unit : engine::Node {
    static Unit* create(int index) {
        auto* u = new Unit();
        u->autorelease();
        u->index = index;
        u->speed = 0.5f + static_cast<float>(index % 13) * 0.37f;
        return u;
    }
    void update(float) override {
        float y = getPositionY() + speed;
        if (y > 700 || y < 0) {
            speed = -speed;
            y = getPositionY() + speed;
        }
        setPositionY(y);
        getParent()->reorderChild(this, -static_cast<int>(y));
        if (index % 4 == 0) {
            unschedule(engine::schedule_fn(&Unit::attack));
            scheduleOnce(engine::schedule_fn(&Unit::attack), 0.4f);
        }
        // Where the unit stands on screen, as targeting and health bars ask.
        engine::Vec2 w = convertToWorldSpace(engine::Vec2(16, 0));
        sink += w.x + w.y;
    }
    void attack(float) { ++attacks; }
    void think(float) { ++thoughts; }
    void regen(float) { ++thoughts; }
    int index = 0;
    float speed = 1;
    int attacks = 0;
    int thoughts = 0;
    float sink = 0;
};

engine::SceneNode* buildBattle() {
    auto* scene = engine::SceneNode::create();
    auto* field = engine::Node::create();
    field->setPosition(-200, -40);
    field->setScale(1.25f);
    scene->addChild(field);
    auto* units = engine::Node::create();
    auto* ground = engine::Node::create();
    field->addChild(ground, -1000);
    // Ground tiles in rows of a hundred, as a tiled map would hang them, up to the node count:
    // scene, field, ground, the units' layer and three nodes per unit are the rest.
    int made = 4 + 3 * kUnits;
    engine::Node* row = nullptr;
    for (int i = 0; made < kBattleNodes; ++i) {
        if (i % 100 == 0) {
            row = engine::Node::create();
            row->setPosition(0, static_cast<float>(i / 100) * 32);
            ground->addChild(row);
            if (++made == kBattleNodes) break;
        }
        auto* tile = engine::Node::create();
        tile->setContentSize(engine::Size(32, 32));
        tile->setPosition(static_cast<float>(i % 100) * 32, 0);
        row->addChild(tile);
        ++made;
    }
    field->addChild(units);
    for (int i = 0; i < kUnits; ++i) {
        auto* u = Unit::create(i);
        u->setContentSize(engine::Size(48, 64));
        u->setAnchorPoint(engine::Vec2(0.5f, 0));
        u->setPosition(static_cast<float>(i % 50) * 40, static_cast<float>((i * 37) % 700));
        // A shadow under the body and a health bar above it.
        auto* shadow = engine::Node::create();
        shadow->setContentSize(engine::Size(40, 12));
        u->addChild(shadow, -1);
        auto* bar = engine::Node::create();
        bar->setContentSize(engine::Size(40, 6));
        bar->setPosition(4, 70);
        u->addChild(bar, 1);
        units->addChild(u, -static_cast<int>(u->getPositionY()));
        u->scheduleUpdate();
        u->schedule(engine::schedule_fn(&Unit::think), 0.5f);
        u->schedule(engine::schedule_fn(&Unit::regen), 1.0f);
        u->scheduleOnce(engine::schedule_fn(&Unit::attack), 0.4f);
    }
    return scene;
}

// What a draw pass asks of every node: its children in order and its place on screen.
float drawWalk(const engine::Node* n) {
    engine::AffineTransform t = n->getNodeToWorldTransform();
    float sum = t.tx + t.ty;
    for (const engine::Node* c : n->getChildren()) sum += drawWalk(c);
    return sum;
}

int countNodes(const engine::Node* n) {
    int c = 1;
    for (const engine::Node* k : n->getChildren()) c += countNodes(k);
    return c;
}

void battleFrame(engine::Director& director) {
    director.mainLoop(kBudget);
    benchmark::DoNotOptimize(drawWalk(director.getRunningScene()));
}

void BM_Frame(benchmark::State& state) {
    engine::testing::Driver driver;
    driver.run(buildScene(2000, 1000));
    auto& director = driver.director();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) director.mainLoop(kBudget);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Share of the frame budget one frame takes: 0.25 means a quarter of 1/60 s.
    state.counters["budget_share"] = seconds / static_cast<double>(state.iterations()) / kBudget;
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_BattleFrame(benchmark::State& state) {
    engine::testing::Driver driver;
    driver.run(buildBattle());
    auto& director = driver.director();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) battleFrame(director);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["budget_share"] = seconds / static_cast<double>(state.iterations()) / kBudget;
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

double timePerFrame(const std::function<void()>& frame, int frames) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

// Prints the lines a reader wants: each frame's cost against the budget.
void reportBudgetShares() {
    {
        engine::testing::Driver driver;
        driver.run(buildScene(2000, 1000));
        auto& director = driver.director();
        double perFrame = timePerFrame([&] { director.mainLoop(kBudget); }, 600);
        std::printf("frame: %.1f us for 2000 nodes / 1000 animated = %.2f%% of the 1/60 s budget\n",
                    perFrame * 1e6, 100.0 * perFrame / kBudget);
    }
    {
        engine::testing::Driver driver;
        driver.run(buildBattle());
        auto& director = driver.director();
        int nodes = countNodes(director.getRunningScene());
        double perFrame = timePerFrame([&] { battleFrame(director); }, 300);
        std::printf(
            "battle: %.1f us for %d nodes / %d units re-ordered, a quarter re-arming a timer = %.2f%% of the "
            "1/60 s budget\n",
            perFrame * 1e6, nodes, kUnits, 100.0 * perFrame / kBudget);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportBudgetShares();
    return 0;
}
