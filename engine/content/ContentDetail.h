#pragma once

// Internals of the content module, shared by its sources only. Game code never includes this.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"

namespace engine {

class Scene;

// A parsed JSON document of content: a template, or a scene file (both are cached the same way).
struct PrefabAsset {
    std::string path;  // content path, "prefabs/rafts/tower"
    std::string file;  // as errors name it, "content/prefabs/rafts/tower.json"
    detail::Json root;
};

namespace detail {

struct NodeKeys;  // Build.cpp

// Why a file could not be read.
struct LoadFailure {
    bool missing = false;  // otherwise: not valid JSON
    std::string file;      // "content/prefabs/x.json"
    std::string detail;    // the parser's "parse error at line 1, column 5: ..."

    // For the file itself: "content/x.json: missing file".
    ContentError AsError() const;
    // For a value that names the file: "missing file 'content/x.json'".
    std::string AsReference() const;
};

// Why a data asset could not be had.
struct AssetFailure {
    LoadFailure file;                  // its file is missing or not valid JSON
    std::string mismatch;              // its path is already in use as another type
    std::vector<ContentError> checks;  // it was read, but its Check reported these
};

struct ErrorSink {
    std::vector<ContentError> errors;
    void Add(std::string file, std::string pointer, std::string message) {
        errors.push_back({std::move(file), std::move(pointer), std::move(message)});
    }
};

// Reads a JSON file; false with `failure` filled when it is missing or broken.
bool ParseFile(const std::filesystem::path& path, const std::string& fileName, Json& out,
               LoadFailure& failure);

// ReadRecord with keys that the caller handles itself (a component entry's "type").
void ReadFields(Reader& r, const Json& j, const FieldList& fields, void* target,
                std::initializer_list<std::string_view> reserved);
// Reports every key of `j` that is not in `known`, as "unknown field".
void ReportUnknownKeys(Reader& r, const Json& j, std::initializer_list<std::string_view> known);
// A readable name of a type for messages: the registered component name, or the class name
// without its namespaces.
std::string TypeName(const Content& content, std::type_index type);

// The services every read inside content needs: file name and error list, templates, assets,
// materials and layers. Object references are refused here (data assets have no tree to point
// into); TreeReader below accepts them.
class ContentReader : public Reader {
public:
    ContentReader(Content& content, ErrorSink& sink, std::string file)
        : _content(content), _sink(sink), _ownFile(std::move(file)), _file(&_ownFile) {}
    // For a file name that outlives the reader (a cached template's): kept by address.
    ContentReader(Content& content, ErrorSink& sink, const std::string* file)
        : _content(content), _sink(sink), _file(file) {}
    ContentReader(const ContentReader&) = delete;
    ContentReader& operator=(const ContentReader&) = delete;

    const std::string& file() const { return *_file; }
    Content& content() const { return _content; }
    ErrorSink& sink() const { return _sink; }

    PrefabRef Prefab(std::string_view path) override;
    std::shared_ptr<void> Asset(std::string_view path, const AssetType& type) override;
    void* Named(std::type_index type, std::string_view name) override;
    const Layers& layers() const override;
    void DeferRef(std::string path, std::type_index wanted, std::function<bool(GameObject&)> bind) override;

protected:
    void Report(std::string message) override { _sink.Add(*_file, pointer(), std::move(message)); }

private:
    Content& _content;
    ErrorSink& _sink;
    std::string _ownFile;
    const std::string* _file;
};

// Builds object trees from templates and scene files into one scene, collecting references until
// the whole tree exists. One Build serves one Instantiate, one BuildScene or one validated file.
class Build {
public:
    Build(Content& content, Scene& scene, ErrorSink& sink) : _content(content), _scene(scene), _sink(sink) {}

    // The template's tree under `parent`. The template's root must be a JSON object.
    GameObject& Template(const PrefabAsset& prefab, Transform* parent);
    // Every top-level object of a scene file, in file order. Entries that are not objects are
    // reported and skipped.
    std::vector<GameObject*> SceneObjects(const PrefabAsset& scene);
    // Binds every reference read so far; unresolved ones are reported.
    void ResolveRefs();
    // From now on, components whose type has a Check are noted, for RunChecks. Only validation
    // asks: the game's own builds skip the checks.
    void NoteChecks() { _noteChecks = true; }
    // Runs the Check of every noted component on the tree as built (after ResolveRefs). Errors
    // name the file and entry where the component was listed.
    void RunChecks();
    // The outermost objects this build created (a template's root, a scene's top-level objects),
    // for cleaning up after a throw.
    const std::vector<GameObject*>& topObjects() const { return _tops; }

private:
    class TreeReader;
    // Names and keys here point into cached templates, which outlive every build.
    struct PendingRef {
        const std::string* file;
        std::size_t pointerStart;  // the JSON pointer of the value, in _refPointers
        std::size_t pointerSize;
        std::string path;
        std::type_index wanted;
        std::function<bool(GameObject&)> bind;
        GameObject* root;  // the template's root; null for a scene's references
        // The component field the reference was read into (null outside one), so that an
        // override of that field can drop it before it is read anew.
        const Component* owner;
        std::string_view field;
    };
    struct PendingCheck {
        std::string file;
        std::string pointer;  // of the component's entry, "/children/0/components/2"
        const Content::ComponentType* type;
        Component* component;
    };
    enum class Role { TemplateRoot, SceneTop, Child };

    GameObject* Node(TreeReader& reader, const Json& node, Transform* parent, Role role,
                     std::string_view defaultName);
    GameObject& Instance(TreeReader& reader, const Json& node, const NodeKeys& keys, Transform* parent,
                         Role role);
    void ApplyCommon(TreeReader& reader, const NodeKeys& keys, GameObject& object, Role role);
    GameObject& Create(std::string name, Transform* parent);
    void ReadTransform(TreeReader& reader, const Json& j, Transform& transform);
    void ReadComponents(TreeReader& reader, const Json& j, GameObject& object);
    void ReadComponentFields(TreeReader& reader, const Json& entry, const Content::ComponentType& type,
                             Component& component, std::string_view reserved, bool replace);
    void ApplyOverrides(TreeReader& reader, const Json& j, GameObject& root);
    void DropRefs(const Component& owner, std::string_view field);
    void ReadChildren(TreeReader& reader, const Json& j, GameObject& object);
    GameObject* FindRefTarget(const PendingRef& ref) const;

    Content& _content;
    Scene& _scene;
    ErrorSink& _sink;
    std::vector<PendingRef> _refs;
    std::string _refPointers;  // the pointers of _refs, one after another: most are never spelt again
    bool _noteChecks = false;
    std::vector<PendingCheck> _checks;
    std::vector<Transform*> _sceneRoots;  // a scene file's top-level objects, which its paths start from
    std::vector<GameObject*> _tops;
    std::vector<const std::string*>
        _templateStack;  // templates being built, to catch one that includes itself
};

}  // namespace detail
}  // namespace engine
