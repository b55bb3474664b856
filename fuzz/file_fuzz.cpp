// Broken data files through the engine's readers, given the way the game gives them (a file
// found through the search paths) and then used the way the game uses them: sprite sheets,
// tiled maps, armatures, scene files, bitmap fonts, particle files, the settings store, the
// client's encoded settings and the language files. The first byte picks the reader; the rest is
// either the file itself or a list of edits of a small real sample of that kind.

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TableMutator.h"
#include "Utils/CCUserdefaultBase64.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/SceneNode.h"
#include "engine/SceneReader.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TMXTiledMap.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace {

using tablefuzz::Bytes;
namespace fs = std::filesystem;

// Larger inputs add nothing a shorter one cannot reach and make CI's short run slow.
constexpr std::size_t kMaxInput = 4096;

// Results read from the engine end up here. Because it is volatile, the compiler has to keep the
// additions in touch() and so the getter values that feed them. The sum itself means nothing.
volatile std::size_t gSink = 0;

void touch(const std::string& s) {
    gSink = gSink + s.size();
}
// Compares instead of converting: turning NaN, a negative or a huge float into an unsigned integer
// is undefined in C++, and broken files produce just such values. NaN > 0 is false, so it adds 0.
void touch(float v) {
    gSink = gSink + (v > 0);
}
// Tests the pointer against null and does not follow it, so a lookup that finds nothing can be
// passed straight in.
void touch(const void* p) {
    gSink = gSink + (p != nullptr);
}

// These values index both the table in kindOf() and the samples in sampleOf(), so a new reader
// needs its table row at the same position and a branch in LLVMFuzzerTestOneInput. Reordering them
// also changes what a stored input means. With nine readers, a first byte of 10 gives 10 % 9 = 1,
// the map.
enum Reader {
    kAtlas,
    kMap,
    kArmature,
    kScene,
    kFont,
    kParticles,
    kSettings,
    kEncodedSettings,
    kTexts,
    kReaderCount
};

struct Kind {
    const char* sample;  // under Resources/1024_768/, "" when built here
    const char* name;    // where the broken file goes, under the fuzz search path
    // Must hold at least one entry, since mutate() picks by a remainder of its size.
    std::vector<std::string> tokens;
};

// Kept as text because they are pasted into files. 1e39 is beyond a float, 2147483648 is one past
// the largest 32-bit signed int, 4294967295 is the largest unsigned one, and "" makes a number
// vanish when it replaces one.
const std::vector<std::string> kNumbers = {"0",          "-1",         "1e39",     "-1e39",  "nan", "inf",
                                           "2147483648", "4294967295", "99999999", "0.0001", "",    "-0"};

