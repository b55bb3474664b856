// The central reactions to a failed reply, driven by the development server's answers, each with
// and without deliverOnError.

#include "SceneFixture.h"
#include "Views/Supports/NoticeLabel.h"
#include "engine/NotificationCenter.h"

using namespace scene_test;

namespace {

// Checks what a screen does when a reply carries a failing result code. Each row of the table
// names a code and the expected outcome, and runs with both values of deliverOnError. The fixture
// logs posted notification names, the test lets one frame process the reply, and the switch
// compares the box, the offer dialog, the notices and the log with the row. A second request stays
// unanswered meanwhile, which shows whether a reaction left the waiting state alone or lifted it.
// A separate test follows a pushed purchase offer until its dialog takes it.
enum class Expect {
    Offer,
    LackRune,
    Notice,
    Notification,
    NotificationAndErrorBox,
    RestartBox,
    ErrorBox,
    Nothing
};

// Rows are filled by position, so the field order matters: a row that names a notification has to
// pass 0 for textId first. Trailing fields may be left out and keep their defaults.
struct Case {
    int result;
    Expect expect;
    int textId = 0;                 // Notice: the text shown
    const char* notification = "";  // Notification*: the name posted
    bool withModal = false;         // Offer: a modal dialog is open meanwhile
};

// GoogleTest picks this up when it prints the parameter, so a failing case shows its result code
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << "result " << c.result;
}

const Case kCases[] = {
    {-7, Expect::Offer, 0, "", true},
    {-8, Expect::Offer, 0, "", true},
    {-9, Expect::Offer, 0, "", false},
    {-93, Expect::Offer, 0, "", false},
    {-10, Expect::LackRune},
    {-12, Expect::Notice, 524},
    {-16, Expect::Nothing},
    {-24, Expect::Notification, 0, "no enough room"},
    {-44, Expect::NotificationAndErrorBox, 0, "under attack"},
    {-55, Expect::RestartBox},
    {-81, Expect::Notice, 1062},
    {-89, Expect::Notification, 0, "not enough worker"},
    {-90, Expect::Notification, 0, "max workers"},
    {-5, Expect::ErrorBox},
    {-3, Expect::ErrorBox},
};

// Has to hold every name used in kCases. A name missing here gets no observer, so a row expecting
// it would fail and a stray post of it would go unnoticed.
const char* const kNotifications[] = {"no enough room", "under attack", "not enough worker", "max workers"};

}  // namespace

class ReactionTest : public SceneTest, public ::testing::WithParamInterface<std::tuple<Case, bool>> {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        observer = engine::Node::create();
        for (const char* name : kNotifications)
            engine::NotificationCenter::getInstance()->addObserver(
                observer.get(), [this, name](engine::Ref*) { posted.push_back(name); }, name);
    }
    // The callbacks capture this fixture and are registered under the observer, so they are
    // removed before the observer is dropped and the base class tears down.
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(observer.get());
        observer.reset();
        SceneTest::TearDown();
    }
    // Looks at direct children only; a notice nested deeper would not be counted.
    std::vector<NoticeLabel*> notices(engine::Node* scene) {
        std::vector<NoticeLabel*> found;
        for (engine::Node* c : scene->getChildren())
            if (auto* n = dynamic_cast<NoticeLabel*>(c)) found.push_back(n);
        return found;
    }

    engine::RefPtr<engine::Node> observer;
    // Names in the order they were posted, repeats included, so a notification sent twice fails
    // the comparison.
    std::vector<std::string> posted;
};

