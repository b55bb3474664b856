// The hero screens over the development server's player: the roster with its unlock
// presentation, the information dialog with training and skills, and the battle-power popup.

#include "../dialogs/ServerWait.h"
#include "../home/HomeCityFixture.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/EquipManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Tables/TableRegistry.h"
#include "ViewFixtures.h"
#include "Views/Dialogs/BattlePowerNoteTip.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HeroInfoDialog.h"
#include "Views/Dialogs/HeroListDialog.h"
#include "Views/Dialogs/UnlockHeroDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/TeachManager.h"
#include "engine/Armature.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/ProgressTimer.h"
#include "engine/SimpleAudio.h"
#include "platform/Analytics.h"

using namespace homecity;
using test_support::centreOf;

namespace {

// Stands where the home scene takes the hero list and details at entry.
class HeroReplies : public engine::Ref {
  public:
    // Answers both commands of the hero load. The list reply (1501) is stored first, so the detail
    // replies (1502) can find their heroes by id, and one detail request is sent per hero. The
    // list reply raises pending before it sets answered, so takeHeroes, which waits for answered
    // with pending at zero, can't stop between the list and its details.
    void reply(int cmd, const Json::Value& value) {
        if (cmd == 1501) {
            HerosManager::getInstance()->setHeroInfoByJson(value);
            for (const Json::Value& h : value["heros"]) {
                ZQSocketManager::getInstance()->AddCmd(1502)->AddParam("hid", h["id"].asInt64());
                ZQSocketManager::getInstance()->SendCommand(this, &HeroReplies::reply, false);
                // With three heroes in the list, pending goes to 3 here and each 1502 reply takes
                // it down by one.
                ++pending;
            }
        } else if (cmd == 1502) {
            // A detail for an id the manager doesn't know is skipped but still counted as answered
            // below; otherwise the wait would run on.
            if (HeroInfo* hero = HerosManager::getInstance()->getHeroInfoById(value["hid"].asInt64()))
                hero->setHeroDetailByJson(value);
            --pending;
        }
        answered = true;
    }
    // Detail requests still without a reply. It is also zero before the list arrives, which is why
    // answered is needed beside it.
    int pending = 0;
    bool answered = false;
};

// Fixture for the hero screens: real dialogs and tables, a connected server and a running scene. A
// test normally calls takeHeroes first, then openRoster or openInfo, and compares what the client
// shows with what world reads from the server.
class HeroScreensFixture : public HomeCityTest {
  protected:
    void SetUp() override {
        HomeCityTest::SetUp();
        ASSERT_TRUE(TableRegistry::loadAll());
        // The base SetUp registers a plain NamedDialog under this name. It is removed so that the
        // real roster can take the name, as openRoster casts to HeroListDialog.
        Scene::unregisterDialog(kHeroListDialog);
        registerHomeDialogs();
        for (const char* sheet : {"newHeroHeadIconsSmall1.plist", "newHeroSkillIcons1.plist",
                                  "newHeroSoulStone.plist", "newHomeUI1.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        connect();
        // The scene pointer is null until buildMap has run, so the message box and the tutorial
        // layer are added after it.
        buildMap();
        // As the framework furnishes a new screen: the shared message box and the tutorial layer.
        CommonDialog* box = CommonDialog::create();
        InfoBoxManager::pCommonDialog = box;
        scene->addChild(box, kCommonDialogZOrder);
        TeachManager::getInstance()->addTeachLayerToScene(scene);
        // Gives the scene change up to 120 frames, two seconds, to finish before a test shows a
        // dialog.
        driver->stepUntil([&] { return !scene->isSwitching(); }, 120);
        FinancesManager* f = FinancesManager::getInstance();
        for (int kind :
             {eFinancesGold, eFinancesCrystal, eFinancesMagicCrystal, eFinancesRune, eFinancesSkillPoint}) {
            // The limit is raised before the amount is set: the base fixture left gold, crystal
            // and magic crystal at 10000, and tests here go up to 50000.
            f->setResouceMaxNum(kind, 1000000);
            f->setResouceNum(kind, world(kind));
        }
    }
    void TearDown() override {
        // The reply target is let go before the base class takes down the socket manager and the
        // server; the tables loaded in SetUp are released last.
        replies.reset();
        HomeCityTest::TearDown();
        TableRegistry::releaseAll();
    }
    // Reads an amount from the server's own player, which makes it the reference for the client's
    // FinancesManager. The kind is used directly as an index, so the names must stay in the order
    // of the finance constants, and a kind past the seventh entry would read outside the array.
    int world(int kind) {
        static const char* names[] = {"gold", "crystal", "magic", "rune", "", "", "skill_point"};
        return server->call("world_player", {{"name", "mayor"}})["resources"][names[kind]].asInt();
    }
    // The heroes and their details as the home scene holds them.
    void takeHeroes() {
        replies = engine::RefPtr<HeroReplies>(new HeroReplies);
        // The RefPtr has taken its own reference, so the one from construction is given up here
        // and the fixture is left as the holder.
        replies->release();
        ZQSocketManager::getInstance()->AddCmd(1501)->AddParam("id", 0);
        ZQSocketManager::getInstance()->SendCommand(replies.get(), &HeroReplies::reply, false);
        ASSERT_TRUE(dialogtest::stepUntilAnswered(
            *driver, [&] { return replies->answered && replies->pending == 0; }));
    }
    // Returns null when the dialog on top is not a roster, so callers assert the result.
    HeroListDialog* openRoster() {
        scene->showDialog(kHeroListDialog);
        driver->step();
        return dynamic_cast<HeroListDialog*>(scene->getCurDialog());
    }
    HeroInfoDialog* openInfo(HeroInfo* hero) {
        // showDialog gets just a name, so the hero has to be made current before the dialog opens.
        HerosManager::getInstance()->setCurHeroInfo(hero);
        scene->showDialog(kHeroInfoDialogName);
        driver->step(30);
        return dynamic_cast<HeroInfoDialog*>(scene->getCurDialog());
    }
    // Needs a loaded, non-empty list; front on an empty one is undefined.
    HeroInfo* firstHero() { return HerosManager::getInstance()->getHeroList().front(); }
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        driver->tap(centreOf(n));
        driver->step();
    }
    // Waits until the server has recorded at least n requests of this command. That proves
    // arrival, not that the client has handled the answer; tests that need the effect wait for the
    // changed value as well. Call clearRecords first to leave out earlier requests.
    bool waitCmd(int cmd, std::size_t n = 1) {
        return dialogtest::stepUntilAnswered(*driver, [&] { return server->received(cmd).size() >= n; });
    }
    // Frames long enough for a request to reach the server and its answer to come back.
    void settle() {
        // The condition is false on purpose, so each of the 20 turns uses its full wait before a
        // frame is run. Tests call this before checking that a request was not sent, since there
        // is no event to wait for in that case.
        for (int i = 0; i < 20; ++i) {
            waitUntil([] { return false; }, 5);
            driver->step();
        }
    }
    // Texts of the notice labels in the tree at this moment; one that has already been removed is
    // not found.
    std::vector<std::string> notices() const {
        std::vector<std::string> out;
        for (engine::Node* n : driver->findAll([](engine::Node* n) { return dynamic_cast<NoticeLabel*>(n); }))
            out.push_back(static_cast<NoticeLabel*>(n)->getString());
        return out;
    }
    static std::string txt(int id) { return dialogkit::text(id); }
    // The shared box's buttons, pressed as a player does.
    CommonDialog* box() const { return InfoBoxManager::pCommonDialog; }
    // Needs the box to be open already. The frames after the press let the box close and its
    // listener react before the test goes on.
    void pressBox(bool ok) {
        ASSERT_NE(box(), nullptr);
        ASSERT_TRUE(box()->isVisible());
        driver->step(30);  // its pop-in
        tap(ok ? box()->getOkButton() : box()->getCancelButton());
        driver->step(30);
    }
    // Searches by type among the un-modal dialogs, because the unlock dialog lies over the roster
    // while getCurDialog still returns the roster. Null means no presentation is open.
    UnlockHeroDialog* unlockDialog() const {
        for (auto& [name, d] : scene->getUnModalDialogs())
            if (auto* u = dynamic_cast<UnlockHeroDialog*>(d)) return u;
        return nullptr;
    }
    // The main camp at a level that lets more heroes join (one more every second level).
    void mainCampAt(int level) {
        // The doubled braces are fmt escapes: level 3 gives {"level": 3}. Call it before
        // takeHeroes, as heroes join when the server answers the list.
        server->call(
            "world_building",
            {{"name", "mayor"}, {"type", 0}, {"set", json(fmt::format(R"({{"level": {}}})", level))}});
    }

    // Changes the server's first hero (type 0); the client sees it with its next list.
    void worldHero(const char* setJson) {
        // The hero has to exist on the server first, so tests call takeHeroes, then this, then
        // takeHeroes again to bring the change to the client.
        const Json::Value r =
            server->call("world_hero", {{"name", "mayor"}, {"type", 0}, {"set", json(setJson)}});
        ASSERT_TRUE(r["ok"].asBool()) << r;
    }

    // Target of the socket callbacks, held here so that it outlives the requests takeHeroes sends.
    engine::RefPtr<HeroReplies> replies;
};

// The empty subclasses share the fixture and just give each screen its own suite name.
class HeroInfoDialogTest : public HeroScreensFixture {};
class SkillUiShowTest : public HeroScreensFixture {};
class HeroListDialogTest : public HeroScreensFixture {};
class UnlockHeroDialogTest : public HeroScreensFixture {};
class BattlePowerNoteTipTest : public HeroScreensFixture {};
class HerosManagerTest : public HeroScreensFixture {};

// One cool-down to try: the value given to the hero, the tag the training button must then carry,
// and whether a tap sends the training request.
struct CdCase {
    long long cd;
    int tag;
    bool trains;
};

// Walks the edge of the cap. Below it a tap trains; exactly at it the button still carries the
// training tag, but the tap asks first; above it the tag changes to clearing the cool-down and the
// tap asks as well.
TEST_F(HeroInfoDialogTest, TrainingFollowsTheCoolDownCap) {
    takeHeroes();
    HeroInfo* hero = firstHero();
    const long long cap = hero->totalCd;
    // With a cap of zero the three cases would not stand for below, at and above.
    ASSERT_GT(cap, 0);
    for (const CdCase& c :
         {CdCase{cap - 1000, HeroInfoDialog::kTagTrain, true}, CdCase{cap, HeroInfoDialog::kTagTrain, false},
          CdCase{cap + 60000, HeroInfoDialog::kTagClearCd, false}}) {
        SCOPED_TRACE(c.cd);
        server->clearRecords();
        HeroInfoDialog* d = openInfo(hero);
        ASSERT_NE(d, nullptr);
        // Set after opening and followed by updateHeroInfo, so the button is redrawn from this
        // value and not from what the server sent.
        hero->cd = c.cd;
        d->updateHeroInfo(false);
        EXPECT_EQ(d->getTrainingButton()->getTag(), c.tag);
        tap(d->getTrainingButton());
        if (c.trains) {
            EXPECT_TRUE(waitCmd(1503));
        } else {
            settle();
            EXPECT_TRUE(server->received(1503).empty());
            EXPECT_EQ(InfoBoxManager::getInstance()->getInfoBoxListener(), d);
            EXPECT_EQ(d->getAskType(), ASK_TYPE_HERO_TRAINING);
            EXPECT_EQ(box()->getMessageLabel()->getString(), txt(1262));
            // Cancelling must leave the server alone, so the 1504 check comes after another
            // settle.
            pressBox(false);
            settle();
            EXPECT_TRUE(server->received(1504).empty());
        }
        // Closed, with a second of frames, so the next case opens a new dialog instead of meeting
        // this one.
        d->onCloseButton(nullptr);
        driver->step(60);
    }
}

// Trains twice from level 1. The first reply adds experience within the level; the second reaches
// level 2 with experience back at 0, and just that one makes the dialog ask for the hero's detail.
TEST_F(HeroInfoDialogTest, TrainingRepliesAtTheSameLevelAndWithALevelUp) {
    takeHeroes();
    HeroInfo* hero = firstHero();
    HeroInfoDialog* d = openInfo(hero);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(hero->level, 1);
    // Kept to compare the pointer after the level-up, when the dialog must hold a different
    // figure.
    engine::Armature* figure = d->getFigure();
    ASSERT_NE(figure, nullptr);
    server->clearRecords();
    tap(d->getTrainingButton());
    // Waits for the experience itself, since the request reaching the server would not yet mean
    // the reply was applied.
    ASSERT_TRUE(dialogtest::stepUntilAnswered(*driver, [&] { return hero->exp > 0; }));
    EXPECT_EQ(hero->level, 1);
    EXPECT_GT(hero->cd, 0);
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(eFinancesCrystal), world(eFinancesCrystal));
    EXPECT_EQ(d->getResourceLabel(1)->getString(), fmt::format("{}", world(eFinancesCrystal)));
    settle();
    EXPECT_TRUE(server->received(1502).empty()) << "the same level asks no detail";

