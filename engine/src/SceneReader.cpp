/*
 * Builds a tree of scene objects from a JSON scene file. createNodeWithSceneFile finds and parses
 * the file, then buildObject walks the tree recursively and buildComponent makes the visual node
 * for each component entry. A component that cannot be built is logged and skipped, so one bad
 * entry does not lose the scene, while a missing or malformed scene file yields null. Built nodes
 * can be fetched again by component type.
 */
#include "engine/SceneReader.h"

#include "JsonFields.h"
#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/TMXTiledMap.h"

namespace engine {

namespace {

SceneReader* gSceneReader = nullptr;

float num(const Json::Value& v, const char* key, float fallback) {
    return jsonfields::number(v, key, fallback);
}
std::string str(const Json::Value& v, const char* key) {
    return jsonfields::text(v, key);
}

// A component file is looked up through the search paths, then beside the scene file.
std::string resolve(const std::string& file, const std::string& sceneDir) {
    // An empty name must stop here, or the second lookup would search for the bare scene
    // directory.
    if (file.empty()) return {};
    auto* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(file);
    if (!full.empty()) return full;
    // sceneDir already ends in a slash or is empty, so plain joining is enough. The result stays
    // empty when this lookup fails too.
    full = files->fullPathForFilename(sceneDir + file);
    return full;
}

ComRender* buildComponent(const Json::Value& c, const std::string& sceneDir) {
    std::string type = str(c, "type");
    std::string file = str(c, "file");
    Node* node = nullptr;
    if (type == "TiledMap") {
        std::string full = resolve(file, sceneDir);
        node = full.empty() ? nullptr : TMXTiledMap::create(full);
    } else if (type == "Sprite") {
        std::string frame = str(c, "frame");
        // A frame name takes precedence over a file, which is then not looked up.
        if (!frame.empty()) {
            node = Sprite::createWithSpriteFrameName(frame);
        } else {
            std::string full = resolve(file, sceneDir);
            node = full.empty() ? nullptr : Sprite::create(full);
        }
    } else if (type == "Armature") {
        std::string full = resolve(file, sceneDir);
        // The armature is created by name, so its data file has to be registered first. An
        // unresolved file does not stop the attempt, since the name may already be known.
        if (!full.empty()) ArmatureDataManager::getInstance()->addArmatureFileInfo(full);
        node = Armature::create(str(c, "name"));
    } else if (type == "Particle") {
        std::string full = resolve(file, sceneDir);
        node = full.empty() ? nullptr : ParticleSystem::create(full);
    } else {
        log("SceneReader: component type \"" + type + "\" is not supported; skipped");
        return nullptr;
    }
    if (!node) {
        log("SceneReader: component \"" + type + "\" (\"" + file + "\") could not be built; skipped");
        return nullptr;
    }
    ComRender* com = ComRender::create(node, type);
    // The name is stored as written in the scene file, not as the resolved path.
    com->setFile(file);
    return com;
}

SceneObject* buildObject(const Json::Value& v, const std::string& sceneDir, int depth) {
    // The root has depth 0, so 65 nested levels can be built; anything deeper is dropped with its
    // whole subtree. The limit bounds the recursion on the call stack.
    if (!v.isObject() || depth > 64) return nullptr;
    SceneObject* obj = SceneObject::create();
    obj->setName(str(v, "name"));
    // A missing tag keeps the default of the new object, as visibility does below; a missing scale
    // is 1, not 0.
    obj->setTag(jsonfields::integer(v, "tag", obj->getTag()));
    obj->setPosition(Vec2(num(v, "x", 0), num(v, "y", 0)));
    obj->setScaleX(num(v, "scaleX", 1));
    obj->setScaleY(num(v, "scaleY", 1));
    obj->setRotation(num(v, "rotation", 0));
    obj->setVisible(jsonfields::flag(v, "visible", obj->isVisible()));
    // Reading an absent key from a const Json::Value gives a null value, which the array test then
    // rejects.
    const Json::Value& comps = v["components"];
    if (comps.isArray()) {
        for (const auto& c : comps) {
            if (!c.isObject()) continue;
            if (ComRender* com = buildComponent(c, sceneDir)) obj->addComponent(com);
        }
    }
    const Json::Value& kids = v["children"];
    if (kids.isArray()) {
        for (const auto& k : kids) {
            if (SceneObject* child = buildObject(k, sceneDir, depth + 1)) {
                // The z order is a field of the child's JSON but belongs to the link with the
                // parent, so it is read here and not in the recursive call.
                obj->addChild(child, jsonfields::integer(k, "z", 0), child->getTag());
            }
        }
    }
    return obj;
}

}  // namespace

ComRender* ComRender::create(Node* node, const std::string& type) {
    auto* c = new ComRender(node, type);
    c->autorelease();
    return c;
}

SceneObject* SceneObject::create() {
    return makeAutoreleased<SceneObject>();
}

void SceneObject::addComponent(ComRender* component) {
    if (!component || !component->getNode()) return;
    components_.emplace_back(component);
    // The component's node becomes a child at z 0, so it moves, scales and hides with the object.
    addChild(component->getNode(), 0);
}

// Components are searched in the order they were added; with two of the same type, the first one
// is returned.
ComRender* SceneObject::getComponent(const std::string& type) const {
    for (const auto& c : components_)
        if (c->getType() == type) return c.get();
    return nullptr;
}

SceneReader* SceneReader::getInstance() {
    if (!gSceneReader) gSceneReader = new SceneReader();
    return gSceneReader;
}

void SceneReader::destroyInstance() {
    delete gSceneReader;
    // Clearing the pointer lets a later getInstance build a fresh reader.
    gSceneReader = nullptr;
}

SceneObject* SceneReader::createNodeWithSceneFile(const std::string& file) {
    auto* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(file);
    if (full.empty()) {
        log("SceneReader: scene file \"" + file + "\" not found");
        return nullptr;
    }
    std::string text = files->getStringFromFile(full);
    Json::Value root;
    std::string errs;
    if (!jsonfields::parse(text, root, &errs) || !root.isObject()) {
        log("SceneReader: scene file \"" + file + "\" is broken: " + errs);
        return nullptr;
    }
    // The directory keeps its slash: "a/b/main.json" gives "a/b/". Without a slash, npos + 1 wraps
    // to 0 and the directory is empty.
    return buildObject(root, full.substr(0, full.find_last_of('/') + 1), 0);
}

Node* SceneReader::getComponentNode(Node* object, const std::string& type) {
    // A node that is not a SceneObject, null included, has no components and gives null.
    auto* obj = dynamic_cast<SceneObject*>(object);
    if (!obj) return nullptr;
    ComRender* c = obj->getComponent(type);
    return c ? c->getNode() : nullptr;
}

}  // namespace engine
