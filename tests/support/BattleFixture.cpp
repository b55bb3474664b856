/*
 * Builds a small but working battle for tests: tables loaded from the game's resources, a layered
 * map, generated armature files, and units registered with the battle managers. The constructor
 * prepares engine, tables and scene in that order, then hooks a node into the scheduler so that
 * step and stepUntil run battle frames. Tests add units, skills and buildings through the helpers,
 * call startClock, and then step. The managers are singletons shared by the process, so they are
 * reset around each fixture. Rows made or copied for a test are owned by the fixture and must not
 * be used after it.
 */
#include "BattleFixture.h"

#include <json/reader.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleLoop.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Tables/TableBattleBuildProperty.h"
#include "Tables/TableBossDetail.h"
#include "Tables/TableBuffState.h"
#include "Tables/TableBuffStateDetail.h"
#include "Tables/TableConstant.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TableRegistry.h"
#include "Tables/TableSkillAttribute.h"
#include "Tables/TableSkillDetails.h"
#include "Tables/TableSoldiersDetails.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace {

constexpr const char* kUnitArmature = "FixtureUnit";
constexpr float kUnitWidth = 40, kUnitHeight = 80;
constexpr float kBuildingWidth = 200, kBuildingHeight = 200;

// The plain sample tables, parsed once per process.
const Json::Value& plainTable(const std::string& file) {
    // The cache lives as long as the process. A std::map doesn't move its elements, so references
    // handed out earlier stay valid when more files are added.
    static std::map<std::string, Json::Value> cache;
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Resources/1024_768/tables/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Json::Value rows;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream stream(text.str());
    Json::parseFromStream(builder, stream, &rows, &errors);
    return cache.emplace(file, rows).first->second;
}

// Runs the battle frame from the scene's scheduler, as the battle scene will.
class LoopNode : public engine::Node {
  public:
    // The node is autoreleased, so it must be added to a parent soon after creation, or the pool
    // frees it.
    static LoopNode* create(std::function<void(float)> fn) {
        auto* n = new LoopNode();
        n->fn_ = std::move(fn);
        n->init();
        n->autorelease();
        return n;
    }
    void update(float dt) override { fn_(dt); }

  private:
    std::function<void(float)> fn_;
};

// Writes one sprite frame entry for a plist, unrotated and without offset, on the top row of the
// texture. For example x 40, w 20, h 20 gives the rectangle {{40,0},{20,20}} and the source size
// {20,20}. The text must fit in 512 bytes, or snprintf cuts it off and the plist is broken.
std::string frame(const std::string& name, float x, float w, float h) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "<key>%s</key><dict><key>frame</key><string>{{%g,0},{%g,%g}}</string>"
                  "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                  "<key>sourceSize</key><string>{%g,%g}</string></dict>\n",
                  name.c_str(), x, w, h, w, h);
    return buf;
}

}  // namespace

// ---- HUD stand-in

FakeBattleHud::FakeBattleHud(engine::Node* parent) {
    panel = engine::Node::create();
    panel->setContentSize(engine::Size(200, 50));
    panel->setPosition(400, 768);
    minute = engine::LabelTTF::create("", "Arial", 20);
    second = engine::LabelTTF::create("", "Arial", 20);
    signal = engine::LabelTTF::create(":", "Arial", 20);
    panel->addChild(minute);
    panel->addChild(signal);
    panel->addChild(second);
    parent->addChild(panel, 100);
}

// Sets the remaining loot equal to the maximum, so the battle starts with nothing taken.
void FakeBattleHud::setLoot(int gold, int crystal, int magic) {
    goldMax = goldLeft = gold;
    crystalMax = crystalLeft = crystal;
    magicMax = magicLeft = magic;
}

// ---- fixture

BattleFixture::BattleFixture() : BattleFixture(Options{}) {}

// The order matters here: old singleton state goes first, then the driver brings up the engine,
// then search paths are added before any resource is loaded by relative name, and the tables are
// filled before code that walks their rows.
BattleFixture::BattleFixture(const Options& options) : options_(options) {
    ResetRegistry::resetAll();
    LogHelper::getInstance()->setLevel(1);
    driver_ = std::make_unique<engine::testing::Driver>();
    aniRoot_ = driver_->writablePath() + "battle_fixture/";
    // Generated armatures are written below this directory, under the same relative path as real
    // ones, so the engine finds them by name like any other resource.
    engine::FileUtils::getInstance()->addSearchPath(aniRoot_);
    engine::FileUtils::getInstance()->addSearchPath(std::string(GAME_SOURCE_DIR) + "/Resources/");
    engine::FileUtils::getInstance()->addSearchPath(std::string(GAME_SOURCE_DIR) +
                                                    "/Resources/1024_768/pics/pvr_android/");
    engine::FileUtils::getInstance()->addSearchPath(std::string(GAME_SOURCE_DIR) +
                                                    "/Resources/1024_768/particles/");
    // The rising numbers' fonts, as the client's start-up finds them.
    engine::FileUtils::getInstance()->addSearchPath(std::string(GAME_SOURCE_DIR) +
                                                    "/Resources/1024_768/fonts/");
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        "1024_768/pics/pvr_android/newBattleUI1.plist");
    loadTables();
    GlobleManager::getInstance()->setBattleType(options.battleType);
    scene_ = engine::SceneNode::create();
    driver_->run(scene_);
    buildMap();
    if (options.hud) {
        hud_ = std::make_unique<FakeBattleHud>(scene_);
        BattleHud::setCurrent(hud_.get());
    }
    // With a fixed seed, two runs of the same test draw the same random numbers.
    BattleEngine::getInstance()->setRandomSeed(options.seed);
    ensureArmature(kUnitArmature, kUnitWidth, kUnitHeight);
    // Buff looks named in the table get a 20 by 20 dummy armature, so a buff can be shown without
    // the real animation files.
    for (const auto& [kind, look] : TableBuffState::getInstance()->getRows())
        if (!look->aniResource.empty()) ensureArmature(look->aniResource, 20, 20);
    // The brawl step runs before the battle frame, so moves and hits made by it are seen by
    // BattleLoop in the same frame. The lambda holds this, so the node must not be updated after
    // the fixture is gone; the destructor drops the driver for that reason among others.
    auto* loop = LoopNode::create([this](float dt) {
        if (options_.brawl) brawl(dt);
        BattleLoop::runFrame(dt);
    });
    scene_->addChild(loop);
    loop->scheduleUpdate();
}