const Kind& kindOf(int reader) {
    // Rows stand in the order of the Reader enum. Rows with an empty sample path get their text
    // from settingsSample(). The settings and language rows do not use their name column for
    // writing: useSettings() and useTexts() have the file names built in.
    static const std::vector<Kind> kinds = {
        {"ani/3/30.plist",
         "fuzz/atlas.plist",
         {"<dict>", "</dict>", "<key>", "</key>", "<string>", "</string>", "<real>", "<integer>", "<true/>",
          "<array>", "{{", "}}", ",", "format", "frames", "metadata", "textureRect", "frame", "rotated"}},
        {"scene/HomeMap/HomeMapLayer.tmx",
         "fuzz/map.tmx",
         {"width=\"", "height=\"", "tilewidth=\"", "firstgid=\"", "encoding=\"base64\"",
          "compression=\"zlib\"", "<tile id=\"", "<layer ", "<data>", "</data>", "<tileset ", "<property ",
          ",", "\"", "<objectgroup"}},
        {"ani/3/3.ExportJson",
         "fuzz/arm.ExportJson",
         {"{",
          "}",
          "[",
          "]",
          ",",
          ":",
          "\"parent\"",
          "\"bones\"",
          "\"displays\"",
          "\"movements\"",
          "\"duration\"",
          "\"frames\"",
          "\"frame\"",
          "\"display\"",
          "\"events\"",
          "\"loop\"",
          "null",
          "true",
          "\"frameRate\"",
          "\"type\"",
          "\"armature\""}},
        {"scene/HomeMap/HomeMapLayer.json",
         "fuzz/scene.json",
         {"{",
          "}",
          "[",
          "]",
          ",",
          ":",
          "\"children\"",
          "\"components\"",
          "\"type\"",
          "\"file\"",
          "\"TiledMap\"",
          "\"Sprite\"",
          "\"Armature\"",
          "\"Particle\"",
          "\"tag\"",
          "\"scale\"",
          "null",
          "\"fuzz/scene.json\"",
          "\"ani/3/3.ExportJson\"",
          "\"particles/bossDoor.plist\"",
          "\"fonts/Battle_Number.fnt\"",
          "\"../\"",
          "\"/dev/zero\"",
          "\"/proc/self/status\""}},
        {"fonts/Battle_Number.fnt",
         "fuzz/font.fnt",
         {"char id=", "kerning first=", " second=", " amount=", "lineHeight=", "size=", "xadvance=",
          "page id=", " file=\"", "\n", "=", "\"", " count="}},
        {"particles/bossDoor.plist",
         "fuzz/fx.plist",
         {"<key>", "</key>", "<real>", "</real>", "<integer>", "<string>", "maxParticles", "duration",
          "emissionRate", "particleLifespan", "textureFileName", "textureImageData", "emitterType"}},
        {"", "UserDefault.json", {"{", "}", "[", "]", ",", ":", "\"", "null", "true", "\\u0000", "\\ud800"}},
        {"", "UserDefault.json", {"{", "}", ",", ":", "\"", "=", "QWERTY", "+/", "\\u0000", "7410"}},
        {"tables/LanguagesFont_EN.json",
         "tables/LanguagesFont_EN.json",
         {"{", "}", "[", "]", ",", ":", "\"ID\"", "\"Value\"", "%d", "%s", "%.1f", "%*d", "%n", "%99999d",
          "%", "%lld", "null"}},
    };
    return kinds[static_cast<std::size_t>(reader)];
}

// A file that cannot be opened gives an empty string, because the stream iterator is at its end
// from the start; no error is reported. Binary mode keeps the bytes as they are, which scrambled
// text needs.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string resourceDir() {
    return std::string(GAME_SOURCE_DIR) + "/Resources/1024_768/";
}

// A settings file in the store's layout; the encoded one holds what the client itself writes.
std::string settingsSample(bool encoded) {
    Json::Value v(Json::objectValue);
    if (encoded) {
        // Only the values are encoded. The keys stay plain, so keysOf() can list them and
        // useSettings() can pass them on unchanged.
        v["username"] = CCUserdefaultBase64::base64_encode(std::string("player one"));
        v["lastServer"] = CCUserdefaultBase64::base64_encode(std::string("3"));
        v["guideStep"] = CCUserdefaultBase64::base64_encode(std::string("12"));
        // An older build's password, moved to the protected store when first read.
        v["password"] = CCUserdefaultBase64::base64_encode(std::string("secret"));
    } else {
        v["music"] = true;
        v["volume"] = 0.5;
        v["lastServer"] = 3;
        // Too large for 32 bits, so the integer and the 64-bit getters are asked for a number that
        // fits just one of them. The cast selects jsoncpp's 64-bit constructor without ambiguity
        // between integer types.
        v["installId"] = static_cast<Json::Int64>(1234567890123);
        v["name"] = "player";
    }
    return tablefuzz::compactJson(v);
}

// The plain language file, cut to a few entries: the loader is the same and the mutations land
// in the part that is read.
std::string textsSample() {
    // The source tree holds the texts plain; the game reads them scrambled.
    std::string bytes = readFile(resourceDir() + "tables/LanguagesFont_EN.json");
    Json::Value all;
    Json::Value cut(Json::arrayValue);
    // If the file is missing or is not a JSON array, the sample still holds the entry added below,
    // so the reader always starts from a valid list. At most 13 entries come out.
    if (gParseJson(bytes.data(), bytes.size(), all) && all.isArray()) {
        for (Json::ArrayIndex i = 0; i < all.size() && i < 12; ++i) cut.append(all[i]);
    }
    Json::Value formatted(Json::objectValue);
    // useTexts() asks for this same id. The format's three conversions fit the first three
    // arguments given there (12, "name", 2.5), so edits begin from a format that matches its
    // arguments.
    formatted["ID"] = 900001;
    formatted["Value"] = "Lv.%d %s %.1f%%";
    cut.append(formatted);
    return tablefuzz::compactJson(cut);
}

