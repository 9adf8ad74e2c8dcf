#pragma once
// TextureManager: scrolls the main texture of the vehicle's tracks. The scroll speed lies
// between an idle speed (at rest; the tracks still creep) and a moving speed, set from outside
// every frame by the player manager. The scrolled material is `material`'s own copy, so every
// vehicle scrolls its own tracks and the shared material stays untouched.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

class TextureManager : public engine::Component {
  BH_OBJECT(TextureManager, engine::Component)

  // Designer inputs.
  /// Texture offset set before the first frame, texture units.
  engine::Vector2 offsetSpeed_start{0, 0};
  /// Scroll speed at rest, texture units per second.
  engine::Vector2 offsetSpeed_idle{0, 0};
  /// Scroll speed at full motion, texture units per second.
  engine::Vector2 offsetSpeed_move{0, 0};
  /// The renderer whose material (its own copy) scrolls.
  engine::Ref<engine::MeshRenderer> material;

  /// Current scroll speed, texture units per second; the idle speed from the first frame on.
  engine::Vector2 targetSpeed{0, 0};

  /// Scroll speed between idle (0) and moving (1); `percentage` is clamped to [0, 1].
  void ChangeSpeed(float percentage);
  /// Scroll speed exactly idle (true) or moving (false).
  void ChangeSpeed(bool isIdle);

  void Start() override;
  void Update() override;

 private:
  /// The scrolled material, or nullptr when `material` is not set.
  engine::Material* ScrolledMaterial();
};
