// Every animation, particle file and unit sheet a battle asks for by name is in the packaged
// sample data and loads through the engine's own loaders: the animations a table row names (unit
// looks, skill effects, buffs, bosses, battle buildings) and the ones the battle code names itself,
// each with the movements the state machines play and the frame events they listen for.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/GameApplication.h"
#include "TableTestSupport.h"
#include "Tables/TableBattleBuildProperty.h"
#include "Tables/TableBossTemplete.h"
#include "Tables/TableBuffState.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TableRegistry.h"
#include "Tables/TableSkillAttribute.h"
#include "Tables/TableSkillDetails.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/LanguageManager.h"
#include "Views/Supports/ResHelper.h"
#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace {

// Both counts serve twice: as the upper bound for the numbers that tables may name, and as the
// range of files the transfer scene test loads. A new sheet needs its count raised here.
constexpr int kHeroSheets = 11;     // newHero000 .. newHero010
constexpr int kSoldierSheets = 12;  // newSoldier000 .. newSoldier011

// The bones that heroes and soldiers share. The weapon bone is added by withWeapon, while bosses
// and buildings pass their own shorter lists.
const std::vector<std::string> kBodyBones = {"boneBody",        "boneHead",       "boneLeftUpLeg",
                                             "boneLeftDownLeg", "boneRightUpLeg", "boneRightDownLeg"};

// A movement the battle plays, and the frame event it waits for in it ("" for none).
struct Move {
    std::string name;
    std::string event;
};

// The two attacks and three skills have to fire "effect"; the other movements only have to exist.
const std::vector<Move> kHeroMoves = {{"Idle", ""},          {"Run", ""},          {"Attack1", "effect"},
                                      {"Attack2", "effect"}, {"Skill1", "effect"}, {"Skill2", "effect"},
                                      {"Skill3", "effect"},  {"Cheer", ""}};
const std::vector<Move> kSoldierMoves = {{"Idle", ""}, {"Run", ""}, {"Attack", "effect"}, {"Cheer", ""}};
// A boss has a separate event for each attack, numbered like the movement, so Attack1 with
// "effect0" would not pass.
const std::vector<Move> kBossMoves = {{"Idle", ""},           {"Attack0", "effect0"}, {"Attack1", "effect1"},
                                      {"Attack2", "effect2"}, {"Cheer", ""},          {"Dead", ""},
                                      {"Roar", ""},           {"Dizzy", ""}};

// Pads with zeros to three places: 7 becomes "007" and 10 becomes "010". The number must lie
// between 0 and 999, as a longer text would make the unsigned difference wrap around.
std::string threeDigits(int n) {
    std::string s = std::to_string(n);
    return std::string(3 - s.size(), '0') + s;
}

