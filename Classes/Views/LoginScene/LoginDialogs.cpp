/*
 * Builds the login dialogs and turns their buttons into server commands. Each create method runs
 * init, which hangs the controls under one background frame; the factories given out by
 * registerLoginDialogs call those create methods. Typed text is checked before a command leaves,
 * and the reply comes back to the responseEvent of the dialog that sent it, where the command
 * number picks the branch. An accepted account login leads straight on to the request for the
 * server list. LoginServersDialog draws its rows from the list in UserManager, and a tapped row
 * becomes the current server there.
 */
#include "Views/LoginScene/LoginDialogs.h"

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/NetCommands.h"
#include "Net/ZQSocketManager.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/LoginScene/CampLayer.h"
#include "Views/LoginScene/LoginLayer.h"
#include "Views/LoginScene/LoginScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/EditBox.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

constexpr const char* kFont = "LiHei Pro.ttf";

std::string text(int id) {
    return LanguageManager::getInstance()->getStrByID(id);
}

// Gives back an empty sprite for a missing frame, after logging its name, so the init methods can
// place the result and add children to it without a null check.
Sprite* frameSprite(const char* frame) {
    Sprite* s = Sprite::createWithSpriteFrameName(frame);
    if (!s) {
        gLogf(eLogDialog, "FAILED @ [Dialog] --- {} is missing!", frame);
        s = Sprite::create();
    }
    return s;
}

// Measures a frame by building a sprite just for its size; that sprite is not added to any node. A
// missing frame yields the size of the empty sprite.
Size frameSize(const char* frame) {
    return frameSprite(frame)->getContentSize();
}

// The size comes from sizeFrame alone. The other two frames are stretchable skins, so their
// natural size need not match it.
EditBox* makeEditBox(const char* sizeFrame, const char* normal, const char* pressed) {
    EditBox* box = EditBox::create(frameSize(sizeFrame), Scale9Sprite::createWithSpriteFrameName(normal),
                                   Scale9Sprite::createWithSpriteFrameName(pressed));
    box->setInputMode(EditBoxInputMode::SINGLE_LINE);
    box->setFont(kFont, 24);
    box->setFontColor(Color3B(0, 0, 0));
    box->setPlaceholderFontColor(Color3B(0, 0, 0));
    // The x a caller sets is the left end of the box. Labels end at x 100 and boxes begin at x
    // 120, which leaves a gap of 20.
    box->setAnchorPoint(Vec2(0, 0.5f));
    box->setTouchPriority(kLoginEditBoxTouchPriority);
    return box;
}

// The anchor is the middle of the right edge, so a longer translation grows to the left and does
// not run into the edit box beside it.
LabelTTF* rightLabel(int id, const Vec2& at) {
    LabelTTF* label = LabelTTF::create(text(id), kFont, 20);
    label->setAnchorPoint(Vec2(1, 0.5f));
    label->setHorizontalAlignment(TextHAlignment::RIGHT);
    label->setPosition(at);
    return label;
}

void showNotice(int id) {
    InfoBoxManager::getInstance()->showInfoBox(text(id), "");
}

// A length outside [low, high] bytes.
bool outside(const std::string& s, int low, int high) {
    // The cast to int keeps both comparisons signed. The limits themselves pass: with 6 and 16,
    // lengths 6 and 16 are accepted, while 5 and 17 count as outside.
    return static_cast<int>(s.size()) < low || static_cast<int>(s.size()) > high;
}

ZQSocketManager* net() {
    return ZQSocketManager::getInstance();
}

// Second half of each create method: the private constructor is called there, init runs here. A
// failed init deletes the object and yields null, so callers have to expect null. On success the
// object is autoreleased, so a caller that wants to keep it must retain it or hand it to something
// that does.
template <class T>
T* finishCreate(T* d) {
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

}  // namespace

// Hands over factories rather than dialogs; a dialog is built when its lambda is called. The
// notice goes through registerUnModalDialog because it derives from UnModalDialog, not Dialog.
void registerLoginDialogs() {
    Scene::registerDialog(kLoginAccountDialogName, [] { return LoginAccountDialog::create(); });
    Scene::registerDialog(kLoginServersDialogName, [] { return LoginServersDialog::create(); });
    Scene::registerDialog(kLoginCampDialogName, [] { return LoginCampDialog::create(); });
    Scene::registerUnModalDialog(kLoginAnnouncementDialogName,
                                 [] { return LoginAnnouncementDialog::create(); });
}