BattleFixture::~BattleFixture() {
    // The HUD object is a member and dies after this body, so the global pointer to it is cleared
    // before anything else is torn down.
    BattleHud::setCurrent(nullptr);
    // The skills are let go while the managers and the engine still exist.
    skills_.clear();
    // The battle managers go before the scene, as when the battle scene is left.
    ResetRegistry::resetAll();
    driver_.reset();
    // Taking down the scene can touch singletons again, so they are reset once more and the next
    // fixture starts from nothing.
    ResetRegistry::resetAll();
}

void BattleFixture::loadTables() {
    // Tables are refilled for each fixture because tests add rows to them. The parsed JSON comes
    // from the cache, so only the first fixture pays for reading the files.
    for (const TableRegistry::Entry& e : TableRegistry::entries()) {
        TableBase* table = e.table();
        table->loadFromJson(plainTable(table->GetJasonFileName()));
    }
}

void BattleFixture::buildMap() {
    map_ = engine::ParallaxNode::create();
    scene_->addChild(map_, 0);
    // ratios and z are parallel arrays indexed by layer number. Layer 0 follows the map at full
    // speed and is the one that units are placed on, while layer 3 lies in front of it and scrolls
    // twice as fast horizontally.
    const engine::Vec2 ratios[4] = {{1, 1}, {0.3f, 1}, {0.6f, 1}, {2, 1}};
    const int z[4] = {3, 0, 1, 4};
    BattleMapManager* mm = BattleMapManager::getInstance();
    mm->setBattleSceneMap(map_);
    for (int i = 0; i < 4; ++i) {
        layers_[i] = engine::Sprite::create();
        map_->addChild(layers_[i], z[i], ratios[i], engine::Vec2(0, 0));
        mm->setLayer(i, layers_[i]);
    }
    mm->setLayerWidth(eBMapLayerBattle, options_.mapWidth);
}

// Writes a three-bone armature and its sprite list to disk, once per name and fixture. A second
// call with another size changes nothing. For 40 by 80 the body sits at y 40, a 20 by 20 head at y
// 80, and the weapon at (20, 40).
void BattleFixture::ensureArmature(const std::string& name, float width, float height) {
    if (armatures_.count(name)) return;
    armatures_[name] = true;
    const std::string dir = aniRoot_ + "1024_768/ani/" + name + "/";
    std::filesystem::create_directories(dir);
    const float head = width / 2;
    char desc[4096];
    // The arguments must follow the placeholders exactly: the name appears five times, for the
    // armature, its three pictures and the animation. A name long enough to overflow the 4096
    // bytes would cut the JSON short.
    std::snprintf(desc, sizeof desc,
                  R"({"frameRate": 60, "armatures": [{"name": "%s", "bones": [
  {"name": "boneBody", "parent": "", "x": 0, "y": %g, "z": 0,
   "displays": [{"type": "sprite", "name": "%s/body.png", "width": %g, "height": %g}]},
  {"name": "boneHead", "parent": "boneBody", "x": 0, "y": %g, "z": 1,
   "displays": [{"type": "sprite", "name": "%s/head.png", "width": %g, "height": %g}]},
  {"name": "boneWeapon", "parent": "boneBody", "x": %g, "y": %g, "z": 2,
   "displays": [{"type": "sprite", "name": "%s/weapon.png", "width": 10, "height": 4}]}]}],
 "animations": [{"name": "%s", "movements": [
  {"name": "Default", "duration": 30, "loop": true}, {"name": "Normal", "duration": 30, "loop": true},
  {"name": "Destroyed", "duration": 30, "loop": false}]}]})",
                  name.c_str(), height / 2, name.c_str(), width, height, height, name.c_str(), head, head,
                  width / 2, height / 2, name.c_str(), name.c_str());
    // The temporary stream closes at the end of the statement, so the file is complete on disk at
    // once.
    std::ofstream(dir + name + ".ExportJson") << desc;
    std::ofstream plist(dir + name + "0.plist");
    // The frames lie side by side so that they don't overlap. With width 40 the body starts at 0,
    // the head at 40 and the weapon at 60.
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
             "version=\"1.0\"><dict><key>frames</key><dict>\n"
          << frame(name + "/body.png", 0, width, height) << frame(name + "/head.png", width, head, head)
          << frame(name + "/weapon.png", width + head, 10, 4)
          << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
             "<key>size</key><string>{1024,1024}</string><key>textureFileName</key><string>"
          << name << "0.png</string></dict></dict></plist>\n";
}

