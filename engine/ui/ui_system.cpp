/*
 * Turns the frame's latched pointer edges into presses, releases and button clicks on the laid-out
 * tree, and builds the draw list from that same tree. Layout is the shared first step of
 * BeginFrame, Raycast and BuildDrawList, so a node index from a hit test refers to the tree as
 * that pass left it. Press and Release carry a touch across frames through claimed_,
 * claimEndsNextFrame_ and armed_. The draw list is tied to the tree by layoutPasses_, which Layout
 * raises whenever it changes the tree.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <utility>

#include "engine/assets/asset_paths.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_painter.h"

namespace engine {

UISystem& UISystem::Install(World& world) {
  if (UISystem* existing = Find(world)) return *existing;
  InputSystem& input = InputSystem::Install(world);
  UISystem* ui = world.AddSystem(std::make_unique<UISystem>(input));
  // The predicate holds a plain pointer, so it may be called only while this UISystem lives.
  input.SetPointerOverUIPredicate([ui](int touchId) { return ui->IsPointerOverUI(touchId); });
  // Picks up canvases that were enabled before there was a system to register with; Register
  // ignores one already listed.
  for (Canvas* canvas : world.FindObjectsOfType<Canvas>())
    if (canvas->isActiveAndEnabled()) ui->Register(*canvas);
  return *ui;
}

UISystem* UISystem::Find(const World& world) {
  return world.GetSystem<UISystem>();
}

UISystem::UISystem(InputSystem& input) : input_(input), assetRoot_(DefaultAssetRoot()) {}

UISystem::~UISystem() = default;

void UISystem::Register(Canvas& canvas) {
  const Ref<Canvas> ref(canvas);
  if (std::find(canvases_.begin(), canvases_.end(), ref) == canvases_.end())
    canvases_.push_back(ref);
}

void UISystem::Unregister(Canvas& canvas) {
  const Ref<Canvas> ref(canvas);
  // Also sweeps out refs whose canvas is gone, so the list does not collect dead entries.
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return c == ref || !c; });
}

void UISystem::Layout(int screenWidth, int screenHeight) {
  live_.clear();
  for (const Ref<Canvas>& c : canvases_)
    if (Canvas* canvas = c.Get()) live_.push_back(canvas);
  const float dpi = input_.screenDpi();
  using Change = UILayoutStamp::Change;
  const Change change =
      layoutStamp_.Compare(live_, tree_, screenWidth, screenHeight, dpi, changedNodes_);
  if (change == Change::kNone) return;
  ++layoutPasses_;
  // A moved or resized element (a dragged joystick knob, a tweened panel) is laid out again
  // with its subtree; the rest of the tree is kept.
  if (change == Change::kNodes) {
    // The first Relayout that returns false stops the rest through the &&, and the full Build
    // below replaces whatever was already moved. With changed nodes {0, 4}, root 0 refuses, 4 is
    // not tried, and everything is built again.
    bool placed = true;
    for (int node : changedNodes_)
      placed = placed && tree_.Relayout(node);
    if (placed) return layoutStamp_.RecordNodes(tree_, changedNodes_);
  }
  tree_.Build(live_, screenWidth, screenHeight, dpi);
  layoutStamp_.Record(live_, tree_, screenWidth, screenHeight, dpi);
}

void UISystem::BeginFrame() {
  // A release in frame N leaves the claim standing for the rest of that frame; frame N+1 drops it
  // here, before a new press can set it again.
  if (claimEndsNextFrame_) claimed_ = claimEndsNextFrame_ = false;
  const InputState& state = input_.state();
  const Vector2 pointer{state.pointerPosition.x, state.pointerPosition.y};
  auto hitTest = [&] {
    Layout(input_.screenWidth(), input_.screenHeight());
    const int hit = tree_.Raycast(pointer);
    overTarget_ = hit >= 0;
    hovered_ = hit >= 0 ? tree_.nodes()[hit].graphic : nullptr;
    return hit;
  };
  const int hit = hitTest();
  // Both edges in one frame: held now means up-then-down, else a quick tap (down-then-up).
  if (state.pointerDown && state.pointerUp && state.pointerHeld) {
    // Release must come first: it tests the button armed by the earlier touch, which Press then
    // overwrites. Press also cancels the pending end of the claim, since the new touch is still
    // down.
    Release(hit);
    Press(hitTest());  // the click may have changed the UI
    return;
  }
  // For a quick tap both lines run in this order on the same hit, so the button is armed and
  // clicked within one call.
  if (state.pointerDown) Press(hit);
  if (state.pointerUp) Release(hit);
}

void UISystem::Press(int hit) {
  claimed_ = hit >= 0;
  claimEndsNextFrame_ = false;
  const int buttonNode = tree_.ButtonNodeOf(hit);
  armed_ = buttonNode >= 0 ? tree_.nodes()[buttonNode].button : nullptr;
}

void UISystem::Release(int hit) {
  claimEndsNextFrame_ = true;
  Button* armed = armed_.Get();
  // Cleared whatever the outcome and before Click runs, so one press gives at most one click.
  armed_.Reset();
  const int buttonNode = tree_.ButtonNodeOf(hit);
  // Both ends are compared as Button nodes, so sliding from a button's label to its background
  // still counts as a tap, while ending on another button or on none drops it.
  if (!armed || buttonNode < 0 || tree_.nodes()[buttonNode].button != armed) return;
  if (tree_.IsClickable(buttonNode)) armed->Click();
}

bool UISystem::IsPointerOverUI(int touchId) const {
  if (touchId != InputSystem::kAnyPointer && touchId != 0) return false;
  return claimed_ || overTarget_;
}

Graphic* UISystem::hovered() const {
  return hovered_.Get();
}

Graphic* UISystem::Raycast(Vector2 screenPixel) {
  Layout(input_.screenWidth(), input_.screenHeight());
  const int hit = tree_.Raycast(screenPixel);
  return hit >= 0 ? tree_.nodes()[hit].graphic : nullptr;
}

void UISystem::Draw(Renderer& renderer, int viewportWidth, int viewportHeight,
                    const Matrix4& view) {
  BuildDrawList(viewportWidth, viewportHeight, view);
  // Made again here after ReleaseGraphics or SetAssetRoot dropped it, which is how a new asset
  // root takes effect.
  if (!painter_) painter_ = std::make_unique<UIPainter>(assetRoot_);
  painter_->Draw(renderer, drawList_);
}

const UIDrawList& UISystem::BuildDrawList(int viewportWidth, int viewportHeight,
                                          const Matrix4& view) {
  Layout(viewportWidth, viewportHeight);
  // Layout has to run before this check, so that the pass number compared is the current one.
  if (drawStamp_.Matches(layoutPasses_, tree_, drawList_, view)) return drawList_;
  drawList_.Build(tree_, view);
  drawStamp_.Record(layoutPasses_, tree_, drawList_);
  ++drawListBuilds_;
  return drawList_;
}

void UISystem::ReleaseGraphics() {
  painter_.reset();
}

void UISystem::SetAssetRoot(std::filesystem::path root) {
  assetRoot_ = std::move(root);
  painter_.reset();
}

}  // namespace engine
