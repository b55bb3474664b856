#pragma once
// Base of the non-modal dialogs (reward and purchase offers, notices): several may be open at
// once, each above the one before. Touch: priority -1000, swallowing, claims nothing unless a
// subclass does.

#include <string>

#include "engine/Layer.h"
#include "engine/ScrollView.h"

class Note;
class Scene;
class StateMachine;

inline constexpr const char* kLoginAnnouncementDialogName = "LoginAnnouncementDialog";

class UnModalDialog : public engine::Layer, public engine::ScrollViewDelegate {
  public:
    using engine::Layer::init;
    virtual bool init(std::string name);
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override {}
    virtual void show(const engine::Vec2& point);
    virtual void hide();
    virtual void onCloseButton(engine::Ref* sender);
    virtual void hideOver();
    virtual void freshData() {}
    virtual void enableAllMenus(bool on) {}

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override { return false; }

    bool isShown() const { return isVisible(); }
    engine::Node* getBg() const { return bg; }
    Note* getNote() const { return note; }
    void addNote(Note* note);
    Scene* getOwner() const;

  protected:
    UnModalDialog();
    ~UnModalDialog() override;
    void callBackShowOver() {}

    StateMachine* stateMachine = nullptr;
    Note* note = nullptr;
    engine::Node* bg = nullptr;
};
