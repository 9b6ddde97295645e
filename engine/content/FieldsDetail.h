#pragma once

// The machinery behind Fields.h. Game code uses Fields<T>, EnumNames<E>, AssetRef<T>, PrefabRef and
// TextAsset; the rest lives in engine::detail and is the contract between the templates below and
// the loader in engine/content/*.cpp. No JSON header is needed here: every look at a JSON value
// happens in the loader's sources, the templates only compose those calls.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class Content;
struct PrefabAsset;

namespace detail {
struct ErrorSink;
}

// What a data asset's Check hook reports to. An asset type opts in with a public member
//
//     void Check(engine::CheckContext& check) const {
//         if (Nodes.empty()) {
//             check.Error("/Nodes", "a stage needs at least one node");
//         }
//     }
//
// which runs once the asset's fields are read, both when the game loads it and in `driftholm
// validate`. A component type may have the same member: `driftholm validate` runs it on every
// such component of the templates and scenes it builds, once the tree is complete. Each error names the
// asset's file and the JSON pointer given ("" for the file as a whole), as field errors do. An asset that
// reports any error is not handed out: GetAsset throws with the messages and a reference to it stays empty.
class CheckContext {
public:
    // `prefix` goes before every pointer: a component's checks report below its entry in the
    // template ("/components/2").
    CheckContext(Content& content, detail::ErrorSink& sink, std::string file, std::string prefix = {})
        : _content(content), _sink(sink), _file(std::move(file)), _prefix(std::move(prefix)) {}

    // "<file>: <pointer>: <message>", e.g. pointer "/Nodes/3/Bag" for a value inside a list.
    void Error(std::string_view pointer, std::string message);

    // "content/levels/stage1.json", as the errors name it.
    const std::string& file() const { return _file; }
    // For checks that compare with other content (a text table, a template).
    Content& content() const { return _content; }
    int errorCount() const { return _errorCount; }

private:
    Content& _content;
    detail::ErrorSink& _sink;
    std::string _file;
    std::string _prefix;
    int _errorCount = 0;
};

// A template by content path; null when the field was left empty.
using PrefabRef = std::shared_ptr<const PrefabAsset>;

// A raw text file from content (the localization tables are these). `name` is the file name without
// its extension ("English" for "localization/English").
struct TextAsset {
    std::string name;
    std::string text;
};

// A data asset by content path: the shared record Content::GetAsset<T> returns, null when empty.
template <class T>
class AssetRef {
public:
    using element_type = T;

    AssetRef() = default;
    AssetRef(std::nullptr_t) {}  // NOLINT: reads like a pointer
    explicit AssetRef(const std::shared_ptr<T>& asset) : _asset(asset) {}

    // The content cache owns every asset for the engine's life; a reference only watches it, so
    // assets that refer to each other (even in a cycle) are still freed with the cache.
    T* get() const { return _asset.lock().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    std::shared_ptr<T> shared() const { return _asset.lock(); }

    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.get() == b.get(); }
    friend bool operator==(const AssetRef& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    std::weak_ptr<T> _asset;
};

// Names of an enum's values as content spells them. Specialise it at namespace scope:
//
//     template <>
//     struct engine::EnumNames<Kesto::Core::GameState> {
//         static constexpr std::array<std::pair<Kesto::Core::GameState, std::string_view>, 2> values{{
//             {Kesto::Core::GameState::MainMenu, "MainMenu"},
//             {Kesto::Core::GameState::InGame, "InGame"},
//         }};
//     };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    { EnumNames<E>::values.size() } -> std::convertible_to<std::size_t>;
};

// The content name of a value; empty for a value without one.
template <NamedEnum E>
constexpr std::string_view EnumName(E value) {
    for (const auto& [v, name] : EnumNames<E>::values) {
        if (v == value) {
            return name;
        }
    }
    return {};
}

template <NamedEnum E>
constexpr std::optional<E> ParseEnum(std::string_view name) {
    for (const auto& [v, n] : EnumNames<E>::values) {
        if (n == name) {
            return v;
        }
    }
    return std::nullopt;
}

template <class Owner>
class Fields;

namespace detail {

using Json = nlohmann::ordered_json;

class Reader;

// One described member: its JSON key and how to read a value into an owner (passed as void*, always
// pointing at the class the list describes).
struct FieldEntry {
    std::string name;
    std::function<void(Reader&, const Json&, void*)> read;
};

}  // namespace detail

// The described members of one class, shared by every use of that class.
struct FieldList {
    std::vector<detail::FieldEntry> entries;

