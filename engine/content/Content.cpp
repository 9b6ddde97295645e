// The content module's front: registries, caches, instantiation, scenes, the project file and the
// whole-folder check. Tree building itself lives in Build.cpp, value reading in Fields.cpp.

#include "engine/content/Content.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/content/ContentDetail.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

constexpr std::string_view JsonExtension = ".json";

// "prefabs/x.json" and "prefabs/x" name the same template.
std::string NormalPath(std::string_view path) {
    // The strict comparison leaves a bare ".json" as it is, so stripping never yields an empty
    // path.
    if (path.size() > JsonExtension.size() &&
        path.substr(path.size() - JsonExtension.size()) == JsonExtension) {
        path.remove_suffix(JsonExtension.size());
    }
    return std::string(path);
}

// True when the last segment holds a dot: "texts/intro.md" has an extension, while
// "texts/v1.2/intro" has none, as its dot comes before the last slash.
bool HasExtension(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

void LogErrors(const detail::ErrorSink& sink) {
    for (const ContentError& error : sink.errors) {
        Log::Error("{}", error.ToString());
    }
}

// Ends a construction that failed half-way without running any creation callback: the partial tree
// is switched off (so ending the construction wakes nothing) and destroyed at the end of the frame.
void AbandonConstruction(Scene& scene, const std::vector<GameObject*>& tops) {
    // EndConstruction needs an object, so when the failure came before the first one was made, an
    // inactive placeholder closes the scope.
    if (tops.empty()) {
        GameObject& placeholder = scene.CreateGameObject("");
        placeholder.SetActive(false);
        scene.EndConstruction(placeholder);
        scene.Destroy(placeholder);
        return;
    }
    // Every top is switched off before the scope ends, not one by one as it is destroyed.
    for (GameObject* top : tops) {
        top->SetActive(false);
    }
    // The scope was opened once, so one call closes it, whichever top it is given.
    scene.EndConstruction(*tops.front());
    for (GameObject* top : tops) {
        scene.Destroy(*top);
    }
}

// What tells a file unchanged on disk since it was parsed.
struct FileStamp {
    // Device and inode tell apart a file that was replaced by another of the same size and time.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSeconds = 0;
    // Catches a second write of the same size within one second, where the file system records
    // such fine times.
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// False, with `out` untouched, for a path that is missing or is no regular file; ReadDocument then
// parses without sharing.
bool StampOf(const std::filesystem::path& path, FileStamp& out) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    out = {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    return true;
}

// The parsed files every content of the process shares while sharing is on, by path on disk.
struct SharedFile {
    std::shared_ptr<PrefabAsset> document;
    FileStamp stamp;
};
struct SharedFiles {
    // Guards `files`. `on` is atomic so that ReadDocument can test it without taking the lock
    // while sharing is off.
    std::mutex mutex;
    std::atomic<bool> on = false;
    std::unordered_map<std::string, SharedFile> files;
};

SharedFiles& TheSharedFiles() {
    // Never destroyed: freeing every parsed document as the process exits is work nobody sees.
    static SharedFiles& shared = *new SharedFiles;
    return shared;
}

// Matches what Build::Node accepts: an entry that is not an object creates nothing. BuildScene
// relies on this to open a construction only when at least one object will exist to end it with.
bool HasObjectEntries(const detail::Json& scene) {
    if (!scene.is_object()) {
        return false;
    }
    const auto objects = scene.find("objects");
    return objects != scene.end() && objects->is_array() &&
           std::any_of(objects->begin(), objects->end(), [](const auto& node) { return node.is_object(); });
}

}  // namespace

std::string ContentError::ToString() const {
    return pointer.empty() ? fmt::format("{}: {}", file, message)
                           : fmt::format("{}: {}: {}", file, pointer, message);
}

// Returns a reference, so a null template needs an empty string that outlives the call.
const std::string& PrefabPath(const PrefabRef& prefab) {
    static const std::string empty;
    return prefab ? prefab->path : empty;
}

Content::Content(Engine& engine, std::filesystem::path root) : _engine(engine), _root(std::move(root)) {
    // A trailing slash leaves an empty last segment, so "data/content/" is cut back to
    // "data/content" and gives the name "content". Roots without a usable name, such as "", "." or
    // "/", take the fallback below. The name appears in messages; files are opened through _root.
    std::filesystem::path normal = _root.lexically_normal();
    if (normal.filename().empty()) {
        normal = normal.parent_path();
    }
    _rootName = normal.filename().string();
    if (_rootName.empty() || _rootName == ".") {
        _rootName = "content";
    }
}

Content::~Content() = default;

// --- registries ---

void Content::RegisterComponentType(ComponentType type) {
    // Registering the same class under the same name again replaces the entry; only a different
    // class under a taken name throws.
    const auto existing = _componentTypes.find(type.name);
    if (existing != _componentTypes.end() && existing->second.type != type.type) {
        throw Error(fmt::format("Component type '{}' is registered twice, for two classes", type.name));
    }
    // emplace keeps the first name, so a class registered under two names is reported under the
    // earlier one, though both names can be read.
    _componentNames.emplace(type.type, type.name);
    // Copied first, because `type` is moved from in the same call that needs the name as key.
    std::string name = type.name;
    const auto it = _componentTypes.insert_or_assign(std::move(name), std::move(type)).first;
    // The index's view and pointer refer into the _componentTypes entry, so that entry must stay
    // in place for as long as the index is used.
    _componentTypeIndex.insert_or_assign(std::string_view(it->first), &it->second);
}

bool Content::HasComponentType(std::string_view typeName) const {
    return FindComponentType(typeName) != nullptr;
}

const Content::ComponentType* Content::FindComponentType(std::string_view name) const {
    const auto it = _componentTypeIndex.find(name);
    return it != _componentTypeIndex.end() ? it->second : nullptr;
}

// Empty for a class that was not registered.
std::string_view Content::ComponentTypeName(std::type_index type) const {
    const auto it = _componentNames.find(type);
    return it != _componentNames.end() ? std::string_view(it->second) : std::string_view();
}

// Only the address is kept, so `type` must outlive this content. A name registered again takes the
// new type.
void Content::RegisterAssetType(std::string name, const detail::AssetType& type) {
    _assetTypes.insert_or_assign(std::move(name), &type);
}

std::string_view Content::AssetTypeName(const detail::AssetType& type) const {
    for (const auto& [name, registered] : _assetTypes) {
        // Compared by class and not by address, so two descriptors of one class match. With
        // several names for a class, the first in the map's order is returned.
        if (registered->type == type.type) {
            return name;
        }
    }
    return {};
}

void Content::ThrowNoRootComponent(const PrefabRef& prefab, std::type_index type) const {
    throw Error(fmt::format("{}: the root has no {}", prefab ? prefab->file : std::string("(no template)"),
                            detail::TypeName(*this, type)));
}

// Answers from the parsed JSON without building the tree. Malformed entries and unknown types are
// passed over silently here; building the template is what reports them.
bool Content::RootHasComponent(const PrefabRef& prefab, const std::function<bool(const Component&)>& test) {
    // A variant's root places another template: its components come on top of that template's, so
    // the chain is followed down to a plain root. The bound only stops a template that places
    // itself, which loading reports on its own.
    constexpr int MaxVariantDepth = 64;
    PrefabRef current = prefab;
    for (int depth = 0; current && depth < MaxVariantDepth; ++depth) {
        const detail::Json& root = current->root;
        if (!root.is_object()) {
            return false;
        }
        if (const auto components = root.find("components");
            components != root.end() && components->is_array()) {
            for (const detail::Json& entry : *components) {
                const auto type = entry.is_object() ? entry.find("type") : entry.end();
                if (!entry.is_object() || type == entry.end() || !type->is_string()) {
                    continue;
                }
                const ComponentType* registered = FindComponentType(type->get_ref<const std::string&>());
                // The test judges an instance, so one is created just for this call. None of its
                // fields have been read, and `test` must not keep the reference.
                if (registered != nullptr && test(*registered->create())) {
                    return true;
                }
            }
        }
        const auto placed = root.find("prefab");
        if (placed == root.end() || !placed->is_string()) {
            return false;
        }
        detail::LoadFailure failure;
        // A template that cannot be loaded makes `current` null, which ends the loop with false;
        // `failure` is dropped.
        current = TryGetPrefab(placed->get_ref<const std::string&>(), failure);
    }
    return false;
}

// --- files ---

std::string Content::FileName(std::string_view contentPath) const {
    // The name shown in messages, beginning with the root folder's own name: with the root
    // "/srv/data", "prefabs/x" becomes "data/prefabs/x.json". FilePath gives the path to open.
    return fmt::format("{}/{}{}", _rootName, contentPath, JsonExtension);
}

std::filesystem::path Content::FilePath(std::string_view contentPath) const {
    return _root / (std::string(contentPath) + std::string(JsonExtension));
}

// The flag changes under the lock, so ReadDocument's second test of it cannot let a document in
// after the map was cleared. Documents still held elsewhere live on through their shared pointers.
void Content::ShareParsedFiles(bool on) {
    SharedFiles& shared = TheSharedFiles();
    const std::lock_guard lock(shared.mutex);
    shared.on = on;
    if (!on) {
        shared.files.clear();
    }
}

// Reads a content file through the process-wide share when that is on. A document from the share
// belongs to several holders at once, so callers must treat the result as read-only. On failure it
// returns null with `failure` filled, and nothing is stored.
std::shared_ptr<PrefabAsset> Content::ReadDocument(std::string_view contentPath,
                                                   detail::LoadFailure& failure) {
    const std::filesystem::path path = FilePath(contentPath);
    SharedFiles& shared = TheSharedFiles();
    FileStamp stamp;
    // The stamp is taken before parsing: if the file changes in between, the document is stored
    // under the older stamp, and the next call sees a mismatch and parses again. A relaxed load is
    // enough, as the flag is tested again under the lock before storing.
    const bool sharing = shared.on.load(std::memory_order_relaxed) && StampOf(path, stamp);
    if (sharing) {
        const std::lock_guard lock(shared.mutex);
        const auto it = shared.files.find(path.native());
        if (it != shared.files.end() && it->second.stamp == stamp) {
            return it->second.document;
        }
    }
    auto document = std::make_shared<PrefabAsset>();
    document->path = std::string(contentPath);
    document->file = FileName(contentPath);
    // Parsed without holding the lock, so a slow file does not hold up other threads. Two threads
    // may then parse the same file, and the later one's document replaces the other in the map.
    if (!detail::ParseFile(path, document->file, document->root, failure)) {
        return nullptr;
    }
    if (sharing) {
        const std::lock_guard lock(shared.mutex);
        // Sharing may have been switched off during the parse.
        if (shared.on) {
            shared.files.insert_or_assign(path.native(), SharedFile{document, stamp});
        }
    }
    return document;
}

// This cache belongs to one content and compares no stamps: a template once loaded is returned as
// it was, even if its file changes. Failed reads are not remembered, so a later call tries the
// file again.
PrefabRef Content::TryGetPrefab(std::string_view path, detail::LoadFailure& failure) {
    const std::string key = NormalPath(path);
    if (const auto it = _prefabs.find(key); it != _prefabs.end()) {
        return it->second;
    }
    auto prefab = ReadDocument(key, failure);
    if (!prefab) {
        return nullptr;
    }
    _prefabs.emplace(key, prefab);
    return prefab;
}

PrefabRef Content::GetPrefab(const std::string& path) {
    detail::LoadFailure failure;
    PrefabRef prefab = TryGetPrefab(path, failure);
    if (!prefab) {
        throw Error(failure.AsError().ToString());
    }
    return prefab;
}

// --- instantiation ---

GameObject& Content::Instantiate(const PrefabRef& prefab, Transform* parent) {
    return InstantiateImpl(prefab, parent, nullptr, nullptr);
}

GameObject& Content::Instantiate(const PrefabRef& prefab, const Vector3& position, const Quaternion& rotation,
                                 Transform* parent) {
    return InstantiateImpl(prefab, parent, &position, &rotation);
}

// `position` and `rotation` must both be given or both be null, since only `position` is tested.
// Mistakes inside the content do not throw: they gather in the sink, are logged, and the object is
// still returned. Only an empty reference, a root that is not an object, or an exception on the
// way leaves the caller without one.
GameObject& Content::InstantiateImpl(const PrefabRef& prefab, Transform* parent, const Vector3* position,
                                     const Quaternion* rotation) {
    if (!prefab) {
        throw Error("Instantiate needs a template, and the reference is empty");
    }
    if (!prefab->root.is_object()) {
        throw Error(prefab->file + ": expected an object");
    }
    Scene& scene = _engine.scene();
    detail::ErrorSink sink;
    detail::Build build(*this, scene, sink);
    // Opened before the first object is created, so no callback runs while fields are half read
    // and references unbound.
    scene.BeginConstruction();
    GameObject* root = nullptr;
    try {
        root = &build.Template(*prefab, parent);
        // Set after the template's own transform was read, which it replaces, and before
        // EndConstruction, so Awake already sees the final pose.
        if (position != nullptr) {
            root->transform().SetPositionAndRotation(*position, *rotation);
        }
        build.ResolveRefs();
    } catch (...) {
        // Without this the scene would stay in construction after the exception leaves.
        AbandonConstruction(scene, build.topObjects());
        throw;
    }
    LogErrors(sink);
    scene.EndConstruction(*root);  // Awake and OnEnable, in hierarchy order
    return *root;
}

// Builds all the scene's objects and binds their references before the first one wakes, so an
// Awake can use objects that come later in the file. Throws when the file cannot be read; mistakes
// inside it are only logged.
void Content::BuildScene(const std::string& path) {
    detail::LoadFailure failure;
    PrefabRef doc = TryGetPrefab(path, failure);
    if (!doc) {
        throw Error(failure.AsError().ToString());
    }
    Scene& scene = _engine.scene();
    detail::ErrorSink sink;
    detail::Build build(*this, scene, sink);
    // Every object entry becomes an object; with none there is nothing to construct.
    const bool constructing = HasObjectEntries(doc->root);
    if (constructing) {
        scene.BeginConstruction();
    }
    std::vector<GameObject*> roots;
    try {
        // Runs even with nothing to construct, so that mistakes such as an "objects" that is not
        // an array are still reported.
        roots = build.SceneObjects(*doc);
        build.ResolveRefs();
    } catch (...) {
        if (constructing) {
            AbandonConstruction(scene, build.topObjects());
        }
        throw;
    }
    LogErrors(sink);
    if (!constructing) {
        return;
    }
    if (roots.empty()) {  // cannot happen with object entries, but never leave the scene constructing
        AbandonConstruction(scene, {});
        return;
    }
    // The scene's objects wake in file order. EndConstruction wakes one tree, so the remaining
    // top-level objects each get a construction scope of their own, ended at once.
    std::vector<Ref<GameObject>> alive(roots.begin(), roots.end());
    scene.EndConstruction(*roots.front());
    for (std::size_t i = 1; i < alive.size(); ++i) {
        if (alive[i]) {
            scene.BeginConstruction();
            scene.EndConstruction(*alive[i]);
        }
    }
}

// --- assets ---

std::shared_ptr<void> Content::LoadAssetInto(std::string_view path, const detail::AssetType& type,
                                             AssetCache& cache, detail::ErrorSink& sink,
                                             detail::AssetFailure& failure) {
    // Text assets keep their path as given, extension included, while for data assets "items/a"
    // and "items/a.json" share one entry.
    const std::string key = type.text ? std::string(path) : NormalPath(path);
    if (const auto it = cache.find(key); it != cache.end()) {
        // The asset travels as a void pointer that the caller casts to its own type, so handing it
        // out as another class would be undefined behaviour.
        if (it->second.type != type.type) {
            failure.mismatch = fmt::format("asset '{}' is already in use as another type", key);
            return nullptr;
        }
        // A failed check is remembered, so later requests get the same errors without the file
        // being read and checked again. The sink receives nothing new here.
        if (!it->second.failedChecks.empty()) {
            failure.checks = it->second.failedChecks;
            return nullptr;
        }
        return it->second.asset;
    }
    if (type.text) {
        // With an extension the file is opened under its own name, as "texts/intro.md"; without
        // one, "texts/intro" opens "texts/intro.json".
        const bool asIs = HasExtension(key);
        const std::string fileName = asIs ? fmt::format("{}/{}", _rootName, key) : FileName(key);
        // Binary mode keeps the bytes, line ends included, as they are on disk.
        std::ifstream in(asIs ? _root / key : FilePath(key), std::ios::binary);
        if (!in) {
            failure.file = {true, fileName, {}};
            return nullptr;
        }
        std::ostringstream text;
        text << in.rdbuf();
        auto asset = std::make_shared<TextAsset>();
        asset->name = std::filesystem::path(key).stem().string();
        asset->text = text.str();
        cache.emplace(key, CachedAsset{type.type, asset, {}});
        return asset;
    }
    const std::shared_ptr<const PrefabAsset> document = ReadDocument(key, failure.file);
    if (!document) {
        return nullptr;
    }
    const detail::Json& doc = document->root;
    const std::string& fileName = document->file;
    auto asset = type.create();
    // Cached before its fields are read, so that assets naming each other end the cycle here.
    cache.emplace(key, CachedAsset{type.type, asset, {}});
    detail::ContentReader reader(*this, sink, fileName);
    if (!doc.is_object()) {
        // The asset keeps its default values and is already cached, so later requests receive it
        // without a second error.
        reader.Error("expected an object");
        return asset;
    }
    // The declaration is optional. A wrong one is reported, but the fields are still read as
    // `type`, the class the caller asked for.
    if (const auto declared = doc.find("type"); declared != doc.end()) {
        const auto step = reader.At("type");
        if (const std::string* name = detail::ReadString(reader, *declared)) {
            const auto registered = _assetTypes.find(*name);
            const std::string_view expected = AssetTypeName(type);
            if (registered == _assetTypes.end()) {
                reader.Error(fmt::format("unknown asset type '{}'", *name));
            } else if (registered->second->type != type.type) {
                reader.Error(expected.empty()
                                 ? fmt::format("asset type '{}' does not match the type it is read as", *name)
                                 : fmt::format("asset type '{}' does not match '{}'", *name, expected));
            }
        }
    }
    // May load further assets through the reader, which can come back to this function.
    detail::ReadFields(reader, doc, type.fields(), asset.get(), {"type"});
    if (type.check != nullptr) {
        // Marks where this check's own errors begin, so that field errors are not counted as
        // failures. With 2 errors already in the sink and 3 from the check, those at index 2 to 4
        // are copied.
        const std::size_t first = sink.errors.size();
        CheckContext check(*this, sink, fileName);
        type.check(asset.get(), check);
        if (check.errorCount() > 0) {
            // Kept in the cache (assets in a cycle may already point at it) but never handed out.
            std::vector<ContentError> failed(sink.errors.begin() + static_cast<std::ptrdiff_t>(first),
                                             sink.errors.end());
            // Looked up anew, since nested loads may have added entries after the emplace above.
            cache.find(key)->second.failedChecks = failed;
            failure.checks = std::move(failed);
            return nullptr;
        }
    }
    return asset;
}

// Loads into the lasting cache and turns a failure into an exception. Field errors alone do not
// throw: they are logged and the asset is returned with what could be read.
std::shared_ptr<void> Content::LoadAsset(std::string_view path, const detail::AssetType& type) {
    detail::ErrorSink sink;
    detail::AssetFailure failure;
    auto asset = LoadAssetInto(path, type, _assets, sink, failure);
    // The asset's own check errors go into the exception; everything else found on the way is logged.
    std::erase_if(sink.errors, [&](const ContentError& error) {
        return std::find(failure.checks.begin(), failure.checks.end(), error) != failure.checks.end();
    });
    LogErrors(sink);
    // Tested before the null asset, because failed checks return null too and would otherwise be
    // taken for a file failure.
    if (!failure.checks.empty()) {
        std::string message;
        for (const ContentError& error : failure.checks) {
            message += (message.empty() ? "" : "\n") + error.ToString();
        }
        throw Error(message);
    }
    if (!asset) {
        // A null asset without check errors has one of two causes: the path is in use as another
        // class, or the file could not be read.
        throw Error(failure.mismatch.empty()
                        ? failure.file.AsError().ToString()
                        : fmt::format("{}: {}", FileName(NormalPath(path)), failure.mismatch));
    }
    return asset;
}

// --- project ---

std::string Content::ScenePath(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        throw Error(fmt::format("No scene at build index {}", buildIndex));
    }
    return _scenes[static_cast<std::size_t>(buildIndex)];
}

