#include "game/Utility/ShipDisplayer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"

namespace Kesto::Utility {

// --- ShipLabelPlacement ---

namespace {

// The label's height on the overlay for a height `y` in fractions of the screen from its middle:
// kept inside the screen, and below the top of the screen's interface.
float ClampedHeight(float y, float canvasHeight) {
    const float top = std::max(0.0f, 0.5f * canvasHeight - ShipLabelPlacement::TopClearance);
    return std::clamp(y * canvasHeight, -ShipLabelPlacement::MaxOffsetY * canvasHeight, top);
}

}  // namespace

ShipLabelPlacement ShipLabelPlacement::From(engine::Vector3 viewport, engine::Vector2 canvas) {
    ShipLabelPlacement out;
    engine::Vector3 point(viewport.x - 0.5f, viewport.y - 0.5f, 0.0f);
    out.onScreen = !(std::abs(point.x) > 0.5f || std::abs(point.y) > 0.5f);
    if (out.onScreen) {
        point.y += NearLift;
    }
    out.rawPoint = point;
    out.target = engine::Vector3(std::clamp(point.x, -MaxOffsetX, MaxOffsetX) * canvas.x,
                                 ClampedHeight(point.y, canvas.y), 0.0f);
    return out;
}

void ShipLabelPlacement::Separate(std::span<engine::Vector3> targets, engine::Vector2 size) {
    for (std::size_t i = 1; i < targets.size(); ++i) {
        engine::Vector3& box = targets[i];
        const float step = box.y > 0.0f ? -size.y : size.y;  // towards the middle row
        // Each step clears at least the box it hit, so the boxes before bound the steps.
        for (std::size_t tries = 0; tries <= i; ++tries) {
            bool overlaps = false;
            for (std::size_t j = 0; j < i && !overlaps; ++j) {
                overlaps = std::abs(box.x - targets[j].x) < size.x && std::abs(box.y - targets[j].y) < size.y;
            }
            if (!overlaps) {
                break;
            }
            box.y += step;
        }
    }
}

void ShipLabelPlacement::Stack(std::span<engine::Vector3> targets, engine::Vector2 size,
                               std::vector<std::size_t>& order) {
    order.resize(targets.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Ties keep the labels' order; std::sort with the index as tie-break does what a stable sort
    // would without the scratch buffer a stable sort takes from the heap every step.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return targets[a].y < targets[b].y || (targets[a].y == targets[b].y && a < b);
    });
    for (std::size_t k = 1; k < order.size(); ++k) {
        engine::Vector3& box = targets[order[k]];
        // Each move clears the box it hit and goes up only, so the boxes below bound the moves.
        for (std::size_t tries = 0; tries <= k; ++tries) {
            const engine::Vector3* hit = nullptr;
            for (std::size_t j = 0; j < k && hit == nullptr; ++j) {
                const engine::Vector3& below = targets[order[j]];
                if (std::abs(box.x - below.x) < size.x && std::abs(box.y - below.y) < size.y) {
                    hit = &below;
                }
            }
            if (hit == nullptr) {
                break;
            }
            box.y = hit->y + size.y;
        }
    }
}

namespace {

// An on-screen label stands on the island's far edge (its viewport point), lifted by the clearance.
void StandOnEdge(ShipLabelPlacement& out, engine::Vector3 farEdge, float labelScale, engine::Vector2 canvas) {
    const float lift = ShipLabelPlacement::EdgeClearance * labelScale / canvas.y;
    out.rawPoint.y = farEdge.y - 0.5f + lift;
    out.target.y = ClampedHeight(out.rawPoint.y, canvas.y);
}

}  // namespace

ShipLabelPlacement ShipLabelPlacement::From(engine::Vector3 viewport, engine::Vector3 farEdge,
                                            float labelScale, engine::Vector2 canvas) {
    ShipLabelPlacement out = From(viewport, canvas);
    if (out.onScreen) {
        StandOnEdge(out, farEdge, labelScale, canvas);
    }
    return out;
}