const std::string& sampleOf(int reader) {
    // The first call builds the samples of all readers and later calls only index them. mutate()
    // takes its text by value, so a sample stays intact from one input to the next.
    static std::vector<std::string> samples = [] {
        std::vector<std::string> out;
        for (int r = 0; r < kReaderCount; ++r) {
            if (r == kSettings || r == kEncodedSettings) {
                out.push_back(settingsSample(r == kEncodedSettings));
            } else if (r == kTexts) {
                out.push_back(textsSample());
            } else {
                std::string text = readFile(resourceDir() + kindOf(r).sample);
                // The map's tile rows are long and alike: a few of them keep every path.
                if (r == kMap && text.size() > 2048) {
                    auto data = text.find("<data");
                    auto end = text.find("</data>");
                    // Keeps 600 characters from "<data" on and joins them to the closing tag. With
                    // "<data" at 1000 and "</data>" at 9000, the 7400 characters from 1600 are
                    // erased and the tag moves to 1600. The last test also keeps the unsigned
                    // subtraction from wrapping.
                    if (data != std::string::npos && end != std::string::npos && end > data + 600)
                        text.erase(data + 600, end - data - 600);
                }
                out.push_back(std::move(text));
            }
        }
        return out;
    }();
    return samples[static_cast<std::size_t>(reader)];
}

// Edits of the sample chosen by the input: bytes set, spans cut or repeated, tokens of the
// format and odd numbers put in.
std::string mutate(std::string text, Bytes& in, const Kind& kind) {
    // One to eight edits, fewer when the input runs out. Operation, position and span are read for
    // each edit even if the operation ignores the span.
    int edits = 1 + in.next() % 8;
    while (edits-- > 0 && !in.empty()) {
        const uint8_t op = in.next();
        // Ranges from 0 to the text's size inclusive, so tokens can also be added at the very end.
        // Erasing at the end is a legal no-op in std::string, but the cases that read a character
        // there check first.
        const std::size_t at = text.empty() ? 0 : in.next16() % (text.size() + 1);
        const std::size_t span = 1 + in.next() % 64;
        switch (op % 6) {
            case 0:
                if (at < text.size()) text[at] = static_cast<char>(in.next());
                break;
            case 1:
                text.erase(at, span);
                break;
            case 2:
                // The span is copied by substr before the insert, so the text can be its own
                // source: "abcd" with position 1 and span 2 becomes "abcbcd". The size check stops
                // repeats once the text has reached 16384 characters.
                if (at < text.size() && text.size() < 16384) text.insert(at, text.substr(at, span));
                break;
            case 3:
                text.insert(at, kind.tokens[in.next() % kind.tokens.size()]);
                break;
            case 4:
                text.insert(at, kNumbers[in.next() % kNumbers.size()]);
                break;
            default: {
                // A number in the text replaced by an odd one.
                std::size_t digit = text.find_first_of("0123456789", at);
                // No digit from the chosen position to the end: the edit is spent without a
                // change.
                if (digit == std::string::npos) break;
                // The run takes in dots and minus signs, so 12.5 goes as one number. It starts at
                // a digit, so a minus before it stays: -5 replaced by -1 reads --1. In 1e39 just
                // the 1 is replaced.
                std::size_t end = text.find_first_not_of("0123456789.-", digit);
                text.replace(digit, (end == std::string::npos ? text.size() : end) - digit,
                             kNumbers[in.next() % kNumbers.size()]);
            }
        }
    }
    return text;
}

// Built once per process and shared by all inputs. The functions that add nodes to the scene take
// them off again before returning, so one input's nodes do not run in the next one's frames.
struct World {
    std::string dir;  // the fuzz files' folder, first on the search path
    std::unique_ptr<engine::testing::Driver> driver;
    engine::SceneNode* scene = nullptr;
};

