/*
 * Converts layer masks to and from JSON, and forwards the free Physics functions to the
 * PhysicsSystem of the current World. No state is kept here: each call looks the World up again,
 * so its effect depends on which World is current at that moment. Queries and getters accept a
 * missing World or system and answer with a default, while the setters need a World and log an
 * error without one.
 */
#include "engine/physics/physics.h"

#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/physics_system.h"

namespace engine {

FieldOps FieldTraits<LayerMask>::MakeOps() {
  return {"layermask", &Copy, nullptr,
          [](const void* f, nlohmann::ordered_json& out) {
            out = static_cast<const LayerMask*>(f)->value;
          },
          [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
            auto& mask = *static_cast<LayerMask*>(f);
            if (in.is_number_integer()) {
              // A bit mask; −1 (all bits, as 32-bit signed) means every layer.
              const int64_t v = in.get<int64_t>();
              // The range joins signed and unsigned 32 bits, so -1 and 4294967295 both end up as
              // 0xffffffff after the cast below.
              if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX)) {
                error = "expected a layer mask of 32 bits, got " + fields::Describe(in);
                return false;
              }
              mask.value = static_cast<uint32_t>(v);
              return true;
            }
            if (!in.is_array()) {
              error = "expected a layer mask (a whole number or a list of layers 0 to 31), got " +
                      fields::Describe(in);
              return false;
            }
            // Collected apart from the mask, so a bad item leaves the field as it was. [0, 9]
            // gives 1 | 512 = 513; repeated layers change nothing and an empty list gives 0, no
            // layers.
            uint32_t bits = 0;
            for (size_t i = 0; i < in.size(); ++i) {
              const nlohmann::json& layer = in[i];
              // The type test must come first, since get throws on a string or other non-number.
              // The range test keeps the shift below under 32, where it is defined.
              if (!layer.is_number_integer() || layer.get<int64_t>() < 0 ||
                  layer.get<int64_t>() >= kLayerCount) {
                error = "item " + std::to_string(i) + ": expected a layer 0 to 31, got " +
                        fields::Describe(layer);
                return false;
              }
              bits |= 1u << layer.get<int>();
            }
            mask.value = bits;
            return true;
          }};
}

namespace Physics {

namespace {
PhysicsSystem* CurrentPhysics() {
  World* world = World::CurrentOrNull();
  return world ? PhysicsSystem::Find(*world) : nullptr;
}

PhysicsSystem* CurrentPhysicsOrMake(const char* what) {
  World* world = World::CurrentOrNull();
  if (!world) {
    log::Error("physics: {0} needs a World", what);
    return nullptr;
  }
  return &PhysicsSystem::Of(*world);
}
}  // namespace

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
             LayerMask layerMask) {
  PhysicsSystem* physics = CurrentPhysics();
  return physics && physics->Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
              LayerMask layerMask, Vector3* push) {
  // Cleared before the lookup, so the caller reads a zero push even when there is no physics to
  // ask.
  if (push) *push = Vector3(0, 0, 0);
  PhysicsSystem* physics = CurrentPhysics();
  return physics && physics->CheckBox(center, halfExtents, orientation, layerMask, push);
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsSystem* physics = CurrentPhysicsOrMake("IgnoreLayerCollision"))
    physics->IgnoreLayerCollision(a, b, ignore);
}

bool GetIgnoreLayerCollision(int a, int b) {
  if (PhysicsSystem* physics = CurrentPhysics()) return physics->GetIgnoreLayerCollision(a, b);
  // Without a system no pair has been ignored, so false is the answer; bad layers still have to be
  // reported here.
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    log::Error("physics: GetIgnoreLayerCollision: layers must be 0 to 31, got {0} and {1}", a, b);
  return false;
}

int NameToLayer(std::string_view name) {
  PhysicsSystem* physics = CurrentPhysics();
  return physics ? physics->NameToLayer(name) : -1;
}

std::string LayerToName(int layer) {
  PhysicsSystem* physics = CurrentPhysics();
  return physics ? physics->LayerToName(layer) : std::string();
}

Vector3 gravity() {
  PhysicsSystem* physics = CurrentPhysics();
  // Same value as PhysicsBuilder's initial gravity; keep the two equal, or the reading would
  // change once a system exists.
  return physics ? physics->gravity() : Vector3(0, -9.81f, 0);
}

void SetGravity(const Vector3& g) {
  if (PhysicsSystem* physics = CurrentPhysicsOrMake("SetGravity")) physics->SetGravity(g);
}

}  // namespace Physics

}  // namespace engine
