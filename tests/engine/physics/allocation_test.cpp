// Ray casts and steady steps must not allocate: counts every operator new of this test program
// while a counter is armed.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace {
thread_local bool gCounting = false;
thread_local long gAllocations = 0;
}  // namespace

// The whole family, so that every allocation and release pairs up (also under sanitizers).
namespace {
void* Allocate(std::size_t size, std::size_t align) {
  if (gCounting) ++gAllocations;
  size = size ? size : 1;
  void* p = align <= alignof(std::max_align_t)
                ? std::malloc(size)
                : std::aligned_alloc(align, (size + align - 1) / align * align);
  return p;
}
void* AllocateOrThrow(std::size_t size, std::size_t align) {
  if (void* p = Allocate(size, align)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
  return AllocateOrThrow(n, 0);
}
void* operator new[](std::size_t n) {
  return AllocateOrThrow(n, 0);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

namespace physics_test {
namespace {

class AllocationTest : public PhysicsTest {
 protected:
  /// Allocations made by `fn`.
  template <class F>
  long Count(F&& fn) {
    gAllocations = 0;
    gCounting = true;
    fn();
    gCounting = false;
    return gAllocations;
  }
};

TEST_F(AllocationTest, RaycastsDoNotAllocate) {
  std::vector<int>* kept = nullptr;
  EXPECT_EQ(Count([&] { kept = new std::vector<int>(100); }), 2);  // the counter counts
  delete kept;
  Ground();
  for (int i = 0; i < 20; ++i)
    BodyBox("crate" + std::to_string(i), {i * 1.5f - 15, 0.5f, 0});
  engine::Rigidbody* cart = BodyBox("cart", {0, 0.5f, 4});
  cart->gameObject().AddComponent<engine::SphereCollider>()->SetCenter({0, 1, 0});  // a compound
  Steps(2);
  engine::RaycastHit hit;
  engine::Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10);  // the broadphase's stacks grow once
  int hits = 0;
  const long made = Count([&] {
    for (int i = 0; i < 100; ++i)
      hits += engine::Physics::Raycast({i * 0.3f - 15, 5, (i % 9) * 0.5f}, {0.1f, -1, 0}, hit, 10);
  });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(hits, 100);
}

TEST_F(AllocationTest, BoxOverlapsDoNotAllocate) {
  Ground();
  for (int i = 0; i < 20; ++i)
    BodyBox("crate" + std::to_string(i), {i * 1.5f - 15, 0.5f, 0});
  Steps(2);
  engine::Physics::CheckBox({0, 0.5f, 0}, {1, 1, 1}, engine::Quaternion(),
                            engine::LayerMask(engine::kAllLayers));
  int hits = 0;
  engine::Vector3 push;
  const long made = Count([&] {
    for (int i = 0; i < 100; ++i)
      hits += engine::Physics::CheckBox({i * 0.3f - 15, 1.2f, 0}, {0.9f, 0.5f, 1.5f},
                                        engine::math::Euler({0, i * 7.0f, 0}),
                                        engine::LayerMask(engine::kAllLayers), &push);
  });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(hits, 100);
}

TEST_F(AllocationTest, ASteadyStepWithTriggersDoesNotAllocate) {
  Ground();
  Zone("zone", {0, 0.55f, 0}, {6, 1, 6});
  for (int i = 0; i < 12; ++i)
    BodySphere("ball" + std::to_string(i), {i * 0.5f - 3, 0.25f, 0});
  engine::Rigidbody* flyer = BodySphere("flyer", {0, 20, 0});
  flyer->SetUseGravity(false);
  flyer->SetVelocity({1, 0, 0});
  Steps(20);
  journal.clear();
  const long made = Count([&] { Steps(10); });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(journal, std::vector<std::string>{});
}

// An item with its own body riding on a carrier body (a load on the vehicle): destroying it
// drops its collider with it, leaving the carrier's shape as it is, and allocates nothing.
TEST_F(AllocationTest, DestroyingACarriedBodyLeavesTheCarrierAlone) {
  Ground();
  engine::Rigidbody* cart = BodyBox("cart", {0, 0.5f, 0}, {2, 1, 2});
  cart->SetIsKinematic(true);
  auto carried = [&](int i) {
    engine::GameObject* go = MakeInactive("item" + std::to_string(i), &cart->gameObject());
    go->transform().SetLocalPosition({0, 0.75f + 0.5f * static_cast<float>(i), 0});
    go->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    go->SetActive(true);
    return go;
  };
  world().DestroyImmediate(carried(0));  // warm: the destroy lists, the tables' free lists
  std::vector<engine::GameObject*> items;
  for (int i = 1; i <= 4; ++i)
    items.push_back(carried(i));
  Steps(2);
  const long made = Count([&] {
    for (engine::GameObject* go : items)
      world().DestroyImmediate(go);
  });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(cart->GetComponent<engine::BoxCollider>()->attachedRigidbody(), cart);
  // The carrier still stands on the ground and a ball still lands on it.
  engine::Rigidbody* ball = BodySphere("ball", {0, 3, 0});
  Steps(150);
  EXPECT_NEAR(ball->transform().position().y, 1.0f + 0.25f, 0.03f);
}

}  // namespace
}  // namespace physics_test
