#pragma once
// The offer to buy, for runes, the gold, crystal, magic crystal and skill points a refused
// request lacked. Shown empty by the connection's central reaction, filled once by the 1107
// push; its buy sends 1108, whose reply sets the new totals, closes it and refreshes the modal
// dialog the refusal came from. It can always be closed, filled or not.
// Touch: priority -3000, swallowing every touch; its menu -3001.

#include <json/value.h>

#include <string>

#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/UnModalDialog.h"

class Button;

enum ResourcesBuyType { eResourcesBuyUnfilled = -1, eResourcesBuyNotice = 0, eResourcesBuyLackRes = 1 };

class ResourcesBuyDialog : public UnModalDialog, public ResourcesBuyOffer {
  public:
    static ResourcesBuyDialog* create();
    using UnModalDialog::init;
    bool init() override;

    void setPreRefDialogName(std::string name) override { preRefDialogName = std::move(name); }
    std::string getPreRefDialogName() const override { return preRefDialogName; }
    int getResourcesBuyType() const override { return buyType; }
    void initResourcesBuyInfo(int type, const Json::Value& push) override;

    void onOKButton(engine::Ref* sender);
    void responseNet(int cmd, const Json::Value& reply);

    bool touchBegan(engine::Touch* touch) override { return true; }

    // The amounts the buy asks for: gold, crystal, magic crystal, skill points.
    int getAmount(int index) const { return amounts[index]; }
    // The x of each shown entry, in the order gold, crystal, magic crystal, skill points.
    const std::vector<float>& getEntryXs() const { return entryXs; }

  private:
    int buyType = eResourcesBuyUnfilled;
    Json::Value push;
    std::string preRefDialogName;
    int amounts[4] = {0, 0, 0, 0};
    std::vector<float> entryXs;
    engine::Node* content = nullptr;
};
