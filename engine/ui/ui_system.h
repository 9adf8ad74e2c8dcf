#pragma once
// UISystem: the world's user-interface module. It keeps the enabled canvases, lays them out,
// hit-tests the primary pointer against screen-space graphics, runs button taps, answers the
// input system's "is the pointer over UI" question, and draws the canvases on request.
//
// Frame: BeginFrame runs after the InputSystem's (Install puts the input system first), so it
// sees this frame's latched pointer:
//   1. lay out every canvas for the input's screen size;
//   2. find the topmost raycast target under the pointer;
//   3. a press over a target claims the pointer for the whole touch, up to and including the
//      frame of its release; a press on a Button (or a child of one) arms it;
//   4. a release over the armed button, when it and every CanvasGroup above it are
//      interactable, calls Button::Click (so taps run before any Update of the frame).
// IsPointerOverUI (touch ids kAnyPointer and 0, the primary pointer) is true while the
// pointer is claimed or over a raycast target, so drag steering ignores touches that begin on
// a widget even after the finger slides off it.
//
// Drawing: Draw, called by the render layer between Renderer::BeginFrame and EndFrame, lays
// the canvases out again for the viewport (so it shows this frame's changes) and queues them.
//
// Passes are skipped when nothing they read changed: a layout pass (BeginFrame, Raycast, Draw)
// first compares what the last one read (ui_pass_stamp.h: the screen, the canvas list, each
// canvas's subtree stamp, every RectTransform, Transform scale, CanvasGroup and Canvas field)
// and keeps the last tree when all match; the draw list is likewise kept while the layout,
// every drawn Graphic's fields and the world-space canvases' placement and depth order match.
//
// Main thread only. Install once per World during set-up, outside the World's system loops.
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_pass_stamp.h"
#include "engine/ui/ui_tree.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class InputSystem;
class Renderer;
class UIPainter;

class UISystem : public WorldSystem {
 public:
  /// The world's UI system, added on the first call after installing the InputSystem (so input
  /// is latched first). Registers the canvases already enabled and fills the input system's
  /// over-UI predicate.
  static UISystem& Install(World& world);
  /// The world's UI system, or nullptr when none was installed.
  static UISystem* Find(const World& world);

  explicit UISystem(InputSystem& input);
  ~UISystem() override;
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  void BeginFrame() override;

  /// Queues every active canvas into `renderer`: world-space canvases at their Transform (far
  /// ones first, by depth in `view`), then screen-space canvases by sortingOrder, scaled to the
  /// viewport (pixels). Loads fonts and pictures on first use; needs the renderer's context.
  void Draw(Renderer& renderer, int viewportWidth, int viewportHeight, const Matrix4& view);
  /// What Draw would queue, without a renderer: lays out for the viewport and builds the list.
  const UIDrawList& BuildDrawList(int viewportWidth, int viewportHeight, const Matrix4& view);
  /// Drops the cached fonts and textures; call before the GL context goes away.
  void ReleaseGraphics();
  /// Folder that PNG sprites are read from. Default: DefaultAssetRoot().
  void SetAssetRoot(std::filesystem::path root);

  /// The over-UI answer for the primary pointer (touchId kAnyPointer or 0); false for others.
  bool IsPointerOverUI(int touchId) const;
  /// The current touch began on a widget (true through the frame of its release).
  bool pointerClaimed() const { return claimed_; }
  /// The raycast target under the pointer at the last BeginFrame.
  Graphic* hovered() const;
  /// Lays out now (input screen size) and returns the topmost raycast target at a pixel.
  Graphic* Raycast(Vector2 screenPixel);

  /// The layout of the last pass (BeginFrame, Raycast or Draw); node pointers follow the rules
  /// in ui_tree.h.
  const UITree& tree() const { return tree_; }
  /// How many times the canvases were laid out, and the draw list built; passes that found
  /// nothing changed do not count. For tests and benchmarks.
  uint64_t layoutPasses() const { return layoutPasses_; }
  uint64_t drawListBuilds() const { return drawListBuilds_; }

  /// The enabled canvases, in registration order.
  const std::vector<Ref<Canvas>>& canvases() const { return canvases_; }
  /// Canvas::OnEnable / OnDisable.
  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);

 private:
  void Layout(int screenWidth, int screenHeight);
  void Press(int hit);
  void Release(int hit);

  InputSystem& input_;
  std::vector<Ref<Canvas>> canvases_;  // registration order
  std::vector<Canvas*> live_;          // scratch for one pass
  std::vector<int> changedNodes_;      // scratch for one pass
  UITree tree_;
  UILayoutStamp layoutStamp_;
  uint64_t layoutPasses_ = 0;
  UIDrawList drawList_;
  UIDrawStamp drawStamp_;
  uint64_t drawListBuilds_ = 0;
  std::unique_ptr<UIPainter> painter_;
  std::filesystem::path assetRoot_;

  bool claimed_ = false;
  bool claimEndsNextFrame_ = false;
  bool overTarget_ = false;
  Ref<Button> armed_;
  Ref<Graphic> hovered_;
};

}  // namespace engine