// The sheet number a unit's animation name carries at `at`, or -1 when those three characters are
// no number.
int sheetNumber(const std::string& name, std::size_t at) {
    // All three characters have to be there before any is read. A name with "012" at position 4
    // therefore needs at least seven characters, and n then goes 0, 1, 12.
    if (name.size() < at + 3) return -1;
    int n = 0;
    for (std::size_t i = at; i < at + 3; ++i) {
        // Accepts plain digits only, so a sign, a space or a letter gives -1 and not a part of the
        // number.
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// Tables and search paths are set once for the whole suite, since the tests only read them. The
// animation, frame and texture caches are thrown away after each test.
class BattleAssetsTest : public ::testing::Test {
  protected:
    // The scramble key comes first, since the table files are stored scrambled. The old root and
    // paths are saved before they are replaced, and the tables load last, once the lookup points
    // at the packaged data.
    static void SetUpTestSuite() {
        tabletest::ensureScrambleKey();
        auto* files = engine::FileUtils::getInstance();
        // Kept on the heap because static members have to last from here to TearDownTestSuite,
        // which puts the values back and deletes both copies.
        savedRoot_ = new std::string(files->getResourceRoot());
        savedPaths_ = new std::vector<std::string>(files->getSearchPaths());
        files->setResourceRoot(GAME_PACKAGED_DIR);
        // The application's paths, then the resource root itself, where the animation loader's
        // "1024_768/ani/..." paths start.
        std::vector<std::string> paths = GameApplication::searchPaths(files->getWritablePath());
        paths.push_back("");
        files->setSearchPaths(paths);
        // The language type is set from the callback, so the loader decides when. The result is
        // only stored here, and SetUp turns a failed load into a failure of each test.
        loaded_ = TableRegistry::loadAll([] { LanguageManager::getInstance()->setLanguageType(1); });
    }
    static void TearDownTestSuite() {
        // Tables and language go before the lookup is restored, so that nothing loaded from the
        // packaged data is left for other suites.
        TableRegistry::releaseAll();
        LanguageManager::release();
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(*savedRoot_);
        files->setSearchPaths(*savedPaths_);
        delete savedRoot_;
        delete savedPaths_;
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }
    void TearDown() override {
        // Without this a frame or an animation loaded by one test could satisfy a check in the
        // next and hide a missing file. The pool is drained last, after the caches have let go of
        // their objects.
        ResHelper::end();
        engine::ArmatureDataManager::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::AutoreleasePool::current().drain();
    }

    // Loads the animation the way the battle does and checks its movements, their events and the
    // named bones. Each name is checked once per test.
    void expectAnimation(const std::string& name, const std::vector<Move>& moves,
                         const std::vector<std::string>& bones, const std::string& who) {
        SCOPED_TRACE(who + ": animation \"" + name + "\"");
        // The ASSERT lines in this helper leave only the helper, so the calling test goes on to
        // its next name.
        ASSERT_NE(name, "");
        // insert reports whether the name is new. Only the name is remembered, so the movements
        // and bones checked are those of the first call that passes it.
        if (!checked_.insert(name).second) return;
        // Loading has to come before the lookups below, which only find what has been registered.
        ASSERT_GT(ResHelper::getInstance()->loadAniResByName(name), 0);
        auto* data = engine::ArmatureDataManager::getInstance();
        const engine::ArmatureData* armature = data->getArmatureData(name);
        const engine::AnimationData* animation = data->getAnimationData(name);
        ASSERT_NE(armature, nullptr);
        ASSERT_NE(animation, nullptr);
        ASSERT_FALSE(armature->bones.empty());
        for (const engine::BoneData& bone : armature->bones) {
            // Each bone needs at least one picture, and each picture needs a frame in the sprite
            // cache and sides of 2 to 1024.
            ASSERT_FALSE(bone.displays.empty()) << bone.name;
            for (const engine::DisplayData& d : bone.displays) {
                EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasFrame(d.name)) << d.name;
                EXPECT_GE(d.size.width, 2) << d.name;
                EXPECT_GE(d.size.height, 2) << d.name;
                EXPECT_LE(d.size.width, 1024) << d.name;
                EXPECT_LE(d.size.height, 1024) << d.name;
            }
        }
        for (const std::string& bone : bones) EXPECT_NE(armature->bone(bone), nullptr) << bone;
        for (const Move& move : moves) {
            const engine::MovementData* m = animation->movement(move.name);
            // Stops at the first missing movement, because the lines below read through the
            // pointer.
            ASSERT_NE(m, nullptr) << "movement " << move.name;
            EXPECT_GE(m->duration, 1) << move.name;
            if (move.event.empty()) continue;
            // An event keyed at or past the movement's end never fires before it completes.
            bool found = false;
            // For a movement of duration 20, an event at frame 19 counts and one at frame 20 does
            // not. One matching event is enough; others are allowed.
            for (const engine::FrameEventData& e : m->events)
                found = found || (e.name == move.event && e.frame >= 0 && e.frame < m->duration);
            EXPECT_TRUE(found) << "movement " << move.name << " lacks the frame event " << move.event;
        }
        // Data that passes the checks could still build an empty figure, so a real node is made
        // and measured. The RefPtr holds it until the helper returns.
        engine::RefPtr<engine::Armature> node(engine::Armature::create(name));
        ASSERT_NE(node.get(), nullptr);
        EXPECT_GT(node->boundingBox().size.width, 0);
        EXPECT_GT(node->boundingBox().size.height, 0);
    }

    static void expectParticles(const std::string& name, const std::string& who, bool mustEnd) {
        SCOPED_TRACE(who + ": particles \"" + name + "\"");
        // Goes through the engine's loader, so a file that is present but cannot be read fails
        // here too.
        engine::RefPtr<engine::ParticleSystem> p(engine::ParticleSystem::create(name));
        ASSERT_NE(p.get(), nullptr);
        EXPECT_GT(p->getTotalParticles(), 0);
        EXPECT_NE(p->getTexture(), nullptr);
        // A casting effect that never stops would keep its skill chanting for ever.
        if (mustEnd) {
            EXPECT_GT(p->getDuration(), 0);
        }
    }

    // The unit sheet lists every frame of the unit's animation, and its effect twin loads.
    static void expectUnitSheets(const std::string& sheet, const std::string& animation) {
        SCOPED_TRACE("sheet " + sheet + " for " + animation);
        // The unit's animation is loaded after its sheets, and loading it can add frames of its
        // own. The cache is therefore emptied once more further down, and only the plain sheet
        // goes back in, so that each frame found there must come from the sheet.
        engine::SpriteFrameCache::destroyInstance();
        auto* cache = engine::SpriteFrameCache::getInstance();
        ASSERT_GT(cache->addSpriteFramesWithFile(sheet + ".plist"), 0);
        ASSERT_GT(cache->addSpriteFramesWithFile(sheet + "Effect.plist"), 0);
        // expectAnimation has usually loaded this name already, so a repeated load must report a
        // positive result as well.
        ASSERT_GT(ResHelper::getInstance()->loadAniResByName(animation), 0);
        const engine::ArmatureData* armature =
            engine::ArmatureDataManager::getInstance()->getArmatureData(animation);
        ASSERT_NE(armature, nullptr);
        engine::SpriteFrameCache::destroyInstance();
        // The old pointer ended with the destroyed cache and has to be fetched again. The armature
        // pointer stays valid, because its own manager is not touched.
        cache = engine::SpriteFrameCache::getInstance();
        cache->addSpriteFramesWithFile(sheet + ".plist");
        for (const engine::BoneData& bone : armature->bones)
            for (const engine::DisplayData& d : bone.displays) EXPECT_TRUE(cache->hasFrame(d.name)) << d.name;
    }

    // Belongs to the fixture object, which the framework makes anew for each test, so the same
    // name is checked again in another test.
    std::set<std::string> checked_;
    static inline bool loaded_ = false;
    static inline std::string* savedRoot_ = nullptr;
    static inline std::vector<std::string>* savedPaths_ = nullptr;
};

// Takes its list by value, so kBodyBones itself does not grow.
std::vector<std::string> withWeapon(std::vector<std::string> bones) {
    bones.push_back("boneWeapon");
    return bones;
}

TEST_F(BattleAssetsTest, EveryHeroLevelLookHasItsMovementsBonesAndSheets) {
    const auto& rows = TableHeroProperty::getInstance()->getRows();
    ASSERT_FALSE(rows.empty());
    std::set<std::string> sheets;
    for (const auto& [type, look] : rows) {
        // Many levels can share one look. Going through all of them costs little, as a repeated
        // name returns early from expectAnimation.
        for (int level = 1; level <= 50; ++level) {
            const std::string& name = look->getAniResName(level);
            const std::string who = "hero type " + std::to_string(type) + " level " + std::to_string(level);
            expectAnimation(name, kHeroMoves, withWeapon(kBodyBones), who);
            // In hero names the sheet number starts at position 4, in soldier names at position 7.
            const int n = sheetNumber(name, 4);
            EXPECT_GE(n, 0) << who << ": " << name;
            EXPECT_LT(n, kHeroSheets) << who << ": " << name;
            // Repeats the range check because the EXPECT lines above do not stop the loop, and
            // threeDigits must not be given -1. The set then lets each look through to the sheet
            // check once.
            if (n >= 0 && n < kHeroSheets && sheets.insert(name).second)
                expectUnitSheets("newHero" + threeDigits(n), name);
        }
    }
}

TEST_F(BattleAssetsTest, EverySoldierLevelLookHasItsMovementsBonesAndSheets) {
    const auto& rows = TableSoldiersInstitute::getInstance()->getRows();
    ASSERT_FALSE(rows.empty());
    std::set<std::string> sheets;
    for (const auto& look : rows) {
        // Levels count from 1 and include the last one; atLevel finds the name for a level.
        for (int level = 1; level <= SoldiersInstituteInfo::kLevelCount; ++level) {
            const std::string& name = SoldiersInstituteInfo::atLevel(look->aniResNames, level);
            const std::string who =
                "soldier type " + std::to_string(look->type) + " level " + std::to_string(level);
            expectAnimation(name, kSoldierMoves, withWeapon(kBodyBones), who);
            // The number starts at position 7 here, three places later than in hero names.
            const int n = sheetNumber(name, 7);
            EXPECT_GE(n, 0) << who << ": " << name;
            EXPECT_LT(n, kSoldierSheets) << who << ": " << name;
            if (n >= 0 && n < kSoldierSheets && sheets.insert(name).second)
                expectUnitSheets("newSoldier" + threeDigits(n), name);
        }
    }
}

// Loads sheets by number, including those that no table row names: 11 hero and 12 soldier sheets,
// each with its effect twin, make 46 files.
TEST_F(BattleAssetsTest, EveryUnitSheetOfTheTransferSceneLoads) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    for (const auto& [prefix, count] :
         {std::pair<std::string, int>{"newHero", kHeroSheets}, {"newSoldier", kSoldierSheets}})
        for (int n = 0; n < count; ++n)
            for (const std::string& suffix : {std::string(".plist"), std::string("Effect.plist")}) {
                const std::string sheet = prefix + threeDigits(n) + suffix;
                EXPECT_GT(cache->addSpriteFramesWithFile(sheet), 0) << sheet;
            }
}

