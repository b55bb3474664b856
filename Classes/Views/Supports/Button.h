#pragma once
// Menu button with a click sound, a guard against a second click within delayTime, a press scale
// (only when it has no pressed image) and an optional caption.

#include <string>

#include "engine/Callbacks.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"

enum ButtonTextAlign {
    eButtonTextCenter = 0,
    eButtonTextLeftTop = 1,
    eButtonTextLeftBottom = 2,
    eButtonTextRightTop = 3,
    eButtonTextRightBottom = 4,
};

inline constexpr const char* kButtonClickSound = "ui_sounds/button_common_click.mp3";

class Button : public engine::MenuItemSprite {
  public:
    // pressed and disabled may be null (no such image). A frame that cannot be found leaves that
    // image out; the button is still made.
    static Button* createButtonWithFrameName(const char* normal, const char* pressed, const char* disabled,
                                             engine::Ref* target, engine::SEL_MenuHandler selector,
                                             const engine::Vec2& position, int tag);
    template <class T>
    static Button* createButtonWithFrameName(const char* normal, const char* pressed, const char* disabled,
                                             T* target, void (T::*selector)(engine::Ref*),
                                             const engine::Vec2& position, int tag) {
        return createButtonWithFrameName(normal, pressed, disabled, static_cast<engine::Ref*>(target),
                                         engine::menu_fn(selector), position, tag);
    }

    void setSpriteWithFrameName(const char* normal, const char* pressed, const char* disabled);
    void setText(const char* text, int fontSize, const engine::Color3B& colour,
                 ButtonTextAlign align = eButtonTextCenter);
    void setTextColor(const engine::Color3B& colour);
    void setDelayTime(float seconds) { delayTime = seconds; }
    void setSound(const std::string& file) { sound = file; }
    // Ends the re-click guard; run by the guard's delay.
    void enableButton(engine::Node* node);

    void activate() override;
    void selected() override;
    void unselected() override;

    engine::LabelTTF* getLabel() const { return label; }
    float getDelayTime() const { return delayTime; }
    const std::string& getSound() const { return sound; }
    bool isClickLocked() const { return clickLocked; }

    Button() = default;

  private:
    void stopPressScale();

    engine::LabelTTF* label = nullptr;
    float delayTime = 0.5f;
    std::string sound = kButtonClickSound;
    bool clickLocked = false;
    bool pressed = false;
};
