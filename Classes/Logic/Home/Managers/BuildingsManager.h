#pragma once
// The player's home buildings: created by kind from the building list cached at login, placed on
// the home tiled map, driven every frame, told the taps on the map, collected from by the shake
// gesture, and looked up by id and kind for the home screen, the dialogs and the tutorial script.
// Main thread only.
//
// The requests the city sends and the replies it applies go through one handler the manager owns
// (HomeCityRequests), so a reply that arrives after the manager was released finds nobody. The
// home screen's pieces that land later (HUD, scene replies the city does not apply) come in
// through HomeHooks.

#include <json/value.h>

#include <functional>
#include <map>
#include <vector>

#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Utils/Singleton.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"

class Building;
class HomeCityRequests;
namespace engine {
class Node;
class ScrollView;
class Sprite;
}  // namespace engine

struct sMainBuildingInfo {
    int mainLevel = 0;
    int mainHP = -1;
    int mainDF = -1;
    int wallHP = -1;
    int wallDF = -1;
    int resHP = -1;
    int resDF = -1;
    int heroUpLevelCost = 0;
    int heroGainExp = 0;
    int maxPower = -1;
};

class BuildingsManager : public Singleton<BuildingsManager> {
  public:
    static constexpr int kTipTextId = 62;

    BuildingsManager();
    virtual ~BuildingsManager();
    BuildingsManager(const BuildingsManager&) = delete;
    BuildingsManager& operator=(const BuildingsManager&) = delete;

    // Creation and placement. Null for a kind without a table row, a duplicate id or a failed
    // armature; nothing is added to the map then.
    Building* createBuilding(long long id, BuildingType kind, int level);
    // The cached 1003 reply. A building beyond its camp's position list is not created.
    void createBuildingList(const Json::Value& reply);
    // Adds every building to the node, orders it by its row and asks for its detail.
    void addBuildingsToMap(engine::Node* mapNode);

    void update(float dt);

    // Touches, in map-content coordinates (touch location minus the map's content offset).
    bool touchesBegan(const engine::Vec2& point);
    bool touchesMoved(const engine::Vec2& point);
    bool touchesEnded(const engine::Vec2& point);
    bool isCurBuildingTouchedOn(const engine::Vec2& point);
    Building* getTouchBeganBuilding() const;
    Building* getCurBuilding() const;
    void setCurBuilding(Building* building);
    void cleanCurBuilding();

    // Collection.
    void SendInfoForShakeCollectAllRes();
    void dealCollectedValue(Building* building, int amount);
    // The player's amount of a producer's resource has reached its maximum.
    static bool isProducerStoreFull(const Building* building);

    // Lookups.
    Building* getBuildingByBuildId(long long id) const;
    Building* getBuildingByBuildType(int kind) const;
    int getBuildingsNumByBuildType(int kind) const;
    std::vector<Building*> getAllBuildingByBuildType(int kind);
    int getBuildingsIDByBuildType(int kind, std::vector<long long>& ids) const;
    int getMaxLevel(int kind) const;
    // Null-safe forms for a missing kind: the outputs are zeroed and false is returned.
    bool getBuildingPos(int kind, int& x, int& y, int& width, int& height) const;
    bool getBuildingRect(int kind, engine::Rect& rect) const;
    bool IsHasBuildStorageAtNeedLev() const;
    std::vector<sMainBuildingInfo*> getMainBuildingInfoList() const { return mainInfos; }
    void setMainBuildingInfo(const Json::Value& value, int index);
    void updateBuildingsUnlockStatus();
    // The main camp's level; 0 when there is none.
    int getMainCampLevel() const;
    // The buildings still alive, in ascending id order.
    std::vector<Building*> getBuildingList() const;
    engine::Sprite* getBaseRectSprite(long long id) const;

    // The requests of the home city and their replies.
    HomeCityRequests* requests() const { return requests_.get(); }

    // The map scroller while the home map exists; buildings measure their footprint in it.
    void setMapView(engine::ScrollView* view);
    engine::ScrollView* getMapView() const;

    // What the home screen offers while it exists. Unwired parts log once when used.
    struct HomeHooks {
        std::function<void(bool)> magicResShow;
        std::function<void(int)> setNemSoliderInfoOrBuilding;
        // The HUD node the unlock tip goes to; without one it goes to the running scene.
        std::function<engine::Node*()> hudNode;
        // Replies the city asks for but the home scene applies (line-up 2002, cool-down 1096).
        std::function<void(int cmd, const Json::Value& reply)> sceneReply;
    };
    static void setHomeHooks(HomeHooks hooks);
    static const HomeHooks& homeHooks();
    static bool hasHud();
    static void hudMagicResShow(bool show);
    static void hudSetNemSoliderInfoOrBuilding(int value);

  private:
    Building* firstHit(const engine::Vec2& point) const;
    void showUnlockTip(Building* building);

    // Observed: the buildings belong to the map node, and one removed by any path is gone here.
    engine::WeakRef<Building> selected;
    std::map<long long, engine::WeakRef<Building>> buildings;
    std::map<long long, engine::WeakRef<engine::Sprite>> baseRects;
    engine::WeakRef<Building> touchBegan;
    std::vector<sMainBuildingInfo*> mainInfos;
    int maxLevels[eBuildingTypeTotalNum] = {};
    std::vector<Building*> scratch;

    engine::RefPtr<HomeCityRequests> requests_;
    engine::WeakRef<engine::ScrollView> mapView;
};
