#pragma once
// The campaign level dialog: the current level's name, its enemy heroes and soldiers, its
// rewards and the stamina it costs. Its play button opens the battle set-up dialog in campaign
// mode, or, short of stamina, offers a purchase. The dialog holds no level data of its own: it
// draws from the campaign manager and the battle's enemy records, filled by the level
// information reply before it is shown.

#include <functional>
#include <string>

#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"

namespace engine {
class LabelTTF;
class Menu;
class Touch;
}  // namespace engine
class Button;
class ScrollView;
class ScrollViewPanel;

inline constexpr const char* kPVEInfoDialogName = "PVEInfoDialog";
// Tutorial position type and code this dialog answers.
inline constexpr int kPosTypeDialogPveInfo = 13;
inline constexpr int kPveInfoPlayButtonCode = 7;

class PVEInfoDialog : public Dialog, public InfoBoxListener {
  public:
    // Gives the set-up dialog, just taken from the scene by name, its mode (and with it the level
    // it fights, the current campaign level) before it shows. Filled where the set-up dialog is
    // registered; unset, the dialog still opens and a log line says so once.
    using BattleConfigModeHook = std::function<void(Dialog* setUp, int mode)>;
    static void setBattleConfigModeHook(BattleConfigModeHook hook);

    static PVEInfoDialog* create();
    using Dialog::init;
    bool init() override;

    // Rebuilds the enemy and reward lists from the managers.
    void refreshScrollView();
    void onButton_playPVE(engine::Ref* sender);
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void getButtonRect(engine::Rect& out, int n) const;

    void enableAllMenus(bool on) override;
    bool touchBegan(engine::Touch* touch) override { return true; }
    void onExit() override;

    engine::LabelTTF* getTitle() const { return title; }
    engine::LabelTTF* getCostLabel() const { return costLabel; }
    Button* getPlayButton() const { return playButton; }
    Button* getCloseButton() const { return closeButton; }
    ScrollViewPanel* getHeroPanel() const { return heroPanel; }
    ScrollViewPanel* getRewardPanel() const { return rewardPanel; }
    ScrollView* getHeroView() const { return heroView; }
    ScrollView* getRewardView() const { return rewardView; }

  protected:
    PVEInfoDialog() = default;
    ~PVEInfoDialog() override = default;

  private:
    void initDialogView();
    void initHeroScrollView();
    void initRewardScrollView();
    // A horizontal list of the dialog's width on the frame.
    ScrollView* addList(ScrollViewPanel* panel, const char* name, const engine::Size& content,
                        const engine::Vec2& position);

    engine::Node* frame = nullptr;
    engine::LabelTTF* title = nullptr;
    engine::LabelTTF* costLabel = nullptr;
    engine::Menu* menu = nullptr;
    Button* closeButton = nullptr;
    Button* playButton = nullptr;
    ScrollViewPanel* heroPanel = nullptr;
    ScrollView* heroView = nullptr;
    ScrollViewPanel* rewardPanel = nullptr;
    ScrollView* rewardView = nullptr;
};
