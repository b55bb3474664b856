#pragma once
// Base of the named layers of a scene (maps, HUDs, panels). Touch: priority 0, swallowing, claims
// nothing unless a subclass does. Owns an optional state machine and the layer's tooltip bubble.

#include <string>

#include "engine/Layer.h"
#include "engine/ScrollView.h"

class Note;
class Scene;
class StateMachine;

// Z of a layer's or dialog's tooltip bubble.
inline constexpr int kNoteZOrder = 99999999;

class Layer : public engine::Layer, public engine::ScrollViewDelegate {
  public:
    using engine::Layer::init;
    virtual bool init(std::string name);
    // Cancels the press of every item of the list, so a release after a drag is no tap.
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override {}
    // The scene turns the menus off while a dialog shows; layers with menus override this.
    virtual void enableAllMenus(bool on) {}

    void addNote(Note* note);
    Note* getNote() const { return note; }
    // The scene the layer was added to; null when its parent is not a scene.
    Scene* getOwner() const;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override { return false; }

  protected:
    Layer();
    ~Layer() override;

    StateMachine* stateMachine = nullptr;
    Note* note = nullptr;
};

// Cancels the touch of every scroll-list item held by the view's container.
void cancelScrollViewItemTouches(engine::ScrollView* view);

// What a layer or dialog does on leaving the scene besides its own log line: the current state
// of its machine is left and its observers dropped, so nothing calls back into a node that may be
// freed before it enters again.
void leaveSceneWork(engine::Ref* owner, StateMachine* machine);
