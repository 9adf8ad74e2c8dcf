/*
 * Loads data assets and templates from JSON on first request and serves them from two path-keyed
 * maps afterwards. A load opens a Session, registers its entry before reading the contents, and
 * marks it ready at the end; nested loads join the same unit through a depth counter. The
 * outermost session's end either drops everything the unit cached or calls OnLoaded on its data
 * assets. Early registration is what lets references form loops, while a template that would
 * contain itself is reported as a cycle.
 */
#include "engine/assets/asset_store.h"

#include "engine/assets/asset_paths.h"
#include "engine/assets/ref_resolver.h"
#include "engine/core/field_traits.h"
#include "engine/log/log.h"
#include "engine/scene/tree_builder.h"

namespace engine {

AssetStore::AssetStore(World& world, std::filesystem::path root)
    : world_(world), root_(std::move(root)) {}

// Data assets die with the store; template objects belong to the World, which destroys them.
AssetStore::~AssetStore() = default;

AssetStore& AssetStore::Of(World& world) {
  if (auto* store = world.GetSystem<AssetStore>()) return *store;
  return *world.AddSystem(std::make_unique<AssetStore>(world, DefaultAssetRoot()));
}

// ---------------------------------------------------------------------------------------------
// Sessions

AssetStore::Session::Session(AssetStore& store) : store_(store) {
  // The depth tells EndSession which session is outermost; sessions must therefore end in the
  // reverse order of their start, as scoped locals do.
  ++store_.sessionDepth_;
}
AssetStore::Session::~Session() {
  store_.EndSession(committed_);
}

void AssetStore::EndSession(bool committed) {
  // One failure marks the whole unit, and the mark stays until the outermost session ends. If
  // loading B inside A fails, both are dropped even when A's session commits.
  if (!committed) sessionFailed_ = true;
  if (--sessionDepth_ > 0) return;
  const bool failed = sessionFailed_;
  sessionFailed_ = false;
  // The shared lists and the flag are cleared before any object is destroyed or told it is loaded.
  // An OnLoaded that loads more content then starts a fresh outermost session with its own lists,
  // and the loops below walk local copies.
  std::vector<std::string> templates, assets;
  templates.swap(newTemplates_);
  assets.swap(newAssets_);
  if (failed) {
    // Newest entries go first. A path may already be missing, since a failed read erases its own
    // entry, and a root may be null if it was destroyed earlier.
    for (auto it = templates.rbegin(); it != templates.rend(); ++it) {
      auto found = templates_.find(*it);
      if (found == templates_.end()) continue;
      if (GameObject* root = found->second.root.Get()) world_.DestroyImmediate(root);
      templates_.erase(found);
    }
    for (auto it = assets.rbegin(); it != assets.rend(); ++it)
      assets_.erase(*it);
    return;
  }
  // The order is that of registration, which comes before the fields are read. If A's fields first
  // load B, A gets OnLoaded before B does, so A cannot count on B's having run.
  for (const std::string& path : assets)
    if (auto found = assets_.find(path); found != assets_.end()) found->second.asset->OnLoaded();
}

// ---------------------------------------------------------------------------------------------
// Data assets

Asset* AssetStore::LoadAsset(std::string_view path, const TypeInfo& expected, std::string& error) {
  if (!CheckContentPath(path, error)) return nullptr;
  // A cached entry is used even while its fields are still being read. When A refers to B and B
  // back to A, the inner request for A gets the existing object instead of loading it again.
  if (assets_.find(path) == assets_.end()) {
    Session session(*this);
    if (!ReadAssetFile(std::string(path), expected, error)) return nullptr;
    session.Commit();
  }
  // The session has ended by now and may have dropped the entry despite the commit, if a nested
  // load failed. That is why the map is searched again.
  auto found = assets_.find(path);
  if (found == assets_.end()) {
    error = ContentFileLabel(path) + ": loading failed";
    return nullptr;
  }
  Asset* asset = found->second.asset.get();
  // A cached asset may have been loaded under another expected type, so the type is checked on
  // each request.
  if (!asset->Type().IsA(expected)) {
    error = ContentFileLabel(path) + " holds " + asset->Type().name + ", expected " + expected.name;
    return nullptr;
  }
  return asset;
}

bool AssetStore::ReadAssetFile(const std::string& path, const TypeInfo& expected,
                               std::string& error) {
  nlohmann::json doc;
  if (!ReadContentFile(root_, path, doc, error)) return false;
  const std::string label = ContentFileLabel(path);
  if (!doc.is_object() || !doc.contains("asset")) {
    error = label + ": not a data asset file (expected {\"asset\": \"TypeName\", …})";
    return false;
  }
  for (const auto& item : doc.items())
    if (item.key() != "asset" && item.key() != "name" && item.key() != "fields") {
      error = label + ": unknown key \"" + item.key() + "\"";
      return false;
    }
  if (!doc["asset"].is_string()) {
    error = label + ": \"asset\" must be a type name, got " + fields::Describe(doc["asset"]);
    return false;
  }
  const std::string typeName = doc["asset"].get<std::string>();
  const TypeInfo* type = types::Find(typeName);
  if (!type) {
    error = label + ": unknown data asset type \"" + typeName + "\"";
    return false;
  }
  if (!type->IsA(Asset::StaticType())) {
    error = label + ": \"" + typeName + "\" is not a data asset type";
    return false;
  }
  // Testing the type before anything is created keeps a file of the wrong type out of the cache.
  if (!type->IsA(expected)) {
    error = label + " holds " + typeName + ", expected " + expected.name;
    return false;
  }
  if (!type->create) {
    error = label + ": " + typeName + " cannot be created (it is abstract)";
    return false;
  }
  if (doc.contains("name") && !doc["name"].is_string()) {
    error = label + ": \"name\" must be a text, got " + fields::Describe(doc["name"]);
    return false;
  }
  if (doc.contains("fields") && !doc["fields"].is_object()) {
    error = label + ": \"fields\" must be a JSON object, got " + fields::Describe(doc["fields"]);
    return false;
  }

  auto* asset = static_cast<Asset*>(type->create().release());
  // Without a name the last part of the path is used: "data/inputProvider" gives "inputProvider".
  // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken.
  asset->SetName(doc.contains("name") ? doc["name"].get<std::string>()
                                      : path.substr(path.rfind('/') + 1));
  // Registered before the fields are read so that references back to this path find it. The map
  // does not move its elements, so this reference stays valid while nested loads add entries.
  AssetEntry& entry = assets_[path];
  entry.asset.reset(asset);
  entry.state = State::kReading;
  newAssets_.push_back(path);

  AssetRefResolver context(*this);
  if (doc.contains("fields")) {
    for (const auto& [key, value] : doc["fields"].items()) {
      const FieldInfo* field = type->FindField(key);
      // This text remains when the field does not exist; otherwise a failing read supplies the
      // reason.
      std::string why = "unknown field";
      if (!field || !field->ops->read(value, field->Ptr(*asset), context, why)) {
        error = label + ": " + typeName + "." + key + ": " + why;
        // The path stays in newAssets_, which does no harm: the session then ends uncommitted, and
        // erasing a missing key does nothing.
        assets_.erase(path);
        return false;
      }
    }
  }
  // Checked after the loop, once all the fields in the file have been read.
  if (std::string why; !type->CheckRequired(*asset, why)) {
    error = label + ": " + why;
    assets_.erase(path);
    return false;
  }
  entry.state = State::kReady;
  return true;
}

Asset* AssetStore::Create(const TypeInfo& type, std::string name) {
  if (!type.IsA(Asset::StaticType()) || !type.create) {
    log::Error("assets: {0} is not a data asset type that can be created", type.name);
    return nullptr;
  }
  auto* asset = static_cast<Asset*>(type.create().release());
  asset->SetName(std::move(name));
  // Kept apart from the path cache, so LoadAsset and PathOf do not find it and a failed session
  // does not drop it.
  made_.emplace_back(asset);
  return asset;
}

// ---------------------------------------------------------------------------------------------
// Templates

GameObject* AssetStore::LoadTemplate(std::string_view path, std::string& error, bool forInstance) {
  if (!CheckContentPath(path, error)) return nullptr;
  if (auto found = templates_.find(path); found != templates_.end()) {
    GameObject* root = found->second.root.Get();
    // The template is still being built further up the call chain. A plain reference needs just
    // the root's address, so it succeeds once the root exists; a copy would take an unfinished
    // tree, so it is refused as a cycle.
    if (found->second.state != State::kReady) {
      if (!forInstance && root) return root;
      error = CycleText(std::string(path));
      return nullptr;
    }
    if (root) return root;
    templates_.erase(found);  // someone destroyed it: build it again
  }
  {
    // The inner block ends the session before the lookup below, so that lookup sees whether the
    // entry survived.
    Session session(*this);
    if (!ReadTemplateFile(std::string(path), error)) return nullptr;
    session.Commit();
  }
  auto found = templates_.find(path);
  GameObject* root = found == templates_.end() ? nullptr : found->second.root.Get();
  if (!root) error = ContentFileLabel(path) + ": loading failed";
  return root;
}

bool AssetStore::ReadTemplateFile(const std::string& path, std::string& error) {
  nlohmann::json doc;
  if (!ReadContentFile(root_, path, doc, error)) return false;
  const std::string label = ContentFileLabel(path);
  if (!doc.is_object() || !doc.contains("template")) {
    error = label + ": not a template file (expected {\"template\": {…}})";
    return false;
  }
  for (const auto& item : doc.items())
    if (item.key() != "template") {
      error = label + ": unknown key \"" + item.key() + "\"";
      return false;
    }
  // The builder takes a list of entries, so the single root is wrapped in an array.
  nlohmann::json entries = nlohmann::json::array();
  entries.push_back(std::move(doc["template"]));

  TemplateEntry& entry = templates_[path];
  entry.state = State::kCreating;
  newTemplates_.push_back(path);
  // The path stays here through both the create and the read pass, so CycleText can show the full
  // chain of templates under construction.
  building_.push_back(path);
  TreeBuilder builder(world_, *this, label, TreeBuilder::Mode::kTemplate);
  // The root goes into the cache as soon as it exists: references to it may come back from
  // templates that this one contains.
  bool ok = builder.Prepare(entries, error) && builder.CreateStep(1, error);
  // The first step makes the root alone. Storing it before the remaining objects are created is
  // what lets LoadTemplate answer a reference to this template from inside them.
  if (ok) {
    entry.root = builder.roots().front().object;
    ok = builder.CreateStep(SIZE_MAX, error);
  }
  if (ok) {
    // Fields are read only after all objects of the tree exist.
    entry.state = State::kReading;
    ok = builder.ReadStep(SIZE_MAX, error);
  }
  // Popped on success and failure alike, or later cycle messages would list a template no longer
  // being built.
  building_.pop_back();
  if (!ok) {
    builder.Discard();
    templates_.erase(path);
    return false;
  }
  entry.state = State::kReady;
  return true;
}

std::string AssetStore::CycleText(const std::string& path) const {
  std::string text = "template cycle: ";
  // Lists the chain from the outermost template: with a and b under construction, a request for a
  // gives "template cycle: a -> b -> a".
  for (const std::string& p : building_)
    text += p + " -> ";
  return text + path;
}

std::string AssetStore::PathOf(const Object& object) const {
  // Compares addresses entry by entry, so the cost grows with the cache. A child inside a template
  // is not its root and yields an empty path.
  for (const auto& [path, entry] : templates_)
    if (entry.root.Get() == &object) return path;
  for (const auto& [path, entry] : assets_)
    if (entry.asset.get() == &object) return path;
  return {};
}

// ---------------------------------------------------------------------------------------------
// Shortcuts

namespace Assets {

// The cache used is that of the current World, so the same path gives separate objects in
// different Worlds.
Asset* Load(std::string_view path, const TypeInfo& expected) {
  std::string error;
  Asset* asset = AssetStore::Of(World::Current()).LoadAsset(path, expected, error);
  if (!asset) log::Error("assets: {0}", error);
  return asset;
}

GameObject* LoadTemplate(std::string_view path) {
  std::string error;
  GameObject* root = AssetStore::Of(World::Current()).LoadTemplate(path, error);
  if (!root) log::Error("scene: {0}", error);
  return root;
}

// The reference is to the store's own member, so a later SetRoot on that store changes what it
// shows. Calling this first creates the store with the default root.
const std::filesystem::path& Root() {
  return AssetStore::Of(World::Current()).root();
}
void SetRoot(std::filesystem::path root) {
  AssetStore::Of(World::Current()).SetRoot(std::move(root));
}

}  // namespace Assets
}  // namespace engine