// Writes an armature with one bone and a single Default movement, for skill effects. It shares the
// name list with the other two armature writers, so a name that is already taken keeps its first
// length, loop flag and event.
void BattleFixture::ensureEffectArmature(const std::string& name, int frames, bool loop, int effectFrame) {
    if (armatures_.count(name)) return;
    armatures_[name] = true;
    const std::string dir = aniRoot_ + "1024_768/ani/" + name + "/";
    std::filesystem::create_directories(dir);
    // The text starts with a comma because it is appended inside the movement object, right after
    // the loop value. An effectFrame of 10 adds an event called effect on frame 10; a negative one
    // adds no event.
    const std::string events = effectFrame < 0 ? std::string()
                                               : R"(, "events": [{"frame": )" + std::to_string(effectFrame) +
                                                     R"(, "name": "effect", "bone": "boneEffect"}])";
    std::ofstream(dir + name + ".ExportJson")
        << R"({"frameRate": 60, "armatures": [{"name": ")" << name << R"(", "bones": [
  {"name": "boneEffect", "parent": "", "x": 0, "y": 0, "z": 0,
   "displays": [{"type": "sprite", "name": ")"
        << name << R"(/effect.png", "width": 20, "height": 20}]}]}],
 "animations": [{"name": ")"
        << name << R"(", "movements": [{"name": "Default", "duration": )" << frames << R"(, "loop": )"
        << (loop ? "true" : "false") << events << "}]}]}";
    std::ofstream plist(dir + name + "0.plist");
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
             "version=\"1.0\"><dict><key>frames</key><dict>\n"
          << frame(name + "/effect.png", 0, 20, 20)
          << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
             "<key>size</key><string>{64,64}</string><key>textureFileName</key><string>"
          << name << "0.png</string></dict></dict></plist>\n";
}

// Makes a skill from scratch and attaches it to the unit's side. The look callback edits the JSON
// row in the attribute table, and the detail callback edits the numbers row that the fixture owns.
// Either may be empty. Returns null for a null unit or when the manager can't build the skill.
Skill* BattleFixture::makeSkill(BattleObj* unit, int manifestation,
                                const std::function<void(Json::Value&)>& look,
                                const std::function<void(SkillDetailsInfo&)>& detail) {
    if (!unit) return nullptr;
    // A fresh id for each call keeps the rows of several skills in one test apart.
    const int id = nextSkillId_++;
    Json::Value row;
    row["ID"] = "s_" + std::to_string(id) + "_1";
    row["PreEffectType"] = -1;
    row["BulletEffectType"] = -1;
    row["BombEffectType"] = -1;
    row["BombEffectPos"] = 0;
    // The callback runs after the defaults are set, so it can replace them. It should leave ID
    // alone, because buildSkill below is given the same id and level 1.
    if (look) look(row);
    // The row has to be in the table before buildSkill, which is passed just the id and level and
    // not the row.
    TableSkillAttribute::getInstance()->AddRow(row);
    Skill* skill = BSkillsManager::getInstance()->buildSkill(
        unit, unit->getBattleGroupType(), id, 1, static_cast<SkillManifestationType>(manifestation));
    if (!skill) return nullptr;
    SkillDetailsInfo* owned = makeSkillRow([&](SkillDetailsInfo& r) {
        r.id = id;
        r.level = 1;
        r.targetGroupType = 2;
        r.targetMaxNum = 1;
        // Runs last, so a test can override the target group and count set above.
        if (detail) detail(r);
    });
    skill->setSkillDetail(owned);
    skill->setSkillDir(unit->getBattleGroupType() == eBattleGroupOur ? eSkillDirectionRight
                                                                     : eSkillDirectionLeft);
    // Units with a negative button index are registered under slot 0, since a slot can't be
    // negative.
    BSkillsManager::getInstance()->registerSkill(unit->getBattleGroupType(),
                                                 std::max(unit->getButtonIndex(), 0), skill);
    layers_[0]->addChild(skill, 2000);
    return skill;
}

// Puts a unit on the battle layer, facing the other side: ours looks right, the enemy left. The
// coordinates are relative to that layer.
void BattleFixture::place(BattleObj* unit, int side, float x, float y) {
    layers_[0]->addChild(unit, 100);
    unit->setPosition(x, y);
    unit->setDirection(side == eBattleGroupOur ? eBattleDirectionRight : eBattleDirectionLeft);
}

Hero* BattleFixture::addHero(int side, int type, int quality, int level, float x, int lane) {
    const HeroDetail* row = TableHeroDetail::getInstance()->getTableItem(type, quality, level);
    Hero* hero = Hero::create(row, kUnitArmature);
    if (!hero) return nullptr;
    // Registering and placing come before giveSkill, because giveSkill copies the unit's battle
    // group and position as they are at that moment.
    BHerosManager::getInstance()->addHero(side, hero);
    place(hero, side, x, BattleMapManager::getInstance()->getGroundYLinePosOnBattleLayer(lane).y);
    if (row) giveSkill(hero, eSkillManiGeneral, row->commonSkillId, row->commonSkillLevel);
    return hero;
}

Soldier* BattleFixture::addSoldier(int side, int type, int level, float x, int lane) {
    const SoldiersDetailsInfo* row = TableSoldiersDetails::getInstance()->TryGetTableItemByID(type, level);
    Soldier* s = Soldier::create(row, kUnitArmature);
    if (!s) return nullptr;
    BSoldiersManager::getInstance()->addSoldier(side, s);
    BattleMapManager* mm = BattleMapManager::getInstance();
    // Flying types take their height from the air line of the lane and the others from the ground
    // line.
    const float y = row->site == eUnitSiteSky ? mm->getAirYLinePosOnBattleLayer(lane).y
                                              : mm->getGroundYLinePosOnBattleLayer(lane).y;
    place(s, side, x, y);
    giveSkill(s, eSkillManiGeneral, row->skillId, row->skillLevel);
    return s;
}

// Adds an army soldier at lane 1 on the ground line, whatever the unit's site. The visible flag
// goes to the manager, and unitBrawl skips units that aren't visible.
Soldier* BattleFixture::addArmySoldier(int side, int type, int level, float x, bool visible) {
    const SoldiersDetailsInfo* row = TableSoldiersDetails::getInstance()->TryGetTableItemByID(type, level);
    Soldier* s = Soldier::create(row, kUnitArmature);
    if (!s) return nullptr;
    BArmySoldiersManager::getInstance()->addArmySoldier(side, s, visible);
    place(s, side, x, BattleMapManager::getInstance()->getGroundYLinePosOnBattleLayer(1).y);
    giveSkill(s, eSkillManiGeneral, row->skillId, row->skillLevel);
    return s;
}

SkillObj* BattleFixture::giveSkill(BattleObj* unit, int manifestation, int skillId, int level) {
    SkillDetailsInfo* row = TableSkillDetails::getInstance()->TryGetTableItemByID(skillId, level);
    // Without a table row the unit simply gets no skill. It then stands still in brawl mode,
    // because unitBrawl ignores units that have no general skill.
    if (!row) return nullptr;
    return giveSkill(unit, manifestation, *row);
}

SkillObj* BattleFixture::giveSkill(BattleObj* unit, int manifestation, const SkillDetailsInfo& row) {
    if (!unit) return nullptr;
    // The skill points to a private copy, so a caller may pass a temporary row, and later changes
    // to the table row don't reach this skill.
    SkillDetailsInfo* owned = makeSkillRow([&](SkillDetailsInfo& r) { r = row; });
    SkillObj* skill = SkillObj::create();
    skill->setMaster(unit);
    skill->setSkillID(row.id);
    skill->setSkillLev(row.level);
    skill->setSkillDetail(owned);
    skill->setBattleGroupType(unit->getBattleGroupType());
    skill->setSkillManiType(static_cast<SkillManifestationType>(manifestation));
    skill->setSkillDir(unit->getBattleGroupType() == eBattleGroupOur ? eSkillDirectionRight
                                                                     : eSkillDirectionLeft);
    skill->setPosition(unit->getPosition());
    // skills_ keeps the skill until the fixture is destroyed; the unit is merely given a pointer
    // below.
    skills_.emplace_back(skill);
    // The manifestation picks the slot on the unit. Any other value still yields a skill, but the
    // unit doesn't know of it and the caller has to use the returned pointer.
    switch (manifestation) {
        case eSkillManiGeneral:
            unit->setGenSkill(skill);
            break;
        case eSkillManiSpecial:
            unit->setSpeSkill(skill);
            break;
        case eSkillManiDerived1:
            unit->setDerSkill1(skill);
            break;
        case eSkillManiDerived2:
            unit->setDerSkill2(skill);
            break;
        default:
            break;
    }
    return skill;
}

// Each row is allocated on its own, so its address stays the same when more rows are added, and
// skills can hold on to it. The edit callback is called without a check and must not be empty.
SkillDetailsInfo* BattleFixture::makeSkillRow(const std::function<void(SkillDetailsInfo&)>& edit) {
    skillRows_.push_back(std::make_unique<SkillDetailsInfo>());
    edit(*skillRows_.back());
    return skillRows_.back().get();
}

// Copies the fields into JSON because the table takes its rows in that form. The result is the
// table's own row, looked up by type, and not the argument d.
BuffStateDetail* BattleFixture::addBuffRow(const BuffStateDetail& d) {
    Json::Value row;
    row["type"] = d.type;
    row["typeId"] = d.typeId;
    row["passSkillBuffPercent"] = d.passSkillBuffPercent;
    row["passSkillBuffValue"] = d.passSkillBuffValue;
    row["probability"] = d.probability;
    row["time"] = d.time;
    row["percent"] = d.percent;
    row["value"] = d.value;
    row["distance"] = d.distance;
    TableBuffStateDetail::getInstance()->AddRow(row);
    return TableBuffStateDetail::getInstance()->getDetailByString(d.type);
}

PassiveSkillDetailsInfo* BattleFixture::makePassiveRow(
    const std::function<void(PassiveSkillDetailsInfo&)>& edit) {
    passiveRows_.push_back(std::make_unique<PassiveSkillDetailsInfo>());
    edit(*passiveRows_.back());
    return passiveRows_.back().get();
}

// Armatures come first, since creating a building needs its animation. The level, hit points and
// defence are then set before the create calls, and the finished buildings are put on the map
// last.
void BattleFixture::addBuildings(const Buildings& b) {
    for (const auto& [kind, row] : TableBattleBuildProperty::getInstance()->getRows())
        if (!row->resAniNames.empty() && !row->resAniNames[0].empty())
            ensureArmature(row->resAniNames[0], kBuildingWidth, kBuildingHeight);
    BBuildingsManager* m = BBuildingsManager::getInstance();
    m->setBattleBuildingInfo(eBattleGroupOur, eBattleBuildingCamp, {b.campLevel, b.campHp, b.campDef});
    // Both camps share the same hit points and defence; just the level can differ.
    m->setBattleBuildingInfo(eBattleGroupEnemy, eBattleBuildingCamp, {b.enemyCampLevel, b.campHp, b.campDef});
    m->setBattleBuildingInfo(eBattleGroupEnemy, eBattleBuildingWall, {0, b.wallHp, b.wallDef});
    m->setBattleBuildingInfo(eBattleGroupEnemy, eBattleBuildingStorage, {0, b.storageHp, b.storageDef});
    m->createCamp(eBattleGroupOur);
    m->createCamp(eBattleGroupEnemy);
    if (b.storages) m->createEnemyStorage();
    if (b.wall) m->createEnemyWall();
    m->addCampsToMap();
    m->addEnemyStorageToMap();
    m->addEnemyWallToMap();
}

// Fills both sides with three heroes and six soldier types at the levels the constants table
// gives, and returns how many units were really created. Since it reads the constants at call
// time, setConstant has to be called earlier to have an effect.
int BattleFixture::addLargestLineUps(int perType) {
    constexpr int kHeroSlots = 3;
    constexpr int kSoldierSlots = 6;
    constexpr int kMaxQuality = 5;
    addBuildings();
    TableConstant* constants = TableConstant::getInstance();
    // The id is the quality plus 10, so quality 5 reads constant 15. Soldier type t reads constant
    // 95 + t in the same way.
    const int heroLevel = constants->getNumById(10 + kMaxQuality);
    const float w = options_.mapWidth;
    // The buildings are already in place here, which is why addRealLineUps doesn't create them.
    if (options_.realUnits) return addRealLineUps(perType, heroLevel);
    int n = 0;
    for (int side = 0; side < 2; ++side) {
        // On a map 3000 wide the sides start at 250 and 2550. dir points to the opponent, so
        // heroes step forward from home (250, 270, 290 or 2550, 2530, 2510) and soldiers line up
        // behind it (210, 204, 198 or 2590, 2596, 2602).
        const float home = side == eBattleGroupOur ? 250.0f : w - 450.0f;
        const float dir = side == eBattleGroupOur ? 1.0f : -1.0f;
        // Side 0 gets hero types 0 to 2 and side 1 types 3 to 5. Comparing with nullptr adds 1 for
        // a created unit and 0 for a failed one.
        for (int i = 0; i < kHeroSlots; ++i)
            n += addHero(side, side * kHeroSlots + i, kMaxQuality, heroLevel,
                         home + dir * 20.0f * static_cast<float>(i), i) != nullptr;
        for (int t = 0; t < kSoldierSlots; ++t) {
            const int level = constants->getNumById(95 + t);
            BSoldiersManager::getInstance()->addBSoldierInfo(side, {t, level, level, perType, 0});
            for (int k = 0; k < perType; ++k)
                n += addSoldier(side, t, level, home - dir * (40.0f + 6.0f * static_cast<float>(k)), k % 3) !=
                     nullptr;
        }
    }
    return n;
}

// Builds the same line-ups through the managers' own creation path. The first pass stores hero and
// soldier records for both sides, then the attributes are computed in one call, and the second
// pass creates units from those records.
int BattleFixture::addRealLineUps(int perType, int heroLevel) {
    constexpr int kHeroSlots = 3;
    constexpr int kSoldierSlots = 6;
    constexpr int kMaxQuality = 5;
    TableConstant* constants = TableConstant::getInstance();
    BHerosManager* heros = BHerosManager::getInstance();
    BSoldiersManager* soldiers = BSoldiersManager::getInstance();
    BSkillsManager* skills = BSkillsManager::getInstance();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kHeroSlots; ++i) {
            const int type = side * kHeroSlots + i;
            const HeroDetail* row =
                TableHeroDetail::getInstance()->getTableItem(type, kMaxQuality, heroLevel);
            auto record = std::make_unique<HeroInfo>();
            // Gives ids 100 to 102 on side 0 and 200 to 202 on side 1, so no two heroes share one.
            record->id = 100 * (side + 1) + i;
            record->type = type;
            record->quality = kMaxQuality;
            record->level = heroLevel;
            // The position in this list tells the skills apart: an empty first entry, then the two
            // derived skills, then the passive one. Missing rows give zeros and not a shorter
            // list, so the order holds.
            const std::pair<int, int> list[4] = {{0, 0},
                                                 {row ? row->derSkill1Id : 0, row ? row->derSkill1Level : 0},
                                                 {row ? row->derSkill2Id : 0, row ? row->derSkill2Level : 0},
                                                 {row ? row->passSkillId : 0, row ? row->passSkillLevel : 0}};
            for (auto [id, level] : list) {
                auto* s = new SkillBaseInfo;
                s->type = id;
                s->level = level;
                record->skills.push_back(s);
            }
            // The manager takes over the record, so it must not be touched after this line.
            heros->addBattleHeroInfo(side, std::move(record));
        }
        for (int t = 0; t < kSoldierSlots; ++t) {
            const int level = constants->getNumById(95 + t);
            soldiers->addBSoldierInfo(side, {t, level, level, perType, 0});
        }
    }
    // This has to wait until the records of both sides are complete and must run before units are
    // made from them below.
    heros->countAttriAndSetToBattlObj(false);
    int n = 0;
    const float w = options_.mapWidth;
    for (int side = 0; side < 2; ++side) {
        const float home = side == eBattleGroupOur ? 250.0f : w - 450.0f;
        const float dir = side == eBattleGroupOur ? 1.0f : -1.0f;
        heros->createHerosList(side);
        // A hero slot can be null when no hero was created for it.
        for (Hero* h : heros->getHeros(side)) {
            if (!h) continue;
            // The button index sets both the lane and the forward offset, so the three heroes
            // don't stand on one spot.
            place(h, side, home + dir * 20.0f * static_cast<float>(h->getButtonIndex()),
                  BattleMapManager::getInstance()->getGroundYLinePosOnBattleLayer(h->getButtonIndex()).y);
            ++n;
        }
        skills->createSkillsListForHeros(side);
        for (BSoldierInfo* info : soldiers->getBSoldierInfos(side)) {
            SoldiersInstituteInfo* look =
                TableSoldiersInstitute::getInstance()->TryGetTableItemByID(info->type);
            SoldiersDetailsInfo* row =
                TableSoldiersDetails::getInstance()->TryGetTableItemByID(info->type, info->level);
            for (int k = 0; k < info->count; ++k) {
                Soldier* s = Soldier::create(look, row, info);
                // A failure ends this soldier type only; the remaining types are still created.
                if (!s) break;
                soldiers->addSoldier(side, s);
                BattleMapManager* mm = BattleMapManager::getInstance();
                const float y = row->site == eUnitSiteSky ? mm->getAirYLinePosOnBattleLayer(k % 3).y
                                                          : mm->getGroundYLinePosOnBattleLayer(k % 3).y;
                place(s, side, home - dir * (40.0f + 6.0f * static_cast<float>(k)), y);
                // The soldier is registered and placed before its general skill is made.
                skills->createGenSkillsListForSoldiers(side, s, row);
                ++n;
            }
        }
    }
    // Runs once, after both sides have their heroes and skills.
    skills->addSpeSkillsToMap();
    return n;
}

