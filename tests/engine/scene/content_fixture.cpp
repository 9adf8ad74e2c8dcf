/*
 * Registers the test components and assets with the engine's reflection by field name, which lets
 * JSON files fill them, and implements the fixture that gives a test its own asset folder.
 * Lifecycle methods leave traces in two places: counters and snapshots on the object itself, and
 * lines in the shared Events() list. ContentTest points the world's asset store at an empty
 * temporary folder and clears that list. A test then writes files, loads them, and inspects the
 * objects, Events() and Errors().
 */
#include "tests/engine/scene/content_fixture.h"

#include <unistd.h>

#include <fstream>

namespace scenetest {

// The list is a function-local static, so it outlives a single test and is shared by the whole
// process; the ContentTest constructor has to empty it.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

BH_REFLECT(TestWheel) {
  return engine::TypeBuilder<TestWheel>("TestWheel")
      .Field<&TestWheel::radius>("radius")
      .Field<&TestWheel::spin>("spin")
      .Build();
}

BH_REFLECT(TestMotor) {
  return engine::TypeBuilder<TestMotor>("TestMotor").Field<&TestMotor::power>("power").Build();
}

BH_REFLECT(TestBigMotor) {
  return engine::TypeBuilder<TestBigMotor>("TestBigMotor")
      .Field<&TestBigMotor::turbo>("turbo")
      .Build();
}

void TestInput::OnLoaded() {
  // Counted before the check, so a load with a bad sensitivity still shows up in loadedCalls.
  ++loadedCalls;
  if (sensitivity < 0) engine::log::Error("test: {0}: sensitivity below 0", Name());
}

BH_REFLECT(TestInput) {
  return engine::TypeBuilder<TestInput>("TestInput")
      .Field<&TestInput::sensitivity>("sensitivity")
      .Build();
}

BH_REFLECT(TestCatalog) {
  return engine::TypeBuilder<TestCatalog>("TestCatalog")
      .Field<&TestCatalog::items>("items")
      .Field<&TestCatalog::input>("input")
      .Field<&TestCatalog::next>("next")
      .Field<&TestCatalog::itemTemplate>("itemTemplate")
      .Build();
}

BH_REFLECT(TestCar) {
  return engine::TypeBuilder<TestCar>("TestCar")
      .Field<&TestCar::wheelsRadius>("wheelsRadius")
      .Field<&TestCar::label>("label")
      .Field<&TestCar::gears>("gears")
      .Field<&TestCar::tint>("tint")
      .Field<&TestCar::offset>("offset")
      .Field<&TestCar::wheel>("wheel")
      .Field<&TestCar::body>("body")
      .Field<&TestCar::mount>("mount")
      .Field<&TestCar::motor>("motor")
      .Field<&TestCar::wheels>("wheels")
      .Field<&TestCar::input>("input")
      .Field<&TestCar::cargo>("cargo")
      .Build();
}

// Required and Field differ only in the registration: trailer and pins must be given, the others
// fall back to their initial values.
BH_REFLECT(TestHitch) {
  return engine::TypeBuilder<TestHitch>("TestHitch")
      .Required<&TestHitch::trailer>("trailer")
      .Required<&TestHitch::pins>("pins")
      .Field<&TestHitch::spares>("spares")
      .Field<&TestHitch::load>("load")
      .Field<&TestHitch::axles>("axles")
      .Field<&TestHitch::kind>("kind")
      .Field<&TestHitch::free>("free")
      .Build();
}

BH_REFLECT(TestRoute) {
  return engine::TypeBuilder<TestRoute>("TestRoute").Required<&TestRoute::input>("input").Build();
}

BH_REFLECT(TestProbe) {
  return engine::TypeBuilder<TestProbe>("TestProbe").Field<&TestProbe::value>("value").Build();
}

void TestCar::Awake() {
  ++awakeCalls;
  // Without a wheel the radius keeps its initial -1, which a test can tell apart from a real
  // radius.
  if (wheel) awakeWheelRadius = wheel->radius;
  for (const auto& w : wheels)
    awakeWheelCount += w ? 1 : 0;
  awakeSawMotor = static_cast<bool>(motor);
  Events().push_back("Awake:" + Name());
}
void TestCar::OnDestroy() {
  Events().push_back("OnDestroy:" + Name());
}

void TestProbe::Awake() {
  Events().push_back("Awake:" + Name());
}
void TestProbe::OnEnable() {
  Events().push_back("OnEnable:" + Name());
}
void TestProbe::OnDisable() {
  Events().push_back("OnDisable:" + Name());
}
void TestProbe::OnDestroy() {
  Events().push_back("OnDestroy:" + Name());
}

ContentTest::ContentTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterized tests have slashes in their names, which would turn into nested folders:
  // "A/B-C/0" becomes "A_B-C_0".
  for (char& c : name)
    if (c == '/') c = '_';
  // The process id keeps two test runs at once (two checkouts, two builds) apart.
  root_ = std::filesystem::temp_directory_path() /
          ("bh-scene-" + name + "-" + std::to_string(getpid()));
  // Process ids are reused, so a folder left by a run that was cut short may still be there with
  // old files.
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_);
  store().SetRoot(root_);
  Events().clear();
}

ContentTest::~ContentTest() {
  // The world goes first, while its asset folder still exists; the OnDestroy calls this causes can
  // still append to Events().
  world_.reset();
  std::error_code ec;
  // The error_code overload does not throw on a filesystem error, which matters in a destructor,
  // where an escaping exception would end the process.
  std::filesystem::remove_all(root_, ec);
}

void ContentTest::Write(const std::string& path, const std::string& text) {
  // The extension is appended to the text, so "templates/car" becomes <root>/templates/car.json
  // and a dot inside the name survives.
  const auto file = root_ / (path + ".json");
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary, closed at the end of this statement, so a load right after Write
  // finds the full text.
  std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> ContentTest::Errors() const {
  std::vector<std::string> out;
  for (const auto& line : log_.Lines())
    if (line.level == engine::LogLevel::Error) out.push_back(line.text);
  return out;
}

}  // namespace scenetest
