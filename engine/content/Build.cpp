// Building object trees from templates and scene files. A build creates every object and component
// first, reading fields as it goes; references to objects are only collected, and bound once the
// whole tree exists (a field may name an object that comes later in the file). The caller ends
// the scene's construction afterwards, which is when the creation callbacks run.

#include <algorithm>

#include <fmt/format.h>

#include "engine/content/ContentDetail.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine::detail {

// The keys a node of a tree may have, found in one pass over its members (null: not given).
struct NodeKeys {
    const Json* prefab = nullptr;
    const Json* name = nullptr;
    const Json* tag = nullptr;
    const Json* layer = nullptr;
    const Json* active = nullptr;
    const Json* transform = nullptr;
    const Json* components = nullptr;
    const Json* children = nullptr;
    const Json* overrides = nullptr;
    const Json* keepAcrossLoads = nullptr;
    bool other = false;  // a key none of these
};

namespace {

// "prefabs/rafts/tower" -> "tower": the default name of a template's root.
std::string_view Stem(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const Json* Member(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it != object.end() ? &*it : nullptr;
}

NodeKeys KeysOf(const Json& node) {
    NodeKeys keys;
    for (const auto& [key, value] : node.get_ref<const Json::object_t&>()) {
        const Json** slot = nullptr;
        switch (key.size()) {
            case 3:
                slot = key == "tag" ? &keys.tag : nullptr;
                break;
            case 4:
                slot = key == "name" ? &keys.name : nullptr;
                break;
            case 5:
                slot = key == "layer" ? &keys.layer : nullptr;
                break;
            case 6:
                slot = key == "prefab" ? &keys.prefab : key == "active" ? &keys.active : nullptr;
                break;
            case 8:
                slot = key == "children" ? &keys.children : nullptr;
                break;
            case 9:
                slot = key == "transform" ? &keys.transform : key == "overrides" ? &keys.overrides : nullptr;
                break;
            case 10:
                slot = key == "components" ? &keys.components : nullptr;
                break;
            case 15:
                slot = key == "keepAcrossLoads" ? &keys.keepAcrossLoads : nullptr;
                break;
            default:
                break;
        }
        if (slot != nullptr) {
            *slot = &value;
        } else {
            keys.other = true;
        }
    }
    return keys;
}

// The object at a path relative to `root`: "." is the root itself, "Turret/Barrel" a grandchild.
GameObject* ObjectBelow(GameObject& root, std::string_view path) {
    if (path == ".") {
        return &root;
    }
    Transform* found = root.transform().Find(path);
    return found != nullptr ? &found->gameObject() : nullptr;
}

}  // namespace

// --- ContentReader ---

PrefabRef ContentReader::Prefab(std::string_view path) {
    LoadFailure failure;
    PrefabRef prefab = _content.TryGetPrefab(path, failure);
    if (!prefab) {
        Error(failure.AsReference());
    }
    return prefab;
}

std::shared_ptr<void> ContentReader::Asset(std::string_view path, const AssetType& type) {
    AssetFailure failure;
    auto asset = _content.LoadAssetInto(path, type, _content.activeAssetCache(), _sink, failure);
    if (!asset) {
        Error(!failure.checks.empty()     ? fmt::format("asset '{}' did not pass its checks", path)
              : !failure.mismatch.empty() ? failure.mismatch
                                          : failure.file.AsReference());
    }
    return asset;
}

void* ContentReader::Named(std::type_index type, std::string_view name) {
    std::string error;
    void* entry = _content.FindNamed(type, name, error);
    if (entry == nullptr) {
        Error(std::move(error));
    }
    return entry;
}

const Layers& ContentReader::layers() const {
    return _content._engine.layers();
}

void ContentReader::DeferRef(std::string, std::type_index, std::function<bool(GameObject&)>) {
    Error("object references need a template or a scene to point into");
}

// --- TreeReader: one file of a build ---

class Build::TreeReader : public ContentReader {
public:
    TreeReader(Build& build, const std::string& file, bool scene)
        : ContentReader(build._content, build._sink, &file), _build(build), _scene(scene) {}

