// One frame of the headless engine over a busy scene: 2,000 nodes, 1,000 of them running a
// looping move-and-scale. Reports the frame cost as a share of the 1/60 s frame budget.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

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

// Prints the one line a reader wants: the frame cost against the budget.
void reportBudgetShare() {
    engine::testing::Driver driver;
    driver.run(buildScene(2000, 1000));
    auto& director = driver.director();
    constexpr int kFrames = 600;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) director.mainLoop(kBudget);
    double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
    std::printf("frame: %.1f us for 2000 nodes / 1000 animated = %.2f%% of the 1/60 s budget\n",
                perFrame * 1e6, 100.0 * perFrame / kBudget);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportBudgetShare();
    return 0;
}