// Creates the boss for a table id at the right edge of the map, or returns null when there is no
// such boss. A negative curHp means full health, while 0 is taken literally.
Boss* BattleFixture::addBoss(long long id, int curHp) {
    BBossManager* m = BBossManager::getInstance();
    m->setBossInfo(id);
    BBossInfo* info = m->getBossInfo();
    if (!info) return nullptr;
    info->curHp = curHp >= 0 ? curHp : info->hp;
    ensureArmature("FixtureBoss", 300, 300);
    Boss* boss = Boss::create(info, "FixtureBoss");
    if (!boss) return nullptr;
    m->setBoss(boss);
    layers_[0]->addChild(boss, 800);
    // Half the animation width is taken off the map width: a boss 300 wide on a 3000 wide map
    // stands at 2850 and doesn't stick out if its anchor is in the middle.
    boss->setPosition(options_.mapWidth - 0.5f * boss->getAniWidth(),
                      BattleMapManager::getInstance()->getGroundYLinePosOnBattleLayer(1).y);
    boss->setDirection(eBattleDirectionLeft);
    return boss;
}

// Until this is called, brawl does nothing, because it waits for the battle time to be counting.
void BattleFixture::startClock() {
    BattleEngine* e = BattleEngine::getInstance();
    e->start();
    e->initBattleTime();
    e->startBattleTime();
}

