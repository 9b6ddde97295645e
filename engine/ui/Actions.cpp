// The calls content wires to widget events, and the table of actions they may name.

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Actions.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Types.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

// The keys are what content files spell, so renaming one breaks wired calls, while the members can
// be renamed freely.
void PersistentCall::Fields(engine::Fields<PersistentCall>& f) {
    f.Field("target", &PersistentCall::target);
    f.Field("method", &PersistentCall::method);
    f.Field("bool", &PersistentCall::boolValue);
    f.Field("int", &PersistentCall::intValue);
    f.Field("float", &PersistentCall::floatValue);
    f.Field("string", &PersistentCall::stringValue);
    f.Field("dynamic", &PersistentCall::dynamic);
}

namespace {

using Kind = ActionTable::Kind;

// There is no default case, so a compiler can warn when a new Kind is left out. The text completes
// Invoke's "takes ... but the event gives ..." message.
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::None:
            return "nothing";
        case Kind::Bool:
            return "a bool";
        case Kind::Int:
            return "an int";
        case Kind::Float:
            return "a float";
        case Kind::String:
            return "a string";
    }
    return "?";
}

// The variant alternative each kind reads.
std::size_t Alternative(Kind kind) {
    // Holds only while Kind and ActionValue keep the same order: Kind::Float is 3 and float is
    // alternative 3. Reordering one alone would make Invoke refuse matching event values.
    return static_cast<std::size_t>(kind);
}

const char* ValueName(const ActionValue& value) {
    return KindName(static_cast<Kind>(value.index()));
}

// The component is looked up at each call, not at registration, so one added to the object later
// is still found. A missing one is thrown to Invoke, which knows the owner to name in the log.
template <class T, class F>
void Add(ActionTable& table, const char* name, Kind kind, F f) {
    table.RegisterOnObject(name, kind, [f](GameObject& object, const ActionValue& value) {
        T* component = object.GetComponent<T>();
        if (component == nullptr) {
            throw ActionTable::MissingComponent();
        }
        f(*component, value);
    });
}

// The type each lambda passes to std::get must agree with the Kind beside it, since Invoke
// prepares the value from that Kind alone; a mismatch throws std::bad_variant_access.
void RegisterEngineActions(ActionTable& table) {
    table.RegisterOnObject("GameObject.SetActive", Kind::Bool,
                           [](GameObject& o, const ActionValue& v) { o.SetActive(std::get<bool>(v)); });
    table.RegisterOnObject("GameObject.SetName", Kind::String,
                           [](GameObject& o, const ActionValue& v) { o.SetName(std::get<std::string>(v)); });
    Add<Button>(table, "Button.Click", Kind::None, [](Button& b, const ActionValue&) { b.Click(); });
    Add<Toggle>(table, "Toggle.SetIsOn", Kind::Bool,
                [](Toggle& t, const ActionValue& v) { t.SetIsOn(std::get<bool>(v)); });
    Add<Slider>(table, "Slider.SetValue", Kind::Float,
                [](Slider& s, const ActionValue& v) { s.SetValue(std::get<float>(v)); });
    Add<Text>(table, "Text.SetText", Kind::String,
              [](Text& t, const ActionValue& v) { t.SetText(std::get<std::string>(v)); });
    Add<InputField>(table, "InputField.SetText", Kind::String,
                    [](InputField& i, const ActionValue& v) { i.SetText(std::get<std::string>(v)); });
    Add<CanvasGroup>(table, "CanvasGroup.SetAlpha", Kind::Float,
                     [](CanvasGroup& g, const ActionValue& v) { g.SetAlpha(std::get<float>(v)); });
    Add<CanvasGroup>(table, "CanvasGroup.SetInteractable", Kind::Bool,
                     [](CanvasGroup& g, const ActionValue& v) { g.SetInteractable(std::get<bool>(v)); });
}

}  // namespace

namespace {

// The table as the content keeps it: made with the engine's own actions in it.
struct EngineActionTable : ActionTable {
    // Filling the table during construction puts the engine's names in first, so a later
    // registration under the same name replaces the engine's action.
    EngineActionTable() { RegisterEngineActions(*this); }
};

}  // namespace

ActionTable& Actions(Content& content) {
    return content.ModuleTable<EngineActionTable>();
}

void ActionTable::Add(std::string name, Kind kind,
                      std::function<void(GameObject&, const ActionValue&)> call) {
    for (auto& [existing, action] : _actions) {
        if (existing == name) {
            action = {kind, std::move(call)};
            return;
        }
    }
    // This may reallocate the vector, so a pointer returned by Find is good only until the next
    // new name is added.
    _actions.emplace_back(std::move(name), Action{kind, std::move(call)});
}

const ActionTable::Action* ActionTable::Find(std::string_view name) const {
    for (const auto& [existing, action] : _actions) {
        if (existing == name) {
            return &action;
        }
    }
    return nullptr;
}

void ActionTable::Invoke(const PersistentCall& call, const ActionValue& eventValue,
                         std::string_view owner) const {
    const Action* action = Find(call.method);
    if (action == nullptr) {
        Log::Error("{}: unknown action '{}'", owner, call.method);
        return;
    }
    GameObject* target = call.target.get();
    if (target == nullptr) {
        Log::Error("{}: '{}' has no target object", owner, call.method);
        return;
    }
    ActionValue value;
    // An action without an argument ignores the event's value, so a toggle's event can drive
    // Button.Click even when marked dynamic.
    if (call.dynamic && action->kind != Kind::None) {
        // Kinds must match exactly, with no conversion: a slider's float sent to Text.SetText is
        // logged and dropped.
        if (eventValue.index() != Alternative(action->kind)) {
            Log::Error("{}: '{}' takes {} but the event gives {}", owner, call.method, KindName(action->kind),
                       ValueName(eventValue));
            return;
        }
        value = eventValue;
    } else {
        // Only the field of the action's own kind is read. Setting just "int" to 3 for
        // Slider.SetValue passes floatValue, still 0.0.
        switch (action->kind) {
            case Kind::None:
                break;
            case Kind::Bool:
                value = call.boolValue;
                break;
            case Kind::Int:
                value = call.intValue;
                break;
            case Kind::Float:
                value = call.floatValue;
                break;
            case Kind::String:
                value = call.stringValue;
                break;
        }
    }
    try {
        // MissingComponent does not derive from std::exception, so it needs its own handler below.
        action->call(*target, value);
    } catch (const MissingComponent&) {
        const std::string& method = call.method;
        // The part before the dot serves as the component's name, "Slider" for "Slider.SetValue";
        // a name without a dot is printed whole.
        Log::Error("{}: '{}' has no {} for '{}'", owner, ScenePath(*target),
                   method.substr(0, method.find('.')), method);
    } catch (const std::exception& e) {
        Log::Error("{}", e.what());
    }
}

// Looks at method names only; targets and argument kinds are first tested when Invoke runs the
// call.
void ActionTable::Check(const std::vector<PersistentCall>& calls, std::string_view owner) const {
    for (const PersistentCall& call : calls) {
        if (Find(call.method) == nullptr) {
            Log::Error("{}: unknown action '{}'", owner, call.method);
        }
    }
}

}  // namespace engine::ui
