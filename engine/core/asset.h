#pragma once
// Data assets: shared objects loaded once from files that outlive scenes (catalogues, game
// resources, the input provider). The asset store owns them; others hold Ref<T>.
#include <string>

#include "engine/core/type_info.h"

namespace engine {

class Asset : public Object {
  BH_OBJECT(Asset, Object)
  const std::string& Name() const override { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  /// Called once after the asset's fields were loaded (or set in code by its maker).
  virtual void OnLoaded() {}

 private:
  std::string name_;
};

}  // namespace engine
