// The home dialogs that buy and grant: the offer of missing resources over the building dialog,
// the reward list, the worker queue, the rune shop's grid and the army donation picker.

#include "../home/HomeCityFixture.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "ServerWait.h"
#include "Views/Dialogs/BuildingQueueDialog.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomeBuildingInfoDialog_new.h"
#include "Views/Dialogs/HomePayStoreDialog.h"
#include "Views/Dialogs/NewBuildOrSoldierLayer.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/Dialogs/ResourcesBuyDialog.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/UnModalDialog.h"
#include "engine/LabelTTF.h"
#include "engine/NotificationCenter.h"

using namespace homecity;

namespace {

// The building dialog, counting the refreshes the purchase offer asks of it.
class CountingInfoDialog : public HomeBuildingInfoDialog_new {
  public:
    // The count is static because the scene creates the dialog through a registered factory; SetUp
    // sets it back to zero, so one test's refreshes do not leak into the next.
    static inline int freshCount = 0;
    // Two-step creation: a dialog whose init fails is deleted here and null is returned, so the
    // factory never hands out a half-built one.
    static CountingInfoDialog* create() {
        auto* d = new CountingInfoDialog();
        if (!d->init()) {
            delete d;
            return nullptr;
        }
        // From here the autorelease pool holds the creating reference; whoever shows the dialog
        // has to retain it.
        d->autorelease();
        return d;
    }
    // Counts first and then forwards to the base, so the dialog still refreshes as it would in the
    // game.
    void freshData() override {
        ++freshCount;
        HomeBuildingInfoDialog_new::freshData();
    }
};

class PurchaseDialogsTest : public HomeCityTest {
  protected:
    // The dialogs are registered before any test body runs, which lets a test register its own
    // factory over one of them afterwards. The sheet has to add at least one frame, otherwise the
    // assertion ends the set-up before dialogs are built without their pictures.
    void SetUp() override {
        HomeCityTest::SetUp();
        registerHomeDialogs();
        CountingInfoDialog::freshCount = 0;
        ASSERT_GT(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                      "pics/pvr_android/newHomeDialogs.plist"),
                  0);
    }
    // Brings the player into a loaded city. Tests call it before they show a dialog, since the
    // scene has to finish switching first.
    void city() {
        connect();
        buildMap();
        driver->stepUntil([&] { return !scene->isSwitching(); }, 120);
    }
    // Frames as the home scene runs them, which also hands the offer push to the offer dialog.
    void homeFrames(int n) {
        // The socket's offer handler runs before each frame, so an offer that has arrived is
        // already in place when that frame is stepped. A missing socket is skipped and the frame
        // still runs.
        for (int i = 0; i < n; ++i) {
            if (ZQSocket* s = ZQSocketManager::getInstance()->getSocket()) s->resourcesBuyInfoProc();
            frames(1);
        }
    }
    // Waits with homeFrames as the step. Waiting with plain frames would leave out the socket's
    // offer handler, so the offer would not reach its dialog.
    bool homeFramesUntil(const std::function<bool()>& done) {
        return dialogtest::stepUntilAnswered(done, [&] { homeFrames(1); });
    }
    // Scripts the whole reply to one request of this command, so it has to be called before the
    // action that sends the request. The assertion sits in a void helper: a failure leaves the
    // helper and marks the test failed, but the test's body runs on.
    void answer(int cmd, const Json::Value& message) {
        ASSERT_TRUE(
            server
                ->call("reply_mode", {{"cmd", cmd}, {"mode", "message"}, {"message", message}, {"times", 1}})
                .isObject());
    }
    // Like answer, but the scripted reply carries only a result code; it too serves a single
    // request.
    void refuse(int cmd, int result) {
        server->call("reply_mode", {{"cmd", cmd}, {"mode", "result"}, {"result", result}, {"times", 1}});
    }
    // Collects the text of the notice labels now in the scene. The predicate lets through nothing
    // but NoticeLabel nodes, which is what makes the static_cast below valid.
    std::vector<std::string> notices() const {
        std::vector<std::string> out;
        for (engine::Node* n : driver->findAll([](engine::Node* n) { return dynamic_cast<NoticeLabel*>(n); }))
            out.push_back(static_cast<NoticeLabel*>(n)->getString());
        return out;
    }
};