// ---------------------------------------------------------------------------------------------
// Account

LoginAccountDialog* LoginAccountDialog::create() {
    return finishCreate(new LoginAccountDialog());
}

bool LoginAccountDialog::init() {
    // The base is set up first. If it fails, finishCreate deletes the dialog before any control
    // has been built.
    if (!Dialog::init(std::string(kLoginAccountDialogName))) return false;
    setTouchPriority(kLoginDialogTouchPriority);
    Sprite* frame = frameSprite("loginFrame/frame_yonghumingdiban.png");
    frame->setPosition(VisibleRect::center());
    addChild(frame, 1);
    bg = frame;
    const Size fs = frame->getContentSize();

    closeButton = Button::createButtonWithFrameName(
        "loginButton/button_normal_001.png", "loginButton/button_press_001.png", nullptr,
        static_cast<Ref*>(this), menu_fn(&Dialog::onCloseButton), Vec2(fs.width - 30, fs.height - 28), 0);
    closeButton->setName("LoginAccountClose");
    confirmButton = Button::createButtonWithFrameName(
        "loginButton/button_normal_querenanniu.png", "loginButton/button_press_querenanniu.png", nullptr,
        this, &LoginAccountDialog::onStartButton, Vec2(fs.width * 0.5f, 40), 0);
    confirmButton->setText(text(485).c_str(), 20, Color3B(255, 255, 255));
    confirmButton->setName("LoginAccountConfirm");
    menu = Menu::create(closeButton, confirmButton);
    // With the menu at the frame's origin, the button positions above are frame coordinates. For a
    // frame of 600 by 300 the close button lands at 570, 272 and the confirm button at 300, 40.
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    frame->addChild(menu, 10);

    frame->addChild(rightLabel(433, Vec2(100, 220)));
    frame->addChild(rightLabel(434, Vec2(100, 130)));
    const char* sizeFrame = "loginFrame/frame_yonghumingshurukuang.png";
    nameBox = makeEditBox(sizeFrame, "loginFrame/frame_yonghumingshurukuanganxia.png", sizeFrame);
    passwordBox = makeEditBox(sizeFrame, "loginFrame/frame_yonghumingshurukuanganxia.png", sizeFrame);
    // Both boxes share the prompt and the upper limit. The limit set here says nothing about the
    // minimum of 6, so onStartButton measures the bytes again before sending.
    for (EditBox* box : {nameBox, passwordBox}) {
        box->setPlaceHolder(" " + text(435));
        box->setMaxLength(kAccountMaxBytes);
    }
    nameBox->setPosition(Vec2(120, 220));
    passwordBox->setPosition(Vec2(120, 130));
    passwordBox->setInputFlag(EditBoxInputFlag::PASSWORD);
    nameBox->setName("AccountBox");
    passwordBox->setName("PasswordBox");
    frame->addChild(nameBox, 5);
    frame->addChild(passwordBox, 5);
    return true;
}

// Null when there is no owner or the owner is another kind of scene. The callers handle that case
// themselves: onStartButton sends nothing, responseEvent works on UserManager directly.
LoginScene* LoginAccountDialog::loginScene() const {
    return dynamic_cast<LoginScene*>(getOwner());
}

void LoginAccountDialog::setCloseButtonVisivle(bool visible) {
    if (closeButton) closeButton->setVisible(visible);
}

// Extends the base switch to the boxes and this dialog's own menu, so neither typing nor
// confirming is possible while it is off. The null checks cover a call made before init has built
// the controls.
void LoginAccountDialog::enableAllMenus(bool on) {
    Dialog::enableAllMenus(on);
    if (nameBox) nameBox->setEnabled(on);
    if (passwordBox) passwordBox->setEnabled(on);
    if (menu) menu->setEnabled(on);
}

void LoginAccountDialog::hideOver() {
    Dialog::hideOver();
}