World& world() {
    static World w = [] {
        World out;
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters.
        char pattern[] = "/tmp/file-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) std::abort();
        out.dir = std::string(made) + "/";
        // libFuzzer ends a timed run through exit(): the folder goes with it.
        static std::string folder = out.dir;
        // atexit takes a plain function pointer, so the lambda cannot capture and reads a static
        // string. That string is built before the handler is registered, so it is destroyed after
        // the handler has run. The error_code form keeps a failed removal from throwing during
        // exit.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(folder, ec);
        });
        // An ofstream does not create missing folders, and writeFile() does not report a failed
        // open, so both folders must exist before the first input.
        fs::create_directories(out.dir + "fuzz");
        fs::create_directories(out.dir + "tables");
        engine::testing::Driver::Options options;
        options.writablePath = out.dir;
        out.driver = std::make_unique<engine::testing::Driver>(options);
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(std::string(GAME_SOURCE_DIR) + "/Resources/");
        // The temporary folder comes first, so the language file written by useTexts() is found
        // before the shipped one of the same name. The second path serves the real files, such as
        // the atlas that useArmature() pairs with a broken description.
        files->setSearchPaths({out.dir, "1024_768/"});
        // The other text files of the language, valid and scrambled as the game reads them.
        for (const char* other : {"tables/ErrorCode_EN.json", "tables/TeachGuideWord_EN.json"}) {
            std::string bytes = readFile(resourceDir() + other);
            pXorCoding(bytes);
            std::ofstream(out.dir + other, std::ios::binary) << bytes;
        }
        out.scene = engine::SceneNode::create();
        out.driver->run(out.scene);
        return out;
    }();
    return w;
}

void writeFile(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // reader opens it. Do not call this while world() is still being built: it calls world()
    // itself, which is why the set-up there writes its files directly.
    std::ofstream(world().dir + name, std::ios::binary | std::ios::trunc) << bytes;
}

void useAtlas(const std::string& name) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(name);
    for (const auto& frame : cache->frameNames()) {
        engine::SpriteFrame* f = cache->getSpriteFrameByName(frame);
        touch(f);
        if (engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame)) {
            touch(s->getContentSize().width);
            touch(s->getBoundingBox().size.height);
        }
    }
    // A fixed name is asked for whatever the atlas holds, so that a lookup outside the listed
    // frames is tried as well.
    touch(cache->getSpriteFrameByName("3/effect.png"));
    cache->removeSpriteFramesFromFile(name);
}

void useMap(const std::string& name) {
    engine::TMXTiledMap* map = engine::TMXTiledMap::create(name);
    if (!map) return;
    const engine::Size size = map->getMapSize();
    for (engine::TMXLayer* layer : map->getLayers()) {
        touch(layer->getLayerName());
        // Columns before the first, the first two, the last, one past the last and far outside:
        // for a map 40 wide, 39 and 40 are the edge pair. Whatever tile id comes back, even for a
        // place off the map, goes on to the property lookup.
        for (float x : {-1.0f, 0.0f, 1.0f, size.width - 1, size.width, 1e9f})
            for (float y : {-1.0f, 0.0f, size.height - 1, size.height}) {
                const unsigned gid = layer->tileGIDAt(engine::Vec2(x, y));
                touch(map->getPropertiesForGID(gid));
                touch(layer->positionAt(engine::Vec2(x, y)).x);
            }
        touch(layer->getProperty("camp"));
    }
    touch(map->getLayer("BlockLayer"));
    touch(map->getProperty("camp"));
    for (float p : {-5.0f, 0.0f, 100.0f, 1e6f}) {
        engine::Vec2 tile = map->tileCoordForPosition(engine::Vec2(p, p));
        touch(map->positionForTileCoord(tile).y);
    }
    touch(map->getContentSize().width);
}

void useArmature(const std::string& name, const std::string& text) {
    auto* data = engine::ArmatureDataManager::getInstance();
    // The image and atlas are the game's own, so the description is the one broken part.
    data->addArmatureFileInfo("ani/3/30.png", "ani/3/30.plist", name);
    // The game names the armatures it shows; here each one the description holds, and two it does not.
    std::vector<engine::ArmatureData> described;
    std::vector<engine::AnimationData> animations;
    // The same text is parsed a second time, apart from the manager, just to learn the names to
    // ask for. If nothing can be read, "" and "x" are still tried.
    engine::parseArmatureDescription(text, described, animations);
    std::vector<std::string> names = {"", "x"};
    for (std::size_t i = 0; i < described.size() && i < 4; ++i) names.push_back(described[i].name);
    for (const std::string& armatureName : names) {
        engine::Armature* a = engine::Armature::create(armatureName);
        if (!a) continue;
        world().scene->addChild(a);
        engine::ArmatureAnimation* anim = a->getAnimation();
        const int movements = anim ? anim->getMovementCount() : 0;
        // Starts one below the first movement and ends one past the last, with at most index 3:
        // two movements give -1, 0, 1 and 2. Frames are stepped after each so that the bones have
        // moved before their boxes are read.
        for (int m = -1; m <= movements && m < 4; ++m) {
            anim->playWithIndex(m);
            world().driver->step(3);
            for (const auto& bone : a->getBones()) {
                touch(bone->getDisplayWorldBoundingBox().size.width);
                touch(bone->getDisplayRenderNode());
            }
            touch(a->getBoundingBox().size.width);
        }
        if (anim) anim->play("Default");
        world().driver->step(2);
        touch(a->getBone("boneEffect"));
        a->removeFromParent();
    }
    data->removeArmatureFileInfo(name);
}