    driver->step(60);  // past the button's re-click guard
    tap(d->getTrainingButton());
    ASSERT_TRUE(waitCmd(1502));
    ASSERT_TRUE(dialogtest::stepUntilAnswered(*driver, [&] { return hero->level == 2 && hero->exp == 0; }));
    EXPECT_NE(d->getFigure(), figure) << "the new level's figure";
    EXPECT_TRUE(d->getLevelUpAni()->isVisible());
    bool lvUp = false;
    for (const auto& call : engine::SimpleAudio::getInstance()->calls())
        lvUp = lvUp || call.file == "LvUp.mp3";
    EXPECT_TRUE(lvUp);
    // The 1502 request has been seen to arrive, but its reply may still be on the way, so the
    // label is polled.
    ASSERT_TRUE(
        dialogtest::stepUntilAnswered(*driver, [&] { return d->getAttributeLabel(0)->getString() == "2"; }));
    // The level-up effect must hide itself again within 300 frames, five seconds.
    EXPECT_TRUE(driver->stepUntil([&] { return !d->getLevelUpAni()->isVisible(); }, 300));
}

// Puts the hero at five stars and that star's highest level on the client alone, where both
// buttons must be disabled and show their final texts.
TEST_F(HeroInfoDialogTest, FiveStarsAndUnknownHeroes) {
    takeHeroes();
    HeroInfo* hero = firstHero();
    hero->quality = 5;
    hero->level = HerosManager::getInstance()->getHeroMaxLevByHeroStarLev(5);
    // With nothing left to collect, both requirements are zero. There is no ratio to show, so the
    // bar is expected to stand at 100 and the two labels to hide.
    hero->upStarSoul = 0;
    hero->upLevelExp = 0;
    HeroInfoDialog* d = openInfo(hero);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->getTrainingButton()->isEnabled());
    EXPECT_EQ(d->getTrainingButton()->getLabel()->getString(), txt(641));
    EXPECT_FALSE(d->getExpLabel()->isVisible());
    EXPECT_FLOAT_EQ(d->getExpBar()->getPercentage(), 100);
    EXPECT_FALSE(d->getSoulLabel()->isVisible());
    EXPECT_EQ(d->getStarPriceLabel()->getString(), "--");
    EXPECT_FALSE(d->getStrengthenButton()->isEnabled());
    EXPECT_EQ(d->getStrengthenButton()->getLabel()->getString(), txt(1312));

