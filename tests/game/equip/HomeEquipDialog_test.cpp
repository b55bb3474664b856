// The weapons factory's equipment dialog, opened through the factory's use button over the
// development server's city: pages, tabs, cards by status, buying, putting on, upgrading, taking
// off, the combined values, and replies that name an item the page no longer shows.

#include "EquipFixture.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Views/Dialogs/EquipShowUI.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/Sprite.h"
#include "engine/LabelTTF.h"

namespace equiptest {

// The building kind passed to worldBuilding, which puts the factory into the player's city.
constexpr int kWeaponsFactory = 10;

// Opens the dialog the way a player does and offers shortcuts to what it shows. Items are read
// from EquipManager, cards from the dialog, so the tests can compare the data with the display.
class HomeEquipDialogTest : public EquipScreensTest {
  protected:
    // The factory has to be in the city before enterHome loads it. Its level decides which cards
    // are unlocked. The result is null if the current dialog is a different one, so callers assert
    // on it first.
    HomeEquipDialog* open(int factoryLevel = 1) {
        const long long id = worldBuilding(kWeaponsFactory, factoryLevel);
        enterHome();
        use(id);
        return current<HomeEquipDialog>();
    }
    static std::string buttonText(const EquipShowUI* ui) { return ui->button->getLabel()->getString(); }
    // The item behind card i, found by the dialog's present page and tab. The same index names
    // another item once either has changed, so fetch the pointer before switching if the old item
    // is meant.
    EquipInfo* shown(HomeEquipDialog* d, int i) {
        return EquipManager::getInstance()->getEquipListByPageAndType(
            d->getPage(), static_cast<EquipType>(d->getKind()))[i];
    }
    // Lets 0.6 of driver time pass, so that the next tap counts as one of its own and not as a
    // repeat of the previous one.
    void again() { driver->advance(0.6); }
};

// Goes through the pages 0 to 2 and the two tabs. The button for the previous page is hidden on
// the first page, the one for the next page on the last.
TEST_F(HomeEquipDialogTest, PagesTabsAndCardsByStatus) {
    HomeEquipDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getPage(), 0);
    EXPECT_FALSE(d->getPageButton(0)->isVisible());
    EXPECT_TRUE(d->getPageButton(1)->isVisible());
    EXPECT_FALSE(d->getNoHeroLabel()->isVisible()) << "the line-up's first hero holds place 0";
    EXPECT_FALSE(d->getHeroNameLabel()->getString().empty());

    ASSERT_EQ(d->getCards().size(), 2u);
    // At factory level 1 the two cards differ in status: the first can be bought, the second asks
    // for a factory of level 3 and shows that condition in red instead of a button.
    const EquipShowUI* buyable = d->getCards()[0];
    EXPECT_EQ(buttonText(buyable), txt(1238));
    EXPECT_EQ(buyable->priceLabel->getString(), "2000");
    EXPECT_EQ(buyable->firstCaption->getString(), txt(445));
    EXPECT_EQ(buyable->firstValue->getString(), "6");
    EXPECT_EQ(buyable->secondCaption->getString(), txt(1230));
    // The second value is written as a percentage with two decimals, while the first is a whole
    // number.
    EXPECT_EQ(buyable->secondValue->getString(), "0.50%");
    const EquipShowUI* locked = d->getCards()[1];
    EXPECT_FALSE(locked->button->isVisible());
    EXPECT_TRUE(locked->unlockLabel->isVisible());
    EXPECT_EQ(locked->unlockLabel->getString(),
              LanguageManager::getInstance()->getStrByIDFormatted(1183, {txt(1138), 3}));
    EXPECT_EQ(locked->unlockLabel->getColor(), engine::Color3B(255, 0, 0));