void BattleFixture::step(int frames) {
    driver_->step(frames);
}

bool BattleFixture::stepUntil(const std::function<bool()>& done, int maxFrames) {
    return driver_->stepUntil(done, maxFrames);
}

// Collects both sides as a new vector, so a caller can loop over it while the managers' own lists
// change. The pointers aren't owned. Side 0 comes first, and within a side heroes come before
// soldiers and army soldiers, so brawl moves units in that order.
std::vector<BattleObj*> BattleFixture::units() const {
    std::vector<BattleObj*> out;
    for (int side = 0; side < 2; ++side) {
        for (Hero* h : BHerosManager::getInstance()->getHeros(side))
            if (h) out.push_back(h);
        for (Soldier* s : BSoldiersManager::getInstance()->getSoldiers(side)) out.push_back(s);
        for (Soldier* s : BArmySoldiersManager::getInstance()->getArmySoldiers(side)) out.push_back(s);
    }
    return out;
}

// ---- brawl: units without their behaviour states walk, search and use their general attack

void BattleFixture::brawl(float dt) {
    BattleEngine* e = BattleEngine::getInstance();
    if (!e->isBattleTimeCounting() || e->getBattleResult() != eBattleResultNone) return;
    for (BattleObj* u : units()) unitBrawl(u, dt);
}