    // Replies naming a hero the client does not have change nothing.
    const int crystal = FinancesManager::getInstance()->getResouceNum(eFinancesCrystal);
    // Applied by mistake, this reply would set the crystals to 1 and the level to 9, which the
    // checks below would catch.
    d->responseEvent(
        1503, json(R"({"cmd": 1503, "result": 0, "hid": 999999, "exp": 5, "level": 9, "crystal": 1})"));
    // This one names a hero the client does have, with skill index 7; the crystals and the hero's
    // level must stay as they were.
    d->responseEvent(
        1511,
        json(fmt::format(R"({{"cmd": 1511, "result": 0, "id": {}, "index": 7, "level": 3}})", hero->id)));
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(eFinancesCrystal), crystal);
    EXPECT_EQ(hero->level, HerosManager::getInstance()->getHeroMaxLevByHeroStarLev(5));
}

TEST_F(SkillUiShowTest, LimitNoticeAndSkillPointPurchase) {
    takeHeroes();
    HeroInfo* hero = firstHero();
    HeroInfoDialog* d = openInfo(hero);
    ASSERT_NE(d, nullptr);
    ASSERT_GE(d->getSkillRows().size(), 2u);
    // Slot 1 is locked: icon and the red unlock text, no upgrade controls.
    SkillUiShow* locked = d->getSkillRows()[1];
    EXPECT_FALSE(locked->holder->isVisible());
    EXPECT_TRUE(locked->lockedLabel->isVisible());
    EXPECT_EQ(locked->lockedLabel->getString(),
              LanguageManager::getInstance()->getStrByIDFormatted(1196, {hero->skills[1]->lock}));
    // Slot 0 sits at its limit at level 1: the notice, nothing sent.
    ASSERT_GE(hero->skills[0]->level, hero->skills[0]->limit);
    // Clears the requests made while opening, so the check on 1511 covers the tap alone.
    server->clearRecords();
    tap(d->getSkillRows()[0]->upgradeButton);
    settle();
    EXPECT_TRUE(server->received(1511).empty());
    // Read once into a variable, because begin and end must come from the same vector.
    const auto shown = notices();
    EXPECT_NE(std::find(shown.begin(), shown.end(), txt(1309)), shown.end());

    // Skill points bought through box 35: constant 177 points for constant 178 runes.
    const int runes = FinancesManager::getInstance()->getResouceNum(eFinancesRune);
    const int points = FinancesManager::getInstance()->getResouceNum(eFinancesSkillPoint);
    tap(d->getAddSkillPointButton());
    EXPECT_EQ(d->getAskType(), ASK_TYPE_ADD_SKILL_POINT);
    pressBox(true);
    ASSERT_TRUE(waitCmd(1512));
    // Arrival of 1512 is not enough; the amounts change when the reply has been handled.
    ASSERT_TRUE(dialogtest::stepUntilAnswered(*driver, [&] {
        return FinancesManager::getInstance()->getResouceNum(eFinancesSkillPoint) != points;
    }));
    // The expected amounts come from the same table the client loads, so a change to the price
    // does not break the test.
    const TableConstant* c = TableConstant::getInstance();
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(eFinancesSkillPoint),
              points + c->getNumById(177));
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(eFinancesRune), runes - c->getNumById(178));
    EXPECT_EQ(d->getSkillPointLabel()->getString(), fmt::format("{}", points + c->getNumById(177)));
}

