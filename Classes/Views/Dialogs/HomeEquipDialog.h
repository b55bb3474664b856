#pragma once
// The weapons factory's dialog: equipment by line-up place. One page per place (0-2) with that
// place's hero, its figure, fighting value and combined attributes, the three worn slots and the
// cards of the chosen kind. Buying (1046), putting on (1047), taking off (1048) and upgrading
// (1049) come back to responseEvent; the lists themselves come from the home scene's entry.

#include <json/value.h>

#include <string>
#include <vector>

#include "Views/Dialogs/EquipShowUI.h"
#include "Views/Dialogs/ParamItem.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"

class Button;
class ScrollView;
class ScrollViewPanel;
class HeroInfo;
struct EquipInfo;
namespace engine {
class Armature;
class LabelBMFont;
class LabelTTF;
class Sprite;
enum class MovementEventType;
}  // namespace engine

inline constexpr const char* kHomeEquipDialogName = "HomeEquipDialog";

class HomeEquipDialog : public Dialog, public InfoBoxListener {
  public:
    enum : int {
        CMD_EQUIP_BUY = 1046,
        CMD_EQUIP_DRESS = 1047,
        CMD_EQUIP_UNDRESS = 1048,
        CMD_EQUIP_UPGRADE = 1049,
    };
    static constexpr int kPages = 3;

    static HomeEquipDialog* create();
    ~HomeEquipDialog() override;
    using Dialog::init;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onCloseButton(engine::Ref* sender) override;
    void freshData() override { updateResNum(); }
    void onInfoBoxButtonClick(InfoBoxButtonType) override {}

    void setShowHero();
    void setEquipList();
    // Refreshes the card of the item with that id, or every card for -1.
    void updateEquipShowUI(long long id);
    void setShowEquiped();
    void updateInfo();
    void setSelTagShow();
    void updateResNum();
    void freeEquipShowUI();

    void onButtonHeroPage(engine::Ref* sender);
    void onButtonEquipPage(engine::Ref* sender);
    void onButtonEquip(engine::Ref* sender);
    void onSpriteEquip(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    void setAcntionDress(const engine::Vec2& from, const engine::Vec2& to, int index);
    void setAcntionUnDress(const engine::Vec2& at, int index);
    void callBackDress();
    void callBackUndress();
    void aniEquipLvUpCallFunc(engine::Armature* armature, engine::MovementEventType type,
                              const std::string& movement);

    // What the screen shows, for the tests and the road.
    int getPage() const { return page; }
    int getKind() const { return kind; }
    const std::vector<EquipShowUI*>& getCards() const { return cards; }
    const std::vector<ParamItem>& getParamRows() const { return paramRows; }
    // The attribute list's rows as shown: caption and value text.
    const std::vector<std::pair<std::string, std::string>>& getParamTexts() const { return paramTexts; }
    int getFighting() const { return fighting; }
    engine::LabelTTF* getNoHeroLabel() const { return noHeroLabel; }
    engine::LabelTTF* getHeroNameLabel() const { return heroNameLabel; }
    engine::Armature* getHeroFigure() const { return heroFigure; }
    Button* getPageButton(int tag) const { return tag == 0 ? prevButton : nextButton; }
    Button* getKindTab(int k) const { return k >= 0 && k < 3 ? kindTabs[k] : nullptr; }
    engine::Sprite* getSlotIcon(int k) const { return k >= 0 && k < 3 ? slotIcons[k] : nullptr; }
    engine::Sprite* getEquipedMarker() const { return marker; }
    engine::Sprite* getDressSprite() const { return dressSprite; }
    engine::Sprite* getUndressSprite() const { return undressSprite; }
    ScrollView* getItemList() const { return itemList; }
    ScrollView* getAttributeList() const { return attriList; }

  private:
    void buildLayout();
    void buildCard(int i, EquipInfo* item);
    HeroInfo* pageHero() const;
    // The card showing that item, or null.
    EquipShowUI* cardOf(const EquipInfo* item) const;
    void onBought(EquipInfo* item);
    void onDressed(EquipInfo* item);
    void onUndressed(EquipInfo* item);
    void onUpgraded(EquipInfo* item);

    int page = 0;
    int kind = 0;
    engine::Sprite* frame = nullptr;
    std::vector<engine::LabelTTF*> resourceLabels;
    engine::Armature* heroFigure = nullptr;
    engine::LabelTTF* heroNameLabel = nullptr;
    engine::Sprite* slotIcons[3] = {nullptr, nullptr, nullptr};
    Button* kindTabs[3] = {nullptr, nullptr, nullptr};
    ScrollView* itemList = nullptr;
    ScrollViewPanel* itemPanel = nullptr;
    engine::Size cardSize;
    std::vector<EquipShowUI*> cards;
    std::vector<EquipInfo*> shownItems;
    Button* prevButton = nullptr;
    Button* nextButton = nullptr;
    engine::Sprite* marker = nullptr;
    ScrollView* attriList = nullptr;
    ScrollViewPanel* attriPanel = nullptr;
    engine::LabelBMFont* fightLabel = nullptr;
    engine::LabelTTF* noHeroLabel = nullptr;
    engine::Sprite* dressSprite = nullptr;
    engine::Sprite* undressSprite = nullptr;
    int lastCard = -1;
    int dressKind = 0;
    int fighting = 0;
    std::vector<ParamItem> paramRows;
    std::vector<std::pair<std::string, std::string>> paramTexts;
};