// One frame for one unit: drop a useless target, look for a new one, then either attack if it is
// in range or walk on. A unit attacks or moves, but never does both in a frame.
void BattleFixture::unitBrawl(BattleObj* u, float dt) {
    if (u->isDead() || !u->isVisible() || !u->getGenSkill()) return;
    BattleEngine* e = BattleEngine::getInstance();
    const bool ourHero =
        u->getBattleGroupType() == eBattleGroupOur &&
        (u->getBattleObjType() == eBattleObjHeroLand || u->getBattleObjType() == eBattleObjHeroSky);
    // A unit may not keep a dead target or itself, otherwise the search below would be skipped and
    // it would never pick an opponent.
    if (u->getTarget() && (u->getTarget()->isDead() || u->getTarget() == u)) u->setTarget(nullptr);
    if (!u->getTarget()) {
        // Our heroes use their own search, which looks at what is in front; all other units take
        // the nearest target.
        if (ourHero) {
            e->ourHeroFindFrontNearestUnFavouriteTarget(u, eSkillManiGeneral);
        } else {
            e->findNearestUnFavouriteTarget(u, eSkillManiGeneral);
        }
    }
    // Must come before the move, because the step below uses the direction as its sign.
    e->refreshDirectionAccordingToTarget(u);
    BattleObj* t = u->getTarget();
    if (t && e->isTargetInGenSkillWarningRange(u)) {
        // A new entry starts at 0, so the first hit also waits for a full interval. The timer runs
        // only while a target is in range and keeps its value in between. With an interval of 1
        // second and 60 frames per second, a hit comes about every 60 frames.
        float& timer = attackTimers_[u];
        timer += dt;
        if (timer < u->getAttackIntervalMax()) return;
        timer = 0;
        SkillObj* skill = u->getGenSkill();
        if (dynamic_cast<SkillStateMachine*>(skill->getStateMachine())) {
            // A skill with a state machine plays out over later frames and is started only when
            // idle. If it is still busy, the timer has already been reset, so the next try comes a
            // full interval later.
            if (skill->isIdle()) BSkillsManager::getInstance()->usingSkill(skill);
            return;
        }
        // Without a state machine the hit lands at once. The skill is first moved to the target's
        // x, at the unit's own height, because the target search works from the skill.
        skill->setPosition(t->getPositionInMap().x, u->getPositionY());
        // The cast works only while both direction enums use the same numbers for left and right.
        skill->setSkillDir(static_cast<SkillDirection>(u->getDirection()));
        std::vector<BattleObj*> hit;
        e->findTargetsForSkillsExplode(skill, hit);
        e->damageTargetsOfSkill(skill, hit);
        return;
    }
    // The direction's numeric value serves as the sign of the step. The speed is per frame, as dt
    // isn't used here.
    const float step = u->getMoveSpeed() * static_cast<float>(u->getDirection());
    const float w = options_.mapWidth;
    // Keeps the unit on the map: from x 1 a step of -3 ends at 0, not at -2.
    const float x = std::min(std::max(u->getPositionX() + step, 0.0f), w);
    u->setPositionX(x);
}

