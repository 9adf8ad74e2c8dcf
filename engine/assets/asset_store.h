#pragma once
// The asset store of one World: data assets and templates loaded from files under the asset
// root, each once (cached by content path), owned by the store and kept for the World's life,
// so they outlive every scene. Per World rather than process-wide, so that tests and the
// validator's scratch worlds stay isolated.
//
//   auto* input = engine::Assets::Load<InputProvider>("data/inputProvider");
//   engine::GameObject* crate = engine::Assets::LoadTemplate("templates/crate");
//   engine::Instantiate(*crate);
//
// Data assets are engine::Asset objects deleted with the store. Templates are template
// objects (never active) at the root of the kept scene, so no scene change unloads them.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/world.h"

namespace engine {

class AssetStore final : public WorldSystem {
 public:
  AssetStore(World& world, std::filesystem::path root);
  ~AssetStore() override;

  /// The store of `world`, made on first use with DefaultAssetRoot(). Call outside the
  /// World's system loops (not from another system's BeginFrame/FixedStep/Render).
  static AssetStore& Of(World& world);

  const std::filesystem::path& root() const { return root_; }
  /// Sets the folder content paths are relative to. Set it before the first load: content
  /// already cached keeps what it was loaded from.
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

  /// The data asset of <root>/<path>.json, loaded on first use; it is a `expected` (or
  /// derived). Null and a message ("<file>: <what>", no module tag) in `error` on failure.
  Asset* LoadAsset(std::string_view path, const TypeInfo& expected, std::string& error);

  /// The root object of the template <root>/<path>.json, built on first use.
  /// `forInstance`: the caller copies it, so a template still being built is a cycle; a
  /// reference alone accepts a template whose root already exists. Null and `error` on failure.
  GameObject* LoadTemplate(std::string_view path, std::string& error, bool forInstance = true);

  /// A new data asset made in code, owned by the store (not cached under a path). Its maker
  /// sets the fields and calls OnLoaded.
  Asset* Create(const TypeInfo& type, std::string name);

  /// The content path of a cached template root or data asset; empty for anything else.
  std::string PathOf(const Object& object) const;

  /// Groups loads into one unit of work. When the outermost session ends without Commit (or
  /// any session inside it did), everything it cached is dropped again, so a failed load
  /// leaves no half-loaded asset or template behind. On commit, the data assets it loaded
  /// get OnLoaded, in load order, once every reference among them is in place.
  class Session {
   public:
    explicit Session(AssetStore& store);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    void Commit() { committed_ = true; }

   private:
    AssetStore& store_;
    bool committed_ = false;
  };

 private:
  enum class State { kCreating, kReading, kReady };
  struct TemplateEntry {
    Ref<GameObject> root;
    State state = State::kCreating;
  };
  struct AssetEntry {
    std::unique_ptr<Asset> asset;
    State state = State::kReading;
  };

  bool ReadTemplateFile(const std::string& path, std::string& error);
  bool ReadAssetFile(const std::string& path, const TypeInfo& expected, std::string& error);
  std::string CycleText(const std::string& path) const;
  void EndSession(bool committed);

  World& world_;
  std::filesystem::path root_;
  std::map<std::string, TemplateEntry, std::less<>> templates_;
  std::map<std::string, AssetEntry, std::less<>> assets_;
  std::vector<std::unique_ptr<Asset>> made_;  // Create()d in code
  std::vector<std::string> building_;         // templates in their first pass, outermost first

  int sessionDepth_ = 0;
  bool sessionFailed_ = false;
  std::vector<std::string> newTemplates_, newAssets_;  // cached by the open session, in order
};

/// Shortcuts on the store of World::Current().
namespace Assets {

/// The data asset at `path` as a T (cached), or nullptr after logging "assets: <message>".
template <class T>
T* Load(std::string_view path);
Asset* Load(std::string_view path, const TypeInfo& expected);

/// A data asset made in code (tests, tools); the store owns it.
template <class T>
T* Create(std::string name) {
  static_assert(std::is_base_of_v<Asset, T>);
  return static_cast<T*>(AssetStore::Of(World::Current()).Create(T::StaticType(), std::move(name)));
}

/// The template's root object (cached), or nullptr after logging "scene: <message>".
GameObject* LoadTemplate(std::string_view path);

/// The current World's asset root.
const std::filesystem::path& Root();
void SetRoot(std::filesystem::path root);

template <class T>
T* Load(std::string_view path) {
  static_assert(std::is_base_of_v<Asset, T>);
  return static_cast<T*>(Load(path, T::StaticType()));
}

}  // namespace Assets
}  // namespace engine
