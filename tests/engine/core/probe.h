#pragma once
// A component that writes each lifecycle call it gets into a shared journal.
#include <string>
#include <vector>

#include "engine/core/type_info.h"
#include "engine/core/world.h"

namespace testkit {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Probe : public engine::Component {
  BH_OBJECT(Probe, engine::Component)
  std::string tag = "probe";
  int updates = 0;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    ++updates;
    Note("Update");
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Ping() { Note("Ping"); }

  void Note(const std::string& what) { Journal().push_back(tag + "." + what); }
};

/// Runs before Probe in every phase.
class EarlyProbe : public Probe {
  BH_OBJECT(EarlyProbe, Probe)
};

}  // namespace testkit
