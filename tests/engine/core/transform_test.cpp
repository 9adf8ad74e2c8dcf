/*
 * Checks how transforms derive world values through the parent chain, and how reparenting, sibling
 * order, path lookup and activation act on the tree. The fixture supplies the world, and Make
 * builds an object in it, under a parent when one is given. Most checks read right after a change
 * with no Step between, so the change has to show at once. The last two tests watch
 * subtreeVersion, a stamp that must move when the shape below an object changes and stay put when
 * only its placement does.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/core/probe.h"
#include "tests/support/world_fixture.h"

using engine::Vector3;
using engine::math::Equal;
using engine::math::Euler;
using testkit::Probe;

namespace {

class TransformTest : public testkit::WorldTest {};

TEST_F(TransformTest, WorldValuesFollowTheParentChain) {
  auto* parent = Make("parent");
  auto* child = Make("child", parent);
  parent->transform().SetPosition({1, 0, 0});
  parent->transform().SetRotation(Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  child->transform().SetLocalPosition({0, 0, 1});
  // +z of a parent turned 90° about y is +x; scaled by 2.
  EXPECT_TRUE(Equal(child->transform().position(), {3, 0, 0}));
  EXPECT_TRUE(Equal(child->transform().forward(), {1, 0, 0}));
  EXPECT_TRUE(Equal(child->transform().lossyScale(), {2, 2, 2}));
  // The child is not touched here, yet its local offset still comes out as (2, 0, 0) in the world,
  // so its position must follow to (2, 5, 0).
  parent->transform().SetPosition({0, 5, 0});  // cached world values refresh
  EXPECT_TRUE(Equal(child->transform().position(), {2, 5, 0}));
  EXPECT_TRUE(Equal(child->transform().InverseTransformPoint({2, 5, 0}), {0, 0, 0}));
}

TEST_F(TransformTest, ReparentKeepsWorldOrLocal) {
  auto* a = Make("a");
  a->transform().SetPosition({10, 0, 0});
  auto* b = Make("b");
  b->transform().SetPosition({1, 1, 1});
  // With true the world position is kept and the local one is worked out anew: 1 - 10 = -9 on x.
  b->transform().SetParent(&a->transform(), true);
  EXPECT_TRUE(Equal(b->transform().position(), {1, 1, 1}));
  EXPECT_TRUE(Equal(b->transform().localPosition(), {-9, 1, 1}));
  auto* c = Make("c");
  c->transform().SetLocalPosition({1, 0, 0});
  // With false the local position is kept and the object moves in the world: 10 + 1 = 11 on x.
  c->transform().SetParent(&a->transform(), false);
  EXPECT_TRUE(Equal(c->transform().position(), {11, 0, 0}));
}

TEST_F(TransformTest, SiblingOrderAndPaths) {
  auto* root = Make("root");
  auto* x = Make("x", root);
  auto* y = Make("y", root);
  Make("deep", y);
  EXPECT_EQ(x->transform().GetSiblingIndex(), 0);
  // Moving x to the end shifts y down to index 0, so both places are checked.
  x->transform().SetAsLastSibling();
  EXPECT_EQ(root->transform().GetChild(0), &y->transform());
  EXPECT_EQ(root->transform().GetChild(1), &x->transform());
  // Find takes names joined by '/', starting below the object it is called on, and gives null when
  // a step does not match.
  EXPECT_NE(root->transform().Find("y/deep"), nullptr);
  EXPECT_EQ(root->transform().Find("y/none"), nullptr);
}

TEST_F(TransformTest, ParentingUnderOwnDescendantIsRefused) {
  auto* a = Make("a");
  auto* b = Make("b", a);
  // Accepting this would close a loop between a and b. The call leaves a as a root and reports the
  // refusal in the log.
  a->transform().SetParent(&b->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_TRUE(log().Contains("scene: cannot put a under its own descendant b"));
}

TEST_F(TransformTest, DeactivatingAParentDeactivatesChildren) {
  auto* a = Make("a");
  auto* b = Make("b", a);
  a->SetActive(false);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_FALSE(b->activeInHierarchy());
  // b's own flag stayed true while a was inactive, so leaving a is enough to make it active again,
  // without a call to SetActive.
  b->transform().SetParent(nullptr);
  EXPECT_TRUE(b->activeInHierarchy());
}

}  // namespace

// Subtree stamps: a change of shape anywhere below an object gives it a new stamp; other
// branches keep theirs.
TEST_F(TransformTest, SubtreeStampChangesWithTheShapeBelow) {
  struct Case {
    const char* name;
    std::function<void(engine::World&, engine::GameObject& leaf, engine::GameObject& other)> apply;
  };
  // Each entry makes one change at or beside leaf. The two queued destructions must show in the
  // stamp as soon as they are queued, since no Step runs before the check.
  const Case cases[] = {
      {"child created",
       [](engine::World& w, auto& leaf, auto&) { w.CreateGameObject("new", &leaf.transform()); }},
      {"copy placed",
       [](engine::World& w, auto& leaf, auto& other) { w.Instantiate(other, &leaf.transform()); }},
      {"deactivated", [](engine::World&, auto& leaf, auto&) { leaf.SetActive(false); }},
      {"component added",
       [](engine::World&, auto& leaf, auto&) { leaf.template AddComponent<Probe>(); }},
      {"component disabled", [](engine::World&, auto& leaf,
                                auto&) { leaf.template GetComponent<Probe>()->SetEnabled(false); }},
      {"component queued for destruction",
       [](engine::World& w, auto& leaf, auto&) { w.Destroy(leaf.template GetComponent<Probe>()); }},
      {"object queued for destruction",
       [](engine::World& w, auto& leaf, auto&) { w.Destroy(&leaf); }},
      {"object destroyed", [](engine::World& w, auto& leaf, auto&) { w.DestroyImmediate(&leaf); }},
      {"moved out", [](engine::World&, auto& leaf,
                       auto& other) { leaf.transform().SetParent(&other.transform()); }},
      {"moved in", [](engine::World&, auto& leaf,
                      auto& other) { other.transform().SetParent(leaf.transform().parent()); }},
      {"reordered",
       [](engine::World&, auto& leaf, auto&) { leaf.transform().SetAsFirstSibling(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_ = std::make_unique<engine::World>();  // a scene of its own
    auto* root = Make("root");
    auto* mid = Make("mid", root);
    // Gives leaf an elder sibling; without it, SetAsFirstSibling in the "reordered" case would
    // change nothing.
    Make("first", mid);
    auto* leaf = Make("leaf", mid);
    // The cases that disable or destroy a component look this Probe up on leaf, so it must be
    // there before they run.
    leaf->AddComponent<Probe>();
    auto* other = Make("other");
    auto* otherChild = Make("otherChild", other);
    // Stamps are read after the whole tree is built, because building it changes them too.
    const uint64_t rootBefore = root->transform().subtreeVersion();
    const uint64_t midBefore = mid->transform().subtreeVersion();
    const uint64_t childBefore = otherChild->transform().subtreeVersion();
    c.apply(world(), *leaf, *other);
    EXPECT_NE(root->transform().subtreeVersion(), rootBefore);
    EXPECT_NE(mid->transform().subtreeVersion(), midBefore);
    // otherChild keeps its stamp even when other is moved or copied, as nothing below otherChild
    // itself changes. leaf is not read here, since one case has already destroyed it.
    EXPECT_EQ(otherChild->transform().subtreeVersion(), childBefore) << "another branch";
  }
}

TEST_F(TransformTest, SubtreeStampIsUnmovedByPlacementAndNeverReused) {
  auto* root = Make("root");
  auto* child = Make("child", root);
  const uint64_t before = root->transform().subtreeVersion();
  child->transform().SetLocalPosition({1, 2, 3});
  child->transform().SetLocalScale({2, 2, 2});
  Step();
  EXPECT_EQ(root->transform().subtreeVersion(), before);
  // An object made where a destroyed one was starts with a stamp never given before.
  const uint64_t old = child->transform().subtreeVersion();
  world().DestroyImmediate(child);
  auto* again = Make("again", root);
  EXPECT_GT(again->transform().subtreeVersion(), old);
  EXPECT_GT(again->transform().subtreeVersion(), before);
}
