#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Types.h"
#include "game/Core/ShipSystem.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine
namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui
namespace Kesto::Core {
class Ship;
}

namespace Kesto::Utility {

// Where a ship's label goes this physics step and what it shows, worked out from where the ship
// appears in the main camera's picture. Pure arithmetic, so that the label's behaviour can be
// checked without any widget or window.
struct ShipLabelPlacement {
    // The largest offset of the label from the screen centre, in fractions of the screen.
    static constexpr float MaxOffsetX = 0.35f;
    static constexpr float MaxOffsetY = 0.4f;
    // Upwards a label stays this far (canvas units) below the canvas's top edge: the money, the
    // level and the boss's countdown bar fill the top of the screen, and a label under them could
    // not be read.
    static constexpr float TopClearance = 384.0f;
    // The overlay's reference size in canvas units: its size on a 9:16 screen. Other screens give
    // the canvas other proportions (taller on most phones, wider on tablets), which the placement
    // is told.
    static constexpr float ReferenceWidth = 1080.0f;
    static constexpr float ReferenceHeight = 1920.0f;
    static constexpr engine::Vector2 ReferenceCanvas{ReferenceWidth, ReferenceHeight};
    // How far above the ship the near label floats, in fractions of the screen height.
    static constexpr float NearLift = 0.16f;

    bool onScreen = true;
    engine::Vector3 rawPoint{0.0f};  // offset from the centre, unclamped (lifted when on screen)
    engine::Vector3 target{0.0f};    // the label's goal offset on the overlay, in canvas units

    // How far the label's pivot sits above the island's far edge, in canvas units per unit of the
    // label's scale: the stats row reaches 22 units below the pivot, and 18 more keep it clear.
    static constexpr float EdgeClearance = 40.0f;
    // Half a raft tile: the far edge lies this far beyond the farthest raft's centre.
    static constexpr float RaftHalfSize = 0.55f;
    // The rails and buildings stand up from the deck: the edge is measured at the rails' top, which
    // the tilted camera shows higher than the deck's edge.
    static constexpr float RailHeight = 0.6f;
    // The label's scale follows the camera's distance, within these bounds of its first scale, so
    // that it shrinks a little as the camera pulls back but stays legible on a phone.
    static constexpr float MinDistanceScale = 0.85f;
    static constexpr float MaxDistanceScale = 1.25f;

    // `viewport` is the anchor's viewport point (0 to 1 across the picture, z ignored); `canvas` the
    // overlay's size in canvas units, which the target is in.
    static ShipLabelPlacement From(engine::Vector3 viewport, engine::Vector2 canvas = ReferenceCanvas);
    // On screen the label stands on the island's far edge (`farEdge`, its viewport point), lifted
    // by the clearance at `labelScale`, so it never covers the deck; off screen as above.
    static ShipLabelPlacement From(engine::Vector3 viewport, engine::Vector3 farEdge, float labelScale,
                                   engine::Vector2 canvas = ReferenceCanvas);
    // The label's scale at camera distance `distance` when it was `baseScale` at `baseDistance`.
    static float ScaleForDistance(float baseScale, float baseDistance, float distance);
    // One step of the label's glide from `current` towards `target` (physics step `dt` seconds).
    static engine::Vector3 Glide(engine::Vector3 current, engine::Vector3 target, float dt);

    // The near display's numbers: rounded to a whole number, halves away from zero ("124").
    static double Whole(float value);
    static std::string FormatWhole(float value);
    // The far display's distance: the offset's length times 10 as a whole number and "m" ("7m").
    static std::string FormatDistance(engine::Vector3 rawPoint);
    // The far display's arrow angle about the screen's forward axis, in degrees.
    static float ArrowAngle(engine::Vector3 rawPoint);

    // An off-screen label's box at scale 1: the name over the distance pill, with a small gap.
    static constexpr float FarLabelWidth = 170.0f;
    static constexpr float FarLabelHeight = 66.0f;
    // Off-screen labels gather on the screen's edges, where two ships in about the same direction
    // would print their names over each other. Moves the boxes (centred at `targets`, each `size`)
    // apart: taken in order, a box that overlaps one already placed steps towards the screen's
    // middle row, one box height at a time, until it overlaps none. Boxes apart stay where they are.
    static void Separate(std::span<engine::Vector3> targets, engine::Vector2 size);

    // A label on screen at scale 1: the name over the stats row.
    static constexpr float NearLabelWidth = 160.0f;
    static constexpr float NearLabelHeight = 56.0f;
    // Islands side by side in a battle put their labels over each other. Stacks the boxes
    // (centred at `targets`, each `size`) upwards, away from their islands: taken from the lowest,
    // a box that overlaps one below it moves up to stand just above it. `order` is scratch room
    // for the targets' indices. Boxes apart stay where they are.
    static void Stack(std::span<engine::Vector3> targets, engine::Vector2 size,
                      std::vector<std::size_t>& order);
};

// A ship's floating label on the overlay: its name and, while the ship is on screen, its health
// and damage; off screen it sticks to the screen edge and can show the distance and an arrow. It
// sits in the ship's template, registers as a system of its ship when it starts and then moves
// under the scene's shared holder object (tagged "HolderStats") on the overlay canvas.
class ShipDisplayer : public engine::Behaviour,
                      public Core::IDisableSystem,
                      public Core::IEnableSystem,
                      public Core::IConnectNonInitRaftSystem {
public:
    static constexpr float MaxOffsetX = ShipLabelPlacement::MaxOffsetX;
    static constexpr float MaxOffsetY = ShipLabelPlacement::MaxOffsetY;

    // Makes every label whose ship is gone or inactive destroy itself. Raised when a battle ends
    // on a destroyed ship and when a stage starts.
    static inline engine::Event<> OnClearCheckEvent;

    // Written every physics step by the ship's battle stats.
    float DamageData = 0.0f;
    float HealtyData = 0.0f;

    bool IsInit() const override { return _isInit; }
    void SetIsInit(bool value) override { _isInit = value; }
    // Keeps the ship and the main camera, moves the label under the holder and places it at once.
    void Init(Core::SystemConsumer& ship) override;
    void DisableShip() override;
    void EnableShip() override;
    // A loose raft joined at `selfRaft`: the label's anchor moves towards the middle of the rafts.
    void ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& otherRaft) override;

