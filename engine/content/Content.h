#pragma once

// The content module's one public header: authored JSON under content/ turned into game objects
// and records. See docs/content.md for the file formats.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/content/KindRegistry.h"
#include "engine/math/Math.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
class Component;

// A template: an object tree parsed from content/<path>.json, shared by every instance.
struct PrefabAsset;

// A named colour set that renderers share; the skins are materials.
struct Material {
    std::string name;
    Color color;
};

// One problem found while loading: "content/prefabs/rafts/tower.json: /components/2/_respawnTime:
// expected a number".
struct ContentError {
    std::string file;     // relative to the content root's parent, e.g. "content/prefabs/x.json"
    std::string pointer;  // JSON pointer of the bad value, e.g. "/components/2/_respawnTime"
    std::string message;
    std::string ToString() const;
};

class Content {
public:
    Content(Engine& engine, std::filesystem::path root);
    ~Content();
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    const std::filesystem::path& root() const { return _root; }

    // --- registries ---
    // A component type that templates name in "type". Its fields come from T::Fields when T has one:
    //     static void Fields(engine::Fields<T>& f) { f.Field("_speed", &T::_speed); }
    template <class T>
    void RegisterComponent(std::string typeName) {
        ComponentType type;
        type.name = typeName;
        type.create = [] { return std::unique_ptr<Component>(new T()); };
        type.fields = DescribeFields<T>();
        type.type = std::type_index(typeid(T));
        RegisterComponentType(std::move(type));
    }
    bool HasComponentType(std::string_view typeName) const;

    // --- templates and assets ---
    // Loads (once) and returns the template at a content path ("prefabs/rafts/raft", no ".json").
    // Throws engine::Error naming the file when it is missing or not valid JSON.
    PrefabRef GetPrefab(const std::string& path);

    // Builds a new object tree from a template. Creation callbacks run once the whole tree exists
    // and its fields are filled. With a position, the root is placed at that world pose; otherwise
    // it keeps the template's local transform under `parent`. Field errors are logged (file and
    // JSON path) and the bad value keeps its default; an unknown component type is an error.
    GameObject& Instantiate(const PrefabRef& prefab, Transform* parent = nullptr);
    GameObject& Instantiate(const PrefabRef& prefab, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);

    // A data asset: the JSON file at `path` read as a record of type T (through T::Fields), cached.
    template <class T>
    std::shared_ptr<T> GetAsset(const std::string& path) {
        auto cached = _assets.find(path);
        if (cached != _assets.end()) {
            return std::static_pointer_cast<T>(cached->second);
        }
        auto asset = std::make_shared<T>();
        ReadAsset(path, DescribeFields<T>(), asset.get());
        _assets[path] = asset;
        return asset;
    }

    // Builds every object of content/<path>.json (a scene file) into the engine's scene.
    void BuildScene(const std::string& path);
    // The scene list of content/project.json: build index -> scene path ("scenes/game").
    std::string ScenePath(int buildIndex) const;

    // Named materials from content/materials.json. Unknown names give null.
    Material* GetMaterial(std::string_view name);

    // Resource paths used by the game ("Effects/Explosion") -> content paths.
    std::string ResolveResource(std::string_view resourcePath) const;

    // Reads content/project.json (layers, tags, scenes, resources) and content/materials.json.
    // Called by the engine at start; errors are logged.
    void LoadProject();

    // Loads every prefab, scene and asset under the root and reports every error found, without
    // running any game callback. The `validate` command prints these.
    std::vector<ContentError> ValidateAll();

private:
    struct ComponentType {
        std::string name;
        std::function<std::unique_ptr<Component>()> create;
        std::shared_ptr<const FieldList> fields;
        std::type_index type = std::type_index(typeid(void));
    };
    void RegisterComponentType(ComponentType type);
    void ReadAsset(const std::string& path, const std::shared_ptr<const FieldList>& fields, void* target);

    Engine& _engine;
    std::filesystem::path _root;
    std::map<std::string, ComponentType, std::less<>> _componentTypes;
    std::map<std::string, std::shared_ptr<PrefabAsset>, std::less<>> _prefabs;
    std::map<std::string, std::shared_ptr<void>, std::less<>> _assets;
    std::map<std::string, Material, std::less<>> _materials;
    std::vector<std::string> _scenes;
    std::map<std::string, std::string, std::less<>> _resources;
};

}  // namespace engine