float ShipLabelPlacement::ScaleForDistance(float baseScale, float baseDistance, float distance) {
    if (!(baseDistance > 0.0f) || !(distance > 0.0f)) {
        return baseScale;
    }
    return baseScale * std::clamp(baseDistance / distance, MinDistanceScale, MaxDistanceScale);
}

engine::Vector3 ShipLabelPlacement::Glide(engine::Vector3 current, engine::Vector3 target, float dt) {
    return current + (target - current) * std::min(1.0f, dt * 8.0f);
}

double ShipLabelPlacement::Whole(float value) {
    // Halves away from zero; a value that rounds to nothing shows as "0", never "-0".
    const double rounded = std::round(static_cast<double>(value));
    return rounded == 0.0 ? 0.0 : rounded;
}

std::string ShipLabelPlacement::FormatWhole(float value) {
    const double whole = Whole(value);
    // A whole number within a 64-bit integer's range reads the same as that integer's digits;
    // larger ones (and not-a-number) take the general formatting.
    if (std::abs(whole) < 9.0e18) {
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(whole)).ptr;
        return std::string(digits, static_cast<std::size_t>(end - digits));
    }
    return fmt::format("{:.0f}", whole);
}

std::string ShipLabelPlacement::FormatDistance(engine::Vector3 rawPoint) {
    return FormatWhole(engine::math::Magnitude(rawPoint) * 10.0f) + "m";
}

float ShipLabelPlacement::ArrowAngle(engine::Vector3 rawPoint) {
    // 57.2 rather than 180/pi: the arrow's angle has always been computed with it.
    return std::atan2(rawPoint.y, rawPoint.x) * 57.2f;
}

// --- ShipDisplayer ---

void ShipDisplayer::Awake() {
    SetRandomName();
}

void ShipDisplayer::Start() {
    _rectTransform = GetComponent<engine::ui::RectTransform>();
    _clearCheckToken = OnClearCheckEvent.Add([self = engine::Ref<ShipDisplayer>(this)] {
        if (!self) {
            return;
        }
        Core::Ship* ship = self->_ship.get();
        if (ship == nullptr || !ship->gameObject().activeInHierarchy()) {
            self->scene().Destroy(self->gameObject());
        }
    });
    auto* ship = GetComponentInParent<Core::Ship>();
    if (ship == nullptr) {
        throw engine::Error("No such system in ship");
    }
    ship->AddSystem(static_cast<Core::IShipSystem&>(*this));
}

void ShipDisplayer::OnDestroy() {
    OnClearCheckEvent.Remove(_clearCheckToken);
    std::erase_if(_labels,
                  [this](const engine::Ref<ShipDisplayer>& label) { return !label || label.get() == this; });
}

void ShipDisplayer::StackLabels(double stepTime) {
    if (stepTime == _stackedAt) {
        return;
    }
    _stackedAt = stepTime;
    MeasureCanvas();
    // The goals live in reused buffers: no allocation once they have grown to the ships' number.
    static std::vector<engine::Vector3> farGoals;
    static std::vector<engine::Vector3> nearGoals;
    static std::vector<ShipDisplayer*> far;
    static std::vector<ShipDisplayer*> near;
    static std::vector<std::size_t> order;
    farGoals.clear();
    nearGoals.clear();
    far.clear();
    near.clear();
    float farScale = 0.0f;
    float nearScale = 0.0f;
    for (const engine::Ref<ShipDisplayer>& ref : _labels) {
        ShipDisplayer* label = ref.get();
        if (label == nullptr) {
            continue;
        }
        label->_stackOffset = engine::Vector3(0.0f);
        label->_stackedFar = label->_far;
        if (!label->_isInit || !label->gameObject().activeInHierarchy()) {
            continue;
        }
        (label->_far ? far : near).push_back(label);
        (label->_far ? farGoals : nearGoals).push_back(label->_farGoal);
        float& scale = label->_far ? farScale : nearScale;
        scale = std::max(scale, label->_scale);
    }
    ShipLabelPlacement::Separate(
        farGoals,
        engine::Vector2(ShipLabelPlacement::FarLabelWidth, ShipLabelPlacement::FarLabelHeight) * farScale);
    ShipLabelPlacement::Stack(
        nearGoals,
        engine::Vector2(ShipLabelPlacement::NearLabelWidth, ShipLabelPlacement::NearLabelHeight) * nearScale,
        order);
    for (std::size_t i = 0; i < far.size(); ++i) {
        far[i]->_stackOffset = farGoals[i] - far[i]->_farGoal;
    }
    for (std::size_t i = 0; i < near.size(); ++i) {
        near[i]->_stackOffset = nearGoals[i] - near[i]->_farGoal;
    }
}

