/*
 * Fills the Scene registry with the home scene's dialogs by tying each dialog name to a small
 * factory that makes that dialog. The factories hold no state; a dialog object comes into being
 * when its factory is called, not when the lambda is written here. Dialogs derived from Dialog and
 * those derived from UnModalDialog go through separate registration calls. A few further groups
 * are added at the end by functions of their own. A dialog that is to be found by its name needs
 * its entry before the first lookup.
 */
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Views/Dialogs/ActivityAnswerDialog.h"
#include "Views/Dialogs/ActivityCodeDialog.h"
#include "Views/Dialogs/ActivityDialog.h"
#include "Views/Dialogs/ActivityFirstPayDialog.h"
#include "Views/Dialogs/ActivitySignInDialog.h"
#include "Views/Dialogs/ArmyDialog.h"
#include "Views/Dialogs/ArmySupportDialog.h"
#include "Views/Dialogs/BuildingQueueDialog.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HeroInfoDialog.h"
#include "Views/Dialogs/HeroListDialog.h"
#include "Views/Dialogs/HomeBattleConfigDialog.h"
#include "Views/Dialogs/HomeBattleReportDialog.h"
#include "Views/Dialogs/HomeBuildingInfoDialog_new.h"
#include "Views/Dialogs/HomeEquipDialog.h"
#include "Views/Dialogs/HomePayStoreDialog.h"
#include "Views/Dialogs/HomeRankingDialog.h"
#include "Views/Dialogs/HomeResurgenceDialog.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/Dialogs/ResourcesBuyDialog.h"
#include "Views/Dialogs/SoldierProductDialog.h"
#include "Views/Dialogs/SoldiersInfoDialog.h"
#include "Views/Dialogs/SoldiersInstituteDialog.h"
#include "Views/Dialogs/UnlockHeroDialog.h"
#include "Views/Dialogs/WorldBossScreens.h"
#include "Views/HomeScene/HomeChatLayer.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/Scene.h"

// Run this before a scene looks up one of these names. To add a dialog, pair its name constant
// with a lambda that calls its static create(). A create() may return null when init fails, as
// HomeEquipDialog::create() does, so a factory's result can be null too.
void registerHomeDialogs() {
    // The written return type turns the derived pointer into a Dialog pointer, which gives the
    // factories one common signature. Without it each lambda would return its own class's pointer
    // type.
    Scene::registerDialog(kHomeBuildingInfoDialog,
                          []() -> Dialog* { return HomeBuildingInfoDialog_new::create(); });
    Scene::registerDialog(kBuildingQueueDialogName,
                          []() -> Dialog* { return BuildingQueueDialog::create(); });
    Scene::registerDialog(kHomePayStoreDialogName, []() -> Dialog* { return HomePayStoreDialog::create(); });
    // An UnModalDialog needs this call and this return type. The base class of the dialog decides
    // which of the two registrations fits, so a dialog that changes its base has to change its
    // entry here as well.
    Scene::registerUnModalDialog(kResourceDialogName,
                                 []() -> UnModalDialog* { return ResourceDialog::create(); });
    Scene::registerUnModalDialog(kResourcesBuyDialogName,
                                 []() -> UnModalDialog* { return ResourcesBuyDialog::create(); });
    Scene::registerDialog(kHeroListDialogName, []() -> Dialog* { return HeroListDialog::create(); });
    Scene::registerDialog(kHeroInfoDialogName, []() -> Dialog* { return HeroInfoDialog::create(); });
    Scene::registerUnModalDialog(kUnlockHeroDialogName,
                                 []() -> UnModalDialog* { return UnlockHeroDialog::create(); });
    Scene::registerDialog(kSoldierProductDialog, []() -> Dialog* { return SoldierProductDialog::create(); });
    Scene::registerDialog(kSoldiersInstituteDialog,
                          []() -> Dialog* { return SoldiersInstituteDialog::create(); });
    Scene::registerDialog(kSoldiersInfoDialog, []() -> Dialog* { return SoldiersInfoDialog::create(); });
    Scene::registerDialog(kHomeEquipDialogName, []() -> Dialog* { return HomeEquipDialog::create(); });
    Scene::registerDialog(kHomeBattleReportDialogName,
                          []() -> Dialog* { return HomeBattleReportDialog::create(); });
    Scene::registerDialog(kHomeResurgenceDialogName,
                          []() -> Dialog* { return HomeResurgenceDialog::create(); });
    Scene::registerDialog(kHomeRankingDialogName, []() -> Dialog* { return HomeRankingDialog::create(); });
    Scene::registerDialog(kArmyDialogName, []() -> Dialog* { return ArmyDialog::create(); });
    Scene::registerDialog(kArmySupportDialogName, []() -> Dialog* { return ArmySupportDialog::create(); });
    Scene::registerDialog(kActivityDialogName, []() -> Dialog* { return ActivityDialog::create(); });
    Scene::registerDialog(kActivityAnswerDialogName,
                          []() -> Dialog* { return ActivityAnswerDialog::create(); });
    Scene::registerDialog(kActivitySignInDialogName,
                          []() -> Dialog* { return ActivitySignInDialog::create(); });
    Scene::registerDialog(kActivityCodeDialogName, []() -> Dialog* { return ActivityCodeDialog::create(); });
    Scene::registerDialog(kActivityFirstPayDialogName,
                          []() -> Dialog* { return ActivityFirstPayDialog::create(); });
    // These groups keep their lists in functions of their own, so a name from one of them is not
    // repeated above.
    registerHomeChatPanel();
    registerBattleFrontDialogs();
    registerWorldBossDialogs();
}
