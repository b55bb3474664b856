/*
 * Shows a red, outlined message that needs no owner to clear it away: entering the scene starts a
 * wait, a fade and a final call that takes the node out of its parent. The three seconds count
 * from entering, not from creation.
 */
#include "Views/Supports/NoticeLabel.h"

#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"

using namespace engine;

NoticeLabel* NoticeLabel::create(const char* text, const char* font, float size) {
    auto* n = new NoticeLabel();
    if (!n->init(text, font, size)) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool NoticeLabel::init(const char* text, const char* font, float size) {
    if (!initWithString(text ? text : "", font ? font : "", size)) return false;
    setColor(Color3B(255, 0, 0));
    enableStroke(Color3B(0, 0, 0), 1.5f);
    enableShadow(Size(2, 2), 255, 0);
    setPosition(Vec2(VisibleRect::width() * 0.5f + VisibleRect::x(),
                     VisibleRect::height() * 0.5f + VisibleRect::y() + 80));
    return true;
}

void NoticeLabel::onEnter() {
    LabelTTF::onEnter();
    runAction(Sequence::create(DelayTime::create(1.0f), FadeOut::create(2.0f),
                               CallFunc::create(this, callfunc_fn(&NoticeLabel::RemoveNotice))));
}

void NoticeLabel::RemoveNotice() {
    // This may free the label, so nothing of it may be used afterwards.
    removeFromParentAndCleanup(true);
}