namespace {

// What the holder's box was worked out from: the objects from the holder up (their boxes'
// settings and scales), the canvas's scale and the screen, under the scene's hierarchy and tree
// stamps (which grow when an object or a component comes, goes or moves). The box is measured
// again only when one of them changed (the screen turned, the text size changed).
struct HolderLevel {
    const engine::ui::RectTransform* rect;  // none: the level passes its parent's box on
    const engine::Transform* transform;
    std::array<float, 12> values;
};
struct HolderMeasure {
    // Held by reference, so that a holder gone (and another made where it was) is told apart.
    engine::Ref<engine::ui::RectTransform> holder;
    std::uint64_t hierarchy = 0;
    std::uint64_t tree = 0;
    engine::Vector2 screen{0.0f};
    const engine::ui::Canvas* canvas = nullptr;  // the topmost, whose scale places the boxes
    float scale = 0.0f;
    std::vector<HolderLevel> levels;
};
HolderMeasure holderMeasure;

// Everything of a level that its box's frame is made of: its box's settings and its scale.
std::array<float, 12> LevelValues(const engine::ui::RectTransform* rect, const engine::Transform& transform) {
    std::array<float, 12> v{};
    if (rect != nullptr) {
        const engine::Vector2 parts[] = {rect->anchorMin(), rect->anchorMax(), rect->pivot(),
                                         rect->anchoredPosition(), rect->sizeDelta()};
        for (std::size_t i = 0; i < std::size(parts); ++i) {
            v[2 * i] = parts[i].x;
            v[2 * i + 1] = parts[i].y;
        }
    }
    v[10] = transform.localScale().x;
    v[11] = transform.localScale().y;
    return v;
}

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool HolderUnchanged(const engine::ui::RectTransform& holder) {
    const HolderMeasure& m = holderMeasure;
    const engine::Scene& scene = holder.scene();
    if (m.holder.get() != &holder || m.hierarchy != scene.hierarchyStamp() || m.tree != scene.treeStamp()) {
        return false;
    }
    const engine::Vector2 screen = holder.engine().input().screenSize();
    if (!SameBits(screen.x, m.screen.x) || !SameBits(screen.y, m.screen.y) ||
        (m.canvas != nullptr && !SameBits(m.canvas->ScaleFactor(screen), m.scale))) {
        return false;
    }
    for (const HolderLevel& level : m.levels) {
        const std::array<float, 12> now = LevelValues(level.rect, *level.transform);
        if (std::memcmp(now.data(), level.values.data(), sizeof now) != 0) {
            return false;
        }
    }
    return true;
}

void RememberHolder(const engine::Ref<engine::ui::RectTransform>& ref) {
    const engine::ui::RectTransform& holder = *ref;
    HolderMeasure& m = holderMeasure;
    const engine::Scene& scene = holder.scene();
    m.holder = ref;
    m.hierarchy = scene.hierarchyStamp();
    m.tree = scene.treeStamp();
    m.screen = holder.engine().input().screenSize();
    m.canvas = nullptr;
    m.levels.clear();
    for (const engine::Transform* t = &holder.transform(); t != nullptr; t = t->parent()) {
        const auto* rect = t->gameObject().GetComponent<engine::ui::RectTransform>();
        m.levels.push_back({rect, t, LevelValues(rect, *t)});
        if (const auto* canvas = t->gameObject().GetComponent<engine::ui::Canvas>()) {
            m.canvas = canvas;
        }
    }
    m.scale = m.canvas != nullptr ? m.canvas->ScaleFactor(m.screen) : 0.0f;
}

}  // namespace