// ---- soldier deployment

namespace {
// The row's own numbers, as the attribute computation gives them without heroes or bonuses.
void fillAttributes(BSoldierInfo& info) {
    const SoldiersDetailsInfo* row =
        TableSoldiersDetails::getInstance()->TryGetTableItemByID(info.type, info.level);
    // An unknown type or level leaves the attributes at the values the record was created with.
    if (!row) return;
    info.attri[eAttriHP] = row->hp;
    info.attri[eAttriAtk] = static_cast<float>(row->attack);
    info.attri[eAttriDef] = row->defend;
    info.attri[eAttriMagicResist] = static_cast<float>(row->magicResist);
    info.attri[eAttriAttackSpeed] = row->attackInterval;
}
}  // namespace

void BattleFixture::setConstant(int id, int value) {
    Json::Value row;
    row["ID"] = id;
    row["Numerical"] = value;
    TableConstant::getInstance()->AddRow(row);
}

// Returns the manager's stored record and not the local one, so a test can watch or change it.
// This relies on a new record going to the end of the list. Null means the manager refused it.
BSoldierInfo* BattleFixture::addSoldierRecord(int side, int type, int level, int count, float coolDown) {
    BSoldierInfo info;
    info.type = type;
    info.level = level;
    info.count = count;
    info.coolDownTime = coolDown;
    fillAttributes(info);
    BSoldiersManager* m = BSoldiersManager::getInstance();
    return m->addBSoldierInfo(side, info) ? m->getBSoldierInfos(side).back() : nullptr;
}

BSoldierInfo* BattleFixture::addArmyRecord(int side, int type, int level, int count) {
    BSoldierInfo info;
    info.type = type;
    info.level = level;
    info.count = count;
    fillAttributes(info);
    BArmySoldiersManager* m = BArmySoldiersManager::getInstance();
    m->addArmySoldierInfo(side, info);
    // The side also has to be marked as having an army group; adding the record is a separate
    // step.
    m->setHasArmySoldiersGroup(side, true);
    return m->getArmySoldierInfos(side).back();
}

// ---- units with their behaviour states

namespace {
constexpr const char* kFighterArmature = "FixtureFighter";
}  // namespace

