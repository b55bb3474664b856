#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Views/Dialogs/BuildingQueueDialog.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HeroInfoDialog.h"
#include "Views/Dialogs/HeroListDialog.h"
#include "Views/Dialogs/HomeBattleConfigDialog.h"
#include "Views/Dialogs/HomeBuildingInfoDialog_new.h"
#include "Views/Dialogs/HomePayStoreDialog.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/Dialogs/ResourcesBuyDialog.h"
#include "Views/Dialogs/UnlockHeroDialog.h"
#include "Views/Dialogs/WorldBossScreens.h"
#include "Views/HomeScene/HomeChatLayer.h"
#include "Views/Supports/Scene.h"

void registerHomeDialogs() {
    Scene::registerDialog(kHomeBuildingInfoDialog,
                          []() -> Dialog* { return HomeBuildingInfoDialog_new::create(); });
    Scene::registerDialog(kBuildingQueueDialogName,
                          []() -> Dialog* { return BuildingQueueDialog::create(); });
    Scene::registerDialog(kHomePayStoreDialogName, []() -> Dialog* { return HomePayStoreDialog::create(); });
    Scene::registerUnModalDialog(kResourceDialogName,
                                 []() -> UnModalDialog* { return ResourceDialog::create(); });
    Scene::registerUnModalDialog(kResourcesBuyDialogName,
                                 []() -> UnModalDialog* { return ResourcesBuyDialog::create(); });
    Scene::registerDialog(kHeroListDialogName, []() -> Dialog* { return HeroListDialog::create(); });
    Scene::registerDialog(kHeroInfoDialogName, []() -> Dialog* { return HeroInfoDialog::create(); });
    Scene::registerUnModalDialog(kUnlockHeroDialogName,
                                 []() -> UnModalDialog* { return UnlockHeroDialog::create(); });
    registerHomeChatPanel();
    registerBattleFrontDialogs();
    registerWorldBossDialogs();
}
