#include "Utils/ResetRegistry.h"

#include <utility>

#include "engine/Armature.h"
#include "engine/LabelBMFont.h"
#include "engine/LuaHost.h"
#include "engine/SceneReader.h"
#include "engine/Seams.h"
#include "engine/ShaderCache.h"
#include "engine/SimpleAudio.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "platform/Analytics.h"
#include "platform/AndroidBridge.h"
#include "platform/PluginFramework.h"

namespace {
struct Entry {
    std::string name;
    std::function<void()> reset;
};
// A function-local static: joins run during static initialisation, in any file order.
std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}
// The engine and the platform stand-ins cannot see this list, so their process-wide state is
// reset here, after every game entry (which may still release nodes into the caches). The
// director, notification centre, key-value store and file lookup belong to the test driver,
// which resets them itself; the host configuration is set by whoever needs it.
void resetLowerLayers() {
    engine::ArmatureDataManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::ShaderCache::destroyInstance();
    engine::SimpleAudio::destroyInstance();
    engine::SceneReader::destroyInstance();
    engine::BMFontConfiguration::purgeCache();
    engine::LuaHost::destroyInstance();
    engine::WallClock::reset();
    engine::Random::reset();
    platform::AnalyticsRecorder::clear();
    platform::AndroidBridge::reset();
    platform::plugin::PluginRecorder::clear();
    platform::plugin::PluginAgent::destroyInstance();
}
}  // namespace

bool ResetRegistry::join(const std::string& name, std::function<void()> reset) {
    for (Entry& e : entries()) {
        if (e.name == name) {
            e.reset = std::move(reset);
            return true;
        }
    }
    entries().push_back({name, std::move(reset)});
    return true;
}

void ResetRegistry::resetAll() {
    // Copied: a reset may touch state whose own file joins lazily.
    const std::vector<Entry> snapshot = entries();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (it->reset) it->reset();
    }
    resetLowerLayers();
}

std::vector<std::string> ResetRegistry::names() {
    std::vector<std::string> out;
    for (const Entry& e : entries()) out.push_back(e.name);
    return out;
}