    const detail::FieldEntry* Find(std::string_view name) const {
        for (const auto& entry : entries) {
            // Most names begin alike ("_speed"): the size and the last letter tell most apart.
            if (entry.name.size() == name.size() && !name.empty() && entry.name.back() == name.back() &&
                entry.name == name) {
                return &entry;
            }
        }
        return nullptr;
    }
    bool empty() const { return entries.empty(); }
};

namespace detail {

// How a data asset of one C++ type is made, read and checked.
struct AssetType {
    std::type_index type;
    std::shared_ptr<void> (*create)();
    const FieldList& (*fields)();
    bool text;                                  // read as raw text (TextAsset) instead of through fields
    void (*check)(const void*, CheckContext&);  // T::Check, or null when T has none
};

// How the entries of a named table (Content::RegisterNamed) of one C++ type are made and read.
struct NamedType {
    std::type_index type;
    std::shared_ptr<void> (*create)();
    const FieldList& (*fields)();
    void (*setName)(void* entry, const std::string& name);  // null when the type has no `name`
};

// The loader's side of one read: where the value sits (file and JSON pointer, for errors) and the
// services that references need. Implemented in engine/content/Build.cpp.
class Reader {
public:
    virtual ~Reader() = default;

    // Records a problem with the value being read: "<file>: <pointer>: <message>".
    void Error(std::string message) { Report(std::move(message)); }

    // Moves the JSON pointer one step down while it lives.
    class Step {
    public:
        Step(Reader& reader, std::size_t restore) : _reader(reader), _restore(restore) {}
        ~Step() { _reader.Leave(_restore); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        Reader& _reader;
        std::size_t _restore;
    };
    // The key must outlive the step (keys of the document being read, or literals).
    [[nodiscard]] Step At(std::string_view key) {
        _segments.push_back({key.data(), key.size(), false});
        return Step(*this, _segments.size() - 1);
    }
    [[nodiscard]] Step At(std::size_t index) {
        _segments.push_back({nullptr, index, true});
        return Step(*this, _segments.size() - 1);
    }
    // "/components/2/_respawnTime". Spelt out only when asked: most reads never need it.
    const std::string& pointer() const;

    // Null (and an error naming the value) for a missing or broken file.
    virtual PrefabRef Prefab(std::string_view path) = 0;
    virtual std::shared_ptr<void> Asset(std::string_view path, const AssetType& type) = 0;
    // The entry called `name` of the named table holding `type` (a material by name); null, with
    // an error naming the value, when there is none.
    virtual void* Named(std::type_index type, std::string_view name) = 0;
    virtual const Layers& layers() const = 0;
    // A reference resolved once the whole tree exists: `bind` gets the object at `path` and returns
    // false when the object lacks the wanted component (of type `wanted`, for the message).
    virtual void DeferRef(std::string path, std::type_index wanted,
                          std::function<bool(GameObject&)> bind) = 0;

protected:
    virtual void Report(std::string message) = 0;

private:
    // One step of the pointer: a key (its bytes in _keys) or an index into an array.
    struct Segment {
        const char* key;  // null for an index
        std::size_t sizeOrIndex;
        bool isIndex;
        mutable std::size_t speltEnd = 0;  // where its spelling ends in _pointer, once spelt
    };
    void Leave(std::size_t depth) {
        _segments.resize(depth);
        if (_speltDepth > depth) {
            _speltDepth = depth;
        }
    }