    void DeferRef(std::string path, std::type_index wanted, std::function<bool(GameObject&)> bind) override {
        const std::string& at = pointer();
        const std::size_t start = _build._refPointers.size();
        _build._refPointers += at;
        _build._refs.push_back(
            {&file(), start, at.size(), std::move(path), wanted, std::move(bind), _root, _owner, _field});
    }

    bool scene() const { return _scene; }
    void SetRoot(GameObject& root) { _root = &root; }

    // Names the component field being read while it lives, for the references read into it.
    class FieldScope {
    public:
        FieldScope(TreeReader& reader, const Component& owner, std::string_view field) : _reader(reader) {
            _reader._owner = &owner;
            _reader._field = field;
        }
        ~FieldScope() {
            _reader._owner = nullptr;
            _reader._field = {};
        }
        FieldScope(const FieldScope&) = delete;
        FieldScope& operator=(const FieldScope&) = delete;

    private:
        TreeReader& _reader;
    };

private:
    Build& _build;
    bool _scene;
    GameObject* _root = nullptr;  // the template's root once it exists; scenes have none
    const Component* _owner = nullptr;
    std::string_view _field;
};

// --- Build ---

GameObject& Build::Template(const PrefabAsset& prefab, Transform* parent) {
    _templateStack.push_back(&prefab.path);
    TreeReader reader(*this, prefab.file, false);
    GameObject* root = Node(reader, prefab.root, parent, Role::TemplateRoot, Stem(prefab.path));
    _templateStack.pop_back();
    if (root == nullptr) {  // the caller checked that the root is an object; keep the tree whole anyway
        root = &Create(std::string(Stem(prefab.path)), parent);
    }
    return *root;
}

std::vector<GameObject*> Build::SceneObjects(const PrefabAsset& scene) {
    TreeReader reader(*this, scene.file, true);
    const Json& doc = scene.root;
    if (!doc.is_object()) {
        reader.Error("expected an object");
        return {};
    }
    ReportUnknownKeys(reader, doc, {"objects"});
    const Json* objects = Member(doc, "objects");
    if (objects == nullptr) {
        return {};
    }
    const auto step = reader.At("objects");
    if (!objects->is_array()) {
        reader.Error("expected an array");
        return {};
    }
    std::vector<GameObject*> roots;
    for (std::size_t i = 0; i < objects->size(); ++i) {
        const auto at = reader.At(i);
        if (GameObject* object = Node(reader, (*objects)[i], nullptr, Role::SceneTop, "GameObject")) {
            roots.push_back(object);
            _sceneRoots.push_back(&object->transform());
        }
    }
    return roots;
}

GameObject* Build::Node(TreeReader& reader, const Json& node, Transform* parent, Role role,
                        std::string_view defaultName) {
    if (!node.is_object()) {
        reader.Error("expected an object");
        return nullptr;
    }
    const NodeKeys keys = KeysOf(node);
    if (keys.prefab != nullptr) {
        return &Instance(reader, node, keys, parent, role);
    }
    if (keys.other || keys.overrides != nullptr) {
        ReportUnknownKeys(
            reader, node,
            {"name", "tag", "layer", "active", "transform", "components", "children", "keepAcrossLoads"});
    }
    std::string name(defaultName);
    if (const Json* j = keys.name) {
        const auto step = reader.At("name");
        ReadValue(reader, *j, name);
    }
    GameObject& object = Create(std::move(name), parent);
    if (role == Role::TemplateRoot) {
        reader.SetRoot(object);
    }
    ApplyCommon(reader, keys, object, role);
    return &object;
}

// A node that places another template: `{ "prefab": "prefabs/ships/player", overrides... }`. The
// template is built as it is authored (its errors name its own file, its references are relative to
// its root); the overrides are read in the including file.
GameObject& Build::Instance(TreeReader& reader, const Json& node, const NodeKeys& keys, Transform* parent,
                            Role role) {
    if (keys.other) {
        ReportUnknownKeys(reader, node,
                          {"prefab", "name", "tag", "layer", "active", "transform", "components", "children",
                           "overrides", "keepAcrossLoads"});
    }
    const std::string* path = nullptr;
    {
        const auto step = reader.At("prefab");
        path = ReadString(reader, *keys.prefab);
    }
    PrefabRef prefab;
    if (path != nullptr) {
        const auto step = reader.At("prefab");
        prefab = reader.Prefab(*path);
        if (prefab && std::any_of(_templateStack.begin(), _templateStack.end(),
                                  [&](const std::string* building) { return *building == prefab->path; })) {
            reader.Error(fmt::format("template '{}' includes itself", prefab->path));
            prefab = nullptr;
        } else if (prefab && !prefab->root.is_object()) {
            reader.Error(fmt::format("template '{}' is not an object", prefab->path));
            prefab = nullptr;
        }
    }
    GameObject* object = nullptr;
    if (prefab) {
        object = &Template(*prefab, parent);
    } else {
        // A broken instance stays in the tree as an empty object, so that the paths of its
        // siblings and the references to it still mean what the author meant.
        object = &Create(path != nullptr ? std::string(Stem(*path)) : "GameObject", parent);
    }
    if (const Json* j = keys.name) {
        const auto step = reader.At("name");
        std::string name = object->name();
        ReadValue(reader, *j, name);
        object->SetName(std::move(name));
    }
    if (role == Role::TemplateRoot) {
        reader.SetRoot(*object);
    }
    ApplyCommon(reader, keys, *object, role);
    // A template that could not be read has nothing to override; its file is reported already.
    if (const Json* j = keys.overrides; j != nullptr && prefab) {
        const auto step = reader.At("overrides");
        ApplyOverrides(reader, *j, *object);
    }
    return *object;
}

// `"overrides": {"Deck/MeshRenderer": {"materials": ["RaftSkin0"]}}`: each key is a path from the
// instance's root to one of its objects ("." or nothing before the type for the root itself), then
// the type of a component on it, with `[n]` for the n-th component of that type (from 0). The value
// sets fields of that component as a component entry would; a field given here replaces the
// template's value as a whole. Values are read in the including file: its references are relative
// to the including root, like the instance's other keys.
void Build::ApplyOverrides(TreeReader& reader, const Json& j, GameObject& root) {
    if (!j.is_object()) {
        reader.Error("expected an object");
        return;
    }
    for (const auto& [key, value] : j.get_ref<const Json::object_t&>()) {
        const auto step = reader.At(key);
        const std::string_view target = key;
        const auto slash = target.rfind('/');
        const std::string_view objectPath = slash == std::string_view::npos ? "." : target.substr(0, slash);
        const std::string_view component =
            slash == std::string_view::npos ? target : target.substr(slash + 1);
        std::string_view typeName = component;
        std::size_t index = 0;
        if (const auto open = typeName.find('['); open != std::string_view::npos) {
            const std::string_view digits = typeName.substr(open + 1, typeName.size() - open - 2);
            const bool valid =
                typeName.back() == ']' && !digits.empty() && digits.size() <= 4 &&
                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!valid) {
                reader.Error(fmt::format("expected 'Type' or 'Type[n]' after the path, not '{}'", typeName));
                continue;
            }
            index = static_cast<std::size_t>(std::stoi(std::string(digits)));
            typeName = typeName.substr(0, open);
        }
        GameObject* object = ObjectBelow(root, objectPath);
        if (object == nullptr) {
            reader.Error(fmt::format("no object at path '{}'", objectPath));
            continue;
        }
        const Content::ComponentType* type = _content.FindComponentType(typeName);
        if (type == nullptr) {
            reader.Error(fmt::format("unknown component type '{}'", typeName));
            continue;
        }
        Component* found = nullptr;
        std::size_t seen = 0;
        for (const auto& candidate : object->components()) {
            if (type->self(candidate.get()) != nullptr && seen++ == index) {
                found = candidate.get();
                break;
            }
        }
        if (found == nullptr) {
            reader.Error(fmt::format("no component {} at path '{}'", component, objectPath));
            continue;
        }
        if (!value.is_object()) {
            reader.Error("expected an object");
            continue;
        }
        ReadComponentFields(reader, value, *type, *found, {}, true);
    }
}