TEST_F(HeroListDialogTest, CardsAndTheUnlockPresentation) {
    takeHeroes();
    const auto& heroes = HerosManager::getInstance()->getHeroList();
    // The fresh player has one hero waiting to be presented, which is what makes the unlock dialog
    // open with the roster.
    ASSERT_EQ(HerosManager::getInstance()->getNewHeroList().size(), 1u);
    server->clearRecords();
    // Static so that the listener, a lambda without captures, can reach it; it is reset on the
    // next line because a static keeps its value if the test is repeated in one process.
    static int ended;
    ended = 0;
    EventManager::getInstance()->addEventListener(EVENT_TYPE_UNLOCK_HERO_END, nullptr,
                                                  [](EVENT_TYPE, EventListener*) { ++ended; });
    HeroListDialog* list = openRoster();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCards().size(), heroes.size());
    ASSERT_TRUE(waitCmd(1506));
    EXPECT_TRUE(server->received(1010).empty()) << "not at guide step 7";
    EXPECT_TRUE(server->received(1087).empty()) << "not in an army";
    auto* unlock = dynamic_cast<UnlockHeroDialog*>(scene->getUnModalDialogByName(kUnlockHeroDialogName));
    ASSERT_NE(unlock, nullptr);
    // For four seconds the close is hidden.
    driver->step(60);
    EXPECT_FALSE(unlock->getCloseButton()->isVisible());
    // Together with the 60 frames before, at least 300 frames or five seconds have passed, beyond
    // the four-second hiding time.
    driver->step(4 * 60);
    EXPECT_TRUE(unlock->getCloseButton()->isVisible());
    // The end event belongs to the close of the last presentation, and nothing has been closed
    // yet.
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(server->received(1506).size(), 1u);
}

