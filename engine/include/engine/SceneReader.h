#pragma once
// Reader of editor scene files (the JSON subset in engine/FORMATS.md): a tree of scene objects with
// names, tags, positions, z order, scale, rotation and visibility, each carrying components. A
// component's node (a tiled map, a sprite, an armature) is also the object's child at z 0, so the
// drawn tree is complete; getComponent() finds it by its type.

#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

// One component of a scene object; its node is what it renders.
class ComRender : public Ref {
  public:
    static ComRender* create(Node* node, const std::string& type);
    const std::string& getType() const { return type_; }
    const std::string& getName() const { return type_; }
    Node* getNode() const { return node_.get(); }
    const std::string& getFile() const { return file_; }
    void setFile(const std::string& f) { file_ = f; }

  private:
    ComRender(Node* node, std::string type) : node_(node), type_(std::move(type)) {}
    RefPtr<Node> node_;
    std::string type_;
    std::string file_;
};

class SceneObject : public Node {
  public:
    static SceneObject* create();
    void addComponent(ComRender* component);
    // First component of the type ("TiledMap", "Sprite", "Armature", "Particle"), or null.
    ComRender* getComponent(const std::string& type) const;
    const std::vector<RefPtr<ComRender>>& getComponents() const { return components_; }
    SceneObject() = default;

  private:
    std::vector<RefPtr<ComRender>> components_;
};

class SceneReader {
  public:
    static SceneReader* getInstance();
    static void destroyInstance();
    static void purge() { destroyInstance(); }

    // The root scene object, autoreleased; null (and a log line) for a missing or broken file.
    // Components that cannot be built are logged and skipped.
    SceneObject* createNodeWithSceneFile(const std::string& file);
    // The node of a component of `object` (a scene object), or null.
    static Node* getComponentNode(Node* object, const std::string& type);

  private:
    SceneReader() = default;
};

}  // namespace engine