// Type 0 builds an animation that plays "Default"; a hit animation deals its damage at "effect".
// Type 1 builds particles from the file of that name.
TEST_F(BattleAssetsTest, EverySkillEffectTheSkillRowsNameExists) {
    const auto& rows = TableSkillAttribute::getInstance()->getRows();
    ASSERT_FALSE(rows.empty());
    int effects = 0;
    for (const auto& a : rows) {
        const std::string who = "skill " + std::to_string(a->id) + " level " + std::to_string(a->level);
        // One entry for each stage of a skill. The cast and the explosion have to end when they
        // are particles, while a bullet may run on. Only the explosion waits for a frame event.
        const struct {
            int type;
            // Refers to the text inside the table row, which outlives this array.
            const std::string& name;
            std::string event;
            bool mustEnd;
        } looks[] = {{a->preEffectType, a->preEffect, "", true},
                     {a->bulletEffectType, a->bulletEffect, "", false},
                     {a->bombEffectType, a->bombEffect, "effect", true}};
        for (const auto& look : looks) {
            // An empty name means that the skill has no effect at this stage.
            if (look.name.empty()) continue;
            ++effects;
            if (look.type == 0) expectAnimation(look.name, {{"Default", look.event}}, {}, who);
            if (look.type == 1) expectParticles(look.name, who, look.mustEnd);
        }
    }
    // Without this the test would pass even if all the names in the table were empty.
    EXPECT_GT(effects, 0);
    // The detail rows have no type column to consult here: each name they hold is taken as an
    // animation, and again only the explosion needs "effect".
    for (const auto& d : TableSkillDetails::getInstance()->getRows()) {
        const std::string who =
            "skill detail " + std::to_string(d->id) + " level " + std::to_string(d->level);
        if (!d->preEffectAni.empty()) expectAnimation(d->preEffectAni, {{"Default", ""}}, {}, who);
        if (!d->bulletEffectAni.empty()) expectAnimation(d->bulletEffectAni, {{"Default", ""}}, {}, who);
        if (!d->explodeEffectAni.empty())
            expectAnimation(d->explodeEffectAni, {{"Default", "effect"}}, {}, who);
    }
}