TEST_F(HeroListDialogTest, OddCountLeavesTheLastRightCellEmpty) {
    takeHeroes();
    // A reference to the manager's own list, so clearing it removes the waiting hero and the
    // roster can be checked without a presentation over it.
    std::vector<long long>& queue = HerosManager::getInstance()->getNewHeroList();
    queue.clear();
    // One owned hero and two locked ones with different unlock types, giving an odd count of
    // three.
    Json::Value reply = json(R"({"heros": [{"id": 1, "type": 0, "status": 1, "quality": 1, "level": 1},
        {"id": 2, "type": 1, "status": 0, "unlockType": 2, "unlockReq": 30},
        {"id": 3, "type": 2, "status": 0, "unlockType": 3}]})");
    HerosManager::getInstance()->setHeroInfoByJson(reply);
    HeroListDialog* list = openRoster();
    ASSERT_NE(list, nullptr);
    const auto& cards = list->getCards();
    ASSERT_EQ(cards.size(), 3u);
    const float ch = cards[0]->getContentSize().height;
    // Three cards in two columns need two rows, so the height is twice a card's.
    EXPECT_FLOAT_EQ(list->getScrollView()->getContentSize().height, 2 * ch);
    // The third card starts the second row: same x as the first and a smaller y, as y grows
    // upwards.
    EXPECT_FLOAT_EQ(cards[2]->getPosition().x, cards[0]->getPosition().x);
    EXPECT_LT(cards[2]->getPosition().y, cards[0]->getPosition().y);
    // A card without the label gives "(none)", so a failed comparison shows that it was absent.
    auto unlockText = [&](int i) {
        auto* l = dynamic_cast<engine::LabelTTF*>(cards[i]->getChildByName("HeroCardUnlock"));
        return l ? l->getString() : std::string("(none)");
    };
    // Unlock type 2 puts its requirement, 30, into the text; type 3 has a fixed text.
    EXPECT_EQ(unlockText(1), LanguageManager::getInstance()->getStrByIDFormatted(1185, {30}));
    EXPECT_EQ(unlockText(2), txt(1251));
}

