/*
 * Describes the UI components to the reflection system and carries out what a button does when
 * clicked. The BH_REFLECT blocks bind member pointers to string names, and a canvas joins or
 * leaves its world's UISystem as it is enabled or disabled. A button's onClick entries are data: a
 * target reference, an operation name and an argument kept as text. FieldTraits<UICall> copies,
 * remaps, writes and reads such entries, and Button::Click later resolves the name on the target's
 * type and turns the text into a typed value.
 */
#include "engine/ui/ui_components.h"

#include <charconv>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/ui_system.h"

namespace engine {

BH_REFLECT(RectTransform) {
  return TypeBuilder<RectTransform>("RectTransform")
      .Field<&RectTransform::anchorMin>("anchorMin")
      .Field<&RectTransform::anchorMax>("anchorMax")
      .Field<&RectTransform::pivot>("pivot")
      .Field<&RectTransform::anchoredPosition>("anchoredPosition")
      .Field<&RectTransform::sizeDelta>("sizeDelta")
      .Build();
}

BH_REFLECT(Canvas) {
  return TypeBuilder<Canvas>("Canvas")
      .Field<&Canvas::renderMode>("renderMode")
      .Field<&Canvas::sortingOrder>("sortingOrder")
      .Field<&Canvas::referenceResolution>("referenceResolution")
      .Field<&Canvas::referenceDpi>("referenceDpi")
      .Build();
}

// A world without a UISystem is allowed: the canvas is then not registered, and OnDisable makes
// the same test before it unregisters.
void Canvas::OnEnable() {
  if (UISystem* ui = UISystem::Find(world())) ui->Register(*this);
}

void Canvas::OnDisable() {
  if (UISystem* ui = UISystem::Find(world())) ui->Unregister(*this);
}

BH_REFLECT(CanvasGroup) {
  return TypeBuilder<CanvasGroup>("CanvasGroup")
      .Field<&CanvasGroup::alpha>("alpha")
      .Field<&CanvasGroup::interactable>("interactable")
      .Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts")
      .Build();
}

BH_REFLECT(Graphic) {
  return TypeBuilder<Graphic>("Graphic")
      .Field<&Graphic::color>("color")
      .Field<&Graphic::raycastTarget>("raycastTarget")
      .Build();
}

BH_REFLECT(Text) {
  return TypeBuilder<Text>("Text")
      .Field<&Text::text>("text")
      .Field<&Text::fontSize>("fontSize")
      .Field<&Text::bold>("bold")
      .Field<&Text::alignment>("alignment")
      .Field<&Text::verticalAlignment>("verticalAlignment")
      .Field<&Text::outlineWidth>("outlineWidth")
      .Field<&Text::outlineColor>("outlineColor")
      .Field<&Text::shrinkToFit>("shrinkToFit")
      .Build();
}

BH_REFLECT(Image) {
  return TypeBuilder<Image>("Image")
      .Field<&Image::sprite>("sprite")
      .Field<&Image::fillMethod>("fillMethod")
      .Field<&Image::fillAmount>("fillAmount")
      .Field<&Image::cornerRadius>("cornerRadius")
      .Build();
}

// Click is listed as an operation as well as being a method, so it can be found by name, as Click
// does with the operations of its own targets.
BH_REFLECT(Button) {
  return TypeBuilder<Button>("Button")
      .Field<&Button::interactable>("interactable")
      .Field<&Button::onClick>("onClick")
      .Operation("Click", &Button::Click)
      .Build();
}

namespace {

// The order of the tests picks the type: int comes before float, and a number counts only if it
// uses up the whole text. "3" gives int 3; "2.5" stops the int parse at the point and gives float
// 2.5; "3000000000" overflows int and becomes a float; "3px" and " 3" stay strings. Empty text
// means no argument.
OpArg ParseArgument(const std::string& text) {
  if (text.empty()) return std::monostate{};
  if (text == "true") return true;
  if (text == "false") return false;
  int i = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
  if (ec == std::errc() && p == text.data() + text.size()) return i;
  float f = 0;
  auto [q, ec2] = std::from_chars(text.data(), text.data() + text.size(), f);
  if (ec2 == std::errc() && q == text.data() + text.size()) return f;
  return text;
}

}  // namespace

void Button::Click() {
  if (!interactable) return;
  // By index, and checking the button still exists: a call may change the list or destroy it.
  const Ref<Button> self(this);
  // The size is read again on every turn, so entries that a call appends run in this same click. A
  // bad entry is logged and skipped, and the later ones still run.
  for (size_t i = 0; self && i < onClick.size(); ++i) {
    // A copy, since the operation may change onClick and so move or free the entry while its text
    // is still in use.
    const UICall call = onClick[i];
    Component* target = call.target.Get();
    if (!target) {
      log::Error("ui: Button on '{0}': onClick[{1}]: no target for '{2}'", Name(), i,
                 call.operation);
      continue;
    }
    const OperationInfo* op = target->Type().FindOperation(call.operation);
    if (!op) {
      log::Error("ui: Button on '{0}': onClick[{1}]: {2} has no operation '{3}'", Name(), i,
                 target->Type().name, call.operation);
      continue;
    }
    op->call(*target, ParseArgument(call.argument));
  }
  // Listeners in code run after the onClick entries, and only if none of those destroyed the
  // button.
  if (self) OnClickEvent.Invoke();
}

FieldOps FieldTraits<UICall>::MakeOps() {
  return {"call",
          [](const void* src, void* dst) {
            *static_cast<UICall*>(dst) = *static_cast<const UICall*>(src);
          },
          [](void* f, const RefMapper& mapper) {
            auto& c = *static_cast<UICall*>(f);
            // Only the target's id needs mapping; operation and argument are plain text.
            c.target.MutableId() = mapper.Map(c.target.Id());
          },
          [](const void* f, nlohmann::ordered_json& out) {
            const auto& c = *static_cast<const UICall*>(f);
            nlohmann::ordered_json target;
            // Uses the field operations of an ordinary component reference, so the target has the
            // same JSON form here as in such a field, and the reader below can hand it back to
            // them.
            FieldOpsFor<Ref<Component>>()->write(&c.target, target);
            out = {{"target", target}, {"operation", c.operation}, {"argument", c.argument}};
          },
          [](const nlohmann::json& in, void* f, LoadContext& ctx, std::string& error) {
            auto& c = *static_cast<UICall*>(f);
            // Both keys are checked before they are indexed, because operator[] on a const JSON
            // object requires the key to exist.
            if (!in.is_object() || !in.contains("target") || !in.contains("operation") ||
                !in["operation"].is_string()) {
              error = "expected a call {\"target\", \"operation\"(, \"argument\")}, got " +
                      fields::Describe(in);
              return false;
            }
            if (!FieldOpsFor<Ref<Component>>()->read(in["target"], &c.target, ctx, error))
              return false;
            c.operation = in["operation"].get<std::string>();
            // The argument is optional. A missing one, or one that is not a JSON string, becomes
            // empty text, which Click passes on as no argument; the number five must therefore be
            // stored as "5".
            c.argument = in.contains("argument") && in["argument"].is_string()
                             ? in["argument"].get<std::string>()
                             : std::string();
            return true;
          }};
}

}  // namespace engine
