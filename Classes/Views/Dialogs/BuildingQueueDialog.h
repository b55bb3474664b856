#pragma once
// Buys one more worker for runes (1009). Between the tap and the answer it listens for "max
// workers" (result -90), which it answers with notice 1143; the listening ends with the answer,
// the notice or the dialog.

#include <json/value.h>

#include "Views/Supports/Dialog.h"

namespace engine {
class LabelTTF;
}

inline constexpr const char* kBuildingQueueDialogName = "BuildingQueueDialog";
inline constexpr const char* kMaxWorkersNotice = "max workers";

class BuildingQueueDialog : public Dialog {
  public:
    static BuildingQueueDialog* create();
    using Dialog::init;
    bool init() override;
    virtual void onBuyButton(engine::Ref* sender);
    void doMaxWorkers(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);
    void onEnter() override;
    void onExit() override;
    engine::LabelTTF* getPriceLabel() const { return price; }

  private:
    engine::LabelTTF* price = nullptr;
};