// Follows the tip at 60 frames a second: from -250 up by 400 to 150 in 18 frames, a pause of 48,
// then a fade. The whole run takes 1.4 seconds.
TEST_F(BattlePowerNoteTipTest, RisesPausesFadesAndRestarts) {
    BattlePowerNoteTip* tip = BattlePowerNoteTip::createBattlePowerNote();
    ASSERT_NE(tip, nullptr);
    scene->addChild(tip, BattlePowerNoteTip::kZOrder);
    EXPECT_FALSE(tip->getNumber()->isVisible());
    // Zero and negative changes are shown as plain numbers. The second call comes with no frame
    // between, so it must replace the first at once.
    for (int value : {0, -35}) {
        tip->showPowerNoteTip(value);
        EXPECT_EQ(tip->getNumber()->getString(), fmt::format("{}", value));
    }
    driver->step(18);  // 0.3 s: risen by 400
    EXPECT_NEAR(tip->getNumber()->getPosition().y, 150, 1);
    driver->step(48);  // the pause
    EXPECT_EQ(tip->getNumber()->getOpacity(), 255);
    // Only 66 frames, 1.1 seconds, have passed, so the earlier run is still going and has to be
    // restarted rather than continued.
    tip->showPowerNoteTip(12);  // within 1.4 s: from below again
    EXPECT_FLOAT_EQ(tip->getNumber()->getPosition().y, -250);
    // 86 frames are about 1.43 seconds, just past the end of the run.
    driver->step(18 + 48 + 20);
    EXPECT_EQ(tip->getNumber()->getOpacity(), 0);
    EXPECT_NEAR(tip->getPlate()->getPosition().y, 250, 1);
}

TEST_F(HerosManagerTest, FightingValueCountsTheLineUpsEquipment) {
    takeHeroes();
    HeroInfo* hero = firstHero();
    // The id is copied into the lambda, so the source does not depend on the hero object. The two
    // zeros are places without a hero and must add nothing, as the total is compared with this one
    // hero's ability.
    HerosManager::setLineUpSource([id = hero->id] { return std::vector<long long>{id, 0, 0}; });
    HerosManager::getInstance()->countAttriValue();
    const int bare = HerosManager::getInstance()->countAllConfigHeroFighting();
    EXPECT_EQ(bare, hero->ability);
    EquipManager::getInstance()->createEquipList(
        json(R"({"num": 0, "weapon": [{"id": 7, "index": 1, "level": 2, "status": 3}]})"));
    float attributes[EquipManager::kAttriCount] = {};
    int fighting = 0;
    EquipManager::getInstance()->getEquipAttriValue(0, attributes, fighting);
    // If the weapon gave nothing, the last comparison would hold even when equipment was ignored.
    ASSERT_GT(fighting, 0);
    EXPECT_EQ(HerosManager::getInstance()->countAllConfigHeroFighting(), bare + fighting);
}

TEST_F(HeroInfoDialogTest, FigureAnswersATapOnlyWhileIdle) {
    takeHeroes();
    HeroInfoDialog* d = openInfo(firstHero());
    ASSERT_NE(d, nullptr);
    engine::Armature* figure = d->getFigure();
    ASSERT_NE(figure, nullptr);
    ASSERT_TRUE(d->isFigureIdle());
    // The figure's position is in its parent's space, so the parent converts it to the world point
    // a tap needs. It is taken once and used for both taps.
    const engine::Vec2 at = figure->getParent()->convertToWorldSpace(figure->getPosition());
    driver->tap(at);
    driver->step(10);
    EXPECT_FALSE(d->isFigureIdle());
    const std::string move = figure->getAnimation()->getCurrentMovementID();
    EXPECT_NE(move, "Idle");
    // A higher frame after the second tap shows that the movement ran on; the name alone would not
    // reveal a restart of the same movement.
    const float played = figure->getAnimation()->getCurrentFrame();
    driver->tap(at);  // while it plays: no new movement
    driver->step();
    EXPECT_EQ(figure->getAnimation()->getCurrentMovementID(), move);
    EXPECT_GT(figure->getAnimation()->getCurrentFrame(), played);
    EXPECT_TRUE(driver->stepUntil([&] { return d->isFigureIdle(); }, 600));
    EXPECT_EQ(figure->getAnimation()->getCurrentMovementID(), "Idle");
}

