#pragma once
// Plain image that can be touched and show a tooltip while held.

#include <string>

#include "Views/Supports/Note.h"
#include "Views/Supports/Widget.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

class Sprite : public engine::Sprite, public engine::TouchDelegate, public Widget {
  public:
    static Sprite* createSpriteWithFile(const char* file);
    static Sprite* createSpriteWithFrameName(const char* frame);
    static Sprite* create();

    // Stored tooltip, shown while the sprite is held.
    void setNoteInfo(Note* note, const std::string& text, const engine::Size& size, NoteLocation location,
                     const engine::Color3B& colour);
    // Stores it and shows it at once.
    void showNoteInfo(Note* note, const std::string& text, const engine::Size& size, NoteLocation location,
                      const engine::Color3B& colour);

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    Sprite() = default;

  private:
    NoteInfo noteInfo;
};
