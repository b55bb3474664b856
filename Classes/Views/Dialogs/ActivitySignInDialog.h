#pragma once
// The monthly sign-in: a grid of 25 rewards paid one per sign in order, the sign and make-up
// buttons, and five streak rewards at 5, 10, 15, 20 and 25 signed days. It shows the sign-in
// record the home scene asked at entry and changes it with its own replies; it only ever
// disables buttons, so a refreshed record shows on the next opening.

#include <json/value.h>

#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"

namespace engine {
class LabelBMFont;
class LabelTTF;
class Sprite;
}  // namespace engine
class Button;

inline constexpr const char* kActivitySignInDialogName = "ActivitySignInDialog";

class ActivitySignInDialog : public Dialog, public InfoBoxListener {
  public:
    static constexpr int kCmdSignIn = 1111;
    static constexpr int kCmdMakeUp = 1112;
    static constexpr int kCmdStreakReward = 1114;
    static constexpr int kCells = 25;
    static constexpr int kStreaks = 5;
    static constexpr int kDaysPerStreak = 5;
    // Button tags of onButtonAll.
    static constexpr int kTagSign = 0;
    static constexpr int kTagMakeUp = 1;
    static constexpr int kTagFirstStreak = 2;

    static ActivitySignInDialog* create();
    using Dialog::init;
    bool init() override;
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;

    void onButtonAll(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);
    void updateUI();

    Button* getSignButton() const { return signButton; }
    Button* getMakeUpButton() const { return makeUpButton; }
    Button* getCloseButton() const { return closeButton; }
    int getFilledCells() const { return cellCount; }
    engine::Sprite* getCell(int i) const { return valid(i, kCells) ? cells[i] : nullptr; }
    engine::Sprite* getCellIcon(int i) const { return valid(i, kCells) ? cellIcons[i] : nullptr; }
    engine::LabelTTF* getCellCountLabel(int i) const { return valid(i, kCells) ? cellCounts[i] : nullptr; }
    engine::Sprite* getSignedMark(int i) const { return valid(i, kCells) ? marks[i] : nullptr; }
    Button* getStreakButton(int c) const { return valid(c, kStreaks) ? streakButtons[c] : nullptr; }
    engine::LabelTTF* getStreakNotYet(int c) const { return valid(c, kStreaks) ? streakNotYet[c] : nullptr; }
    engine::LabelTTF* getStreakTitle(int c) const { return valid(c, kStreaks) ? streakTitles[c] : nullptr; }
    engine::LabelBMFont* getSignedLabel() const { return signedLabel; }
    engine::LabelBMFont* getMakeUpLabel() const { return makeUpLabel; }
    engine::LabelTTF* getMakeUpNote() const { return makeUpNote; }

    void onExit() override;

  private:
    static bool valid(int i, int n) { return i >= 0 && i < n; }
    void buildGrid();
    void buildStreaks();
    void sendPlain(int cmd);
    // The reward of a taken sign or streak to the reward list, then the view brought up to date.
    void giveReward(int type, int typeId, int count);

    engine::Sprite* cells[kCells] = {};
    engine::Sprite* cellIcons[kCells] = {};
    engine::LabelTTF* cellCounts[kCells] = {};
    engine::Sprite* marks[kCells] = {};
    int cellCount = 0;
    engine::Sprite* streakIcons[kStreaks] = {};
    engine::LabelTTF* streakCounts[kStreaks] = {};
    engine::LabelTTF* streakTitles[kStreaks] = {};
    Button* streakButtons[kStreaks] = {};
    engine::LabelTTF* streakNotYet[kStreaks] = {};
    engine::LabelBMFont* signedLabel = nullptr;
    engine::LabelBMFont* makeUpLabel = nullptr;
    engine::LabelTTF* makeUpNote = nullptr;
    Button* signButton = nullptr;
    Button* makeUpButton = nullptr;
    Button* closeButton = nullptr;
};