    std::vector<Segment> _segments;  // the steps down from the document's root
    // The first _speltDepth steps spelt out: the pointer of the next value read in the same
    // object only adds its own key.
    mutable std::string _pointer;
    mutable std::size_t _speltDepth = 0;
};

// --- leaf readers (Fields.cpp): each checks the JSON type, reports and leaves `out` alone on error ---
void ReadLeaf(Reader& r, const Json& j, bool& out);
void ReadLeaf(Reader& r, const Json& j, float& out);
void ReadLeaf(Reader& r, const Json& j, double& out);
void ReadLeaf(Reader& r, const Json& j, std::string& out);
void ReadLeaf(Reader& r, const Json& j, Vector2& out);
void ReadLeaf(Reader& r, const Json& j, Vector3& out);
void ReadLeaf(Reader& r, const Json& j, Vector4& out);
void ReadLeaf(Reader& r, const Json& j, Quaternion& out);  // Euler degrees [x, y, z]
void ReadLeaf(Reader& r, const Json& j, Color& out);
void ReadLeaf(Reader& r, const Json& j, LayerMask& out);
void ReadLeaf(Reader& r, const Json& j, PrefabRef& out);
// A pointer field names an entry of a named table. True when `out` is to be set: to the entry, or
// to null for an empty name.
bool ReadNamed(Reader& r, const Json& j, std::type_index type, void*& out);

std::optional<std::int64_t> ReadInteger(Reader& r, const Json& j, std::int64_t min, std::int64_t max);
// The string, or null with an error "expected a string".
const std::string* ReadString(Reader& r, const Json& j);
// The name or path of a reference: empty when the value clears it (null or ""), nothing (with an
// error) when it is not a string.
std::optional<std::string_view> ReadReferenceName(Reader& r, const Json& j);
// The element count, or nothing with an error "expected an array".
std::optional<std::size_t> ReadArray(Reader& r, const Json& j);
const Json& Element(const Json& array, std::size_t index);
// An object whose keys are fields of `fields`; other keys are reported as unknown.
void ReadRecord(Reader& r, const Json& j, const FieldList& fields, void* target);
void ReportUnknownEnum(Reader& r, std::string_view value, const std::vector<std::string_view>& names);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {};

template <class T>
concept HasOwnFields = requires(engine::Fields<T>& f) {
    T::Fields(f);
};
template <class T>
concept HasAnyFieldsMember = requires {
    &T::Fields;
};
template <class T>
concept HasCheck = requires(const T& asset, CheckContext& check) {
    { asset.Check(check) } -> std::same_as<void>;
};
// A record that derives values from what was read (a weighted bag's running sums) has a public
// `void OnFieldsRead()`, called each time the record has been read as a field value.
template <class T>
concept HasOnFieldsRead = requires(T& record) {
    { record.OnFieldsRead() } -> std::same_as<void>;
};

template <class T>
inline constexpr bool IsLeaf =
    std::is_same_v<T, bool> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
    std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion> || std::is_same_v<T, Color> ||
    std::is_same_v<T, LayerMask> || std::is_same_v<T, PrefabRef>;

template <class T>
const FieldList& FieldsOf();

template <class T>
const AssetType& AssetTypeOf();

template <class T>
void ReadValue(Reader& r, const Json& j, T& out);

template <class T>
void ReadRef(Reader& r, const Json& j, Ref<T>& out) {
    const auto path = ReadReferenceName(r, j);
    if (!path) {
        return;
    }
    if (path->empty()) {
        out.reset();
        return;
    }
    Ref<T>* target = &out;
    r.DeferRef(std::string(*path), std::type_index(typeid(T)), [target](GameObject& object) {
        if constexpr (std::is_same_v<T, GameObject>) {
            *target = &object;
        } else if constexpr (std::is_same_v<T, Transform>) {
            *target = &object.transform();
        } else {
            T* found = object.GetComponent<T>();
            if (found == nullptr) {
                return false;
            }
            *target = found;
        }
        return true;
    });
}

template <class T>
void ReadValue(Reader& r, const Json& j, T& out) {
    if constexpr (IsLeaf<T>) {
        ReadLeaf(r, j, out);
    } else if constexpr (std::is_integral_v<T>) {
        constexpr std::int64_t max =
            static_cast<std::uint64_t>(std::numeric_limits<T>::max()) > static_cast<std::uint64_t>(INT64_MAX)
                ? INT64_MAX
                : static_cast<std::int64_t>(std::numeric_limits<T>::max());
        if (const auto value =
                ReadInteger(r, j, static_cast<std::int64_t>(std::numeric_limits<T>::min()), max)) {
            out = static_cast<T>(*value);
        }
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(NamedEnum<T>, "an enum field needs an engine::EnumNames specialisation");
        const std::string* name = ReadString(r, j);
        if (name == nullptr) {
            return;
        }
        if (const auto value = ParseEnum<T>(*name)) {
            out = *value;
            return;
        }
        std::vector<std::string_view> names;
        for (const auto& entry : EnumNames<T>::values) {
            names.push_back(entry.second);
        }
        ReportUnknownEnum(r, *name, names);
    } else if constexpr (IsVector<T>::value) {
        const auto count = ReadArray(r, j);
        if (!count) {
            return;
        }
        // Sized once before any element is read: deferred references point into the elements.
        out.clear();
        out.resize(*count);
        for (std::size_t i = 0; i < *count; ++i) {
            const auto step = r.At(i);
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                bool element = false;
                ReadValue(r, Element(j, i), element);
                out[i] = element;
            } else {
                ReadValue(r, Element(j, i), out[i]);
            }
        }
    } else if constexpr (std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>) {
        using E = std::remove_cv_t<std::remove_pointer_t<T>>;
        void* entry = nullptr;
        if (ReadNamed(r, j, std::type_index(typeid(E)), entry)) {
            out = static_cast<E*>(entry);
        }
    } else if constexpr (IsRef<T>::value) {
        ReadRef(r, j, out);
    } else if constexpr (IsAssetRef<T>::value) {
        using A = typename T::element_type;
        const auto path = ReadReferenceName(r, j);
        if (!path) {
            return;
        }
        if (path->empty()) {
            out = nullptr;
            return;
        }
        if (auto asset = r.Asset(*path, AssetTypeOf<A>())) {
            out = T(std::static_pointer_cast<A>(std::move(asset)));
        }
    } else if constexpr (HasOwnFields<T>) {
        ReadRecord(r, j, FieldsOf<T>(), &out);
        if constexpr (HasOnFieldsRead<T>) {
            out.OnFieldsRead();
        }
    } else {
        static_assert(
            HasOwnFields<T>,
            "unsupported field type: give the class a static Fields(engine::Fields<T>&) or use a type "
            "listed in engine/content/Fields.h");
    }
}

template <class T>
std::shared_ptr<const FieldList> BuildFieldList();

}  // namespace detail

