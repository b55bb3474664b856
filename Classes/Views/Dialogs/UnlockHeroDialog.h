#pragma once
// Celebrates one newly unlocked hero: a burst, then the hero's figure and name grow in, and after
// four seconds a close button shows. While shown it swallows every touch on the screen (priority
// -1500); only the close button (-2012) answers. Its close calls the close target, which the hero
// list uses to present the next hero.

#include <functional>
#include <string>

#include "Views/Supports/UnModalDialog.h"
#include "engine/Ref.h"

class Button;
namespace engine {
class Armature;
class LabelTTF;
class Sprite;
enum class MovementEventType;
}  // namespace engine

inline constexpr const char* kUnlockHeroDialogName = "UnlockHeroDialog";

class UnlockHeroDialog : public UnModalDialog {
  public:
    static constexpr int kTouchPriority = -1500;
    static constexpr int kMenuTouchPriority = -2012;
    static constexpr float kCloseDelay = 4.0f;

    static UnlockHeroDialog* create();
    using UnModalDialog::init;
    bool init() override;

    void setHeroType(int heroType);
    // The close target is held weakly: a target gone by then is not called.
    template <class T>
    void setWithTarget(T* target, void (T::*fn)(engine::Ref*)) {
        engine::WeakRef<T> weak(target);
        closeTarget = [weak, fn](engine::Ref* sender) {
            if (T* t = weak.get()) (t->*fn)(sender);
        };
    }
    void show(const engine::Vec2& point) override;
    void onCloseButton(engine::Ref* sender) override;
    void setTitleLabel(const char* text);
    void setCloseBtuuonVisible();
    void callBack_play(engine::Armature* armature, engine::MovementEventType type,
                       const std::string& movement);

    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch*) override {}

    Button* getCloseButton() const { return closeButton; }
    engine::Armature* getFigure() const { return figure; }
    engine::Armature* getBurst() const { return burst; }
    engine::LabelTTF* getTitle() const { return title; }

  private:
    void playActionBG();
    void playAction_heroIcon();
    void showCloseButton();

    engine::Sprite* plate = nullptr;
    engine::LabelTTF* title = nullptr;
    Button* closeButton = nullptr;
    engine::Armature* burst = nullptr;
    engine::Armature* figure = nullptr;
    std::function<void(engine::Ref*)> closeTarget;
};
