/*
 * Declares a dialog that shows one hero and receives the taps, server replies, info-box answers
 * and animation events that concern it. Widgets, armatures and skill rows are plain members that
 * start out null or empty, and the public getters hand them out as they stand, so a caller that
 * runs before the layout exists gets null. The command ids share the int type of responseEvent's
 * cmd argument, and the two training tags tell the looks of the training button apart.
 */
#pragma once
// One owned hero in full (the current hero of HerosManager): figure, stars, seven attribute rows,
// training (1503) with its cool-down clearing (box 36, 1504), star-up (1505), the skill rows with
// their level-ups (1511) and the skill-point purchase (box 35, 1512). After a level or star change
// it asks the hero's detail again (1502). Every reply comes back to responseEvent.

#include <json/value.h>

#include <string>
#include <vector>

#include "Views/Dialogs/SkillUiShow.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Widget.h"

class Button;
class HeroInfo;
class ScrollView;
class ScrollViewPanel;
namespace engine {
class Armature;
class LabelTTF;
class ProgressTimer;
class Sprite;
// The opaque declaration is enough to pass the enum by value in the callbacks below. A scoped enum
// without a written base has int underneath, so the full definition must keep that type or the two
// declarations conflict.
enum class MovementEventType;
}  // namespace engine

// Inline gives the name one definition across the files that include this header. HeroListDialog
// passes it to Scene::showDialog to open this dialog.
inline constexpr const char* kHeroInfoDialogName = "HeroInfoDialog";

// As an InfoBoxListener the dialog can be handed to an info box as its target; the answer then
// arrives in onInfoBoxButtonClick.
class HeroInfoDialog : public Dialog, public InfoBoxListener {
  public:
    // An unscoped enum with an int base, so the ids compare with responseEvent's cmd without a
    // cast.
    enum : int {
        CMD_ASK_HERO_INFO = 1502,
        CMD_HERO_TRAINING = 1503,
        CMD_HERO_CLEAR_TRAINING_CD = 1504,
        CMD_HERO_STRENGTHEN = 1505,
        CMD_SKILL_UPDATE = 1511,
        CMD_BUY_SKILL_POINT = 1512,
    };
    // Tutorial codes: the dialog's kind, and getButtonRect's buttons.
    static constexpr int kPosDialog = 8;
    static constexpr int kButUpdate = 1;
    static constexpr int kButClose = 6;
    // Looks of the training button, kept in its tag.
    static constexpr int kTagTrain = 0;
    static constexpr int kTagClearCd = 1;
    // Sizes attributeLabels, so valid rows run from 0 to 6. Raising it makes room for another row
    // but builds no label for it; the new entry starts as null.
    static constexpr int kAttributeRows = 7;

    static HeroInfoDialog* create();
    ~HeroInfoDialog() override;
    using Dialog::init;
    // Declaring init() hides the base's overloads of that name, which is why the using line above
    // brings them back into view.
    bool init() override;

    void updateHeroInfo(bool showPower);
    void updateResNum();
    void updateSkillUi();
    void update(float dt) override;

    void onTrainingButton(engine::Ref* sender);
    void onStrengthenButton(engine::Ref* sender);
    void onSkillUpdateButton(engine::Ref* sender);
    void onAddSkillNumButton(engine::Ref* sender);
    void onBackButton(engine::Ref* sender);
    void onCloseButton(engine::Ref* sender) override;
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    // Empty override: a request to switch the menus on or off leaves this dialog's buttons as they
    // are.
    void enableAllMenus(bool) override {}
    // Routes the refresh call to updateResNum, without a direct call to updateHeroInfo or
    // updateSkillUi.
    void freshData() override { updateResNum(); }
    void cmdAskHeroInfo(long long heroId);
    void responseEvent(int cmd, const Json::Value& reply);

    void loadAniRes();
    void freeAniRes();
    void changeLoopAction();
    void changeUnLoopAction();
    void animationEvent(engine::Armature* armature, engine::MovementEventType type,
                        const std::string& movement);
    void aniLvUpCallFunc(engine::Armature* armature, engine::MovementEventType type,
                         const std::string& movement);
    void aniStarLvUpCallFunc(engine::Armature* armature, engine::MovementEventType type,
                             const std::string& movement);
    void aniSkillLvUpCallFunc(engine::Armature* armature, engine::MovementEventType type,
                              const std::string& movement);
    // Empty body with the widget-touch signature, so a tap delivered here changes nothing.
    void touchScrollViewSkill(engine::Ref* sender, widgetTouchType type) {}
    void freeSkillUiShow();