    tap(d->getKindTab(1));
    EXPECT_EQ(d->getKind(), 1);
    EXPECT_EQ(d->getKindTab(1)->getLabel()->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(d->getKindTab(0)->getLabel()->getColor(), engine::Color3B(97, 138, 38));
    // Kept to be compared by address: a rebuilt list would hold new card objects.
    const EquipShowUI* firstArmour = d->getCards()[0];
    again();
    tap(d->getKindTab(1));
    EXPECT_EQ(d->getCards()[0], firstArmour) << "the tab already shown rebuilds nothing";

    tap(d->getPageButton(1));
    EXPECT_EQ(d->getPage(), 1);
    EXPECT_EQ(d->getKind(), 0) << "a page change shows weapons again";
    EXPECT_TRUE(d->getPageButton(0)->isVisible());
    EXPECT_TRUE(d->getNoHeroLabel()->isVisible()) << "a new player has one hero";
    again();
    tap(d->getPageButton(1));
    EXPECT_EQ(d->getPage(), 2);
    EXPECT_FALSE(d->getPageButton(1)->isVisible());
    again();
    tap(d->getPageButton(0));
    EXPECT_EQ(d->getPage(), 1);
}

// Takes one weapon through its whole life. Its status goes from 1 (for sale) to 2 (owned) to 3
// (worn) and back to 2. The card's button buys or upgrades, and its icon puts on or takes off,
// depending on that status.
TEST_F(HomeEquipDialogTest, BuyPutOnUpgradeTakeOffAndClose) {
    HomeEquipDialog* d = open();
    ASSERT_NE(d, nullptr);
    HeroInfo* hero = HerosManager::getInstance()->getHeroList().front();
    // Ability and gold are noted before anything happens, and the later checks are differences
    // from these two.
    const int ability = hero->ability;
    const int gold = finance(eFinancesGold);
    // The replies change this same object, so its status and level can be read through the pointer
    // all the way down.
    EquipInfo* weapon = shown(d, 0);
    EXPECT_EQ(d->getFighting(), ability) << "nothing worn yet";

    tap(d->getCards()[0]->button);
    settle();
    ASSERT_EQ(sent(1046), 1u);
    EXPECT_EQ(lastSent(1046)["id"].asInt64(), weapon->id);
    EXPECT_EQ(weapon->status, 2);
    EXPECT_EQ(finance(eFinancesGold), gold - 2000);
    EXPECT_EQ(buttonText(d->getCards()[0]), txt(444));
    EXPECT_EQ(d->getCards()[0]->priceLabel->getString(), "500");

    tap(d->getCards()[0]->icon);
    settle();
    ASSERT_EQ(sent(1047), 1u);
    // The number sent matches page 0, whose hero puts the weapon on.
    EXPECT_EQ(lastSent(1047)["num"].asInt(), 0);
    EXPECT_EQ(weapon->status, 3);
    EXPECT_EQ(EquipManager::getInstance()->getEquipedByPageAndType(0, eEquipWeapon), weapon);
    // There is one marker for the worn item, moved from card to card by changing its parent; when
    // the weapon comes off it has no parent at all.
    EXPECT_EQ(d->getEquipedMarker()->getParent(), d->getCards()[0]->item);
    EXPECT_TRUE(d->getDressSprite()->isVisible()) << "the item flies to its slot";
    // The slot's own icon is checked only after the flight is over and the flying sprite is
    // hidden.
    driver->step(40);
    EXPECT_FALSE(d->getDressSprite()->isVisible());
    EXPECT_TRUE(d->getSlotIcon(0)->isVisible());
    // The weapon adds 15 at level 1 and 30 at level 2, and only while it is worn.
    EXPECT_EQ(d->getFighting(), ability + 15);
    bool attackRow = false;
    // Rows with a value of zero are left out of the list. The attack value has to start with a
    // colon and hold no decimal point.
    for (const auto& [caption, value] : d->getParamTexts()) {
        EXPECT_NE(value, ":0");
        if (caption == txt(445)) attackRow = value.rfind(":", 0) == 0 && value.find('.') == std::string::npos;
    }
    EXPECT_TRUE(attackRow) << "attack is a whole row";

    again();
    tap(d->getCards()[0]->button);
    settle();
    ASSERT_EQ(sent(1049), 1u);
    EXPECT_EQ(weapon->level, 2);
    // The upgrade costs the 500 shown before the tap. The reply raises the level and with it the
    // price on the card to 2000, so taking the price after that would charge 2000 instead.
    EXPECT_EQ(finance(eFinancesGold), gold - 2000 - 500) << "the price known before the reply";
    EXPECT_EQ(d->getCards()[0]->priceLabel->getString(), "2000") << "the next price from the table";
    EXPECT_EQ(d->getCards()[0]->levelLabel->getString(), "Lv.2");
    EXPECT_NE(std::find(notices().begin(), notices().end(), txt(637)), notices().end());
    EXPECT_TRUE(d->getCards()[0]->levelUpAni->isVisible());
    EXPECT_EQ(d->getFighting(), ability + 30);

    again();
    tap(d->getCards()[0]->icon);
    settle();
    ASSERT_EQ(sent(1048), 1u);
    EXPECT_EQ(weapon->status, 2);
    EXPECT_EQ(d->getEquipedMarker()->getParent(), nullptr);
    EXPECT_TRUE(d->getUndressSprite()->isVisible());
    EXPECT_FALSE(d->getSlotIcon(0)->isVisible());
    // Back to the bare ability although the weapon keeps level 2.
    EXPECT_EQ(d->getFighting(), ability);

    // Worn again, then closed: the HUD's fighting value holds the weapon's.
    again();
    tap(d->getCards()[0]->icon);
    settle();
    EXPECT_EQ(sent(1047), 2u);
    // Starts at -1, so a hook that is never called cannot pass for a real value.
    int hud = -1;
    FinancesManager::HudHook hook;
    hook.refreshFightValue = [&](int v) { hud = v; };
    // Installed just before closing, so the value caught comes from the close. It is removed right
    // after, because the lambda refers to a local variable of this test.
    FinancesManager::setHudHook(hook);
    d->onCloseButton(nullptr);
    FinancesManager::setHudHook({});
    EXPECT_EQ(hud, HerosManager::getInstance()->countAllConfigHeroFighting());
    // The only hero's ability is subtracted, which leaves the 30 of the level 2 weapon.
    EXPECT_EQ(hud - hero->ability, 30) << "the worn weapon's share";
}

// Three taps that must stay without a request: on the icon of an item not yet bought, on a buy
// button while the shared box is up, and on a button scrolled out of the list.
TEST_F(HomeEquipDialogTest, TapsThatSendNothing) {
    HomeEquipDialog* d = open(3);
    ASSERT_NE(d, nullptr);
    tap(d->getCards()[0]->icon);  // status 1
    settle();
    EXPECT_EQ(sent(1047) + sent(1048), 0u);

    box()->setVisible(true);
    tap(d->getCards()[0]->button);
    settle();
    EXPECT_EQ(sent(1046), 0u) << "the shared box is up";
    box()->setVisible(false);

    // Armour has two cards; scrolled so that the first row leaves the view.
    tap(d->getKindTab(1));
    ScrollView* list = d->getItemList();
    // Shifts the content by the height of the view plus 10, so the first row lies wholly outside
    // it. The button still exists at that place, and the tap is aimed exactly there.
    list->setContentOffset(engine::Vec2(0, list->getViewSize().height + 10));
    again();
    driver->tap(centreOf(d->getCards()[0]->button));
    settle();
    EXPECT_EQ(sent(1046), 0u) << "a button outside the visible list";
}

// Feeds replies straight into the dialog while page 0 is shown, for a weapon of page 1. The id in
// the reply has to decide what changes, not the card on display.
TEST_F(HomeEquipDialogTest, RepliesActOnTheItemTheyName) {
    HomeEquipDialog* d = open();
    ASSERT_NE(d, nullptr);
    EquipInfo* other = EquipManager::getInstance()->getEquipListByPageAndType(1, eEquipWeapon)[0];
    const EquipShowUI* firstCard = d->getCards()[0];
    const EquipInfo* shownFirst = shown(d, 0);
    const int gold = finance(eFinancesGold);

    Json::Value bought;
    bought["id"] = Json::Int64(other->id);
    d->responseEvent(HomeEquipDialog::CMD_EQUIP_BUY, bought);
    EXPECT_EQ(other->status, 2) << "the named item, on its own page";
    EXPECT_EQ(shownFirst->status, 1) << "not the card shown";
    EXPECT_EQ(buttonText(firstCard), txt(1238));
    // The reply carries no price, so the client takes the named item's own price off the gold.
    EXPECT_EQ(finance(eFinancesGold), gold - other->price);

    Json::Value dressed;
    dressed["id"] = Json::Int64(other->id);
    // The reply names no page either; the weapon is worn on the page it belongs to.
    d->responseEvent(HomeEquipDialog::CMD_EQUIP_DRESS, dressed);
    EXPECT_EQ(EquipManager::getInstance()->getEquipedByPageAndType(1, eEquipWeapon), other);
    EXPECT_EQ(EquipManager::getInstance()->getEquipedByPageAndType(0, eEquipWeapon), nullptr);
    EXPECT_FALSE(d->getSlotIcon(0)->isVisible()) << "page 0 wears nothing";

    Json::Value nothing;
    // An id that none of the items has, too large for 32 bits. All four replies must pass without
    // effect, and gold is the value checked for that.
    nothing["id"] = Json::Int64(987654321012LL);
    const int before = finance(eFinancesGold);
    for (int cmd : {1046, 1047, 1048, 1049}) d->responseEvent(cmd, nothing);
    EXPECT_EQ(finance(eFinancesGold), before);
}

// Sets up two rare states by writing to the items directly: a weapon at its last level, and an
// item whose index has no rows in the table.
TEST_F(HomeEquipDialogTest, LastLevelAndMissingRows) {
    HomeEquipDialog* d = open();
    ASSERT_NE(d, nullptr);
    EquipInfo* weapon = shown(d, 0);
    weapon->status = 2;
    weapon->level = 10;
    // Has to follow the change of level, since it loads the details for the level now set; the
    // card is redrawn from them after that.
    weapon->setEquipDetail();
    d->updateEquipShowUI(-1);
    const EquipShowUI* card = d->getCards()[0];
    EXPECT_EQ(buttonText(card), txt(641));
    EXPECT_FALSE(card->button->isEnabled());
    EXPECT_EQ(card->button->getLabel()->getColor(), engine::Color3B(185, 185, 185));
    // There is no next level, so there is no price to show, and the button is disabled.
    EXPECT_FALSE(card->priceLabel->isVisible());

    EquipInfo* stray = shown(d, 1);
    stray->index = 99;
    stray->status = 1;
    // Rebuilds the cards from the changed items. Card pointers taken earlier must not be used
    // after this, which is why the card is fetched anew below.
    d->setEquipList();
    again();
    tap(d->getCards()[1]->button);
    settle();
    EXPECT_EQ(sent(1046), 0u) << "an item without rows asks for nothing";
    EXPECT_FALSE(d->getCards()[1]->priceLabel->isVisible());
}

}  // namespace equiptest