// Checks run in a fixed order: name length, password length, then characters. The first failure
// shows its notice and ends the press, so a press brings up at most one notice. Texts are taken as
// typed, without trimming, and a missing box reads as empty, which fails the length check. After
// the checks the scene is asked to connect, and the command itself goes out from the callback.
void LoginAccountDialog::onStartButton(Ref*) {
    name = nameBox ? nameBox->getText() : "";
    password = passwordBox ? passwordBox->getText() : "";
    if (outside(name, kAccountMinBytes, kAccountMaxBytes)) {
        showNotice(525);
        return;
    }
    if (outside(password, kAccountMinBytes, kAccountMaxBytes)) {
        showNotice(1108);
        return;
    }
    // The server would get the text cut at the first character it cannot take.
    if (!gCanSendWhole(name) || !gCanSendWhole(password)) {
        showNotice(kUnsupportedCharacterTextId);
        return;
    }
    // The callback may run after this method has returned. The counted reference inside it keeps
    // the dialog alive until then, because the reply is addressed to it.
    RefPtr<LoginAccountDialog> self(this);
    // Copies of the texts are captured, not the members, so another press that changes name or
    // password cannot alter what this callback sends.
    const auto send = [self, name = name, password = password] {
        net()
            ->AddCmd(CMD_LOGIN_ACCOUNT)
            ->AddParam("channel", 0)
            ->AddParam("name", name)
            ->AddParam("pass", password);
        net()->SendCommand(self.get(), &LoginAccountDialog::responseEvent, true);
    };
    LoginScene* scene = loginScene();
    if (!scene) {
        gLogAlways("FAILED @ [Dialog] --- the account dialog is outside the login scene; nothing is sent");
        return;
    }
    // The scene decides when send runs. A false return is treated as a failed connection and
    // handed back to the scene to deal with.
    if (!scene->connectEnterThen(send)) scene->onConnectFailed();
}