    // Unlike the getButtonRect of the list and line-up dialogs it takes no position code; the
    // button code alone picks the widget.
    bool getButtonRect(engine::Rect& out, int button) const;
    bool touchBegan(engine::Touch* touch) override;
    void onEnter() override;
    void onExit() override;

    // What the screen shows, for the tutorial, the host's transcript and the tests.
    Button* getTrainingButton() const { return trainButton; }
    Button* getStrengthenButton() const { return starButton; }
    Button* getAddSkillPointButton() const { return addPointButton; }
    Button* getCloseButton() const { return closeButton; }
    Button* getBackButton() const { return backButton; }
    // There is no range check: row must be 0 to 6, and the entry is null until a label has been
    // stored there.
    engine::LabelTTF* getAttributeLabel(int row) const { return attributeLabels[row]; }
    engine::LabelTTF* getExpLabel() const { return expLabel; }
    engine::ProgressTimer* getExpBar() const { return expBar; }
    engine::LabelTTF* getSoulLabel() const { return soulLabel; }
    engine::ProgressTimer* getSoulBar() const { return soulBar; }
    engine::Sprite* getStarPriceIcon() const { return starPriceIcon; }
    engine::LabelTTF* getStarPriceLabel() const { return starPriceLabel; }
    engine::LabelTTF* getTrainPriceLabel() const { return trainPriceLabel; }
    engine::LabelTTF* getExpGainLabel() const { return expGainLabel; }
    engine::LabelTTF* getCdLabel() const { return cdLabel; }
    engine::LabelTTF* getSkillPointLabel() const { return skillPointLabel; }
    engine::LabelTTF* getNameLabel() const { return nameLabel; }
    // Reads the vector unchecked, so box must be below the number of labels stored. While the
    // vector is still empty no index is valid.
    engine::LabelTTF* getResourceLabel(int box) const { return resourceLabels[box]; }
    engine::Node* getHeroPanel() const { return heroPanel; }
    engine::Armature* getFigure() const { return figure; }
    engine::Armature* getLevelUpAni() const { return lvUpAni; }
    engine::Armature* getStarUpAni() const { return starUpAni; }
    bool isFigureIdle() const { return idle; }
    const std::vector<SkillUiShow*>& getSkillRows() const { return skillRows; }

  private:
    void buildLayout();
    void buildSkillList();
    void setTrainLook(int tag);
    HeroInfo* replyHero(const Json::Value& reply, const char* key) const;
    void onSkillUpdated(const Json::Value& reply);
    void onSkillPointsBought();

    std::string cdCaption, trainCaption, clearCaption;
    engine::Node* frame = nullptr;
    engine::Node* heroPanel = nullptr;
    Button* closeButton = nullptr;
    Button* backButton = nullptr;
    Button* trainButton = nullptr;
    Button* starButton = nullptr;
    Button* addPointButton = nullptr;
    engine::LabelTTF* attributeLabels[kAttributeRows] = {};
    // Has the shape that heroscreens::addResourceBoxes returns. showResources depends on the box
    // order when it refreshes the amounts.
    std::vector<engine::LabelTTF*> resourceLabels;
    engine::LabelTTF* nameLabel = nullptr;
    engine::Node* starsNode = nullptr;
    engine::LabelTTF* expLabel = nullptr;
    engine::ProgressTimer* expBar = nullptr;
    engine::LabelTTF* soulLabel = nullptr;
    engine::ProgressTimer* soulBar = nullptr;
    engine::Sprite* starPriceIcon = nullptr;
    engine::LabelTTF* starPriceLabel = nullptr;
    engine::LabelTTF* trainPriceLabel = nullptr;
    engine::LabelTTF* expGainLabel = nullptr;
    engine::LabelTTF* cdLabel = nullptr;
    engine::LabelTTF* skillPointLabel = nullptr;
    engine::Armature* figure = nullptr;
    engine::Armature* lvUpAni = nullptr;
    engine::Armature* starUpAni = nullptr;
    // The sheet the figure was loaded from, freed on exit.
    std::string figureSheet;
    bool idle = false;
    ScrollView* skillView = nullptr;
    ScrollViewPanel* skillPanel = nullptr;
    std::vector<SkillUiShow*> skillRows;
};