void ShipDisplayer::MeasureCanvas() {
    // The overlay's holder fills its canvas: its size is the canvas's in canvas units.
    const engine::ui::RectTransform* holder = _canvasRect.get();
    _holderRectKnown = holder != nullptr;
    if (holder != nullptr && !HolderUnchanged(*holder)) {
        _holderRect = holder->rect();
        RememberHolder(_canvasRect);
    }
    _canvasSize = holder != nullptr ? _holderRect.size() : ShipLabelPlacement::ReferenceCanvas;
}

void ShipDisplayer::Init(Core::SystemConsumer& consumer) {
    _ship = dynamic_cast<Core::Ship*>(&consumer);
    _camera = engine::Camera::main();
    if (!_canvasPlace) {
        engine::GameObject* holder = scene().FindWithTag("HolderStats");
        if (holder == nullptr) {
            throw engine::Error("No object that hold ship text. Add object in canvas with tag -HolderStats-");
        }
        _canvasPlace = &holder->transform();
        _canvasRect = holder->GetComponent<engine::ui::RectTransform>();
    }
    transform().SetParent(_canvasPlace.get(), false);
    if (std::find_if(_labels.begin(), _labels.end(), [this](const auto& l) { return l.get() == this; }) ==
        _labels.end()) {
        _labels.emplace_back(this);
    }
    MeasureCanvas();
    _placedKnown = false;  // read the offset under the new parent once
    _baseDistance = 0.0f;
    UpdatePosition();
    SetLocalPosition(_pointOnCamera);
    transform().SetLocalScale(engine::Vector3(_scale));
    _isInit = true;
}

void ShipDisplayer::DisableShip() {
    gameObject().SetActive(false);
}

void ShipDisplayer::EnableShip() {
    gameObject().SetActive(true);
}

void ShipDisplayer::ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& /*otherRaft*/) {
    _midPoint += selfRaft.Position();
}

void ShipDisplayer::SetName(const std::string& name) {
    if (_nameText) {
        _nameText->SetText(name);
    }
}

void ShipDisplayer::SetRandomName() {
    std::string name = "Player";
    for (int i = 0; i < 4; ++i) {
        // Range's upper end is exclusive: the digits run from 0 to 8.
        name += static_cast<char>('0' + engine().random().Range(0, 9));
    }
    SetName(name);
}

engine::Vector3 ShipDisplayer::anchorOf(const Core::Ship& ship) const {
    engine::Vector3 anchor = ship.WorldPosition();
    if (!ship.Rafts.empty()) {
        anchor += _midPoint / static_cast<float>(ship.Rafts.size());
    }
    return anchor;
}

engine::Vector3 ShipDisplayer::farEdgePoint() const {
    Core::Ship* ship = _ship.get();
    if (ship == nullptr) {
        return engine::Vector3(0.0f);
    }
    return FarEdgePoint(*ship, anchorOf(*ship));
}

engine::Vector3 ShipDisplayer::FarEdgePoint(const Core::Ship& ship, engine::Vector3 anchor) {
    // The game camera looks along +z: the far edge is the largest z any raft reaches.
    float farZ = anchor.z;
    bool any = false;
    for (const auto& ref : ship.Rafts) {
        if (const Core::Raft* raft = ref.get()) {
            const float z = raft->WorldPosition().z + ShipLabelPlacement::RaftHalfSize;
            farZ = any ? std::max(farZ, z) : z;
            any = true;
        }
    }
    return engine::Vector3(anchor.x, anchor.y + ShipLabelPlacement::RailHeight, farZ);
}