TEST_P(ReactionTest, FailedReplyGetsItsCentralReaction) {
    const auto& [c, deliverOnError] = GetParam();
    TestScreen* s = launch("TestScene");
    Scene::registerDialog("HomeRankingDialog", [] { return TraceDialog::create("HomeRankingDialog"); });
    Scene::registerUnModalDialog(kResourcesBuyDialogName,
                                 [] { return TestOffer::create(kResourcesBuyDialogName); });
    if (c.withModal) s->showDialog("HomeRankingDialog");
    // Opened beforehand so that the LackRune branch has a dialog whose closing it can check.
    if (c.expect == Expect::LackRune) s->showUnModalDialog(kResourcesBuyDialogName);
    // A request still outstanding: the restart box must be answerable all the same.
    replyMode(1004, "silent");
    send(1004);

    replyMode(1003, "result", c.result);
    send(1003, deliverOnError);
    // Request 1004 is silent, so the one filled reply is that of 1003. It has arrived but is
    // handled only in the frame stepped next.
    ASSERT_TRUE(waitUntil([] { return sock()->getFilledCount() == 1; }));
    driver->step();

    // The flag decides only whether the screen also sees the failed reply; the switch below
    // expects the same reaction either way.
    EXPECT_EQ(s->replies.size(), deliverOnError ? 1u : 0u);
    if (deliverOnError && !s->replies.empty()) {
        EXPECT_EQ(s->replies[0]["result"].asInt(), c.result);
    }

    // Box state is read right after the reply's frame, because the LackRune branch lets more time
    // pass before the test ends.
    const bool boxShown = box()->isVisible();
    const std::string message = box()->getMessageLabel()->getString();
    const std::string title = box()->getTitleLabel()->getString();
    InfoBoxListener* listener = InfoBoxManager::getInstance()->getInfoBoxListener();

    switch (c.expect) {
        case Expect::Offer: {
            // The count check keeps at() from throwing when no offer was opened; the null result
            // then fails the assertion below.
            auto* offer = dynamic_cast<TestOffer*>(s->getUnModalDialogs().count(kResourcesBuyDialogName)
                                                       ? s->getUnModalDialogs().at(kResourcesBuyDialogName)
                                                       : nullptr);
            ASSERT_NE(offer, nullptr);
            EXPECT_TRUE(offer->isShown());
            // The offer remembers the modal dialog it interrupted: -7 runs with one open and
            // expects its name, -9 runs without and expects an empty name.
            EXPECT_EQ(offer->preRef, c.withModal ? "HomeRankingDialog" : "");
            EXPECT_FALSE(boxShown);
            break;
        }
        case Expect::LackRune:
            ASSERT_TRUE(boxShown);
            EXPECT_EQ(message, text(1049));
            EXPECT_EQ(title, text(1048));
            EXPECT_TRUE(box()->getCancelButton()->isVisible());
            EXPECT_EQ(listener, s);
            EXPECT_EQ(s->getAskType(), ASK_TYPE_NO_RUNE);
            // The dialogs get half a second to go away; they need not be hidden in the reply's own
            // frame.
            driver->advance(0.5);
            for (const auto& [name, dialog] : s->getUnModalDialogs()) EXPECT_FALSE(dialog->isShown()) << name;
            break;
        case Expect::Notice: {
            const std::vector<NoticeLabel*> shown = notices(s);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0]->getString(), text(c.textId));
            EXPECT_EQ(shown[0]->getZOrder(), kNoticeZOrder);
            EXPECT_FALSE(boxShown);
            break;
        }
        case Expect::Notification:
            EXPECT_EQ(posted, std::vector<std::string>{c.notification});
            EXPECT_FALSE(boxShown);
            break;
        case Expect::NotificationAndErrorBox:
        case Expect::ErrorBox:
            // Both rows share the box checks and differ in the log: -44 expects exactly "under
            // attack", -5 expects no post.
            EXPECT_EQ(posted, c.expect == Expect::ErrorBox ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.notification});
            ASSERT_TRUE(boxShown);
            EXPECT_EQ(message, errorText(c.result));
            // Without this, a code that has no text would pass the comparison above with two empty
            // strings.
            EXPECT_FALSE(message.empty());
            EXPECT_EQ(title, text(26));
            EXPECT_FALSE(box()->getCancelButton()->isVisible());
            EXPECT_EQ(listener, nullptr);
            break;
        case Expect::RestartBox:
            ASSERT_TRUE(boxShown);
            EXPECT_EQ(message, errorText(c.result));
            EXPECT_EQ(title, "");
            EXPECT_FALSE(box()->getCancelButton()->isVisible());
            EXPECT_EQ(listener, s);
            EXPECT_EQ(s->getAskType(), ASK_TYPE_ERROR_RESTART);
            // Request 1004 still counts as outstanding, yet touches are on and the loading layer
            // is hidden, so the box can be tapped.
            EXPECT_EQ(sock()->getOutstandingCount(), 1);
            EXPECT_TRUE(NetEngine::isTouchDispatchOn());
            EXPECT_FALSE(s->getLoadingLayer()->isVisible());
            break;
        case Expect::Nothing:
            EXPECT_FALSE(boxShown);
            EXPECT_TRUE(posted.empty());
            EXPECT_TRUE(notices(s).empty());
            break;
    }
    // Failing 1003 must not end the wait for 1004, so touches stay off and the loading layer stays
    // up.
    if (c.expect != Expect::RestartBox) {
        // The other request is still awaited.
        EXPECT_FALSE(NetEngine::isTouchDispatchOn());
        EXPECT_TRUE(s->getLoadingLayer()->isVisible());
    }
}

// 15 rows times two flag values give 30 tests.
INSTANTIATE_TEST_SUITE_P(Codes, ReactionTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()));

// An offer that waits for the purchase dialog is handed over once the dialog knows what it sells.
TEST_F(SceneTest, PurchaseOfferPushWaitsForItsDialog) {
    TestScreen* s = launch("TestScene");
    Scene::registerUnModalDialog(kResourcesBuyDialogName,
                                 [] { return TestOffer::create(kResourcesBuyDialogName); });
    ASSERT_EQ(server->call("push", {{"message", obj({{"cmd", 1107}, {"gold", 300}})}})["sent"].asInt(), 1);
    ASSERT_TRUE(waitUntil([] { return !sock()->getResourcesBuyPush().isNull(); }));

    // The dialog has no preceding dialog name yet, so this call hands nothing over and the push
    // stays stored.
    sock()->resourcesBuyInfoProc();
    auto* offer = dynamic_cast<TestOffer*>(s->getUnModalDialogByName(kResourcesBuyDialogName));
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->offers.empty()) << "no dialog was open when the offer came";
    EXPECT_FALSE(sock()->getResourcesBuyPush().isNull());

    // Setting the name is the only change between the two calls; the second one delivers the offer
    // once and clears the stored push.
    offer->setPreRefDialogName("HomeRankingDialog");
    sock()->resourcesBuyInfoProc();
    ASSERT_EQ(offer->offers.size(), 1u);
    EXPECT_EQ(offer->offers[0]["gold"].asInt(), 300);
    EXPECT_TRUE(sock()->getResourcesBuyPush().isNull());
}