    void SetName(const std::string& name);
    // "Player" and four digits from 0 to 8.
    void SetRandomName();
    // Follows the ship on the overlay (each physics step, and once from Init).
    void UpdatePosition();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // For tests and the harness.
    engine::Vector3 pointOnCamera() const { return _pointOnCamera; }
    engine::Vector3 rawPoint() const { return _rawPoint; }
    engine::Vector3 midPoint() const { return _midPoint; }
    Core::Ship* ship() const;
    // The world point in the middle of the island's far edge (its top edge on screen).
    engine::Vector3 farEdgePoint() const;
    // The label's offset on the overlay (its local position under the holder).
    engine::Vector3 localPosition() const;
    // The texts the label shows (empty where the template has no such widget).
    std::string nameText() const;
    std::string healthText() const;
    std::string damageText() const;

    static void Fields(engine::Fields<ShipDisplayer>& f);

private:
    static inline engine::Ref<engine::Transform> _canvasPlace;
    static inline engine::Ref<engine::ui::RectTransform> _canvasRect;  // the holder's box: the canvas's size
    // The canvas's size, measured once a physics step for every label (and as a label joins).
    static inline engine::Vector2 _canvasSize = ShipLabelPlacement::ReferenceCanvas;
    // The holder's box itself, measured with the size (when it has one).
    static inline engine::ui::Rect _holderRect{};
    static inline bool _holderRectKnown = false;
    static void MeasureCanvas();

    // Where the label is anchored: the ship's position, moved towards the middle of its rafts.
    engine::Vector3 anchorOf(const Core::Ship& ship) const;
    static engine::Vector3 FarEdgePoint(const Core::Ship& ship, engine::Vector3 anchor);
    // The far edge's reach as last worked out, kept while the island stands still: its rafts (in
    // order, each with its own change stamp) under the same ship whose chain's stamp is the same.
    // The rafts are noted only after a step in which the island did not move, so that a moving
    // island pays nothing for it.
    struct FarEdgeKept {
        std::uint64_t shipStamp = UINT64_MAX;
        bool noted = false;
        bool any = false;
        float farZ = 0.0f;
        std::vector<std::uint64_t> rafts;
    };
    engine::Vector3 KeptFarEdgePoint(const Core::Ship& ship, engine::Vector3 anchor);
    FarEdgeKept _farEdge;
    void ShowNear();
    void ShowFar();
    void SetLocalPosition(engine::Vector3 position);
    // Once per physics step, before the first label moves: the labels' goals of the step before
    // are kept apart (off-screen ones separated along the edges, on-screen ones stacked upwards),
    // and each keeps its offset from its own goal for this step.
    static void StackLabels(double stepTime);

    // Every placed label, for the stacking; a label leaves when it is destroyed.
    static inline std::vector<engine::Ref<ShipDisplayer>> _labels;
    static inline double _stackedAt = -1.0;
    bool _far = false;
    engine::Vector3 _farGoal{0.0f};  // where the placement puts the label, near or far
    engine::Vector3 _stackOffset{0.0f};
    bool _stackedFar = false;  // whether the offset was worked out among the far labels or the near

    engine::Ref<engine::GameObject> _statsObject;
    engine::Ref<engine::GameObject> _distanceObject;
    bool _needShowFarInfo = false;
    engine::Ref<engine::ui::Text> _nameText;
    engine::Ref<engine::ui::Text> _healtyText;
    engine::Ref<engine::ui::Text> _damageText;
    engine::Ref<engine::ui::Text> _distanceText;
    engine::Ref<engine::ui::RectTransform> _distanceRect;
    engine::Ref<Core::Ship> _ship;
    engine::Ref<engine::Camera> _camera;
    engine::Vector3 _pointOnCamera{0.0f};
    engine::Ref<engine::ui::RectTransform> _rectTransform;
    engine::Vector3 _rawPoint{0.0f};
    engine::Vector3 _midPoint{0.0f};
    bool _isInit = false;
    engine::EventToken _clearCheckToken{};
    // What the label shows and where it was put, so that each step changes only what moved.
    struct Shown {
        float value = std::numeric_limits<float>::quiet_NaN();
        double whole = std::numeric_limits<double>::quiet_NaN();
    };
    static void ShowWhole(engine::ui::Text& text, float value, Shown& shown, const char* unit = "");
    Shown _shownHealty;
    Shown _shownDamage;
    Shown _shownDistance;
    float _shownAngle = std::numeric_limits<float>::quiet_NaN();
    engine::Vector3 _placed{0.0f};
    bool _placedKnown = false;
    float _baseDistance = 0.0f;
    float _scale = 2.0f;
};

}  // namespace Kesto::Utility