// A table is identified by its class. Registering the class again gives the existing table a new
// file and description and keeps its entries; one file for two classes throws. `type` is kept by
// address and must outlive this content.
void Content::RegisterNamedTable(std::string file, std::string what, const detail::NamedType& type) {
    for (NamedTable& table : _named) {
        if (table.file == file && table.type->type != type.type) {
            throw Error(fmt::format("The named table '{}' is registered twice, for two classes", file));
        }
    }
    auto same = std::find_if(_named.begin(), _named.end(),
                             [&](const NamedTable& table) { return table.type->type == type.type; });
    if (same == _named.end()) {
        same = _named.insert(_named.end(), NamedTable{});
    }
    same->file = std::move(file);
    same->what = std::move(what);
    same->type = &type;
    // Before the project is loaded, LoadProject reads the table with the others; afterwards
    // nothing else would, so it is read at once.
    if (_projectLoaded) {
        detail::ErrorSink sink;
        LoadNamedTable(*same, sink);
        LogErrors(sink);
    }
}

// The pointer returned is owned by the table. On null, `error` tells an unknown name in a known
// table from a class that no table holds.
void* Content::FindNamed(std::type_index type, std::string_view name, std::string& error) {
    for (NamedTable& table : _named) {
        if (table.type->type == type) {
            const auto it = table.entries.find(name);
            if (it != table.entries.end()) {
                return it->second.get();
            }
            error = fmt::format("unknown {} '{}'", table.what, name);
            return nullptr;
        }
    }
    error = fmt::format("no named table holds {}", detail::TypeName(*this, type));
    return nullptr;
}

