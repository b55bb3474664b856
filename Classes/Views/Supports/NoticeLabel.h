#pragma once
// A short floating message above the centre of the screen: waits 1 s, fades out over 2 s and
// removes itself.

#include "engine/LabelTTF.h"

class NoticeLabel : public engine::LabelTTF {
  public:
    static NoticeLabel* create(const char* text, const char* font, float size);
    using engine::LabelTTF::init;
    virtual bool init(const char* text, const char* font, float size);

    void onEnter() override;
    void RemoveNotice();

    NoticeLabel() = default;
};