// The tokens for this kind let a scene name itself, a real armature, particle or font file, or a
// path outside the resources, so nesting and path handling are reached as well as the parsing.
void useScene(const std::string& name) {
    engine::SceneObject* root = engine::SceneReader::getInstance()->createNodeWithSceneFile(name);
    if (!root) return;
    world().scene->addChild(root);
    for (int tag : {10003, 10012, 10013, 10020, -1}) {
        engine::Node* child = root->getChildByTag(tag);
        if (!child) continue;
        for (const char* type : {"TiledMap", "Sprite", "Armature", "Particle", ""})
            touch(engine::SceneReader::getComponentNode(child, type));
    }
    world().driver->step(1);
    root->removeFromParent();
}

void useFont(const std::string& name, Bytes& in) {
    // Besides plain digits there are an empty text, a line break, two three-byte UTF-8 characters
    // and two bytes that cannot occur in valid UTF-8. They are set one after another on the same
    // label, so each layout starts from what the last one left.
    const char* texts[] = {"0123456789", "+-", "", "Lv.12\n34", "\xe4\xb8\xad\xe6\x96\x87", "\xff\xfe"};
    const float widths[] = {0, 1, 40, -5, 1e9f};
    engine::LabelBMFont* label = engine::LabelBMFont::create(texts[in.next() % std::size(texts)], name,
                                                             widths[in.next() % std::size(widths)]);
    if (!label) return;
    touch(label->getContentSize().width);
    for (const char* t : texts) {
        label->setString(t);
        for (const auto& line : label->getLines()) touch(line);
        touch(label->getContentSize().height);
    }
}

void useParticles(const std::string& name) {
    engine::ParticleSystem* fx = engine::ParticleSystem::create(name);
    if (!fx) return;
    world().scene->addChild(fx);
    // Gives the emitter some frames to create and age particles before they are counted.
    world().driver->step(4);
    touch(static_cast<float>(fx->getParticleCount()));
    touch(fx->getTexture());
    fx->removeFromParent();
}

std::vector<std::string> keysOf(const std::string& text) {
    Json::Value root;
    std::vector<std::string> keys;
    // getMemberNames() may be called on objects but not on arrays or scalars, hence the type test.
    // When the text is no object, the fixed keys below are still asked for, and a key listed twice
    // is simply read twice.
    if (gParseJson(text.data(), text.size(), root) && root.isObject()) keys = root.getMemberNames();
    for (const char* k : {"music", "volume", "lastServer", "installId", "name", "username", ""})
        keys.push_back(k);
    return keys;
}

void useSettings(const std::string& text, bool encoded) {
    writeFile("UserDefault.json", text);
    // Both singletons are dropped after the file is written, so the next getInstance() starts from
    // the new text and not from values loaded for an earlier input. They are dropped again at the
    // end for the same reason.
    engine::UserDefault::destroyInstance();
    CCUserdefaultBase64::release();
    auto* store = engine::UserDefault::getInstance();
    for (const auto& key : keysOf(text)) {
        if (encoded) {
            touch(CCUserdefaultBase64::getInstance()->getStringForKey_Base64(key.c_str()));
            touch(
                static_cast<float>(CCUserdefaultBase64::getInstance()->getIntegerForKey_Base64(key.c_str())));
        } else {
            // Each key is read as every type, whatever the file stores under it, so that all
            // conversions meet text, numbers, lists and null.
            touch(store->getStringForKey(key));
            touch(static_cast<float>(store->getIntegerForKey(key, 7)));
            touch(static_cast<float>(store->getInt64ForKey(key)));
            touch(store->getFloatForKey(key));
            touch(static_cast<float>(store->getDoubleForKey(key)));
            touch(static_cast<float>(store->getBoolForKey(key)));
        }
    }
    if (encoded) {
        // The sample holds this entry in its old form, so the read takes the path that moves it.
        // The erase keeps the moved value from being there for the next input.
        touch(CCUserdefaultBase64::getInstance()->getSecretForKey("password"));
        CCUserdefaultBase64::getInstance()->eraseSecretForKey("password");
    }
    // A setting changed and kept, as the game does on leaving a screen.
    store->setIntegerForKey("lastServer", 4);
    store->flush();
    engine::UserDefault::destroyInstance();
    CCUserdefaultBase64::release();
    // fs::remove returns false without throwing when the file does not exist. UserDefault.json
    // itself may stay, as the next writeFile() truncates it.
    fs::remove(world().dir + "UserDefault.json.bad");
}