bool Content::HasNamedEntry(std::string_view file, std::string_view name) const {
    for (const NamedTable& table : _named) {
        if (table.file == file) {
            return table.entries.find(name) != table.entries.end();
        }
    }
    return false;
}

// A named table is optional: a project may have none of its file.
void Content::LoadNamedTable(NamedTable& table, detail::ErrorSink& sink) {
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // absent.
    if (!std::filesystem::exists(FilePath(table.file), ec)) {
        return;
    }
    detail::LoadFailure failure;
    const std::shared_ptr<const PrefabAsset> document = ReadDocument(table.file, failure);
    if (!document) {
        sink.errors.push_back(failure.AsError());
        return;
    }
    const detail::Json& doc = document->root;
    detail::ContentReader reader(*this, sink, FileName(table.file));
    if (!doc.is_object()) {
        reader.Error("expected an object");
        return;
    }
    for (const auto& [name, value] : doc.get_ref<const detail::Json::object_t&>()) {
        const auto step = reader.At(name);
        // A new name gets a null slot, filled just below; a known one keeps its object. Names
        // since removed from the file stay in the table.
        std::shared_ptr<void>& entry = table.entries[name];
        if (!entry) {
            entry = table.type->create();
        }
        if (table.type->setName != nullptr) {
            table.type->setName(entry.get(), name);
        }
        detail::ReadRecord(reader, value, table.type->fields(), entry.get());
    }
}