// Two heroes joined since the last opening (the main camp at level 3): the first presentation
// starts on opening with 1506 (and 1010 at guide step 7), the second on the first one's close;
// while either shows, nothing under it reacts. After the last close the roster answers again.
TEST_F(HeroListDialogTest, TwoNewHeroesArePresentedOneAfterTheOther) {
    mainCampAt(3);
    takeHeroes();
    ASSERT_EQ(HerosManager::getInstance()->getNewHeroList().size(), 2u);
    // Set before opening, since the roster reports the guide step as it opens; the message must
    // carry the next step, 8.
    UserManager::getInstance()->setGuideStep(7);
    server->clearRecords();
    static int ended;
    ended = 0;
    EventManager::getInstance()->addEventListener(EVENT_TYPE_UNLOCK_HERO_END, nullptr,
                                                  [](EVENT_TYPE, EventListener*) { ++ended; });
    HeroListDialog* list = openRoster();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitCmd(1506));
    // Checked with no further wait, so the 1010 request must reach the server no later than 1506.
    ASSERT_EQ(server->received(1010).size(), 1u);
    EXPECT_EQ(server->received(1010)[0]["message"]["guideStep"].asInt(), 8);
    UnlockHeroDialog* unlock = unlockDialog();
    ASSERT_NE(unlock, nullptr);
    // The same dialog object presents the second hero, so a changed title is what tells the two
    // apart.
    const std::string first = unlock->getTitle()->getString();

    driver->step(60);
    // Three touches that must have no effect: a card, the roster's close button, and a point in
    // the corner of the screen.
    tap(list->getCards()[0]);
    tap(list->getCloseButton());
    driver->tap(engine::Vec2(4, 4));
    driver->step(30);
    EXPECT_EQ(scene->getCurDialog(), list) << "the unlock dialog swallows every touch";
    EXPECT_TRUE(list->isShown());
    EXPECT_TRUE(unlock->isShown());

    for (int shown = 1; shown <= 2; ++shown) {
        SCOPED_TRACE(shown);
        // Holds in both turns: closing the first presentation must not send the end event.
        EXPECT_EQ(ended, 0);
        ASSERT_TRUE(driver->stepUntil([&] { return unlock->getCloseButton()->isVisible(); }, 5 * 60));
        tap(unlock->getCloseButton());
        driver->step(30);
        if (shown == 1) {
            ASSERT_EQ(unlockDialog(), unlock);
            EXPECT_TRUE(unlock->isShown());
            EXPECT_NE(unlock->getTitle()->getString(), first);
        }
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(unlockDialog(), nullptr);
    // Time for a late request to arrive; one 1506 and one 1010 have to cover both heroes.
    settle();
    EXPECT_EQ(server->received(1506).size(), 1u);
    EXPECT_EQ(server->received(1010).size(), 1u);

    // The roster answers again: a locked card opens nothing, an owned one its information dialog,
    // whose back button brings a roster back (with nothing left to present).
    const auto& ids = list->getCardHeroIds();
    // Card ids and cards run in the same order, so the position found here is also the index of
    // the card to tap.
    const auto locked = std::find_if(ids.begin(), ids.end(), [](long long id) {
        return HerosManager::getInstance()->getHeroInfoById(id)->status == 0;
    });
    ASSERT_NE(locked, ids.end());
    tap(list->getCards()[locked - ids.begin()]);
    driver->step(30);
    EXPECT_EQ(scene->getCurDialog(), list);
    tap(list->getCards()[0]);
    driver->step(30);
    auto* info = dynamic_cast<HeroInfoDialog*>(scene->getCurDialog());
    ASSERT_NE(info, nullptr);
    tap(info->getBackButton());
    driver->step(30);
    EXPECT_EQ(dialogName(), kHeroListDialogName);
    // The roster opened by the back button has no hero to present, yet it sends the end event too,
    // which makes two.
    EXPECT_EQ(ended, 2);
    settle();
    EXPECT_EQ(server->received(1506).size(), 1u);
}

TEST_F(HeroListDialogTest, AsksTheArmyWelfareOnlyInAnArmy) {
    takeHeroes();
    // -1 stands for no army, so the first opening must send no 1087 and the second exactly one.
    for (long long army : {-1LL, 5LL}) {
        SCOPED_TRACE(army);
        ArmyManager::getInstance()->insertArmyId(army);
        server->clearRecords();
        HeroListDialog* list = openRoster();
        ASSERT_NE(list, nullptr);
        settle();
        EXPECT_EQ(server->received(1087).size(), army == -1 ? 0u : 1u);
        list->onCloseButton(nullptr);
        driver->step(60);
    }
}

