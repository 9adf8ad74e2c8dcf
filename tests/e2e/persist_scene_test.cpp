// Progress and the vehicle's load survive a restart of the playable scene on a real save file:
// a clean restart (the world torn down, a new one on the same file) and a process killed with
// SIGKILL in the middle of play both come back with the same stored values, the same items on
// the pile and an inventory that agrees with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_store.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/math/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/storage/key_value_store.h"
#include "game/devtools/dev_add_test_item.h"
#include "game/devtools/developer_mode.h"
#include "game/items/resource_item.h"
#include "game/items/resource_items_list.h"
#include "game/shell/audio_player.h"
#include "game/shell/setting.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "game/vehicle/player_upgrade.h"
#include "tests/support/level/level_fixture.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

using Counts = std::map<std::string, int32_t>;

class PersistSceneTest : public testkit::SaveFileTest {
 protected:
  PersistSceneTest() {
    engine::Random::InitState(12345);  // once: each start goes on from the last one's state
    DeveloperMode::SetEnabled(true);
  }
  ~PersistSceneTest() override {
    End();
    DeveloperMode::SetEnabled(false);
    Setting::isSoundOn = true;  // the switches are process-wide
    Setting::isVibrationOn = true;
  }

  /// A fresh world on the save file, the playable scene loaded and its start screen tapped.
  void Start() {
    End();
    OpenSave();
    level_.emplace(testkit::LevelOptions{.seed = std::nullopt, .width = 1280, .height = 720});
    input_ = level_->input;
    ASSERT_TRUE(level_->loaded) << log_.Texts().back();
    player = PlayerManager::instance.Get();
    ASSERT_NE(player, nullptr);
    Play("frames 2\ndown 640 360\nup\nframes 5\n");
  }
  /// The world torn down without quitting: only what play stored is on the file.
  void End() {
    if (level_) level_->Abandon();
    level_.reset();
  }
  engine::World& world() { return level_->world; }
  void Step(float dt) { world().Step(dt); }
  void Steps(int frames, float dt) { world().Run(frames, dt); }

  void Play(const char* script) {
    engine::InputScript s;
    std::string error;
    ASSERT_TRUE(engine::InputScript::Parse(script, s, error)) << error;
    const int frames = s.frameCount();
    input_->PlayScript(std::move(s));
    Steps(frames, 1.0f / 60.0f);
  }

  /// Play: bricks onto the pile with the developer key, logs as a harvest puts them there,
  /// the logs delivered to the workshop site (part of its order), some collected cash, a
  /// capacity upgrade, sound switched off in the settings panel and the one-shot player muted.
  void PlayALittle() {
    DevAddTestItem* dev = world().FindObjectOfType<DevAddTestItem>();
    ASSERT_NE(dev, nullptr);
    for (int i = 0; i < 4; ++i)
      dev->AddTestItem();
    Steps(120, kDt);  // the bricks land in their slots
    StackPlace* pile = player->stackPlace.Get();
    const ResourceItemsList* catalogue =
        engine::Assets::Load<ResourceItemsList>("data/resourceItemsList");
    ASSERT_NE(catalogue, nullptr);
    for (int i = 0; i < 4; ++i) {
      ResourceItem* item = world().Instantiate(*catalogue->GetItemTemplate("log"));
      item->transform().SetPosition(pile->transform().position());
      ASSERT_TRUE(pile->AddToStack(item));
    }
    Steps(60, kDt);
    // The workshop's order place is on its west side, at (6, -2); it takes the logs only.
    ASSERT_TRUE(DriveTo(6.0f, -2.0f, 1.0f, 900));
    for (int frame = 0; frame < 600 && player->resourceInventory->GetItemAmount("log") > 0; ++frame)
      Step(kDt);
    ASSERT_EQ(player->resourceInventory->GetItemAmount("log"), 0) << "the logs were delivered";
    Steps(60, kDt);  // the last ones land in the order
    player->resourceInventory->Add("cash", 60);
    PlayerUpgrade* upgrade = world().FindObjectOfType<PlayerUpgrade>();
    ASSERT_NE(upgrade, nullptr);
    upgrade->CapacityButton();
    Setting* setting = world().FindObjectOfType<Setting>();
    MuteBtn* mute = world().FindObjectOfType<MuteBtn>();
    ASSERT_NE(setting, nullptr);
    ASSERT_NE(mute, nullptr);
    setting->OnSoundClick();
    mute->OnClick();
    Steps(10, kDt);
  }

  /// Steers towards (x, z) by dragging from the screen's centre until within `within` metres.
  bool DriveTo(float x, float z, float within, int maxFrames) {
    const engine::Transform& car = player->transform();
    input_->FeedPointer(true, 640, 360);
    Step(kDt);
    for (int frame = 0; frame < maxFrames; ++frame) {
      const engine::Vector3 p = car.position();
      const float dx = x - p.x, dz = z - p.z;
      const float distance = std::sqrt(dx * dx + dz * dz);
      if (distance < within) break;
      input_->FeedPointerMove(640.0f + dx / distance * 120.0f, 360.0f + dz / distance * 120.0f);
      Step(kDt);
    }
    input_->FeedPointer(false);
    Steps(30, kDt);  // coast to a stop
    const engine::Vector3 p = car.position();
    return std::sqrt((x - p.x) * (x - p.x) + (z - p.z) * (z - p.z)) < within + 1.0f;
  }