// Follows one purchase through its stages: the refusal of 1006 opens an offer without amounts,
// push 1107 fills it, the OK button sends those amounts as 1108, and the reply sets the balances
// and refreshes the building dialog once.
TEST_F(PurchaseDialogsTest, LackOfCrystalOffersTheMissingGoodsAndTheBuyRefreshesTheBuildingDialog) {
    // Has to come before showDialog, which builds the dialog through the registered factory; the
    // cast to CountingInfoDialog below fails otherwise.
    Scene::registerDialog(kHomeBuildingInfoDialog, []() -> Dialog* { return CountingInfoDialog::create(); });
    city();
    load({item(1, eBuildingMainCamp, 3, 0), item(2, eBuildingHouses, 1, 0)});
    BuildingsManager::getInstance()->setCurBuilding(building(2));
    scene->showDialog(kHomeBuildingInfoDialog);
    frames(1);
    auto* info = dynamic_cast<CountingInfoDialog*>(scene->getCurDialog());
    ASSERT_NE(info, nullptr);
    building(2)->getDetail()->nextRune = 0;
    building(2)->getDetail()->nextOpenLevel = 1;
    // The client sees the crystal short and asks anyway: the server's refusal brings the offer.
    building(2)->getDetail()->nextCrystal = 300;

    // Scripted before the buttons are pressed, because the refusal must already be waiting when
    // the request arrives.
    refuse(1006, -8);
    info->onUpdateItem(nullptr);
    info->onCreateItem(nullptr);
    // Looks the offer up afresh on each call: it does not exist yet at this point, and a stored
    // pointer could outlive the dialog.
    auto offer = [&] { return driver->findType<ResourcesBuyDialog>(); };
    ASSERT_TRUE(homeFramesUntil([&] { return offer() != nullptr; }));
    EXPECT_EQ(offer()->getPreRefDialogName(), kHomeBuildingInfoDialog);
    EXPECT_EQ(offer()->getResourcesBuyType(), eResourcesBuyUnfilled);
    // The refusal alone says nothing about amounts, so the offer is up but still has no entries.
    EXPECT_TRUE(offer()->getEntryXs().empty());

    // Only the missing goods become entries: gold and crystal are above zero, magicCrystal and
    // skillPoint are zero. The 7 runes add no entry either, so two are expected.
    Json::Value push = json(R"({"cmd": 1107, "gold": 300, "crystal": 200, "magicCrystal": 0,
                                "skillPoint": 0, "rune": 7})");
    ASSERT_EQ(server->call("push", {{"message", push}})["sent"].asInt(), 1);
    ASSERT_TRUE(homeFramesUntil([&] { return offer() && offer()->getEntryXs().size() == 2; }));
    const float W = offer()->getBg()->getContentSize().width;
    // The row of two is centred on the background, with the half width cut to a whole number
    // before 25 is added. For a width of 601, (601 - 160) * 0.5 is 220.5, cut to 220, so the
    // entries stand at 245 and 355. Without the casts an odd width would be half a point off.
    const float first = static_cast<float>(static_cast<int>((W - 160) * 0.5f) + 25);
    EXPECT_FLOAT_EQ(offer()->getEntryXs()[0], first);
    EXPECT_FLOAT_EQ(offer()->getEntryXs()[1], first + 110);
    EXPECT_EQ(offer()->getAmount(0), 300);
    EXPECT_EQ(offer()->getAmount(1), 200);

    // The reply holds new balances, not amounts to add: 300 gold are asked for, yet the player
    // ends with exactly the 400 given here, and magicCrystal ends at 100 although none was asked
    // for.
    answer(1108, json(R"({"cmd": 1108, "result": 0, "gold": 400, "crystal": 300, "magicCrystal": 100,
                          "skillPoint": 4, "rune": 93})"));
    offer()->onOKButton(nullptr);
    ASSERT_TRUE(
        homeFramesUntil([&] { return FinancesManager::getInstance()->getResouceNum(eFinancesRune) == 93; }));
    // Read only after the reply has taken effect, so the request is known to be recorded and
    // back() has an element to return.
    const Json::Value asked = server->received(1108).back()["message"];
    EXPECT_EQ(asked["gold"].asInt(), 300);
    EXPECT_EQ(asked["crystal"].asInt(), 200);
    EXPECT_EQ(asked["magicCrystal"].asInt(), 0);
    FinancesManager* f = FinancesManager::getInstance();
    EXPECT_EQ(f->getResouceNum(eFinancesGold), 400);
    EXPECT_EQ(f->getResouceNum(eFinancesCrystal), 300);
    EXPECT_EQ(f->getResouceNum(eFinancesMagicCrystal), 100);
    EXPECT_EQ(f->getResouceNum(eFinancesSkillPoint), 4);
    EXPECT_EQ(CountingInfoDialog::freshCount, 1);
    // Thirty more frames give a second, late refresh the chance to show up; the count has to stay
    // at one.
    homeFrames(30);
    EXPECT_EQ(CountingInfoDialog::freshCount, 1);
    EXPECT_EQ(scene->getCurDialog(), info);
}