// Writes an armature with the movements that units with behaviour states play. As with the other
// writers, the first call for a name decides, so a test that wants other frame counts for a name
// must ask for them before addFighter uses it.
void BattleFixture::ensureFighterArmature(const std::string& name, int attackFrames, int skillFrames) {
    if (armatures_.count(name)) return;
    armatures_[name] = true;
    const std::string dir = aniRoot_ + "1024_768/ani/" + name + "/";
    std::filesystem::create_directories(dir);
    auto movement = [](const std::string& m, int frames, bool loop) {
        std::string out = R"({"name": ")" + m + R"(", "duration": )" + std::to_string(frames) +
                          R"(, "loop": )" + (loop ? "true" : "false");
        // One-shot movements fire the effect event halfway, rounded down: 30 frames give frame 15,
        // and 25 give 12. Looping ones carry no event, so idling or running never triggers a hit.
        if (!loop)
            out += R"(, "events": [{"frame": )" + std::to_string(frames / 2) +
                   R"(, "name": "effect", "bone": "boneWeapon"}])";
        return out + "}";
    };
    // Only Skill1 takes its length from skillFrames; Skill2 and Skill3 follow attackFrames like
    // the attacks.
    std::string movements = movement("Idle", 20, true) + ", " + movement("Run", 20, true) + ", " +
                            movement("Cheer", 20, true) + ", " + movement("Skill1", skillFrames, false);
    for (const char* m : {"Attack", "Attack1", "Attack2", "Skill2", "Skill3"})
        movements += ", " + movement(m, attackFrames, false);
    const float w = kUnitWidth, h = kUnitHeight, head = kUnitWidth / 2;
    // Converting to int avoids output such as 40.000000. It drops fractions, which is harmless as
    // the sizes used here are whole numbers.
    auto num = [](float v) { return std::to_string(static_cast<int>(v)); };
    std::ofstream(dir + name + ".ExportJson")
        << R"({"frameRate": 60, "armatures": [{"name": ")" << name << R"(", "bones": [
  {"name": "boneBody", "parent": "", "x": 0, "y": )"
        << num(h / 2) << R"(, "z": 0, "displays": [{"type": "sprite", "name": ")" << name
        << R"(/body.png", "width": )" << num(w) << R"(, "height": )" << num(h) << R"(}]},
  {"name": "boneHead", "parent": "boneBody", "x": 0, "y": )"
        << num(h) << R"(, "z": 1, "displays": [{"type": "sprite", "name": ")" << name
        << R"(/head.png", "width": )" << num(head) << R"(, "height": )" << num(head) << R"(}]},
  {"name": "boneWeapon", "parent": "boneBody", "x": )"
        << num(w / 2) << R"(, "y": )" << num(h / 2)
        << R"(, "z": 2, "displays": [{"type": "sprite", "name": ")" << name
        << R"(/weapon.png", "width": 10, "height": 4}]}]}],
 "animations": [{"name": ")"
        << name << R"(", "movements": [)" << movements << "]}]}";
    std::ofstream plist(dir + name + "0.plist");
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
             "version=\"1.0\"><dict><key>frames</key><dict>\n"
          << frame(name + "/body.png", 0, w, h) << frame(name + "/head.png", w, head, head)
          << frame(name + "/weapon.png", w + head, 10, 4)
          << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
             "<key>size</key><string>{1024,1024}</string><key>textureFileName</key><string>"
          << name << "0.png</string></dict></dict></plist>\n";
}

// Copies a table row for the test to change, so the table itself and other heroes of that type
// stay as they are. Returns null when the table has no such row.
HeroDetail* BattleFixture::makeHeroRow(int type, int quality, int level,
                                       const std::function<void(HeroDetail&)>& edit) {
    const HeroDetail* row = TableHeroDetail::getInstance()->getTableItem(type, quality, level);
    if (!row) return nullptr;
    heroRows_.push_back(std::make_unique<HeroDetail>(*row));
    if (edit) edit(*heroRows_.back());
    return heroRows_.back().get();
}

SoldiersDetailsInfo* BattleFixture::makeSoldierRow(int type, int level,
                                                   const std::function<void(SoldiersDetailsInfo&)>& edit) {
    const SoldiersDetailsInfo* row = TableSoldiersDetails::getInstance()->TryGetTableItemByID(type, level);
    if (!row) return nullptr;
    soldierRows_.push_back(std::make_unique<SoldiersDetailsInfo>(*row));
    if (edit) edit(*soldierRows_.back());
    return soldierRows_.back().get();
}

// Unlike addHero this gives the unit no skill, so the test has to add the ones it needs. The row
// is passed on as it is and should outlive the hero, as rows from makeHeroRow do.
Hero* BattleFixture::addFighter(int side, const HeroDetail* row, float x, int lane) {
    ensureFighterArmature(kFighterArmature);
    Hero* hero = Hero::create(row, kFighterArmature);
    if (!hero) return nullptr;
    BHerosManager::getInstance()->addHero(side, hero);
    place(hero, side, x, BattleMapManager::getInstance()->getGroundYLinePosOnBattleLayer(lane).y);
    return hero;
}

// The soldier version also picks the air or ground line from the row's site, and leaves skills to
// the test as well.
Soldier* BattleFixture::addFighter(int side, const SoldiersDetailsInfo* row, float x, int lane) {
    ensureFighterArmature(kFighterArmature);
    Soldier* s = Soldier::create(row, kFighterArmature);
    if (!s) return nullptr;
    BSoldiersManager::getInstance()->addSoldier(side, s);
    BattleMapManager* mm = BattleMapManager::getInstance();
    const float y = row->site == eUnitSiteSky ? mm->getAirYLinePosOnBattleLayer(lane).y
                                              : mm->getGroundYLinePosOnBattleLayer(lane).y;
    place(s, side, x, y);
    return s;
}
