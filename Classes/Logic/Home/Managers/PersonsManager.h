#pragma once
// The sky of camp 1's home map: a small flock of "Birds" animations flying straight across and
// re-entering at the far side at a new height once they have fully left it. The birds belong to
// the sky node; the manager observes them.

#include <vector>

#include "Utils/Singleton.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {
class Armature;
class Node;
}  // namespace engine

class PersonsManager : public Singleton<PersonsManager> {
  public:
    static constexpr float kStep = 3.0f;  // points a frame

    PersonsManager() = default;
    virtual ~PersonsManager() = default;

    void setSkySize(const engine::Size& size) { skySize = size; }
    const engine::Size& getSkySize() const { return skySize; }
    // At least one bird, also for n below 1.
    void createBirdsListAndAddToMap(int n, engine::Node* sky);
    void update(float dt);

    // Alive birds and their directions (+1 right, -1 left), in creation order.
    std::vector<engine::Armature*> getBirds() const;
    const std::vector<int>& getDirections() const { return directions; }

  private:
    void enter(engine::Armature* bird, int direction);

    std::vector<engine::WeakRef<engine::Armature>> birds;
    std::vector<int> directions;
    engine::Size skySize;
};