engine::Vector3 ShipDisplayer::KeptFarEdgePoint(const Core::Ship& ship, engine::Vector3 anchor) {
    FarEdgeKept& kept = _farEdge;
    const engine::Transform* island = &ship.transform();
    const std::uint64_t stamp = island->changeStamp();
    if (kept.noted && kept.shipStamp == stamp) {
        std::size_t i = 0;
        bool same = true;
        for (const auto& ref : ship.Rafts) {
            // Every change of a transform takes a stamp no other transform has (moving it to
            // another parent too), so the same own stamps are the same rafts, unmoved.
            if (const Core::Raft* raft = ref.get()) {
                if (i == kept.rafts.size() || kept.rafts[i] != raft->transform().ownStamp()) {
                    same = false;
                    break;
                }
                ++i;
            }
        }
        if (same && i == kept.rafts.size()) {
            return engine::Vector3(anchor.x, anchor.y + ShipLabelPlacement::RailHeight,
                                   kept.any ? kept.farZ : anchor.z);
        }
    }
    // Noted only when the island stood still since the step before (it is likely to stay so).
    const bool still = kept.shipStamp == stamp;
    kept.shipStamp = stamp;
    kept.noted = false;
    if (!still) {
        return FarEdgePoint(ship, anchor);
    }
    kept.rafts.clear();
    float farZ = anchor.z;
    bool any = false;
    bool note = true;
    for (const auto& ref : ship.Rafts) {
        if (const Core::Raft* raft = ref.get()) {
            const float z = raft->WorldPosition().z + ShipLabelPlacement::RaftHalfSize;
            farZ = any ? std::max(farZ, z) : z;
            any = true;
            // A raft under another parent moves with that one: such an island is not kept.
            note = note && raft->transform().parent() == island;
            kept.rafts.push_back(raft->transform().ownStamp());
        }
    }
    kept.noted = note;
    kept.any = any;
    kept.farZ = farZ;
    return engine::Vector3(anchor.x, anchor.y + ShipLabelPlacement::RailHeight, farZ);
}

Core::Ship* ShipDisplayer::ship() const {
    return _ship.get();
}

void ShipDisplayer::FixedUpdate() {
    if (_isInit) {
        StackLabels(time().fixedTime);
        UpdatePosition();
    }
}

void ShipDisplayer::UpdatePosition() {
    Core::Ship* ship = _ship.get();
    if (ship == nullptr) {
        DisableShip();
        return;
    }
    if (!_camera) {
        _camera = engine::Camera::main();
    }
    const engine::Vector3 anchor = anchorOf(*ship);
    // Without a camera the ship counts as in the middle of the screen.
    const engine::Vector3 viewport =
        _camera ? _camera->WorldToViewportPoint(anchor) : engine::Vector3(0.5f, 0.5f, 0.0f);
    // The label's size follows the camera's distance from the island, measured against the
    // distance when the label was first placed.
    if (_camera) {
        const float distance = engine::math::Magnitude(_camera->transform().position() - anchor);
        if (_baseDistance <= 0.0f) {
            _baseDistance = distance;
        }
        const float scale = ShipLabelPlacement::ScaleForDistance(2.0f, _baseDistance, distance);
        if (std::abs(scale - _scale) > 0.01f) {
            _scale = scale;
            transform().SetLocalScale(engine::Vector3(_scale));
        }
    }
    ShipLabelPlacement placement = ShipLabelPlacement::From(viewport, _canvasSize);
    // Only a label on screen stands on the island's far edge: off screen the rafts are not read.
    if (placement.onScreen) {
        const engine::Vector3 farEdge = _camera
                                            ? _camera->WorldToViewportPoint(KeptFarEdgePoint(*ship, anchor))
                                            : engine::Vector3(0.5f, 0.5f, 0.0f);
        StandOnEdge(placement, farEdge, _scale, _canvasSize);
    }
    // The far display reads the offset kept from the step before.
    if (placement.onScreen) {
        ShowNear();
    } else {
        ShowFar();
    }
    _rawPoint = placement.rawPoint;
    _pointOnCamera = placement.target;
    _far = !placement.onScreen;
    _farGoal = placement.target;
    // Kept clear of the other labels of its kind (StackLabels); a label that just crossed the
    // screen's edge waits a step for an offset among its new kind.
    if (_far == _stackedFar) {
        _pointOnCamera += _stackOffset;
    }
    // The label glides from where it was last put; once it has arrived it is left alone.
    const engine::Vector3 current = _placedKnown ? _placed : localPosition();
    const engine::Vector3 next = ShipLabelPlacement::Glide(current, _pointOnCamera, time().fixedDeltaTime);
    if (!_placedKnown || next != current) {
        SetLocalPosition(next);
    }
}