// Each round shows a fresh dialog with one more entry than the last, gives it two lists in a row
// and presses its button twice. Only the second list may count, and only once.
TEST_F(PurchaseDialogsTest, RewardsOfOneToFiveEntriesReplaceTheListShownAndAreAppliedOnce) {
    city();
    const std::vector<int> kinds = {eFinancesGold, eFinancesCrystal, eFinancesMagicCrystal, eFinancesRune,
                                    eFinancesSkillPoint};
    for (std::size_t n = 1; n <= kinds.size(); ++n) {
        SCOPED_TRACE(testing::Message() << n << " entries");
        FinancesManager* f = FinancesManager::getInstance();
        std::vector<int> before;
        // Balances grow from round to round, so each round measures against its own starting
        // values.
        for (int k : kinds) before.push_back(f->getResouceNum(k));
        scene->showUnModalDialog(kResourceDialogName);
        auto* d = dynamic_cast<ResourceDialog*>(scene->getUnModalDialogByName(kResourceDialogName));
        ASSERT_NE(d, nullptr);
        // The list's entries are allocated here but belong to the dialog once setResource has
        // them, so the test must not delete them.
        std::vector<ResourceDetails*> rewards;
        for (std::size_t i = 0; i < n; ++i) {
            auto* r = new ResourceDetails();
            r->type = kinds[i];
            r->count = 10 * static_cast<int>(i + 1);
            rewards.push_back(r);
        }
        // A list given again before the button replaces the one shown (the dialog frees it).
        auto* earlier = new ResourceDetails();
        earlier->type = eFinancesGold;
        earlier->count = 1000;
        d->setResource({earlier});
        // After this call the earlier entry is gone and its pointer must not be used. Had its 1000
        // gold survived, the gold check below would be off by that much.
        d->setResource(rewards);
        EXPECT_EQ(d->getResources(), rewards);
        EXPECT_EQ(d->getPanel()->getChildren().size(), n);
        d->onButton_getResource(nullptr);
        // Pressed again before a frame has run, while the dialog is still there; the second press
        // must add nothing.
        d->onButton_getResource(nullptr);
        // All five kinds are checked, including those without an entry. With two entries gold
        // rises by 10 and crystal by 20, while the other three stay as they were.
        for (std::size_t i = 0; i < kinds.size(); ++i)
            EXPECT_EQ(f->getResouceNum(kinds[i]), before[i] + (i < n ? 10 * static_cast<int>(i + 1) : 0))
                << "kind " << kinds[i];
        // Leaves the dialog time to go away, so the next round starts without one.
        frames(60);
        EXPECT_EQ(driver->findType<ResourceDialog>(), nullptr);
    }
}

// Sends the same request twice from one open dialog: first refused, which shows a notice and keeps
// the dialog, then granted, which raises the worker limit and closes it.
TEST_F(PurchaseDialogsTest, BuyingAWorkerAndTheMostWorkersNotice) {
    city();
    FinancesManager* f = FinancesManager::getInstance();
    f->setNextWorkerCost(200);
    scene->showDialog(kBuildingQueueDialogName);
    frames(1);
    auto* d = dynamic_cast<BuildingQueueDialog*>(scene->getCurDialog());
    ASSERT_NE(d, nullptr);

    refuse(1009, -90);
    d->onBuyButton(nullptr);
    ASSERT_TRUE(dialogtest::stepUntilAnswered(*driver, [&] { return !notices().empty(); }));
    EXPECT_EQ(notices().back(), dialogkit::text(1143));
    // No observer of the notice may remain once the reply is handled, or a later notice could be
    // answered by a leftover one. The granted purchase is held to the same rule below.
    EXPECT_EQ(engine::NotificationCenter::getInstance()->observerCount(kMaxWorkersNotice), 0);
    EXPECT_EQ(scene->getCurDialog(), d);
    // The refusal leaves the limit at 5, which is the base for the 6 expected after the granted
    // purchase.
    EXPECT_EQ(f->getResouceMax(eFinancesWorker), 5);

    // The rune balance and the next cost are taken from the reply as they stand, whereas the limit
    // is not in it: the client raises that by one itself.
    answer(1009, json(R"({"cmd": 1009, "result": 0, "rune": 40, "nextWorkerCost": 300})"));
    d->onBuyButton(nullptr);
    ASSERT_TRUE(
        dialogtest::stepUntilAnswered(*driver, [&] { return f->getResouceNum(eFinancesRune) == 40; }));
    EXPECT_EQ(f->getResouceMax(eFinancesWorker), 6);
    EXPECT_EQ(f->getResouceNum(eFinancesWorker), 3);
    EXPECT_EQ(f->getNextWorkerCost(), 300);
    EXPECT_EQ(engine::NotificationCenter::getInstance()->observerCount(kMaxWorkersNotice), 0);
    // A granted purchase closes the dialog, but not at once, hence the frames before the check.
    frames(60);
    EXPECT_EQ(scene->getCurDialog(), nullptr);
}

