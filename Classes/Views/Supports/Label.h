#pragma once
// A TrueType text that can be touched, show a tooltip while held and roll a number up or down
// to a new value.

#include <string>

#include "Views/Supports/Note.h"
#include "Views/Supports/Widget.h"
#include "engine/LabelTTF.h"
#include "engine/Touch.h"

class Label : public engine::LabelTTF, public engine::TouchDelegate, public Widget {
  public:
    static Label* createLabel(const std::string& text, const engine::Color3B& colour);
    static Label* create();
    using engine::LabelTTF::init;
    virtual bool init(const std::string& text, const engine::Color3B& colour);

    void showNoteInfo(Note* note, const std::string& text, const engine::Size& size, NoteLocation location,
                      const engine::Color3B& colour);
    void setSwallowTouch(bool on) { swallowTouch = on; }
    bool isSwallowTouch() const { return swallowTouch; }

    // Values up to 10 are shown at once; larger ones count from the number shown now in at most
    // ten steps 0.07 s apart.
    void setStringWithNum(int value, const std::string& prefix);

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    Label() = default;

  private:
    void numStep();

    NoteInfo noteInfo;
    std::string prefix;
    int fromValue = 0;
    int toValue = 0;
    int stepIndex = 0;
    int stepCount = 0;
    bool swallowTouch = true;
};
