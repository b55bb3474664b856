#pragma once
// Single text field. A tap inside the box gives it the typed-text focus (engine::ImeDispatcher);
// text typed while focused is appended, cut at the max length in code points; a line break ends
// editing like the return key. The shown label carries the text, '*'s for passwords, or the
// placeholder when empty.

#include <string>

#include "engine/Ime.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"

namespace engine {

enum class EditBoxInputMode {
    ANY = 0,
    EMAIL_ADDRESS = 1,
    NUMERIC = 2,
    PHONE_NUMBER = 3,
    URL = 4,
    DECIMAL = 5,
    SINGLE_LINE = 6
};
enum class EditBoxInputFlag {
    PASSWORD = 0,
    SENSITIVE = 1,
    INITIAL_CAPS_WORD = 2,
    INITIAL_CAPS_SENTENCE = 3,
    INITIAL_CAPS_ALL_CHARACTERS = 4,
};
enum class KeyboardReturnType { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4 };

class EditBox;

class EditBoxDelegate {
  public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) {}
    virtual void editBoxEditingDidEnd(EditBox* box) {}
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    virtual void editBoxReturn(EditBox* box) {}
};

class EditBox : public Layer, public ImeDelegate {
  public:
    static EditBox* create(const Size& size, Scale9Sprite* normal, Scale9Sprite* pressed = nullptr,
                           Scale9Sprite* disabled = nullptr);
    virtual bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normal,
                                                 Scale9Sprite* pressed, Scale9Sprite* disabled);

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const std::string& name, float size);
    void setFontName(const std::string& name) { setFont(name, fontSize_); }
    void setFontSize(float size) { setFont(fontName_, size); }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    void setFontColor(const Color3B& c);
    const Color3B& getFontColor() const { return fontColor_; }
    void setPlaceholderFont(const std::string& name, float size);
    void setPlaceholderFontName(const std::string& name) { setPlaceholderFont(name, placeholderFontSize_); }
    void setPlaceholderFontSize(float size) { setPlaceholderFont(placeholderFontName_, size); }
    void setPlaceholderFontColor(const Color3B& c);
    const Color3B& getPlaceholderFontColor() const { return placeholderColor_; }

    // 0 or less: no limit. Counted in code points.
    void setMaxLength(int length) { maxLength_ = length; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(EditBoxInputMode mode) { inputMode_ = mode; }
    EditBoxInputMode getInputMode() const { return inputMode_; }
    void setInputFlag(EditBoxInputFlag flag);
    EditBoxInputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType t) { returnType_ = t; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    // A disabled box takes no touch and loses the focus.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Focus as a tap would give it, and its end.
    void attachWithIME();
    void detachWithIME();
    bool isEditing() const { return editing_; }

    // What the box shows now: the text (masked for passwords) or the placeholder.
    std::string getDisplayedText() const;
    LabelTTF* getLabel() const { return label_; }
    Scale9Sprite* getBackground() const;

    // ImeDelegate
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void didDetachWithIme() override;

    bool touchBegan(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void onExit() override;

    EditBox();
    ~EditBox() override;

  private:
    void refreshLabel();
    void showBackground();
    bool hits(Touch* touch) const;

    std::string text_;
    std::string placeholder_;
    std::string fontName_ = "Arial";
    float fontSize_ = 20;
    Color3B fontColor_ = Color3B::WHITE;
    std::string placeholderFontName_ = "Arial";
    float placeholderFontSize_ = 20;
    Color3B placeholderColor_ = Color3B::GRAY;
    int maxLength_ = 0;
    EditBoxInputMode inputMode_ = EditBoxInputMode::ANY;
    EditBoxInputFlag inputFlag_ = EditBoxInputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    EditBoxDelegate* delegate_ = nullptr;
    bool enabled_ = true;
    bool editing_ = false;
    bool pressed_ = false;
    Scale9Sprite* normal_ = nullptr;
    Scale9Sprite* pressedBg_ = nullptr;
    Scale9Sprite* disabledBg_ = nullptr;
    LabelTTF* label_ = nullptr;
};

}  // namespace engine