TEST_F(BattleAssetsTest, EveryBuffLookPlaysItsFirstMovementAndDefault) {
    const auto& rows = TableBuffState::getInstance()->getRows();
    ASSERT_EQ(rows.size(), 9u);
    for (const auto& [kind, look] : rows) {
        const std::string who = "buff kind " + std::to_string(kind);
        // A buff may have no look of its own, but its row still counts towards the nine above.
        if (look->aniResource.empty()) continue;
        expectAnimation(look->aniResource, {{"Default", ""}}, {}, who);
        // Can be looked up directly, because expectAnimation has just loaded it.
        const engine::AnimationData* a =
            engine::ArmatureDataManager::getInstance()->getAnimationData(look->aniResource);
        ASSERT_NE(a, nullptr) << who;
        EXPECT_EQ(a->movementIndex("Default"), 0)
            << who << ": the buff shows movement 0 until it plays Default";
    }
}

TEST_F(BattleAssetsTest, BossesHaveTheirAttacksTheirBuffLooksAndParticles) {
    const auto& rows = TableBossTemplete::getInstance()->getRows();
    ASSERT_FALSE(rows.empty());
    for (const auto& [type, look] : rows)
        expectAnimation(look->aniResName, kBossMoves, {"boneBody", "boneHead", "boneWeapon"},
                        "boss look " + std::to_string(type));
    // These three are named here and not read from the boss table, so the loop above does not
    // cover them.
    for (const char* name : {"Buff010", "Buff006", "Buff009"})
        expectAnimation(name, {{"Default", ""}}, {}, "boss buff");
    // The last argument is false because these particles may run without an end, unlike a casting
    // effect.
    expectParticles("bossFireSea.plist", "boss fire sea", false);
    expectParticles("bossWind.plist", "boss wind", false);
}

