#pragma once
// One level marker of the campaign map: an open or locked button, the stars earned on the level
// and its name on a plate. A tap on an open level makes it the current level and asks the server
// for its details (2001), whose reply opens the level dialog; a locked level does nothing.

#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"

namespace engine {
class LabelTTF;
class Menu;
class MenuItem;
class Sprite;
}  // namespace engine
class PVEUILayer;

inline constexpr int kCmdPveLevelInfo = 2001;
inline constexpr int kPveLevelMenuTouchPriority = -121;
inline constexpr int kPveMaxStars = 3;

class PVELevelNode : public engine::Node {
  public:
    // Null when the node cannot be built.
    static PVELevelNode* create(int id, const char* name, const engine::Vec2& position, int gold, int crystal,
                                bool open, int stars, PVEUILayer* layer);
    bool initPVELevelNode(int id, const char* name, const engine::Vec2& position, int gold, int crystal,
                          bool open, int stars, PVEUILayer* layer);

    void onButtonUnlock(engine::Ref* sender);
    void onButtonLock(engine::Ref* sender);
    void playAction_fadeIn();
    void playAction_fadeOut();
    void enableMenu(bool on);

    int getID() const { return id; }
    bool getIsOpen() const { return open; }
    int getGoldNum() const { return gold; }
    int getCrystalNum() const { return crystal; }
    int getStarNum() const { return stars; }
    const std::string& getLevelName() const { return name; }
    engine::MenuItem* getButton() const { return button; }
    engine::LabelTTF* getNameLabel() const { return nameLabel; }
    // The star sprites drawn (at most three).
    int getDrawnStars() const { return drawnStars; }

    void onExit() override;

    PVELevelNode() = default;

  private:
    int id = -1;
    std::string name;
    int gold = 0;
    int crystal = 0;
    bool open = false;
    int stars = 0;
    int drawnStars = 0;
    engine::WeakRef<PVEUILayer> layer;
    engine::MenuItem* button = nullptr;
    engine::Menu* menu = nullptr;
    engine::LabelTTF* nameLabel = nullptr;
    engine::Sprite* namePlate = nullptr;
};