// The keys a plain node and an instance share. On an instance they override the template's values,
// add components after the template's and append children.
void Build::ApplyCommon(TreeReader& reader, const NodeKeys& keys, GameObject& object, Role role) {
    if (const Json* j = keys.tag) {
        const auto step = reader.At("tag");
        if (const std::string* tag = ReadString(reader, *j)) {
            if (_content.IsKnownTag(*tag)) {
                object.SetTag(*tag);
            } else {
                reader.Error(fmt::format("unknown tag '{}'", *tag));
            }
        }
    }
    if (const Json* j = keys.layer) {
        const auto step = reader.At("layer");
        if (const std::string* name = ReadString(reader, *j)) {
            const int layer = _content._engine.layers().NameToLayer(*name);
            if (layer >= 0) {
                object.SetLayer(layer);
            } else {
                reader.Error(fmt::format("unknown layer '{}'", *name));
            }
        }
    }
    if (const Json* j = keys.transform) {
        const auto step = reader.At("transform");
        ReadTransform(reader, *j, object.transform());
    }
    if (const Json* j = keys.components) {
        const auto step = reader.At("components");
        ReadComponents(reader, *j, object);
    }
    if (const Json* j = keys.children) {
        const auto step = reader.At("children");
        ReadChildren(reader, *j, object);
    }
    if (const Json* j = keys.active) {
        const auto step = reader.At("active");
        bool active = object.activeSelf();
        ReadValue(reader, *j, active);
        object.SetActive(active);  // during construction this runs no callback
    }
    if (const Json* j = keys.keepAcrossLoads) {
        const auto step = reader.At("keepAcrossLoads");
        bool keep = false;
        ReadValue(reader, *j, keep);
        if (role != Role::SceneTop) {
            reader.Error("keepAcrossLoads applies only to top-level objects of a scene");
        } else if (keep) {
            _scene.DontDestroyOnLoad(object);
        }
    }
}

