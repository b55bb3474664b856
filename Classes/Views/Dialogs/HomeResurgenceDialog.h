#pragma once
// The notice of what changed while the player was away (the 1058 reply): gold, crystal, magic
// crystal and honour, losses in red. Its only control is the OK button that closes it.

#include <json/value.h>

#include "Views/Supports/Dialog.h"

namespace engine {
class LabelTTF;
}

inline constexpr const char* kHomeResurgenceDialogName = "HomeResurgenceDialog";

class HomeResurgenceDialog : public Dialog {
  public:
    static HomeResurgenceDialog* create();
    using Dialog::init;
    bool init() override;
    virtual void initBuildLableInfo();
    bool setResurgenceInfo(const Json::Value& reply);
    void onExit() override;

    engine::LabelTTF* getGoldLabel() const { return gold_; }
    engine::LabelTTF* getCrystalLabel() const { return crystal_; }
    engine::LabelTTF* getMagicLabel() const { return magic_; }
    engine::LabelTTF* getHonorLabel() const { return honor_; }

  private:
    engine::LabelTTF* gold_ = nullptr;
    engine::LabelTTF* crystal_ = nullptr;
    engine::LabelTTF* magic_ = nullptr;
    engine::LabelTTF* honor_ = nullptr;
};
