/*
 * A text field that turns touches into an input session and typed text into a label. A touch
 * released inside the box attaches it to the shared ImeDispatcher, and editing_ then gates
 * insertion and deletion. Each change to text_ goes through refreshLabel, which picks either the
 * placeholder style or the text style. Sessions end through didDetachWithIme, whether by a
 * newline, disabling, leaving the scene or the dispatcher itself, and the delegate hears of it
 * there.
 */
#include "engine/EditBox.h"

namespace engine {

EditBox::EditBox() = default;

EditBox::~EditBox() {
    // The dispatcher must not be left pointing at a box that is going away.
    if (ImeDispatcher::instance().attached() == this) ImeDispatcher::instance().detach(this);
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normal, Scale9Sprite* pressed,
                         Scale9Sprite* disabled) {
    auto* e = makeAutoreleased<EditBox>();
    return e->initWithSizeAndBackgroundSprite(size, normal, pressed, disabled) ? e : nullptr;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normal, Scale9Sprite* pressed,
                                              Scale9Sprite* disabled) {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    normal_ = normal;
    pressedBg_ = pressed;
    disabledBg_ = disabled;
    // Any of the three backgrounds may be null. Those given share the same size and centre, so
    // switching state only changes which one is visible.
    for (Scale9Sprite* bg : {normal_, pressedBg_, disabledBg_}) {
        if (!bg) continue;
        bg->setPreferredSize(size);
        bg->setAnchorPoint(Vec2(0.5f, 0.5f));
        bg->setPosition(Vec2(size.width / 2, size.height / 2));
        addChild(bg, 0);
    }
    label_ = LabelTTF::create("", fontName_, fontSize_);
    label_->setAnchorPoint(Vec2(0, 0.5f));
    label_->setPosition(Vec2(5, size.height / 2));
    addChild(label_, 1);
    setTouchEnabled(true);
    setSwallowsTouches(true);
    showBackground();
    refreshLabel();
    return true;
}

Scale9Sprite* EditBox::getBackground() const {
    for (Scale9Sprite* bg : {normal_, pressedBg_, disabledBg_})
        if (bg && bg->isVisible()) return bg;
    return nullptr;
}

// Falls back to the normal sprite when the state has none of its own: a disabled box without a
// disabled sprite keeps showing normal_. Disabled takes precedence over pressed.
void EditBox::showBackground() {
    Scale9Sprite* show = normal_;
    if (!enabled_ && disabledBg_) show = disabledBg_;
    if (enabled_ && pressed_ && pressedBg_) show = pressedBg_;
    for (Scale9Sprite* bg : {normal_, pressedBg_, disabledBg_})
        if (bg) bg->setVisible(bg == show);
}

void EditBox::setText(const std::string& text) {
    text_ = text;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void EditBox::setFont(const std::string& name, float size) {
    fontName_ = name;
    // A size of zero or less keeps the current size, so a caller can change just the font name.
    if (size > 0) fontSize_ = size;
    refreshLabel();
}

void EditBox::setFontColor(const Color3B& c) {
    fontColor_ = c;
    refreshLabel();
}

void EditBox::setPlaceholderFont(const std::string& name, float size) {
    placeholderFontName_ = name;
    if (size > 0) placeholderFontSize_ = size;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& c) {
    placeholderColor_ = c;
    refreshLabel();
}

void EditBox::setInputFlag(EditBoxInputFlag flag) {
    inputFlag_ = flag;
    refreshLabel();
}

std::string EditBox::getDisplayedText() const {
    if (text_.empty()) return placeholder_;
    // Only the shown string is masked; text_ and what the delegate receives keep the real
    // characters.
    if (inputFlag_ == EditBoxInputFlag::PASSWORD) return std::string(utf8Length(text_), '*');
    return text_;
}

void EditBox::refreshLabel() {
    // The setters may be called before init has built the label; their values are kept and applied
    // by the refresh at the end of init.
    if (!label_) return;
    bool placeholder = text_.empty();
    label_->setFontName(placeholder ? placeholderFontName_ : fontName_);
    label_->setFontSize(placeholder ? placeholderFontSize_ : fontSize_);
    label_->setColor(placeholder ? placeholderColor_ : fontColor_);
    label_->setString(getDisplayedText());
}

void EditBox::setEnabled(bool on) {
    enabled_ = on;
    if (!on) {
        pressed_ = false;
        if (editing_) detachWithIME();
    }
    showBackground();
}

void EditBox::attachWithIME() {
    if (!enabled_ || editing_) return;
    // Set before attaching, so that a repeated call made during the attach returns at the guard
    // above.
    editing_ = true;
    ImeDispatcher::instance().attach(this);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::detachWithIME() {
    if (!editing_) return;
    // The dispatcher tells us through didDetachWithIme.
    if (ImeDispatcher::instance().attached() == this) {
        ImeDispatcher::instance().detach(this);
    }
    // Covers the case where the dispatcher was not attached to this box or did not call back. The
    // check on editing_ keeps the delegate from being told twice.
    if (editing_) didDetachWithIme();
}

void EditBox::didDetachWithIme() {
    if (!editing_) return;
    editing_ = false;
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::insertText(const std::string& typed) {
    if (!editing_) return;
    // Delegate callbacks below may drop the last outside reference; this one keeps the box alive
    // until the function returns.
    RefPtr<EditBox> keep(this);
    auto brk = typed.find('\n');
    std::string part = brk == std::string::npos ? typed : typed.substr(0, brk);
    if (!part.empty()) {
        std::u32string now = utf8ToCodePoints(text_);
        std::u32string add = utf8ToCodePoints(part);
        if (maxLength_ > 0) {
            // The limit counts code points, not bytes. With maxLength_ 8 and 6 already present,
            // room is 2, so typing 5 more keeps the first 2. A limit of 0 or less means no limit.
            std::size_t room =
                now.size() >= static_cast<std::size_t>(maxLength_) ? 0 : maxLength_ - now.size();
            if (add.size() > room) add.resize(room);
        }
        if (!add.empty()) {
            text_ += codePointsToUtf8(add);
            refreshLabel();
            if (delegate_) delegate_->editBoxTextChanged(this, text_);
        }
    }
    // Text after the newline is discarded. editing_ is tested again because the change callback
    // may already have ended the session, in which case no return is reported.
    if (brk != std::string::npos && editing_) {
        if (delegate_) delegate_->editBoxReturn(this);
        detachWithIME();
    }
}

void EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    std::u32string now = utf8ToCodePoints(text_);
    // Works on code points so that a multi-byte UTF-8 character is removed whole.
    now.pop_back();
    text_ = codePointsToUtf8(now);
    refreshLabel();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

bool EditBox::hits(Touch* touch) const {
    Vec2 local = convertTouchToNodeSpace(touch);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
}

bool EditBox::touchBegan(Touch* touch) {
    if (!enabled_ || !isVisibleInTree() || !hits(touch)) return false;
    pressed_ = true;
    showBackground();
    return true;
}

void EditBox::touchEnded(Touch* touch) {
    pressed_ = false;
    showBackground();
    // Sliding off before release restores the background without starting to edit.
    if (enabled_ && hits(touch)) attachWithIME();
}

void EditBox::onExit() {
    // Ends the session before the layer exits, so the delegate is told while the box is still
    // running.
    if (editing_) detachWithIME();
    Layer::onExit();
}

}  // namespace engine