// The builder a class's static Fields function receives.
template <class Owner>
class Fields {
public:
    explicit Fields(FieldList& list) : _list(list) {}

    // A member read from the JSON key `name`. The member may belong to a base class of Owner.
    template <class M, class C>
    Fields& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, Owner>, "the member must belong to the described class or a base");
        static_assert(!std::is_function_v<M>, "describe data members, not member functions");
        Add(std::move(name), [member](detail::Reader& r, const detail::Json& j, void* owner) {
            detail::ReadValue(r, j, static_cast<Owner*>(owner)->*member);
        });
        return *this;
    }

    // Includes the fields that base class B describes of itself.
    template <class B>
    Fields& Base() {
        static_assert(std::is_base_of_v<B, Owner> && !std::is_same_v<B, Owner>,
                      "B must be a base class of Owner");
        for (const auto& entry : detail::FieldsOf<B>().entries) {
            Add(entry.name, [read = entry.read](detail::Reader& r, const detail::Json& j, void* owner) {
                read(r, j, static_cast<B*>(static_cast<Owner*>(owner)));
            });
        }
        return *this;
    }

private:
    void Add(std::string name, std::function<void(detail::Reader&, const detail::Json&, void*)> read) {
        for (auto& entry : _list.entries) {
            if (entry.name == name) {  // a derived class re-describing a base's field wins
                entry.read = std::move(read);
                return;
            }
        }
        _list.entries.push_back({std::move(name), std::move(read)});
    }

    FieldList& _list;
};

namespace detail {

template <class T>
std::shared_ptr<const FieldList> BuildFieldList() {
    auto list = std::make_shared<FieldList>();
    if constexpr (HasOwnFields<T>) {
        engine::Fields<T> builder(*list);
        T::Fields(builder);
    } else if constexpr (HasAnyFieldsMember<T>) {
        static_assert(
            HasOwnFields<T>,
            "this class inherits a base's Fields: declare its own static Fields(engine::Fields<T>& f) "
            "that calls f.Base<TheBase>()");
    }
    return list;
}

}  // namespace detail

// The shared, cached field list of T: the members its static Fields describes (empty when it has
// none).
template <class T>
const std::shared_ptr<const FieldList>& DescribeFields() {
    static const std::shared_ptr<const FieldList> list = detail::BuildFieldList<T>();
    return list;
}

namespace detail {

template <class T>
const FieldList& FieldsOf() {
    return *DescribeFields<T>();
}

template <class T>
const AssetType& AssetTypeOf() {
    static const AssetType type{
        std::type_index(typeid(T)),
        [] { return std::shared_ptr<void>(std::make_shared<T>()); },
        &FieldsOf<T>,
        std::is_same_v<T, TextAsset>,
        [] {
            void (*check)(const void*, CheckContext&) = nullptr;
            if constexpr (HasCheck<T>) {
                check = [](const void* asset, CheckContext& context) {
                    static_cast<const T*>(asset)->Check(context);
                };
            }
            return check;
        }(),
    };
    return type;
}

template <class T>
const NamedType& NamedTypeOf() {
    static const NamedType type{
        std::type_index(typeid(T)),
        [] { return std::shared_ptr<void>(std::make_shared<T>()); },
        &FieldsOf<T>,
        [] {
            if constexpr (requires(T & t, const std::string& n) { t.name = n; }) {
                return +[](void* entry, const std::string& name) { static_cast<T*>(entry)->name = name; };
            } else {
                return static_cast<void (*)(void*, const std::string&)>(nullptr);
            }
        }(),
    };
    return type;
}

}  // namespace detail
}  // namespace engine
