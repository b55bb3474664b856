/*
 * Gives the dialogs their common helpers for texts by id, labels, sprites, notices and the shared
 * frame sheet. A missing frame is logged and does not stop the caller: sprite returns an empty
 * one, and setFrame keeps the old picture. loadFrames should run before either looks up a frame of
 * that sheet.
 */
#include "Views/Dialogs/DialogKit.h"

#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/SceneReactions.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace dialogkit {

std::string text(int id) {
    return LanguageManager::getInstance()->getStrByID(id);
}

std::string textColon(int id) {
    return text(id) + ":";
}

LabelTTF* label(const std::string& s, float size, const Color3B& colour) {
    LabelTTF* l = LabelTTF::create(s, kDefaultFontName, size);
    l->setColor(colour);
    return l;
}

Sprite* sprite(const char* frame) {
    Sprite* s = Sprite::createWithSpriteFrameName(frame);
    if (s) return s;
    gLogf(eLogDialog, "FAILED @ [HomeDialogs] --- frame {} is missing", frame);
    return Sprite::create();
}

// Does nothing for a null sprite, so callers may pass one that was not built.
void setFrame(Sprite* s, const std::string& frame) {
    if (!s) return;
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    if (!f) {
        gLogf(eLogDialog, "FAILED @ [HomeDialogs] --- frame {} is missing", frame);
        return;
    }
    s->setSpriteFrame(f);
}

// Without a parent or a created label, the message is dropped silently.
void notice(Node* parent, const std::string& message, int z) {
    if (!parent) return;
    if (NoticeLabel* n = NoticeLabel::create(message.c_str(), kNoticeFont, kNoticeFontSize))
        parent->addChild(n, z);
}

// One frame serves as the sign that the whole sheet is loaded.
void loadFrames() {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (!cache->getSpriteFrameByName("frame/frame_142.png"))
        cache->addSpriteFramesWithFile("newHomeDialogs.plist");
}

}  // namespace dialogkit