  Counts PileKinds() const {
    Counts kinds;
    for (const engine::Ref<ResourceItem>& item : player->stackPlace->stackedItems)
      if (item) ++kinds[item->resourceName];
    return kinds;
  }
  Counts CarriedCounts() const {
    Counts counts;
    for (const auto& [name, count] : player->resourceInventory->InventoryItems().Entries())
      if (name != "cash" && count != 0) counts[name] = count;
    return counts;
  }
  static std::vector<std::pair<std::string, std::string>> Stored() {
    return engine::Store::Current().Entries();
  }
  /// Every carried item sits in its slot: a child of a slot under the pile, at zero offset.
  void ExpectSeated() const {
    for (const engine::Ref<ResourceItem>& ref : player->stackPlace->stackedItems) {
      const ResourceItem* item = ref.Get();
      ASSERT_NE(item, nullptr);
      const engine::Transform* slot = item->transform().parent();
      ASSERT_NE(slot, nullptr) << item->Name();
      EXPECT_EQ(slot->parent(), &player->stackPlace->transform()) << item->Name();
      EXPECT_NEAR(engine::math::Magnitude(item->transform().localPosition()), 0, 1e-4f);
    }
  }

  std::optional<testkit::Level> level_;
  engine::InputSystem* input_ = nullptr;
  PlayerManager* player = nullptr;
};

TEST_F(PersistSceneTest, ARestartBringsBackTheProgressAndTheLoad) {
  Start();
  const std::string freshOrder = engine::Store::GetString("workshop_orderString");
  PlayALittle();
  EXPECT_NE(engine::Store::GetString("workshop_orderString"), freshOrder)
      << "the delivery is part of the stored order";
  const Counts carried = CarriedCounts();
  ASSERT_EQ(carried, (Counts{{"brick", 4}}));
  ASSERT_EQ(PileKinds(), carried);
  const int32_t cash = player->resourceInventory->GetItemAmount("cash");
  const int32_t capacity = player->stackPlace->MaxCapacity();
  EXPECT_GT(capacity, 10) << "the upgrade was bought";
  const auto stored = Stored();
  EXPECT_NE(std::find_if(stored.begin(), stored.end(),
                         [](const auto& e) { return e.first == "PlayerInventory"; }),
            stored.end());

  Start();
  EXPECT_EQ(Stored(), stored) << "starting again writes nothing new";
  EXPECT_EQ(CarriedCounts(), carried);
  EXPECT_EQ(PileKinds(), carried) << "pile and inventory agree";
  EXPECT_EQ(player->resourceInventory->GetItemAmount("cash"), cash);
  EXPECT_EQ(player->stackPlace->MaxCapacity(), capacity);
  ExpectSeated();
  Steps(60, 1.0f / 60.0f);
  ExpectSeated();  // nothing flies off or falls out after the start
  EXPECT_EQ(PileKinds(), carried);
}

// How an item lies on the pile: in its slot, relative to the pile, and its model in the item.
struct Lie {
  engine::Quaternion inSlot, inPile, model;
};

bool SameRotation(const engine::Quaternion& a, const engine::Quaternion& b) {
  return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}

/// The world direction of the longest side of an item's drawn model.
engine::Vector3 LongSide(const ResourceItem& item) {
  const engine::Transform& t = item.transform();
  for (int c = 0; c < t.childCount(); ++c) {
    const engine::Transform* model = t.GetChild(c);
    const auto* mesh = model->gameObject().GetComponent<engine::MeshRenderer>();
    if (mesh == nullptr) continue;
    const engine::Vector3 e = mesh->localBounds().extents;
    const engine::Vector3 side = e.x >= e.y && e.x >= e.z ? engine::Vector3{1, 0, 0}
                                 : e.y >= e.z             ? engine::Vector3{0, 1, 0}
                                                          : engine::Vector3{0, 0, 1};
    return model->TransformDirection(side);
  }
  return {0, 0, 0};
}