// Empty when no resource has this name.
std::string Content::ResolveResource(std::string_view resourcePath) const {
    const auto it = _resources.find(resourcePath);
    return it != _resources.end() ? it->second : std::string();
}

bool Content::IsKnownTag(std::string_view tag) const {
    // Without a tag list every tag is accepted. Once there is one, only its entries and "Untagged"
    // are.
    return _tags.empty() || tag == "Untagged" || std::find(_tags.begin(), _tags.end(), tag) != _tags.end();
}

// Reads the sections one after another and collects the errors instead of throwing, so a fault in
// one does not keep the rest from loading. Even without a project file the named tables are read.
void Content::LoadProject() {
    detail::ErrorSink sink;
    detail::LoadFailure failure;
    const std::shared_ptr<const PrefabAsset> document = ReadDocument("project", failure);
    if (!document) {
        sink.errors.push_back(failure.AsError());
    } else {
        const detail::Json& doc = document->root;
        detail::ContentReader reader(*this, sink, FileName("project"));
        if (!doc.is_object()) {
            reader.Error("expected an object");
        } else {
            detail::ReportUnknownKeys(reader, doc, {"layers", "tags", "scenes", "resources"});
            if (const auto j = doc.find("layers"); j != doc.end()) {
                const auto step = reader.At("layers");
                std::vector<std::string> names;
                detail::ReadValue(reader, *j, names);
                // A list that is too long is rejected whole; no name of it is applied.
                if (names.size() > 32) {
                    reader.Error("at most 32 layers");
                } else if (!names.empty()) {
                    // Index = position in the list; an empty name leaves a slot free.
                    for (std::size_t i = 0; i < 32; ++i) {
                        _engine.layers().SetName(static_cast<int>(i), i < names.size() ? names[i] : "");
                    }
                }
            }
            if (const auto j = doc.find("tags"); j != doc.end()) {
                const auto step = reader.At("tags");
                std::vector<std::string> tags;
                detail::ReadValue(reader, *j, tags);
                // The list is thus never empty once "tags" is given: "tags": [] leaves "Untagged"
                // as the only known tag, while leaving the key out accepts every tag.
                if (std::find(tags.begin(), tags.end(), "Untagged") == tags.end()) {
                    tags.insert(tags.begin(), "Untagged");
                }
                _tags = std::move(tags);
            }
            if (const auto j = doc.find("scenes"); j != doc.end()) {
                const auto step = reader.At("scenes");
                detail::ReadValue(reader, *j, _scenes);
                // A scene the list names but the folder lacks would only fail when the game loads it.
                std::error_code ec;
                for (std::size_t i = 0; i < _scenes.size(); ++i) {
                    // A missing scene is reported but stays in the list, because removing it would
                    // shift the build index of every scene after it.
                    if (!std::filesystem::is_regular_file(FilePath(_scenes[i]), ec)) {
                        const auto at = reader.At(i);
                        reader.Error(fmt::format("missing file '{}'", FileName(_scenes[i])));
                    }
                }
            }
            if (const auto j = doc.find("resources"); j != doc.end()) {
                const auto step = reader.At("resources");
                if (!j->is_object()) {
                    reader.Error("expected an object");
                } else {
                    for (const auto& [resource, target] : j->get_ref<const detail::Json::object_t&>()) {
                        const auto at = reader.At(resource);
                        if (const std::string* path = detail::ReadString(reader, target)) {
                            std::error_code ec;
                            if (!std::filesystem::is_regular_file(FilePath(*path), ec)) {
                                reader.Error(fmt::format("missing file '{}'", FileName(*path)));
                            }
                            // Stored even when the file is missing, so ResolveResource still gives
                            // the path. A resource listed again takes the new target.
                            _resources.insert_or_assign(resource, *path);
                        }
                    }
                }
            }
        }
    }
    // Existing entries of the named tables are updated in place, so pointers handed out earlier
    // stay valid.
    for (NamedTable& table : _named) {
        LoadNamedTable(table, sink);
    }
    // From here on RegisterNamedTable reads a table as soon as it is registered.
    _projectLoaded = true;
    // Kept for ValidateAll, which does not read these files in full again.
    _projectErrors = sink.errors;
    LogErrors(sink);
}

