/*
 * Turns a component's reflected fields into ImGui widgets and writes edits back through the same
 * reflection table. DrawComponent writes each field to JSON on every frame, Edit picks a widget by
 * the JSON's shape, and only a changed value goes back through the field's reader. A reader that
 * rejects the value leads to a logged warning. The component's operations follow as buttons.
 */
#include "app/devoverlay/field_editor.h"

#include <imgui.h>

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"

namespace devoverlay {

namespace {

// Values edited in the overlay never name other objects.
class NoRefs : public engine::LoadContext {
 public:
  // Failing here makes a reader that asks for a reference report this error instead of looking up
  // an object.
  bool ResolveRef(const nlohmann::json&, const engine::TypeInfo&, engine::ObjectId&,
                  std::string& error) override {
    error = "references are not edited in the overlay";
    return false;
  }
};

// One to four numbers count as a vector, which fits the four floats Edit keeps for them: [1, 2, 3]
// gets three drag boxes.
bool IsNumberArray(const nlohmann::ordered_json& v) {
  if (!v.is_array() || v.empty() || v.size() > 4) return false;
  for (const auto& e : v)
    if (!e.is_number()) return false;
  return true;
}

// Shows `value` for editing; true when the user changed it.
bool Edit(const char* label, nlohmann::ordered_json& value) {
  if (value.is_boolean()) {
    bool b = value.get<bool>();
    if (!ImGui::Checkbox(label, &b)) return false;
    value = b;
    return true;
  }
  // Must come before the is_number test, which accepts integers as well and would show them as
  // floats.
  if (value.is_number_integer()) {
    int i = value.get<int>();
    if (!ImGui::DragInt(label, &i)) return false;
    value = i;
    return true;
  }
  if (value.is_number()) {
    float f = value.get<float>();
    if (!ImGui::DragFloat(label, &f, 0.05f)) return false;
    value = f;
    return true;
  }
  if (value.is_string()) {
    std::array<char, 256> text{};
    const std::string s = value.get<std::string>();
    // copy adds no terminator; the zeroed array and the byte held back supply it, leaving room for
    // 255 bytes.
    s.copy(text.data(), text.size() - 1);
    // The change is reported only on Enter, so half-typed text never reaches the component.
    if (!ImGui::InputText(label, text.data(), text.size(), ImGuiInputTextFlags_EnterReturnsTrue))
      return false;
    value = std::string(text.data());
    return true;
  }
  if (IsNumberArray(value)) {
    std::array<float, 4> f{};
    for (size_t i = 0; i < value.size(); ++i)
      f[i] = value[i].get<float>();
    const int n = static_cast<int>(value.size());
    if (!ImGui::DragScalarN(label, ImGuiDataType_Float, f.data(), n, 0.05f)) return false;
    for (size_t i = 0; i < value.size(); ++i)
      value[i] = f[i];
    return true;
  }
  std::string shown = value.dump();
  // 77 characters plus the three dots keep the line at 80.
  if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
  ImGui::LabelText(label, "%s", shown.c_str());
  return false;
}

}  // namespace

// Expects the caller to have pushed an id unique to the component, since labels here repeat
// between components.
void DrawComponent(engine::Component& component) {
  const engine::TypeInfo& type = component.Type();
  if (!ImGui::CollapsingHeader(type.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) return;
  bool enabled = component.enabled();
  if (ImGui::Checkbox("enabled", &enabled)) component.SetEnabled(enabled);
  NoRefs noRefs;
  for (const engine::FieldInfo* field : type.AllFields()) {
    nlohmann::ordered_json value;
    field->ops->write(field->Ptr(component), value);
    // Untouched fields stop here; otherwise every frame would write every field back and call
    // OnValidate.
    if (!Edit(field->name.c_str(), value)) continue;
    std::string error;
    // The reader takes the plain json type rather than the ordered one, so the value is converted
    // by way of its text.
    if (!field->ops->read(nlohmann::json::parse(value.dump()), field->Ptr(component), noRefs,
                          error))
      engine::log::Warning("devoverlay: {0}.{1}: {2}", type.name, field->name, error);
    component.OnValidate();
  }
  // Climbs from the component's own type to its bases, so inherited operations come last. Each is
  // called with an empty argument.
  for (const engine::TypeInfo* t = &type; t; t = t->base)
    for (const engine::OperationInfo& op : t->operations)
      if (ImGui::Button(op.name.c_str())) op.call(component, engine::OpArg{});
}

}  // namespace devoverlay