// Checks the layout of the grid first and then the touches on it: a cancelled press and a drag
// must send nothing, and a tap sends one purchase.
TEST_F(PurchaseDialogsTest, SevenGoodsGiveThreeRowsAndOnlyACompletedTapBuys) {
    city();
    Json::Value goods(Json::objectValue);
    goods["items"] = Json::Value(Json::arrayValue);
    // Item ids run from 1 to 7, so the item at index k should carry the tag k + 1.
    for (int i = 1; i <= 7; ++i) {
        Json::Value g(Json::objectValue);
        g["itemid"] = i;
        g["rune"] = 60 * i;
        g["cost"] = 6.0 * i;
        goods["items"].append(g);
    }
    // The goods have to be set before initPayStoreUi, which builds the grid's items from them.
    UserManager::getInstance()->setPayStoreInfo(goods);
    auto* shop = dynamic_cast<HomePayStoreDialog*>(scene->getDialogByName(kHomePayStoreDialogName));
    ASSERT_NE(shop, nullptr);
    shop->initPayStoreUi();
    scene->showDialog(kHomePayStoreDialogName);
    frames(30);
    ASSERT_EQ(scene->getCurDialog(), shop);
    ASSERT_EQ(shop->getItems().size(), 7u);
    // Lower left corners in reading order, three to a row, 272 apart across and 295 down. The y
    // axis points up, so the first row lies at 2 * 295 = 590 and the seventh item, alone in the
    // third row, at 0.
    const std::vector<engine::Vec2> corners = {{0, 590},   {272, 590}, {544, 590}, {0, 295},
                                               {272, 295}, {544, 295}, {0, 0}};
    for (std::size_t k = 0; k < 7; ++k) {
        ScrollViewItem* item = shop->getItems()[k];
        const engine::Size s = item->getContentSize();
        const engine::Vec2 a = item->getAnchorPoint();
        // Takes the anchor out of the position to get the corner. An item 235 high with its anchor
        // at half height and its position at 707.5 has its bottom at 590.
        EXPECT_FLOAT_EQ(item->getPositionX() - s.width * a.x, corners[k].x) << k;
        EXPECT_FLOAT_EQ(item->getPositionY() - s.height * a.y, corners[k].y) << k;
        EXPECT_EQ(item->getTag(), static_cast<int>(k) + 1);
    }
    // Two row steps plus the height of one item, 825 in all; no gap is added beyond the last row.
    EXPECT_FLOAT_EQ(shop->getScrollView()->getContentSize().height, 2 * 295 + 235);

    // The grid lies on the shop's background: a release outside the background would close it.
    const engine::Rect bg = shop->getBg()->boundingBox();
    const engine::Vec2 gridOrigin = shop->getScrollView()->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Size grid = shop->getScrollView()->getViewSize();
    // Both are upright rectangles, so two opposite corners inside prove that the whole grid is
    // inside.
    EXPECT_TRUE(bg.containsPoint(gridOrigin) &&
                bg.containsPoint(gridOrigin + engine::Vec2(grid.width, grid.height)))
        << "background " << bg.size.width << " x " << bg.size.height;
    // A goods item in view: the scroll view shows the top of its content.
    ScrollViewItem* item = nullptr;
    for (ScrollViewItem* candidate : shop->getItems()) {
        const engine::Vec2 at = candidate->convertToWorldSpace(
            engine::Vec2(candidate->getContentSize().width / 2, candidate->getContentSize().height / 2));
        const engine::Vec2 v = shop->getScrollView()->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Size vs = shop->getScrollView()->getViewSize();
        // The centre must lie in the view, and at least 20 from its upper and lower edge, so the
        // press does not land on the border.
        if (at.x > v.x && at.x < v.x + vs.width && at.y > v.y + 20 && at.y < v.y + vs.height - 20) {
            item = candidate;
            break;
        }
    }
    ASSERT_NE(item, nullptr);
    const engine::Vec2 centre = item->convertToWorldSpace(
        engine::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
    const int tag = item->getTag();
    // Counting of 1500 starts here, so the one purchase expected at the end belongs to the touches
    // below.
    server->clearRecords();

    driver->press(centre);
    ASSERT_EQ(scene->getCurDialog(), shop);
    // A cancelled touch is neither a tap on the item nor a release outside the background, so the
    // shop stays open and nothing is bought.
    driver->cancel();
    frames(1);
    ASSERT_EQ(scene->getCurDialog(), shop);
    driver->press(centre);
    // Two moves of 60 turn the press into a drag of the list, and its release must not count as a
    // tap.
    driver->move(centre + engine::Vec2(0, 60));
    driver->move(centre + engine::Vec2(0, 120));
    driver->release(centre + engine::Vec2(0, 120));
    // The list needs time to come to rest: the tap below uses the same point and expects the same
    // item under it.
    frames(30);
    ASSERT_EQ(scene->getCurDialog(), shop);
    // One check covers both the cancelled press and the drag.
    EXPECT_EQ(server->received(1500).size(), 0u);
    driver->tap(centre);
    ASSERT_TRUE(server->waitReceived(1500, 1));
    frames(5);
    EXPECT_EQ(scene->getCurDialog(), shop) << "a purchase keeps the shop open";
    const std::vector<Json::Value> buys = server->received(1500);
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0]["message"]["goodsID"].asInt(), tag);
}