TEST_F(BattleAssetsTest, BattleBuildingsHaveNormalAndDestroyedAndTheirFallingEffects) {
    const auto& rows = TableBattleBuildProperty::getInstance()->getRows();
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& [kind, row] : rows) {
        const std::string who = "battle building " + std::to_string(kind);
        // Makes sure there is a first entry before it is read. That entry must have a name, while
        // the later ones may be empty and are skipped.
        ASSERT_FALSE(row->resAniNames.empty()) << who;
        EXPECT_NE(row->resAniNames[0], "") << who;
        for (const std::string& name : row->resAniNames)
            if (!name.empty()) expectAnimation(name, {{"Normal", ""}, {"Destroyed", ""}}, {"boneBody"}, who);
        for (const std::string& name : row->resFalling)
            if (!name.empty()) expectAnimation(name, {{"Default", ""}}, {}, who + " falling effect");
    }
    expectAnimation("DoorInBattle", {{"Default", ""}}, {}, "enemy gate");
    expectParticles("bossDoor.plist", "our boss-battle gate", false);
}

TEST_F(BattleAssetsTest, AnimationsTheBattleCodeNamesExist) {
    const std::vector<std::pair<std::string, std::vector<Move>>> fixed = {
        {"DeadEffect", {{"Dead", ""}}},
        {"BattleEquipMaxLev", {{"Default", ""}}},
        {"BattleArrow", {{"Default", ""}}},
        {"2", {{"Default", ""}}},
        {"3", {{"Default", ""}}},
        {"4", {{"Default", ""}}},
        {"5", {{"Default", ""}}},
        {"Drop", {{"Default", ""}, {"Drop", ""}, {"DropCollect", ""}}},
        {"ReadyGo", {{"Start", ""}}},
        {"SkillCDOver", {{"Default1", ""}, {"Default2", ""}}},
        {"SkillBar", {{"Default1", ""}, {"Default2", ""}, {"Default3", ""}}},
        {"HeroLevelUp", {{"Default", ""}}},
    };
    // Besides checking the names, this loop loads them, and the lookups below depend on that.
    for (const auto& [name, moves] : fixed) expectAnimation(name, moves, {}, "battle");
    // Movements that hand over to the next step must end; the ones that wait must loop.
    auto* data = engine::ArmatureDataManager::getInstance();
    EXPECT_FALSE(data->getAnimationData("DeadEffect")->movement("Dead")->loop);
    EXPECT_FALSE(data->getAnimationData("Drop")->movement("DropCollect")->loop);
    EXPECT_FALSE(data->getAnimationData("ReadyGo")->movement("Start")->loop);
    EXPECT_FALSE(data->getAnimationData("SkillCDOver")->movement("Default1")->loop);
    // The same animation has both kinds: Default1 has to end so that the next step can follow, and
    // Default2 goes on until something replaces it.
    EXPECT_TRUE(data->getAnimationData("SkillCDOver")->movement("Default2")->loop);
}

// The weapon sits in front of the body, so a cast starts at the unit's front, and the attack
// movements end (the attack state waits for their completion).
TEST_F(BattleAssetsTest, UnitLooksCastFromTheirFrontAndFinishTheirAttacks) {
    for (const auto& [type, look] : TableHeroProperty::getInstance()->getRows()) {
        // Level 1 stands for each hero type here; the looks of the other levels are checked in the
        // test above for movements, bones and sheets.
        const std::string& name = look->getAniResName(1);
        expectAnimation(name, kHeroMoves, withWeapon(kBodyBones), "hero type " + std::to_string(type));
        engine::RefPtr<engine::Armature> node(engine::Armature::create(name));
        ASSERT_NE(node.get(), nullptr) << name;
        // Both boxes are taken from a newly made node on which no movement has been started, so
        // they show the resting pose.
        const engine::Rect body = node->getBone("boneBody")->getDisplayWorldBoundingBox();
        const engine::Rect weapon = node->getBone("boneWeapon")->getDisplayWorldBoundingBox();
        // Compares right edges, not widths: a weapon from 30 to 50 passes against a body from 10
        // to 45, although it is the narrower one.
        EXPECT_GT(weapon.origin.x + weapon.size.width, body.origin.x + body.size.width) << name;
        EXPECT_GT(weapon.origin.y, body.origin.y) << name;
        const engine::AnimationData* a = engine::ArmatureDataManager::getInstance()->getAnimationData(name);
        // A movement that loops does not complete, so a state waiting for its end would not be
        // left.
        for (const char* move : {"Attack1", "Attack2", "Skill1", "Skill2", "Skill3"})
            EXPECT_FALSE(a->movement(move)->loop) << name << " " << move;
    }
}

}  // namespace