// --- validation ---

void Content::ValidateFile(const std::string& relative, detail::ErrorSink& sink) {
    const std::string contentPath = NormalPath(relative);
    const auto slash = relative.find('/');
    const std::string folder = slash == std::string::npos ? std::string() : relative.substr(0, slash);
    detail::LoadFailure failure;

    // The project and the named tables are read in full at start (their errors are logged there).
    const bool namedTable =
        folder.empty() &&
        std::any_of(_named.begin(), _named.end(), [&](const NamedTable& t) { return t.file == contentPath; });
    const bool syntaxOnly = folder == "localization" || namedTable ||
                            (folder.empty() && (relative == "project.json" || relative == "config.json"));
    // Comes before the JSON branches, so a folder with a text check is handed over as raw text and
    // not parsed here. The slash test keeps files in the root out, whatever names were registered.
    if (const auto textCheck = _textChecks.find(folder);
        textCheck != _textChecks.end() && slash != std::string::npos) {
        std::ifstream in(_root / relative, std::ios::binary);
        TextAsset text;
        text.name = std::filesystem::path(relative).stem().string();
        text.text.assign(std::istreambuf_iterator<char>(in), {});
        CheckContext check(*this, sink, FileName(contentPath));
        textCheck->second(text, check);
        return;
    }
    // The file as parsed; a name that its content path does not give back (".json") is read as is.
    const auto read = [&]() -> std::shared_ptr<const PrefabAsset> {
        // The sizes add up only if NormalPath removed the extension. For a root file named ".json"
        // it removes nothing, 5 + 5 is not 5, and ReadDocument would look for ".json.json".
        if (contentPath.size() + JsonExtension.size() == relative.size()) {
            return ReadDocument(contentPath, failure);
        }
        auto document = std::make_shared<PrefabAsset>();
        document->path = contentPath;
        document->file = FileName(contentPath);
        return detail::ParseFile(_root / relative, document->file, document->root, failure) ? document
                                                                                            : nullptr;
    };
    if (syntaxOnly) {
        if (!read()) {
            sink.errors.push_back(failure.AsError());
        }
        return;
    }
    if (folder == "prefabs" || folder == "scenes") {
        // Goes through the template cache, so a template loaded earlier is checked as it was then
        // and not read again.
        PrefabRef doc = TryGetPrefab(contentPath, failure);
        if (!doc) {
            sink.errors.push_back(failure.AsError());
            return;
        }
        // A scratch scene whose construction never ends: nothing built here ever wakes, and the
        // scene's destruction drops the tree without a callback.
        Scene scratch(_engine);
        scratch.BeginConstruction();
        // Declared after the scratch scene it refers to, and so destroyed before it.
        detail::Build build(*this, scratch, sink);
        // Must come before building: component checks are noted as each component is created, and
        // only while this is on.
        build.NoteChecks();
        if (folder == "scenes") {
            build.SceneObjects(*doc);
        } else if (!doc->root.is_object()) {
            sink.Add(doc->file, "", "expected an object");
            return;
        } else {
            build.Template(*doc, nullptr);
        }
        // References are bound first, so that the checks see the components as a running game
        // would.
        build.ResolveRefs();
        build.RunChecks();
        return;
    }
    // A data asset. One that names its type is read as that type; one that does not is checked
    // for syntax here and read in full wherever a template, scene or asset refers to it.
    const std::shared_ptr<const PrefabAsset> document = read();
    if (!document) {
        sink.errors.push_back(failure.AsError());
        return;
    }
    const detail::Json& doc = document->root;
    // `find` is called only on an object; for other values the end iterator stands in, and the
    // next test returns before it is used.
    const auto declared = doc.is_object() ? doc.find("type") : doc.end();
    if (!doc.is_object() || declared == doc.end()) {
        return;
    }
    if (!declared->is_string()) {
        sink.Add(FileName(contentPath), "/type", "expected a string: the name of an asset type");
        return;
    }
    const auto registered = _assetTypes.find(declared->get_ref<const std::string&>());
    if (registered == _assetTypes.end()) {
        sink.Add(FileName(contentPath), "/type",
                 fmt::format("unknown asset type '{}'", declared->get_ref<const std::string&>()));
        return;
    }
    detail::AssetFailure assetFailure;  // check errors are in the sink already
    // Null can also mean failed checks, already in the sink, so only a mismatch is added. That
    // arises when an earlier file in this run had the same asset read as another class.
    if (!LoadAssetInto(contentPath, *registered->second, *_validationAssets, sink, assetFailure) &&
        !assetFailure.mismatch.empty()) {
        sink.Add(FileName(contentPath), "", assetFailure.mismatch);
    }
}

