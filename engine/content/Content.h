#pragma once

// The content module's one public header: authored JSON under content/ turned into game objects
// and records. See docs/content.md for the file formats.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/content/KindRegistry.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
class Component;

// A template: an object tree parsed from content/<path>.json, shared by every instance.
struct PrefabAsset;

// One problem found while loading: "content/prefabs/rafts/tower.json: /components/2/_respawnTime:
// expected a number".
struct ContentError {
    std::string file;     // relative to the content root's parent, e.g. "content/prefabs/x.json"
    std::string pointer;  // JSON pointer of the bad value, e.g. "/components/2/_respawnTime"
    std::string message;
    // "<file>: <pointer>: <message>", or "<file>: <message>" for the file as a whole.
    std::string ToString() const;
    friend bool operator==(const ContentError&, const ContentError&) = default;
};

namespace detail {
class Build;
class ContentReader;
struct AssetFailure;
struct ErrorSink;
struct LoadFailure;
}  // namespace detail

// The content path a template was loaded from ("prefabs/rafts/tower"); empty for null.
const std::string& PrefabPath(const PrefabRef& prefab);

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
    // A public `void Check(engine::CheckContext&) const` is run by ValidateAll on each component
    // of the type it builds, after the tree's references are bound (see CheckContext in Fields.h).
    // Registering a name again for the same type is harmless; for another type it is an error.
    template <class T>
    void RegisterComponent(std::string typeName) {
        static_assert(std::is_base_of_v<Component, T>, "templates hold components");
        ComponentType type;
        type.name = typeName;
        type.create = [] { return std::unique_ptr<Component>(new T()); };
        type.self = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
        type.known = [](Component* c) -> void* { return static_cast<T*>(c); };
        type.fields = DescribeFields<T>();
        type.type = std::type_index(typeid(T));
        if constexpr (detail::HasCheck<T>) {
            type.check = [](const void* self, CheckContext& check) {
                static_cast<const T*>(self)->Check(check);
            };
        }
        RegisterComponentType(std::move(type));
    }
    bool HasComponentType(std::string_view typeName) const;
    // The registered name of a component type, for messages; empty when it is not registered.
    std::string_view ComponentTypeName(std::type_index type) const;

    // Optional: names a data-asset type, so that an asset file saying "type": "StageSetting" is
    // checked against the type it is read as, and ValidateAll can read it without a reference.
    // A type with a `void Check(engine::CheckContext&) const` member has it run after each of its
    // assets is read, registered or not (see CheckContext in Fields.h).
    template <class T>
    void RegisterAsset(std::string typeName) {
        RegisterAssetType(std::move(typeName), detail::AssetTypeOf<T>());
    }

    // A table that a module above this one keeps per engine beside the types it registers here
    // (the interface's action table): made on first use, it lives as long as this content.
    template <class T>
    T& ModuleTable() {
        std::shared_ptr<void>& table = _moduleTables[std::type_index(typeid(T))];
        if (!table) {
            table = std::make_shared<T>();
        }
        return *static_cast<T*>(table.get());
    }

    // A table of named records in one file at the content root: content/<file>.json maps each name
    // to a record of type T read through T::Fields, and a field of type T* names an entry. `what`
    // names the kind in errors ("unknown material 'Lava'"); an entry's `name` member, when T has
    // one, holds its name. The render module registers the materials this way:
    //     content.RegisterNamed<Material>("materials", "material");
    // The tables are read with the project (LoadProject) and live as long as the content: reading
    // them again updates the entries in place, so pointers handed out stay valid.
    template <class T>
    void RegisterNamed(std::string file, std::string what) {
        RegisterNamedTable(std::move(file), std::move(what), detail::NamedTypeOf<T>());
    }
    // The entry called `name` of T's table; null when there is none.
    template <class T>
    T* GetNamed(std::string_view name) {
        std::string error;
        return static_cast<T*>(FindNamed(std::type_index(typeid(T)), name, error));
    }

    // Whether the named table read from content/<file>.json has an entry called `name`, for modules
    // that name entries of a table another module registered (a particle effect's material).
    bool HasNamedEntry(std::string_view file, std::string_view name) const;

    // A check for the raw text files of one folder at the content root (read as TextAsset, like the
    // localization tables): ValidateAll runs it on each .json file there instead of the plain JSON
    // syntax check. Its errors name the file and the JSON pointer given.
    //     content.RegisterTextCheck("localization", CheckTable);
    void RegisterTextCheck(std::string folder, std::function<void(const TextAsset&, CheckContext&)> check) {
        _textChecks[std::move(folder)] = std::move(check);
    }

    // --- templates and assets ---
    // Loads (once) and returns the template at a content path ("prefabs/rafts/raft", no ".json").
    // Throws engine::Error naming the file when it is missing or not valid JSON.
    PrefabRef GetPrefab(const std::string& path);

    // Whether a template's root carries a component of type C or of a type derived from it, counting
    // the components a variant adds to the template it places. What kind of thing a template is (a
    // raft, a unit) is told by these; checks of content use it, nothing per frame does. False for
    // null and for a template that cannot be read.
    template <class C>
    bool TemplateRootHas(const PrefabRef& prefab) {
        return RootHasComponent(prefab,
                                [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; });
    }

    // Builds a new object tree from a template. Creation callbacks run once the whole tree exists
    // and its fields are filled. With a position, the root is placed at that world pose; otherwise
    // it keeps the template's local transform under `parent`. Field errors are logged (file and
    // JSON path) and the bad value keeps its default; an unknown component type is an error.
    GameObject& Instantiate(const PrefabRef& prefab, Transform* parent = nullptr);
    GameObject& Instantiate(const PrefabRef& prefab, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    // The same, returning the root's component T (throws engine::Error when the root has none; the
    // tree is built all the same).
    template <class T>
    T& InstantiateAs(const PrefabRef& prefab, Transform* parent = nullptr) {
        return RootComponent<T>(prefab, Instantiate(prefab, parent));
    }
    template <class T>
    T& InstantiateAs(const PrefabRef& prefab, const Vector3& position, const Quaternion& rotation,
                     Transform* parent = nullptr) {
        return RootComponent<T>(prefab, Instantiate(prefab, position, rotation, parent));
    }

    // A data asset: the JSON file at `path` read as a record of type T (through T::Fields), cached:
    // every caller shares one record. AssetRef<TextAsset> / GetAsset<TextAsset> reads the raw text
    // of content/<path>.json (or of content/<path> when the path has an extension). Field errors
    // are logged; a missing file or bad JSON throws engine::Error. Asking for one path as two
    // different types is an error.
    template <class T>
    std::shared_ptr<T> GetAsset(const std::string& path) {
        return std::static_pointer_cast<T>(LoadAsset(path, detail::AssetTypeOf<T>()));
    }

    // Builds every object of content/<path>.json (a scene file) into the engine's scene.
    void BuildScene(const std::string& path);
    // The scene list of content/project.json: build index -> scene path ("scenes/game"). Throws
    // engine::Error for an index outside the list.
    std::string ScenePath(int buildIndex) const;
    int sceneCount() const { return static_cast<int>(_scenes.size()); }

    // Resource paths used by the game ("Effects/Explosion") -> content paths; empty when unknown.
    std::string ResolveResource(std::string_view resourcePath) const;

    // The tags content may use (project.json); "Untagged" is always one of them. While no project
    // was loaded, every tag is accepted.
    const std::vector<std::string>& tags() const { return _tags; }
    bool IsKnownTag(std::string_view tag) const;

    // Reads content/project.json (layers, tags, scenes, resources) and the named tables (such as
    // content/materials.json). The engine calls it once at start, after every module registered its
    // types; errors are logged. Calling it again reads the files again.
    void LoadProject();

    // Loads every prefab, scene and asset under the root and reports every error found, without
    // running any game callback. The `validate` command prints these.
    std::vector<ContentError> ValidateAll();

    // While on, the contents of this process share the files they parse: a file read once (and
    // unchanged on disk since, by size and modification time) is not read and parsed again. The
    // content check before the game starts and the game's own loading then read each file once.
    // Off by default.
    static void ShareParsedFiles(bool on);

private:
    friend class detail::Build;
    friend class detail::ContentReader;
    struct ComponentType {
        std::string name;
        std::function<std::unique_ptr<Component>()> create;
        void* (*self)(Component*) = nullptr;   // the component as the T its fields describe
        void* (*known)(Component*) = nullptr;  // the same for a component known to be a T
        void (*check)(const void* self, CheckContext&) = nullptr;  // T::Check, run by ValidateAll
        std::shared_ptr<const FieldList> fields;
        std::type_index type = std::type_index(typeid(void));
    };
    struct CachedAsset {
        std::type_index type;
        std::shared_ptr<void> asset;
        std::vector<ContentError> failedChecks;  // non-empty: kept, but never handed out
    };
    using AssetCache = std::map<std::string, CachedAsset, std::less<>>;
    struct NamedTable {
        std::string file;  // content path at the root, "materials"
        std::string what;  // "material"
        const detail::NamedType* type = nullptr;
        std::map<std::string, std::shared_ptr<void>, std::less<>> entries;
    };

    void RegisterComponentType(ComponentType type);
    void RegisterAssetType(std::string name, const detail::AssetType& type);
    const ComponentType* FindComponentType(std::string_view name) const;
    void RegisterNamedTable(std::string file, std::string what, const detail::NamedType& type);
    // The entry, or null with `error` saying why.
    void* FindNamed(std::type_index type, std::string_view name, std::string& error);
    void LoadNamedTable(NamedTable& table, detail::ErrorSink& sink);
    std::string_view AssetTypeName(const detail::AssetType& type) const;

    template <class T>
    T& RootComponent(const PrefabRef& prefab, GameObject& root) {
        if (T* found = root.GetComponent<T>()) {
            return *found;
        }
        ThrowNoRootComponent(prefab, std::type_index(typeid(T)));
    }
    // Makes one detached component of each type listed on the root (never added to an object, so no
    // callback runs) and asks `test` about it.
    bool RootHasComponent(const PrefabRef& prefab, const std::function<bool(const Component&)>& test);
    [[noreturn]] void ThrowNoRootComponent(const PrefabRef& prefab, std::type_index type) const;

    // "content/<path>.json" as errors name it, and where it lies on disk.
    std::string FileName(std::string_view contentPath) const;
    std::filesystem::path FilePath(std::string_view contentPath) const;
    // The parsed file at a content path ("prefabs/x", no ".json"), from the shared files when they
    // are on; null with `failure` filled when it is missing or not valid JSON. Not cached here.
    std::shared_ptr<PrefabAsset> ReadDocument(std::string_view contentPath, detail::LoadFailure& failure);
    // Loads and caches a template (or scene file); null with `failure` filled when unreadable.
    PrefabRef TryGetPrefab(std::string_view path, detail::LoadFailure& failure);
    // Loads an asset into `cache`, reporting its field and check errors to `sink`; null with
    // `failure` filled when it cannot be had.
    std::shared_ptr<void> LoadAssetInto(std::string_view path, const detail::AssetType& type,
                                        AssetCache& cache, detail::ErrorSink& sink,
                                        detail::AssetFailure& failure);
    AssetCache& activeAssetCache() { return _validationAssets != nullptr ? *_validationAssets : _assets; }
    std::shared_ptr<void> LoadAsset(std::string_view path, const detail::AssetType& type);
    GameObject& InstantiateImpl(const PrefabRef& prefab, Transform* parent, const Vector3* position,
                                const Quaternion* rotation);
    void ValidateFile(const std::string& relative, detail::ErrorSink& sink);

    Engine& _engine;
    std::filesystem::path _root;
    std::string _rootName;  // the root folder's name, which begins every file name in errors
    std::map<std::string, ComponentType, std::less<>> _componentTypes;
    // The same types by name for the builds' lookups (views of the keys above, which never move).
    std::unordered_map<std::string_view, const ComponentType*> _componentTypeIndex;
    std::map<std::string, std::function<void(const TextAsset&, CheckContext&)>, std::less<>> _textChecks;
    std::map<std::type_index, std::string> _componentNames;
    std::map<std::string, const detail::AssetType*, std::less<>> _assetTypes;
    std::map<std::type_index, std::shared_ptr<void>> _moduleTables;
    std::map<std::string, std::shared_ptr<PrefabAsset>, std::less<>> _prefabs;
    AssetCache _assets;
    std::vector<NamedTable> _named;
    bool _projectLoaded = false;
    std::vector<ContentError> _projectErrors;  // found by the last LoadProject
    std::vector<std::string> _tags;
    std::vector<std::string> _scenes;
    std::map<std::string, std::string, std::less<>> _resources;
    // Non-null while ValidateAll runs: asset references then read into this cache instead.
    AssetCache* _validationAssets = nullptr;
};

}  // namespace engine
