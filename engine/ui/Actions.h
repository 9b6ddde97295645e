#pragma once

// Widget events and the calls content wires to them: the action table that names the methods a
// button, toggle, slider or input field may call on another object.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Object.h"

namespace engine {
class Content;
}  // namespace engine

namespace engine::ui {

// A widget's event: an engine::Event whose listeners each run inside the engine's error guard, so a
// failing listener is logged and the others still run.
template <class... Args>
class WidgetEvent : public Event<Args...> {
public:
    using Callback = typename Event<Args...>::Callback;
    EventToken Add(Callback callback) { return Event<Args...>::Add(Guard(std::move(callback))); }
    EventToken Prepend(Callback callback) { return Event<Args...>::Prepend(Guard(std::move(callback))); }
    EventToken Assign(Callback callback) { return Event<Args...>::Assign(Guard(std::move(callback))); }

private:
    static Callback Guard(Callback callback) {
        return [callback = std::move(callback)](Args... args) { Guarded([&] { callback(args...); }); };
    }
};

// A call wired in content to a widget event:
//     {"target": "Canvas/InGameUI", "method": "InGameUI.SoundChange"}
//     {"target": "Player", "method": "GameObject.SetActive", "bool": false}
//     {"target": "Player", "method": "GameObject.SetName", "dynamic": true}
// `method` names an entry of the action table ("Type.Method"). An action taking an argument gets the
// static value of its type ("bool", "int", "float", "string"), or with "dynamic" the event's own
// value (the toggle's state, the slider's value, the edited text).
struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool dynamic = false;

    static void Fields(engine::Fields<PersistentCall>& f);
};

// An action's argument; the alternatives follow ActionTable::Kind's order.
using ActionValue = std::variant<std::monostate, bool, int, float, std::string>;

// The methods content may name in a PersistentCall, by "Type.Method". Engine actions:
// GameObject.SetActive(bool), GameObject.SetName(string), Button.Click, Toggle.SetIsOn(bool),
// Slider.SetValue(float), Text.SetText(string), InputField.SetText(string),
// CanvasGroup.SetAlpha(float), CanvasGroup.SetInteractable(bool). The game registers its own where
// it registers its components (T is found on the target object with GetComponent<T>):
//     engine::ui::Actions(content).Register("InGameUI.SoundChange", &InGameUI::SoundChange);
// Registering a name again replaces it. Each engine has its own table, kept by its content like
// the component types, so an action one engine registers never reaches another.
class ActionTable {
public:
    enum class Kind { None, Bool, Int, Float, String };
    struct Action {
        Kind kind = Kind::None;
        // Throws MissingComponent when the target object lacks the action's component.
        std::function<void(GameObject&, const ActionValue&)> call;
    };

    template <class T>
    void Register(std::string name, void (T::*method)()) {
        Add(std::move(name), Kind::None, Bind<T>([method](T& t, const ActionValue&) { (t.*method)(); }));
    }
    template <class T>
    void Register(std::string name, void (T::*method)(bool)) {
        Add(std::move(name), Kind::Bool,
            Bind<T>([method](T& t, const ActionValue& v) { (t.*method)(std::get<bool>(v)); }));
    }
    template <class T>
    void Register(std::string name, void (T::*method)(int)) {
        Add(std::move(name), Kind::Int,
            Bind<T>([method](T& t, const ActionValue& v) { (t.*method)(std::get<int>(v)); }));
    }
    template <class T>
    void Register(std::string name, void (T::*method)(float)) {
        Add(std::move(name), Kind::Float,
            Bind<T>([method](T& t, const ActionValue& v) { (t.*method)(std::get<float>(v)); }));
    }
    template <class T>
    void Register(std::string name, void (T::*method)(const std::string&)) {
        Add(std::move(name), Kind::String,
            Bind<T>([method](T& t, const ActionValue& v) { (t.*method)(std::get<std::string>(v)); }));
    }
    // Any callable on the target object itself.
    void RegisterOnObject(std::string name, Kind kind,
                          std::function<void(GameObject&, const ActionValue&)> call) {
        Add(std::move(name), kind, std::move(call));
    }

    const Action* Find(std::string_view name) const;

    // Runs one wired call with the event's value. Errors (unknown action, missing target or
    // component, an argument the event cannot give) are logged naming `owner`; the call is skipped.
    void Invoke(const PersistentCall& call, const ActionValue& eventValue, std::string_view owner) const;
    // Logs the calls whose action is unknown, once when a widget wakes, so typos in content show.
    void Check(const std::vector<PersistentCall>& calls, std::string_view owner) const;

    // Thrown by an action whose component is not on the target object.
    struct MissingComponent {};

private:
    template <class T, class F>
    static std::function<void(GameObject&, const ActionValue&)> Bind(F f) {
        return [f = std::move(f)](GameObject& object, const ActionValue& value) {
            if constexpr (std::is_same_v<T, GameObject>) {
                f(object, value);
            } else {
                T* component = object.GetComponent<T>();
                if (component == nullptr) {
                    throw MissingComponent();
                }
                f(*component, value);
            }
        };
    }
    void Add(std::string name, Kind kind, std::function<void(GameObject&, const ActionValue&)> call);

    std::vector<std::pair<std::string, Action>> _actions;
};

// The engine's action table (the engine actions already in it), kept by its content.
ActionTable& Actions(Content& content);

}  // namespace engine::ui
