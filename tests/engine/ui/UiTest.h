#pragma once

// A bare engine with one overlay canvas on a 1080x1920 screen (the reference size, so canvas units
// are pixels), helpers that build small screens in code, and a pointer that presses, drags and
// releases between frames.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/ui/UI.h"

namespace uitest {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

// A throw-away content folder (named "content", as error messages expect).
class ContentRoot {
public:
    ContentRoot() {
        static std::atomic<int> counter{0};
        _base = std::filesystem::temp_directory_path() /
                ("driftholm-ui-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(_base / "content" / "scenes");
    }
    ~ContentRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(_base, ignored);
    }
    std::filesystem::path root() const { return _base / "content"; }
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(root() / relative) << text;
    }

private:
    std::filesystem::path _base;
};

inline engine::EngineConfig BareConfig() {
    engine::EngineConfig config;
    config.openStore = false;
    return config;
}

class UiTest : public ::testing::Test {
protected:
    UiTest() : engine(BareConfig()) {
        canvasObject = &engine.scene().CreateGameObject("Canvas");
        canvas = &canvasObject->AddComponent<ui::Canvas>();
    }

    engine::Input& input() { return engine.input(); }
    engine::Scene& scene() { return engine.scene(); }

    // A rectangle under `parent` (the canvas when null).
    ui::RectTransform& AddRect(const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                               Vector2 position, Vector2 size, Vector2 pivot = Vector2(0.5f),
                               GameObject* parent = nullptr) {
        GameObject& object =
            scene().CreateGameObject(name, &(parent != nullptr ? *parent : *canvasObject).transform());
        auto& rect = object.AddComponent<ui::RectTransform>();
        rect.SetAnchors(anchorMin, anchorMax);
        rect.SetPivot(pivot);
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return rect;
    }
    // A centred box of `size` at `position` from the parent's centre.
    ui::RectTransform& AddBox(const std::string& name, Vector2 position, Vector2 size,
                              GameObject* parent = nullptr) {
        return AddRect(name, Vector2(0.5f), Vector2(0.5f), position, size, Vector2(0.5f), parent);
    }
    // A box with an image, which the pointer hits.
    GameObject& AddPanel(const std::string& name, Vector2 position, Vector2 size,
                         GameObject* parent = nullptr) {
        GameObject& object = AddBox(name, position, size, parent).gameObject();
        object.AddComponent<ui::Image>();
        return object;
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            engine.Frame(1.0f / 60.0f);
        }
    }

    // Screen points (pixels, y up) of the centre of the canvas plus an offset.
    static Vector2 At(float x, float y) { return Vector2(540.0f + x, 960.0f + y); }

    void Press(Vector2 p) {
        input().SetPointerPosition(p);
        input().SetPointerDown(true);
        Frame();
    }
    void MoveTo(Vector2 p) {
        input().SetPointerPosition(p);
        Frame();
    }
    void Release(Vector2 p) {
        input().SetPointerPosition(p);
        input().SetPointerDown(false);
        Frame();
    }
    void Tap(Vector2 p) {
        Press(p);
        Release(p);
    }

    engine::Engine engine;
    GameObject* canvasObject = nullptr;
    ui::Canvas* canvas = nullptr;
};

}  // namespace uitest