// Shows `value` in `text` as FormatWhole does (and `unit` after it), formatting only when the
// shown number changes; `shown` keeps the number on display and the value it was rounded from
// (NaN before the first). The same value again (most steps) shows the same number.
void ShipDisplayer::ShowWhole(engine::ui::Text& text, float value, Shown& shown, const char* unit) {
    if (value == shown.value) {
        return;
    }
    shown.value = value;
    const double whole = ShipLabelPlacement::Whole(value);
    if (whole == shown.whole) {
        return;
    }
    shown.whole = whole;
    text.SetText(ShipLabelPlacement::FormatWhole(value) + unit);
}

void ShipDisplayer::ShowNear() {
    if (_statsObject) {
        _statsObject->SetActive(true);
    }
    if (_distanceObject) {
        _distanceObject->SetActive(false);
    }
    if (_healtyText) {
        ShowWhole(*_healtyText, HealtyData, _shownHealty);
    }
    if (_damageText) {
        ShowWhole(*_damageText, DamageData, _shownDamage);
    }
}

void ShipDisplayer::ShowFar() {
    if (_statsObject) {
        _statsObject->SetActive(false);
    }
    if (_distanceObject) {
        _distanceObject->SetActive(_needShowFarInfo);
    }
    if (!_needShowFarInfo) {
        return;
    }
    if (_distanceText) {
        ShowWhole(*_distanceText, engine::math::Magnitude(_rawPoint) * 10.0f, _shownDistance, "m");
    }
    if (_distanceRect) {
        const float angle = ShipLabelPlacement::ArrowAngle(_rawPoint);
        if (angle != _shownAngle) {
            _shownAngle = angle;
            _distanceRect->transform().SetLocalRotation(
                engine::math::Euler(engine::Vector3(0.0f, 0.0f, angle)));
        }
    }
}

namespace {
std::string TextOf(const engine::Ref<engine::ui::Text>& text) {
    return text ? text->text() : std::string();
}
}  // namespace

std::string ShipDisplayer::nameText() const {
    return TextOf(_nameText);
}

std::string ShipDisplayer::healthText() const {
    return TextOf(_healtyText);
}

std::string ShipDisplayer::damageText() const {
    return TextOf(_damageText);
}

engine::Vector3 ShipDisplayer::localPosition() const {
    if (_rectTransform) {
        const engine::Vector2 p = _rectTransform->localPosition();
        return engine::Vector3(p.x, p.y, 0.0f);
    }
    return transform().localPosition();
}

void ShipDisplayer::SetLocalPosition(engine::Vector3 position) {
    _placed = position;
    _placedKnown = true;
    if (_rectTransform) {
        // Under the holder, its box as measured for this step places the label.
        const engine::Vector2 at(position.x, position.y);
        if (_holderRectKnown && _canvasPlace && transform().parent() == _canvasPlace.get()) {
            _rectTransform->SetLocalPositionIn(at, _holderRect);
        } else {
            _rectTransform->SetLocalPosition(at);
        }
    }
    transform().SetLocalPosition(position);
}

void ShipDisplayer::Fields(engine::Fields<ShipDisplayer>& f) {
    f.Field("_statsObject", &ShipDisplayer::_statsObject);
    f.Field("_distanceObject", &ShipDisplayer::_distanceObject);
    f.Field("_needShowFarInfo", &ShipDisplayer::_needShowFarInfo);
    f.Field("_nameText", &ShipDisplayer::_nameText);
    f.Field("_healtyText", &ShipDisplayer::_healtyText);
    f.Field("_damageText", &ShipDisplayer::_damageText);
    f.Field("_distanceText", &ShipDisplayer::_distanceText);
    f.Field("_distanceRect", &ShipDisplayer::_distanceRect);
}

}  // namespace Kesto::Utility
