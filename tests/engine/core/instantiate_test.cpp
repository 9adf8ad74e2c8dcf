/*
 * Checks what a copy made by World::Instantiate takes over from its original. References to
 * objects inside the copied tree must lead to their counterparts in the copy, those to objects
 * outside stay as they are, and only reflected fields carry their values across. A copy of a
 * template is awake when the call returns, while a copy of an inactive object stays asleep. The
 * probes' shared journal is cleared before a copy is made where its lines are checked.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/probe.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using engine::Ref;

namespace {

// Holds references inside and outside its own tree.
class Linker : public engine::Component {
  BH_OBJECT(Linker, engine::Component)
  Ref<GameObject> inside;
  Ref<testkit::Probe> insideProbe;
  Ref<GameObject> outside;
  std::vector<Ref<engine::Transform>> list;
  int number = 1;
  int runtimeOnly = 0;  // not reflected: copies start from the default
};
// This list decides what a copy receives: a field left out of it, like runtimeOnly, keeps its
// default in the copy.
BH_REFLECT(Linker) {
  return engine::TypeBuilder<Linker>("Linker")
      .Field<&Linker::inside>("inside")
      .Field<&Linker::insideProbe>("insideProbe")
      .Field<&Linker::outside>("outside")
      .Field<&Linker::list>("list")
      .Field<&Linker::number>("number")
      .Build();
}

class InstantiateTest : public testkit::WorldTest {};

TEST_F(InstantiateTest, CopiesTreeAndRemapsInternalReferences) {
  GameObject* outside = Make("outside");
  GameObject* tmpl = world().CreateTemplate("item");
  GameObject* part = world().CreateTemplate("part", &tmpl->transform());
  part->transform().SetLocalPosition({0, 2, 0});
  auto* probe = part->AddComponent<testkit::Probe>();
  probe->tag = "copied";
  auto* link = tmpl->AddComponent<Linker>();
  link->inside = part;
  link->insideProbe = probe;
  link->outside = outside;
  // One entry inside the tree and one outside, so remapping has to be decided for each element of
  // a list and not for the list as a whole.
  link->list = {&part->transform(), &outside->transform()};
  link->number = 7;
  // Differs from the default of 0, so the check below would notice if the value were copied after
  // all.
  link->runtimeOnly = 99;
  EXPECT_FALSE(tmpl->activeInHierarchy());
  EXPECT_FALSE(probe->isActiveAndEnabled());

  // Only lines from the copy may follow. They must begin with "copied", which shows that the
  // fields are filled in before Awake runs.
  testkit::Journal().clear();
  GameObject* copy = world().Instantiate(*tmpl);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_FALSE(copy->isTemplate());
  auto* cl = copy->GetComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  GameObject* copyPart = &copy->transform().GetChild(0)->gameObject();
  EXPECT_EQ(cl->inside.Get(), copyPart);
  EXPECT_EQ(cl->insideProbe.Get(), copyPart->GetComponent<testkit::Probe>());
  EXPECT_EQ(cl->outside.Get(), outside);
  EXPECT_EQ(cl->list[0].Get(), &copyPart->transform());
  EXPECT_EQ(cl->list[1].Get(), &outside->transform());
  EXPECT_EQ(cl->number, 7);
  EXPECT_EQ(cl->runtimeOnly, 0);
  EXPECT_EQ(copyPart->GetComponent<testkit::Probe>()->tag, "copied");
  EXPECT_TRUE(engine::math::Equal(copyPart->transform().localPosition(), {0, 2, 0}));
  // The copy is live: Awake and OnEnable ran inside Instantiate.
  EXPECT_EQ(testkit::Journal(), (std::vector<std::string>{"copied.Awake", "copied.OnEnable"}));
}

TEST_F(InstantiateTest, ComponentOverloadReturnsTheCopysComponent) {
  GameObject* tmpl = world().CreateTemplate("t");
  auto* p = tmpl->AddComponent<testkit::Probe>();
  GameObject* parent = Make("parent");
  parent->transform().SetPosition({5, 0, 0});
  // Given a component, Instantiate copies its whole object and returns the matching component. The
  // copy has no offset of its own, so under a parent at x = 5 it also stands at x = 5.
  testkit::Probe* copy = world().Instantiate(*p, &parent->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, p);
  EXPECT_EQ(copy->transform().parent(), &parent->transform());
  EXPECT_TRUE(engine::math::Equal(copy->transform().position(), {5, 0, 0}));
}

TEST_F(InstantiateTest, InactiveOriginalGivesInactiveCopy) {
  GameObject* live = Make("live");
  live->AddComponent<testkit::Probe>();
  live->SetActive(false);
  testkit::Journal().clear();
  GameObject* copy = world().Instantiate(*live);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_TRUE(testkit::Journal().empty());
}

}  // namespace