// A star: one more locally, the soul stones of the step taken, the four amounts the reply names,
// the spending told to analytics, then the hero's detail asked again.
TEST_F(HeroInfoDialogTest, StarUpTakesTheSoulStonesAndTheFourAmountsThenAsksTheDetail) {
    takeHeroes();  // the server's heroes join with the first list
    worldHero(R"({"soul": 25})");
    server->call("world_resource", {{"name", "mayor"}, {"kind", "gold"}, {"amount", 9000}});
    takeHeroes();
    // takeHeroes loads heroes, not resources, so the client's gold is brought in line by hand
    // after the server's was changed.
    FinancesManager::getInstance()->setResouceNum(eFinancesGold, world(eFinancesGold));
    HeroInfo* hero = firstHero();
    ASSERT_EQ(hero->quality, 1);
    ASSERT_EQ(hero->soul, 25);
    const int step = hero->upStarSoul;
    ASSERT_GT(step, 0);
    // The stones held must cover the step, or the tap could not buy the star.
    ASSERT_LE(step, 25);
    HeroInfoDialog* d = openInfo(hero);
    ASSERT_NE(d, nullptr);
    // Switched on for the analytics calls checked below and switched off at the end of the test.
    UserManager::getInstance()->setOuterNet(true);
    platform::AnalyticsRecorder::clear();
    server->clearRecords();
    tap(d->getStrengthenButton());
    ASSERT_TRUE(dialogtest::stepUntilAnswered(*driver, [&] { return hero->quality == 2; }));
    EXPECT_EQ(hero->soul, 25 - step);
    EXPECT_TRUE(d->getStarUpAni()->isVisible());
    FinancesManager* f = FinancesManager::getInstance();
    for (int kind : {eFinancesGold, eFinancesCrystal, eFinancesMagicCrystal, eFinancesRune})
        EXPECT_EQ(f->getResouceNum(kind), world(kind)) << kind;
    // The star costs 5000 gold, leaving 4000 of 9000.
    EXPECT_EQ(f->getResouceNum(eFinancesGold), 9000 - 5000);
    std::vector<std::string> items;
    // The names are gathered in call order and compared as a vector, so the order of the purchases
    // counts too.
    for (const platform::AnalyticsCall& call : platform::AnalyticsRecorder::callsOf("TDCCItem::onPurchase"))
        items.push_back(call.args[0]);
    EXPECT_EQ(items, (std::vector<std::string>{"升星消耗符石", "升星消耗黄金（折算成符石）",
                                               "升星消耗水晶（折算成符石）", "升星消耗魔晶（折算成符石）"}));
    const auto events = platform::AnalyticsRecorder::callsOf("TDCCTalkingDataGA::onEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args[0], "英雄魂石");
    EXPECT_EQ(events[0].params.at("升星次数"), "1");
    ASSERT_TRUE(waitCmd(1502));
    EXPECT_EQ(server->received(1502)[0]["message"]["hid"].asInt64(), hero->id);
    UserManager::getInstance()->setOuterNet(false);
}

// A raised skill: the row's armature plays, the level goes up, the known prices are taken
// locally, and the row shows the next level's price with no request for it.
TEST_F(SkillUiShowTest, ARaisedSkillPlaysItsRowTakesItsPricesAndShowsTheNextOnes) {
    takeHeroes();
    // At level 1 the first skill already sits at its limit; hero level 3 gives it room to rise.
    worldHero(R"({"level": 3})");
    FinancesManager* f = FinancesManager::getInstance();
    // The skill may be paid in different resources, so gold, crystal and magic crystal are all
    // filled, with the skill points beside them.
    for (auto [name, kind] : {std::pair{"gold", eFinancesGold},
                              {"crystal", eFinancesCrystal},
                              {"magic", eFinancesMagicCrystal},
                              {"skill_point", eFinancesSkillPoint}}) {
        server->call("world_resource", {{"name", "mayor"}, {"kind", name}, {"amount", 50000}});
        f->setResouceNum(kind, world(kind));
    }
    takeHeroes();
    HeroInfo* hero = firstHero();
    HeroInfoDialog* d = openInfo(hero);
    ASSERT_NE(d, nullptr);
    SkillBaseInfo* skill = hero->skills[0];
    ASSERT_LT(skill->level, skill->limit);
    // Copied before the tap because the skill object is updated in place, and the old price and
    // points are needed for the sums below.
    const int level = skill->level, price = skill->resource, points = skill->skillpoint;
    // Turns the skill's own resource type into the finance kind used to look up the amount.
    const int kind = HerosManager::getResType(skill->restype);
    const int had = f->getResouceNum(kind), hadPoints = f->getResouceNum(eFinancesSkillPoint);
    SkillUiShow* row = d->getSkillRows()[0];
    EXPECT_FALSE(row->levelUpAni->isVisible());
    server->clearRecords();
    tap(row->upgradeButton);
    ASSERT_TRUE(dialogtest::stepUntilAnswered(*driver, [&] { return skill->level == level + 1; }));
    EXPECT_TRUE(row->levelUpAni->isVisible());
    EXPECT_EQ(f->getResouceNum(kind), had - price);
    EXPECT_EQ(f->getResouceNum(eFinancesSkillPoint), hadPoints - points);
    // The client subtracts the price by itself, so its amount is compared with the server's to
    // show that both took the same.
    EXPECT_EQ(f->getResouceNum(kind), world(kind)) << "the server took the same";
    // If the two prices were equal, the label check below could not tell an updated row from an
    // old one.
    EXPECT_NE(skill->resource, price) << "the next level's price";
    EXPECT_EQ(row->priceLabel->getString(), fmt::format("{}", skill->resource));
    EXPECT_EQ(row->pointLabel->getString(), fmt::format("{}", skill->skillpoint));
    settle();
    EXPECT_TRUE(server->received(1502).empty());
}

}  // namespace
