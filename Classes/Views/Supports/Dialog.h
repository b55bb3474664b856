#pragma once
// Base of the modal dialogs: one shows at a time over the dim layer, popping in and shrinking
// out. A dialog is built on first show and destroyed when hidden; it is never reused.
// Touch: priority -1000, swallowing, claims nothing unless a subclass does; its menus go at -1001.

#include <string>

#include "engine/Layer.h"
#include "engine/ScrollView.h"

namespace engine {
class FiniteTimeAction;
}
class DialogBG;
class Note;
class Scene;
class StateMachine;

inline constexpr int kDialogTouchPriority = -1000;
inline constexpr int kDialogMenuTouchPriority = -1001;
inline constexpr int kScrollViewItemTouchPriority = -126;
// The title every dialog draws on its frame.
inline constexpr engine::Color3B kDialogTitleColour(254, 237, 191);
inline constexpr int kDialogTitleFontSize = 30;

// The frame animations of modal and non-modal dialogs; `then` runs when each ends. Pop-in:
// from 0.1 up past full size and back; shrink: from full size a little up, then down to 0.1.
void popInDialogFrame(engine::Node* frame, engine::FiniteTimeAction* then);
void shrinkDialogFrame(engine::Node* frame, engine::FiniteTimeAction* then);

class Dialog : public engine::Layer, public engine::ScrollViewDelegate {
  public:
    using engine::Layer::init;
    virtual bool init(std::string name);
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override {}
    // The point is not used; the frame is laid out by the subclass.
    virtual void show(const engine::Vec2& point);
    virtual void showWithNoDelay(const engine::Vec2& point);
    virtual void hide();
    virtual void onCloseButton(engine::Ref* sender);
    // Leaves the scene (destroyed once the frame ends) and raises the close event.
    virtual void hideOver();
    virtual void enableAllMenus(bool on);
    virtual void freshData() {}

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override { return false; }

    bool isShown() const { return isVisible(); }
    engine::Node* getBg() const { return bg; }
    DialogBG* getDialogBg() const { return dialogBg; }
    Note* getNote() const { return note; }
    void addNote(Note* note);
    Scene* getOwner() const;

  protected:
    Dialog();
    ~Dialog() override;
    void callBackShowOver();

    StateMachine* stateMachine = nullptr;
    engine::Node* bg = nullptr;
    DialogBG* dialogBg = nullptr;
    Note* note = nullptr;
};