TEST_F(PersistSceneTest, ARestoredPileLiesAsTheLoadedOne) {
  Start();
  StackPlace* pile = player->stackPlace.Get();
  const ResourceItemsList* catalogue =
      engine::Assets::Load<ResourceItemsList>("data/resourceItemsList");
  ASSERT_NE(catalogue, nullptr);
  // Loaded in play: each flies from beside the vehicle into its slot.
  const std::vector<std::string> kinds{"log", "woodPlank", "stone", "brick", "log"};
  for (const std::string& kind : kinds) {
    ResourceItem* item = world().Instantiate(*catalogue->GetItemTemplate(kind));
    ASSERT_NE(item, nullptr) << kind;
    item->transform().SetPosition(pile->transform().position() + engine::Vector3{3, 0, 1});
    ASSERT_TRUE(pile->AddToStack(item));
    item->ChangeState(item->resourceStat_Collect);
  }
  Steps(120, kDt);
  ExpectSeated();
  auto lies = [&] {
    std::vector<std::pair<std::string, Lie>> out;
    const engine::Quaternion pileRotation = player->stackPlace->transform().rotation();
    for (const engine::Ref<ResourceItem>& ref : player->stackPlace->stackedItems) {
      const engine::Transform& t = ref->transform();
      const engine::Transform* model = nullptr;
      for (int c = 0; c < t.childCount(); ++c)
        if (t.GetChild(c)->gameObject().Name() == "Model") model = t.GetChild(c);
      out.push_back({ref->resourceName,
                     {t.localRotation(), engine::math::Inverse(pileRotation) * t.rotation(),
                      model ? model->localRotation() : engine::Quaternion{1, 0, 0, 0}}});
    }
    return out;
  };
  const auto loaded = lies();
  ASSERT_EQ(loaded.size(), kinds.size());
  // A log lies along the vehicle, loaded and restored alike.
  auto expectLogsLengthwise = [&](const char* when) {
    const engine::Vector3 forward = player->transform().forward();
    for (const engine::Ref<ResourceItem>& ref : player->stackPlace->stackedItems) {
      if (ref->resourceName != "log") continue;
      EXPECT_GT(std::abs(engine::math::Dot(LongSide(*ref), forward)), 0.99f)
          << "a " << when << " log lies across the vehicle";
    }
  };
  expectLogsLengthwise("loaded");

  Start();
  Steps(60, kDt);
  const auto restored = lies();
  ASSERT_EQ(restored.size(), loaded.size());
  expectLogsLengthwise("restored");
  for (const auto& [kind, lie] : restored) {
    const auto same =
        std::find_if(loaded.begin(), loaded.end(), [&](const auto& l) { return l.first == kind; });
    ASSERT_NE(same, loaded.end()) << kind;
    EXPECT_TRUE(SameRotation(lie.inSlot, same->second.inSlot)) << kind << " in its slot";
    EXPECT_TRUE(SameRotation(lie.inPile, same->second.inPile)) << kind << " on the pile";
    EXPECT_TRUE(SameRotation(lie.model, same->second.model)) << kind << "'s model";
  }
}

TEST_F(PersistSceneTest, ADamagedStoredLoadDoesNotBlockTheStart) {
  engine::Store::SetCurrent(nullptr);  // the file is written alone
  {
    auto store = engine::KeyValueStore::OpenFile(SavePath());
    ASSERT_TRUE(store->SetString("PlayerInventory", "{\"brick\":3,"));  // cut short
    ASSERT_TRUE(store->SetInt("player_capacityLevel", 2));
  }
  Start();
  EXPECT_FALSE(player->stackPlace->HasAnyItem());
  EXPECT_TRUE(CarriedCounts().empty());
  EXPECT_EQ(player->stackPlace->MaxCapacity(), 15) << "the rest of the progress still loads";
  PlayALittle();
  Start();
  EXPECT_EQ(PileKinds(), CarriedCounts()) << "the next save replaced the damaged value";
  EXPECT_EQ(PileKinds().at("brick"), 4);
}

TEST_F(PersistSceneTest, AProcessKilledMidPlayStartsWithTheSameProgressAndLoad) {
  // The child plays, reports the load it carries, then keeps driving until it is killed.
  testkit::KilledChild child(SavePath(), [this](const auto& report, const auto&) {
    Start();
    PlayALittle();
    if (::testing::Test::HasFailure()) _exit(2);
    if (!report(player->resourceInventory->GetItemAmount("brick")) ||
        !report(player->resourceInventory->GetItemAmount("cash")))
      _exit(4);
    for (;;)
      Play("down 640 360\nframes 30 move 640 300\nup\nframes 5\n");
  });
  int32_t bricks = -1;
  int32_t cash = -1;
  const bool reported = child.Next(&bricks) && child.Next(&cash);
  child.Kill(cash);
  ASSERT_TRUE(reported) << "the child stopped early";
  ASSERT_EQ(bricks, 4);

  Start();
  EXPECT_EQ(player->resourceInventory->GetItemAmount("brick"), bricks);
  EXPECT_EQ(player->resourceInventory->GetItemAmount("cash"), cash);
  EXPECT_EQ(PileKinds(), CarriedCounts());
  EXPECT_EQ(PileKinds().at("brick"), bricks);
  EXPECT_GT(player->stackPlace->MaxCapacity(), 10);
  EXPECT_FALSE(Setting::isSoundOn) << "read back from the save, not left over in this process";
  EXPECT_TRUE(AudioPlayer::SettingMute());
  EXPECT_NE(engine::Store::GetString("workshop_orderString").find("\"currentResourceCount\":4"),
            std::string::npos)
      << "half the workshop's logs are still delivered: "
      << engine::Store::GetString("workshop_orderString");
  ExpectSeated();
}

}  // namespace