void useTexts(const std::string& plain) {
    std::string scrambled = plain;
    // Scrambling comes after the edits. Edits made to scrambled bytes would rarely leave readable
    // JSON, and the loader would stop at the first step.
    pXorCoding(scrambled);
    writeFile("tables/LanguagesFont_EN.json", scrambled);
    LanguageManager::release();
    LanguageManager* texts = LanguageManager::getInstance();
    texts->setLanguageType(2);
    // 900001 is the entry added to the sample. Each id is formatted with four arguments and then
    // with none, so its three conversions meet one argument too many and then three too few.
    for (int id : {-1, 0, 1, 2, 3, 1001, 900001, INT_MAX}) {
        touch(texts->getStrByID(id));
        touch(texts->getStrByIDFormatted(id, {12, "name", 2.5, 7LL}));
        touch(texts->getStrByIDFormatted(id, {}));
        touch(texts->getStrErrorByID(id));
    }
    LanguageManager::release();
}

bool setUp() {
    LogHelper::getInstance()->setLevel(1);
    if (!std::getenv("FILE_FUZZ_LOG")) engine::setLogSink([](engine::LogLevel, const std::string&) {});
    auto config = platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
    // Without the host configuration the set-up fails, and each input then returns at once without
    // testing anything. A run that is suspiciously fast may have this cause.
    if (!config.ok()) return false;
    platform::HostConfig::setCurrent(config.config);
    world();
    for (int r = 0; r < kReaderCount; ++r) sampleOf(r);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    // Two bytes are the least that can name a reader and a mode.
    if (!ready || size < 2 || size > kMaxInput) return 0;
    Bytes in(data, size);
    const int reader = in.next() % kReaderCount;
    const uint8_t mode = in.next();
    const Kind& kind = kindOf(reader);
    std::string text;
    // One mode value in eight passes the remaining bytes as the whole file; the other seven edit
    // the sample, which gets deeper into the readers than raw bytes usually do.
    if (mode % 8 == 0) {
        text = std::string(in.rest());
    } else {
        text = mutate(sampleOf(reader), in, kind);
    }

    const std::string name = kind.name;
    switch (reader) {
        case kSettings:
        case kEncodedSettings:
            useSettings(text, reader == kEncodedSettings);
            break;
        case kTexts:
            useTexts(text);
            break;
        default:
            writeFile(name, text);
            // Inputs of a kind share one file name, and the file is removed after use, so a lookup
            // remembered from before must not answer for the new file.
            engine::FileUtils::getInstance()->purgeCachedEntries();
            if (reader == kAtlas) useAtlas(name);
            if (reader == kMap) useMap(name);
            if (reader == kArmature) useArmature(name, text);
            if (reader == kScene) useScene(name);
            if (reader == kFont) useFont(name, in);
            if (reader == kParticles) useParticles(name);
            // A later scene file may name this one: each input stands alone.
            fs::remove(world().dir + name);
            break;
    }
    // Nothing a broken file left behind carries over to the next one.
    engine::BMFontConfiguration::purgeCache();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::SceneReader::destroyInstance();
    engine::ArmatureDataManager::destroyInstance();
    engine::TextureCache::getInstance()->removeAllTextures();
    // Drained last, after the caches have let go of their references, so that objects held by
    // nothing but the pool are freed before the next input.
    engine::AutoreleasePool::current().drain();
    return 0;
}