// Handles both steps of the login. The account reply must carry result 0 and be accepted before
// the server list is requested; the list reply then comes back to this same method. Any other
// command number is ignored.
void LoginAccountDialog::responseEvent(int cmd, const Json::Value& value) {
    // The scene calls below may let go of this dialog, yet it is still used afterwards as the
    // receiver of the next reply. The local reference keeps it valid to the end of the method.
    RefPtr<LoginAccountDialog> keep(this);
    LoginScene* scene = loginScene();
    if (cmd == CMD_LOGIN_ACCOUNT) {
        const int result = JsonAccess::getInt(value, "result");
        if (result != 0) {
            if (scene) scene->showAccountRefused(result);
            return;
        }
        if (scene) {
            // False ends the chain here: no server list is requested for a reply the scene did not
            // accept.
            if (!scene->onAccountLoggedIn(value)) return;
        } else {
            // Without a login scene the dialog does this step itself. The reply has to pass the
            // usability check before anything is stored, and the name and password saved are those
            // in the reply, not those typed.
            if (!LoginScene::isUsableAccountReply(value)) return;
            UserManager::getInstance()->saveUsersLoginInfo(JsonAccess::getString(value, "name"),
                                                           JsonAccess::getString(value, "pass"));
        }
        // AddCmd has to come before SendCommand, which is not told the command number itself.
        net()->AddCmd(CMD_SERVER_LIST);
        net()->SendCommand(this, &LoginAccountDialog::responseEvent, false);
    } else if (cmd == CMD_SERVER_LIST) {
        if (scene) {
            scene->onServerList(value);
        } else {
            UserManager::getInstance()->setServersInfo(value);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Servers

LoginServersDialog* LoginServersDialog::create() {
    return finishCreate(new LoginServersDialog());
}

bool LoginServersDialog::init() {
    if (!Dialog::init(std::string(kLoginServersDialogName))) return false;
    Sprite* frame = frameSprite("loginFrame/frame_fuwuqitankuang.png");
    frame->setPosition(Vec2(VisibleRect::x() + VisibleRect::width() * 0.5f, 350));
    addChild(frame, 1);
    bg = frame;
    const Size fs = frame->getContentSize();

    panel = ScrollViewPanel::createScrollViewPanel();
    // The global ScrollView is meant. The engine namespace is open in this file and has a
    // ScrollView too, so the plain name would be ambiguous. The view is 135 high, which shows
    // three rows of 45 at once.
    scrollView = ::ScrollView::createScrollView(Size(fs.width, 135), Size(fs.width, 40),
                                                ScrollViewDirection::VERTICAL, this, panel);
    scrollView->setPosition(Vec2(0, 40));
    scrollView->setTouchPriority(-2);
    scrollView->setName("LoginServerList");
    frame->addChild(scrollView, 2);

    Button* close = Button::createButtonWithFrameName(
        "loginButton/button_normal_fuwuqianniu.png", "loginButton/button_press_fuwuqianniu.png", nullptr,
        static_cast<Ref*>(this), menu_fn(&Dialog::onCloseButton), Vec2(fs.width, fs.height), 0);
    close->setAnchorPoint(Vec2(1, 1));
    close->setName("LoginServersClose");
    Menu* menu = Menu::create(close);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    frame->addChild(menu, 10);
    // Comes last because it needs scrollView, panel and bg; without the first two it returns at
    // once.
    setServerList();
    return true;
}

// Rebuilds the rows from the list in UserManager and may be called as often as that list changes.
// Old rows are dropped first, so repeated calls do not pile up duplicates, and a half-finished
// press is forgotten because its tag could now stand for another server.
void LoginServersDialog::setServerList() {
    if (!scrollView || !panel) return;
    const std::vector<ServerInfo> servers = UserManager::getInstance()->getServersInfo();
    const int n = static_cast<int>(servers.size());
    // The content height follows the number of rows: 5 servers give 225, an empty list gives 0.
    scrollView->setContentSize(Size(scrollView->getViewSize().width, kServerRowHeight * n));
    panel->removeAllChildrenWithCleanup(true);
    pressedTag = 0;
    // Built on the first call and reused after that. It hangs on the background, not on the panel,
    // so clearing the rows does not remove it.
    if (!noServerLabel && bg) {
        noServerLabel = LabelTTF::create(text(kNoServerTextId), kFont, 20);
        noServerLabel->setName("LoginNoServer");
        const Size fs = bg->getContentSize();
        noServerLabel->setPosition(Vec2(fs.width * 0.5f, fs.height * 0.5f));
        bg->addChild(noServerLabel, 2);
    }
    if (noServerLabel) noServerLabel->setVisible(n == 0);
    for (int i = 0; i < n; ++i) {
        // Rows are placed from the bottom up, so the first server needs the largest y. With 3
        // servers, rows 0, 1 and 2 sit at 90, 45 and 0.
        ScrollViewItem* row = ScrollViewItem::createScrollViewItemWithFrameName_orginPosition(
            "loginFrame/frame_fuwuqixuanzekuang.png", Vec2(0, kServerRowHeight * (n - 1 - i)));
        // Tags go up in steps of two from 1000, so server 0 has 1000 and server 3 has 1006.
        // onTouchLayout reverses this formula, so the two must change together.
        row->setTag(kServerRowTagBase + 2 * i);
        row->setName("LoginServerRow");
        row->addTouchEventListener(this, &LoginServersDialog::onTouchLayout);
        const Size rs = row->getContentSize();
        Sprite* icon = frameSprite("loginBg/icon_007.png");
        icon->setPosition(Vec2(40, rs.height * 0.5f));
        row->addChild(icon);
        LabelTTF* nameLabel = LabelTTF::create(servers[i].name, kFont, 20);
        nameLabel->setColor(Color3B(255, 240, 117));
        nameLabel->setPosition(Vec2(rs.width * 0.5f, rs.height * 0.5f));
        nameLabel->setName("LoginServerRowName");
        row->addChild(nameLabel);
        LabelTTF* status = LabelTTF::create("", kFont, 20);
        status->setAnchorPoint(Vec2(1, 0.5f));
        status->setHorizontalAlignment(TextHAlignment::RIGHT);
        status->setPosition(Vec2(rs.width - 25, rs.height * 0.5f));
        status->setName("LoginServerRowStatus");
        Color3B colour;
        int textId = 0;
        // A status without a look of its own leaves the text empty; the row is still listed and
        // can still be tapped.
        if (gServerStatusLook(servers[i].status, colour, textId)) {
            status->setColor(colour);
            status->setString(text(textId));
        }
        row->addChild(status);
        panel->addItem(row);
    }
    // The first row at the top of the view.
    scrollView->setContentOffset(scrollView->minContainerOffset());
}

// A tap counts when it begins and ends without a move or cancel in between. pressedTag carries the
// row from the first event to the last, and 0 means no row is pressed, which works because row
// tags start at 1000.
void LoginServersDialog::onTouchLayout(Ref* sender, widgetTouchType type) {
    auto* item = dynamic_cast<Node*>(sender);
    switch (type) {
        case eWidgetTouchBegan:
            // An odd tag is lowered to the even one before it, so both numbers of a pair mean the
            // same row: 1002 and 1003 both become 1002, which is index 1.
            if (item) pressedTag = item->getTag() - (item->getTag() % 2 != 0 ? 1 : 0);
            return;
        case eWidgetTouchMoved:
        case eWidgetTouchCancelled:
            pressedTag = 0;
            return;
        case eWidgetTouchEnded: {
            if (pressedTag == 0) return;
            const int index = (pressedTag - kServerRowTagBase) / 2;
            // Cleared before the choice is handled, so a second end event without a new begin does
            // nothing.
            pressedTag = 0;
            // The list may have changed since the rows were drawn, so the index is confirmed by
            // UserManager. When it is refused, the dialog stays open and the label on the layer is
            // not refreshed.
            if (!UserManager::getInstance()->setCurServerByIndex(index)) {
                gLogf(eLogDialog, "FAILED @ [Dialog] --- server row {} names no server", index);
                return;
            }
            // hideDialog may release this dialog while its own touch handler is still running, so
            // a reference is held until the handler returns.
            RefPtr<LoginServersDialog> keep(this);
            Scene* owner = getOwner();
            if (auto* scene = dynamic_cast<LoginScene*>(owner))
                if (LoginLayer* layer = scene->getLoginLayer()) layer->setServerLabel();
            if (owner) owner->hideDialog();
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Notice

LoginAnnouncementDialog* LoginAnnouncementDialog::create() {
    return finishCreate(new LoginAnnouncementDialog());
}

bool LoginAnnouncementDialog::init() {
    if (!UnModalDialog::init(std::string(kLoginAnnouncementDialogName))) return false;
    const Size size(680, 450);
    sizer = Sprite::create();
    sizer->setContentSize(size);
    sizer->setPosition(VisibleRect::center());
    addChild(sizer);
    // The rectangle marks the part that stretches, 30 by 30 starting 15 in from the corner, so the
    // corners keep their shape when the frame grows to 680 by 450.
    Scale9Sprite* frame =
        Scale9Sprite::createWithSpriteFrameName("loginFrame/frame_153.png", Rect(15, 15, 30, 30));
    frame->setContentSize(size);
    frame->setPreferredSize(size);
    frame->setPosition(VisibleRect::center());
    // setAnnouncementUiInfoByString finds the frame again through this tag, so the tag has to stay
    // on the node that holds the text.
    addChild(frame, 1, kAnnouncementFrameTag);
    bg = frame;
    Button* close = Button::createButtonWithFrameName(
        "loginButton/button_normal_001.png", "loginButton/button_press_001.png", nullptr,
        static_cast<Ref*>(this), menu_fn(&UnModalDialog::onCloseButton),
        Vec2(size.width - 30, size.height - 28), 0);
    close->setName("LoginAnnouncementClose");
    Menu* menu = Menu::create(close);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    frame->addChild(menu, 10);
    LabelTTF* title = LabelTTF::create(text(1308), kFont, 25);
    title->setAnchorPoint(Vec2(0.5f, 1));
    title->setPosition(Vec2(size.width * 0.5f, size.height - 5));
    frame->addChild(title);
    return true;
}

// Replaces the shown notice. The old view is removed together with the label inside it, and both
// pointers are then set to new nodes, so a repeated call leaves neither pointing at a removed one.
// Without the tagged frame nothing changes.
void LoginAnnouncementDialog::setAnnouncementUiInfoByString(const std::string& notice) {
    Node* frame = getChildByTag(kAnnouncementFrameTag);
    if (!frame) return;
    if (textView) textView->removeFromParentAndCleanup(true);
    // A width of 640 with height 0 wraps the lines and lets the height follow the text. The width
    // is the frame's 680 less a margin of 20 on each side.
    textLabel = LabelTTF::create(notice, kFont, 20, Size(640, 0), TextHAlignment::LEFT);
    textLabel->setAnchorPoint(Vec2(0, 1));
    textLabel->setPosition(Vec2(0, 370));
    textLabel->setName("LoginAnnouncementText");
    Node* content = Node::create();
    content->addChild(textLabel);
    textView = engine::ScrollView::create(Size(640, 370), content);
    textView->setDirection(ScrollViewDirection::VERTICAL);
    // The content is at least as high as the view. A text 200 high gets content of 370, one 900
    // high gets 900 and can be scrolled.
    textView->setContentSize(Size(640, std::max(370.0f, textLabel->getContentSize().height)));
    textView->setPosition(Vec2(20, 20));
    textView->setTouchPriority(-9);
    frame->addChild(textView, 2);
    // The label hangs from its top left corner, so its y must be the final content height, known
    // only now. The offset set next then opens the notice at its first line.
    textLabel->setPosition(Vec2(0, textView->getContentSize().height));
    textView->setContentOffset(textView->minContainerOffset());
}

// ---------------------------------------------------------------------------------------------
// Nickname

LoginCampDialog* LoginCampDialog::create() {
    return finishCreate(new LoginCampDialog());
}

bool LoginCampDialog::init() {
    if (!Dialog::init(std::string(kLoginCampDialogName))) return false;
    setTouchPriority(kLoginDialogTouchPriority);
    Sprite* f = frameSprite("loginFrame/frame_yonghumingdiban.png");
    f->setPosition(VisibleRect::center());
    addChild(f, 1);
    frame = f;
    bg = f;
    const Size fs = f->getContentSize();
    f->addChild(rightLabel(436, Vec2(100, 160)));
    // Unlike the account boxes this one gets no maximum length, so the nickname limits are applied
    // in onButtonUse alone.
    nickBox = makeEditBox("loginFrame/frame_yonghumingshurukuanganxia.png",
                          "loginFrame/frame_yonghumingshurukuang.png",
                          "loginFrame/frame_yonghumingshurukuanganxia.png");
    nickBox->setPlaceholderFont(kFont, 20);
    nickBox->setPosition(Vec2(120, 160));
    nickBox->setName("NicknameBox");
    f->addChild(nickBox, 5);

    Button* random =
        Button::createButtonWithFrameName("loginBg/button_normal_061.png", "loginBg/button_press_061.png",
                                          nullptr, this, &LoginCampDialog::onButtonRand, Vec2(540, 160), 0);
    random->setAnchorPoint(Vec2(0, 0.5f));
    random->setName("NicknameRandom");
    Button* use = Button::createButtonWithFrameName(
        "loginButton/button_normal_querenanniu.png", "loginButton/button_press_querenanniu.png", nullptr,
        this, &LoginCampDialog::onButtonUse, Vec2(fs.width * 0.5f, 40), 0);
    use->setText(text(438).c_str(), 20, Color3B(255, 255, 255));
    use->setName("NicknameConfirm");
    Menu* menu = Menu::create(random, use);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    f->addChild(menu, 10);
    return true;
}

std::string LoginCampDialog::getNickText() const {
    return nickBox ? nickBox->getText() : "";
}

// Overwrites whatever is in the box, including text the player has typed, with the name held by
// UserManager.
void LoginCampDialog::updateShowNickName() {
    if (nickBox) nickBox->setText(UserManager::getInstance()->getNickName());
}

// The box is not touched here; the name appears when the reply reaches responseEvent.
void LoginCampDialog::onButtonRand(Ref*) {
    net()->AddCmd(CMD_RANDOM_NICKNAME);
    net()->SendCommand(this, &LoginCampDialog::responseEvent, false);
}

// Refuses plain spaces anywhere in the name, then checks the byte length, then the characters. A
// single three-byte character passes the minimum of 2, and twelve of them just reach the maximum
// of 36.
void LoginCampDialog::onButtonUse(Ref*) {
    const std::string nick = getNickText();
    if (nick.find(' ') != std::string::npos) {
        showNotice(750);
        return;
    }
    if (outside(nick, kNicknameMinBytes, kNicknameMaxBytes)) {
        showNotice(525);
        return;
    }
    if (!gCanSendWhole(nick)) {
        showNotice(kUnsupportedCharacterTextId);
        return;
    }
    net()->AddCmd(CMD_SUBMIT_NICKNAME)->AddParam("nickyName", nick);
    net()->SendCommand(this, &LoginCampDialog::responseEvent, false);
}

// A random name is stored in UserManager first, and the box is then filled from there, so both
// hold the same text. A submitted name counts as accepted with result 0; any other result leaves
// the dialog as it is.
void LoginCampDialog::responseEvent(int cmd, const Json::Value& value) {
    RefPtr<LoginCampDialog> keep(this);
    if (cmd == CMD_RANDOM_NICKNAME) {
        UserManager::getInstance()->setNickName(JsonAccess::getString(value, "name"));
        updateShowNickName();
        return;
    }
    if (cmd != CMD_SUBMIT_NICKNAME || JsonAccess::getInt(value, "result") != 0) return;
    // An accepted name goes one of two ways. A guide step other than 0 starts the camp layer's
    // animation, if the owner is a login scene that has one. Step 0 raises an event and leaves the
    // rest to its listeners.
    if (UserManager::getInstance()->getGuideStep() != 0) {
        if (auto* scene = dynamic_cast<LoginScene*>(getOwner()))
            if (CampLayer* camp = scene->getCampLayer()) camp->stratAnimation();
    } else {
        EventManager::getInstance()->onEvent(EVENT_TYPE_REQ_CMD_NAME);
    }
}
