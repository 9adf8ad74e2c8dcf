#pragma once
// Test types and a fixture for content tests: a headless World whose asset root is a fresh
// temporary folder that the test fills with files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/asset_store.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "tests/support/world_fixture.h"

namespace scenetest {

/// Lifecycle calls of TestProbe and TestCar, as "Awake:<name>", "OnDestroy:<name>", ...
std::vector<std::string>& Events();

class TestWheel : public engine::Component {
  BH_OBJECT(TestWheel, engine::Component)
  float radius = 0.5f;
  bool spin = false;
};

class TestMotor : public engine::Component {
  BH_OBJECT(TestMotor, engine::Component)
  int power = 100;
};

class TestBigMotor : public TestMotor {
  BH_OBJECT(TestBigMotor, TestMotor)
  float turbo = 1;
};

class TestInput : public engine::Asset {
  BH_OBJECT(TestInput, engine::Asset)
  float sensitivity = 1;
  int loadedCalls = 0;
  /// Checks itself as it loads: a sensitivity below 0 is an error line.
  void OnLoaded() override;
};

class TestCatalog : public engine::Asset {
  BH_OBJECT(TestCatalog, engine::Asset)
  std::vector<std::string> items;
  engine::Ref<TestInput> input;
  engine::Ref<TestCatalog> next;
  engine::Ref<engine::GameObject> itemTemplate;
};

/// A component with one field of each kind; Awake records what its references show.
class TestCar : public engine::Component {
  BH_OBJECT(TestCar, engine::Component)
  float wheelsRadius = 1;
  std::string label;
  int gears = 5;
  engine::Color tint{1, 1, 1, 1};
  engine::Vector3 offset{0, 0, 0};
  engine::Ref<TestWheel> wheel;
  engine::Ref<engine::GameObject> body;
  engine::Ref<engine::Transform> mount;
  engine::Ref<TestMotor> motor;
  std::vector<engine::Ref<TestWheel>> wheels;
  engine::Ref<TestInput> input;
  engine::Ref<engine::GameObject> cargo;

  int awakeCalls = 0;
  float awakeWheelRadius = -1;  // the wheel's radius as Awake saw it
  size_t awakeWheelCount = 0;
  bool awakeSawMotor = false;
  void Awake() override;
  void OnDestroy() override;
};

/// Five kinds, declared so that loading refuses other values.
enum class TestCargoKind : int32_t { sand, gravel, logs, planks, cash };
BH_ENUM_SIZE(TestCargoKind, 5)
/// Kinds without a declared size: any int8 value loads.
enum class TestFreeKind : int8_t { a, b };

/// Required fields and range-checked numbers.
class TestHitch : public engine::Component {
  BH_OBJECT(TestHitch, engine::Component)
  engine::Ref<TestWheel> trailer;              // required
  std::vector<engine::Ref<TestWheel>> pins;    // required
  std::vector<engine::Ref<TestWheel>> spares;  // optional
  int load = 0;
  uint16_t axles = 2;
  TestCargoKind kind = TestCargoKind::sand;
  TestFreeKind free = TestFreeKind::a;
};

/// A data asset with a required reference.
class TestRoute : public engine::Asset {
  BH_OBJECT(TestRoute, engine::Asset)
  engine::Ref<TestInput> input;  // required
};

/// Records its lifecycle calls in Events() under its object's name.
class TestProbe : public engine::Component {
  BH_OBJECT(TestProbe, engine::Component)
  int value = 0;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

class ContentTest : public testkit::WorldTest {
 protected:
  ContentTest();
  ~ContentTest() override;

  /// Writes `text` to <root>/<path>.json.
  void Write(const std::string& path, const std::string& text);
  engine::AssetStore& store() { return engine::AssetStore::Of(world()); }
  const std::filesystem::path& root() const { return root_; }
  /// Error lines captured so far.
  std::vector<std::string> Errors() const;

  std::filesystem::path root_;
};

}  // namespace scenetest