void Build::ReadTransform(TreeReader& reader, const Json& j, Transform& transform) {
    if (!j.is_object()) {
        reader.Error("expected an object");
        return;
    }
    ReportUnknownKeys(reader, j, {"position", "rotation", "scale"});
    Vector3 position = transform.localPosition();
    Quaternion rotation = transform.localRotation();
    Vector3 scale = transform.localScale();
    if (const Json* p = Member(j, "position")) {
        const auto step = reader.At("position");
        ReadValue(reader, *p, position);
    }
    if (const Json* r = Member(j, "rotation")) {
        const auto step = reader.At("rotation");
        ReadValue(reader, *r, rotation);
    }
    if (const Json* s = Member(j, "scale")) {
        const auto step = reader.At("scale");
        ReadValue(reader, *s, scale);
    }
    transform.SetLocalPositionAndRotation(position, rotation);
    transform.SetLocalScale(scale);
}

void Build::ReadComponents(TreeReader& reader, const Json& j, GameObject& object) {
    if (!j.is_array()) {
        reader.Error("expected an array");
        return;
    }
    const auto& entries = j.get_ref<const Json::array_t&>();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto step = reader.At(i);
        const Json& entry = entries[i];
        if (!entry.is_object()) {
            reader.Error("expected an object");
            continue;
        }
        const Json* typeJson = Member(entry, "type");
        if (typeJson == nullptr) {
            reader.Error("a component needs a \"type\"");
            continue;
        }
        const std::string* typeName = nullptr;
        {
            const auto at = reader.At("type");
            typeName = ReadString(reader, *typeJson);
        }
        if (typeName == nullptr) {
            continue;
        }
        const Content::ComponentType* type = _content.FindComponentType(*typeName);
        if (type == nullptr) {
            const auto at = reader.At("type");
            reader.Error(fmt::format("unknown component type '{}'", *typeName));
            continue;
        }
        Component& component = object.AddComponent(type->create());
        if (_noteChecks && type->check != nullptr) {
            _checks.push_back({reader.file(), reader.pointer(), type, &component});
        }
        ReadComponentFields(reader, entry, *type, component, "type", false);
    }
}