// Walks through both of the picker's choices, the kind of resource and the amount, and checks that
// the colour compares the chosen amount with the player's balance.
TEST_F(PurchaseDialogsTest, ThePickerWrapsAroundAndShowsAnAmountBeyondThePlayerInRed) {
    city();
    NewBuildOrSoldierLayer* picker = NewBuildOrSoldierLayer::create();
    ASSERT_NE(picker, nullptr);
    scene->addChild(picker);
    FinancesManager* f = FinancesManager::getInstance();
    // Half of the first amount, so the label has to start out red.
    f->setResouceNum(eFinancesGold, 500);
    picker->ShowDonateArmyInfo();
    const auto& amounts = ArmyManager::getInstance()->getDonateNums();
    ASSERT_EQ(amounts[0], 1000);
    EXPECT_EQ(picker->getResourceKind(), eFinancesGold);
    EXPECT_EQ(picker->getAmountLabel()->getString(), "1000");
    EXPECT_EQ(picker->getAmountLabel()->getColor(), engine::Color3B(255, 0, 0));

    f->setResouceNum(eFinancesGold, 1000);
    // Nothing is called on the picker: one frame is enough for the colour to follow the balance.
    // Having exactly the amount counts as enough, so 1000 against 1000 is white.
    frames(1);
    EXPECT_EQ(picker->getAmountLabel()->getColor(), engine::Color3B::WHITE);

    // One step left of option 0 wraps to option 5, the last one, and the step right further down
    // wraps back to 0.
    picker->menuCallback_Left_Res(nullptr);
    EXPECT_EQ(picker->getAmountOption(), 5);
    EXPECT_EQ(picker->getAmountLabel()->getString(), fmt::format("{}", amounts[5]));
    // The contribution is read at the same index as the amount, so both labels have to move
    // together.
    EXPECT_EQ(picker->getContributionLabel()->getString(),
              gNumToStr(ArmyManager::getInstance()->getDonateContributions()[5]));
    EXPECT_EQ(picker->getAmountLabel()->getColor(), engine::Color3B(255, 0, 0));
    picker->menuCallback_right_Res(nullptr);
    EXPECT_EQ(picker->getAmountOption(), 0);

    // There are two kinds, gold and crystal, so either direction leads to the other one and two
    // steps lead back.
    picker->menuCallback_Left(nullptr);
    EXPECT_EQ(picker->getResourceKind(), eFinancesCrystal);
    picker->menuCallback_Left(nullptr);
    EXPECT_EQ(picker->getResourceKind(), eFinancesGold);
    picker->menuCallback_right(nullptr);
    EXPECT_EQ(picker->getResourceKind(), eFinancesCrystal);
    // 100 crystal against 1000.
    EXPECT_EQ(picker->getAmountLabel()->getColor(), engine::Color3B(255, 0, 0));
    picker->menuCallback_right(nullptr);
    EXPECT_EQ(picker->getResourceKind(), eFinancesGold);

    // Opening again starts at gold and the first amount.
    picker->menuCallback_right_Res(nullptr);
    // The picker now stands on crystal and the second amount, so both resets are visible when it
    // opens again.
    picker->menuCallback_right(nullptr);
    picker->ShowDonateArmyInfo();
    EXPECT_EQ(picker->getResourceKind(), eFinancesGold);
    EXPECT_EQ(picker->getAmountOption(), 0);
}

}  // namespace