// Checks the files one by one and returns every distinct error instead of stopping at the first.
// An empty result means that none were found.
std::vector<ContentError> Content::ValidateAll() {
    detail::ErrorSink sink;
    std::error_code ec;
    if (_root.empty() || !std::filesystem::is_directory(_root, ec)) {
        return {{_rootName, "", "missing folder"}};
    }
    std::vector<std::string> files;
    // The error-code overloads do not throw; a failure while walking ends the listing with the
    // files found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(_root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == JsonExtension) {
            files.push_back(it->path().lexically_relative(_root).generic_string());
        }
    }
    // Directory order differs between machines; sorting gives the same errors in the same order on
    // each.
    std::sort(files.begin(), files.end());

    // The project and the named tables were read in full at start; what was wrong there counts too.
    sink.errors.insert(sink.errors.end(), _projectErrors.begin(), _projectErrors.end());
    // A fresh cache makes each run load its data assets anew instead of taking those the game
    // already holds, while an asset named by several files is still loaded once.
    AssetCache validationAssets;
    _validationAssets = &validationAssets;
    try {
        for (const std::string& relative : files) {
            ValidateFile(relative, sink);
        }
    } catch (...) {
        // The cache is a local variable, so the member must be cleared on this way out too, or it
        // would point at a destroyed map.
        _validationAssets = nullptr;
        throw;
    }
    _validationAssets = nullptr;

    // A template placed by several files reports its own problems once.
    std::vector<ContentError> unique;
    // Keeps the first of equal errors and their order. Each error is compared with all those kept
    // so far, so the cost grows with the square of their number.
    for (ContentError& error : sink.errors) {
        if (std::find(unique.begin(), unique.end(), error) == unique.end()) {
            unique.push_back(std::move(error));
        }
    }
    return unique;
}

}  // namespace engine
