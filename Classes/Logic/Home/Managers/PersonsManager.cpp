/*
 * Creates a flock of animated birds on a sky node and moves them every frame.
 * createBirdsListAndAddToMap gives each bird a random direction and places it through enter;
 * update shifts the birds and calls enter again once one has left the sky. setSkySize has to come
 * first, because enter takes the height range and the right edge from it.
 */
#include "Logic/Home/Managers/PersonsManager.h"

#include "Utils/GlobalHelpers.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/Armature.h"

GAME_JOIN_RESET("PersonsManager", [] { Singleton<PersonsManager>::release(); });

namespace {
[[maybe_unused]] const bool joinedRelease =
    SceneRegistry::defineRelease("PersonsManager", [] { Singleton<PersonsManager>::release(); });

constexpr const char* kBirds = "Birds";
}  // namespace

// A bird flying right starts at x 0 and is mirrored; one flying left starts at the sky's width
// unmirrored. Height and animation are drawn anew on each entry.
void PersonsManager::enter(engine::Armature* bird, int direction) {
    const float y = static_cast<float>(gGetRandNumber(static_cast<int>(skySize.height)));
    if (direction > 0) {
        bird->setPosition(engine::Vec2(0, y));
        bird->setScaleX(-1);
    } else {
        bird->setPosition(engine::Vec2(skySize.width, y));
        bird->setScaleX(1);
    }
    bird->getAnimation()->playWithIndex(gGetRandNumber(3));
}

void PersonsManager::createBirdsListAndAddToMap(int n, engine::Node* sky) {
    if (!sky) return;
    ResHelper::getInstance()->loadAniResByName(kBirds);
    const int count = n < 1 ? 1 : n;
    for (int i = 0; i < count; ++i) {
        engine::Armature* bird = engine::Armature::create(kBirds);
        if (!bird) return;
        sky->addChild(bird);
        const int direction = gGetRandNumber(100) > 49 ? 1 : -1;
        enter(bird, direction);
        // birds and directions grow together, as update pairs them by index.
        birds.emplace_back(bird);
        directions.push_back(direction);
    }
}

std::vector<engine::Armature*> PersonsManager::getBirds() const {
    std::vector<engine::Armature*> out;
    for (const auto& ref : birds)
        if (engine::Armature* bird = ref.get()) out.push_back(bird);
    return out;
}

void PersonsManager::update(float) {
    for (std::size_t i = 0; i < birds.size(); ++i) {
        engine::Armature* bird = birds[i].get();
        // A bird destroyed with its sky reads as null through the weak reference. Its entry stays,
        // so later indexes still match.
        if (!bird) continue;
        const int direction = directions[i];
        bird->setPositionX(bird->getPositionX() + kStep * static_cast<float>(direction));
        const engine::Rect box = bird->boundingBox();
        // Tests the edge that leaves last, so a bird is not moved while part of it is still
        // inside.
        if (direction < 0 && box.origin.x + box.size.width < 0) enter(bird, direction);
        if (direction > 0 && box.origin.x > skySize.width) enter(bird, direction);
    }
}