// The fields of one component entry (every key but `reserved`), and `enabled` for a behaviour.
// With `replace` (an override), references the field held so far are dropped before it is read.
void Build::ReadComponentFields(TreeReader& reader, const Json& entry, const Content::ComponentType& type,
                                Component& component, std::string_view reserved, bool replace) {
    auto* behaviour = component.isBehaviour() ? static_cast<Behaviour*>(&component) : nullptr;
    // The component was made from this type, or found as one (an override's target).
    void* target = type.known(&component);
    for (const auto& [key, value] : entry.get_ref<const Json::object_t&>()) {
        if (key == reserved) {
            continue;
        }
        const auto step = reader.At(key);
        if (key == "enabled" && behaviour != nullptr) {
            bool on = behaviour->enabled();
            ReadValue(reader, value, on);
            behaviour->SetEnabled(on);  // during construction this runs no callback
            continue;
        }
        const FieldEntry* field = type.fields->Find(key);
        if (field == nullptr) {
            reader.Error("unknown field");
            continue;
        }
        if (replace) {
            DropRefs(component, key);
        }
        const TreeReader::FieldScope scope(reader, component, key);
        field->read(reader, value, target);
    }
}

// A field read anew must not be bound by what it held before: a reference cleared by the override
// would come back, and one inside a list the override resized would point into freed memory.
void Build::DropRefs(const Component& owner, std::string_view field) {
    std::erase_if(_refs, [&](const PendingRef& ref) { return ref.owner == &owner && ref.field == field; });
}

void Build::ReadChildren(TreeReader& reader, const Json& j, GameObject& object) {
    if (!j.is_array()) {
        reader.Error("expected an array");
        return;
    }
    const auto& children = j.get_ref<const Json::array_t&>();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto step = reader.At(i);
        Node(reader, children[i], &object.transform(), Role::Child, "GameObject");
    }
}

GameObject& Build::Create(std::string name, Transform* parent) {
    const bool top = parent == nullptr || _tops.empty();
    GameObject& object = _scene.CreateGameObject(std::move(name), parent);
    if (top) {
        _tops.push_back(&object);
    }
    return object;
}

GameObject* Build::FindRefTarget(const PendingRef& ref) const {
    const std::string_view path = ref.path;
    if (ref.root != nullptr) {  // inside a template: relative to its root
        return ObjectBelow(*ref.root, path);
    }
    // Inside a scene: the first segment names a top-level object of the same file.
    Transform* found = FindPath(_sceneRoots, path);
    return found != nullptr ? &found->gameObject() : nullptr;
}

void Build::ResolveRefs() {
    for (const PendingRef& ref : _refs) {
        GameObject* target = FindRefTarget(ref);
        if (target == nullptr) {
            _sink.Add(*ref.file, _refPointers.substr(ref.pointerStart, ref.pointerSize),
                      fmt::format("no object at path '{}'", ref.path));
        } else if (!ref.bind(*target)) {
            _sink.Add(*ref.file, _refPointers.substr(ref.pointerStart, ref.pointerSize),
                      fmt::format("no component {} at path '{}'", TypeName(_content, ref.wanted), ref.path));
        }
    }
    _refs.clear();
    _refPointers.clear();
}

void Build::RunChecks() {
    for (const PendingCheck& pending : _checks) {
        CheckContext check(_content, _sink, pending.file, pending.pointer);
        pending.type->check(pending.type->self(pending.component), check);
    }
    _checks.clear();
}

}  // namespace engine::detail
