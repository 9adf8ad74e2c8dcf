/*
 * Draws the ImGui developer panels and hands them to the renderer as 2D triangles. The pass made
 * by WithDevOverlay first runs the inner pass, then DevOverlay::Draw, so the panels land on top of
 * it. Each Draw copies screen size, time and pointer into ImGui, lays out the three panels between
 * NewFrame and Render, and then converts the resulting draw lists. The scene tree and the
 * inspector share the selected object: a click in one decides what the other shows. The font
 * texture has to exist before NewFrame, because the layout measures text with it.
 */
#include "app/devoverlay/dev_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/devoverlay/field_editor.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/storage/key_value_store.h"

namespace {

// Frames kept for the graph; at 60 frames a second 240 of them cover the last 4 seconds.
constexpr size_t kFrameHistory = 240;

// Share of the screen's height for a panel: less on a portrait screen, where the view is tall.
float PanelShare(int width, int height, float landscapeShare) {
  // With a landscape share of 0.45, a 1280x720 screen gives 0.45 of the height and a 720x1280 one
  // gives about 0.25.
  return height > width ? landscapeShare * 0.55f : landscapeShare;
}

// One ImGui context per overlay; the renderer draws what ImGui lays out.
class DevOverlay {
 public:
  // Keeps a reference to the world, so the world must outlive the overlay and each pass that holds
  // it.
  explicit DevOverlay(engine::World& world) : world_(world) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Without an ini file ImGui stores no window layout, so the FirstUseEver positions below apply
    // afresh in every run.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.92f;
  }
  ~DevOverlay() { ImGui::DestroyContext(context_); }
  // The destructor destroys the context, so a copy would destroy it a second time.
  DevOverlay(const DevOverlay&) = delete;
  DevOverlay& operator=(const DevOverlay&) = delete;

  void Draw(engine::Renderer& renderer, int width, int height) {
    // ImGui's current context is global state; selecting it on each draw keeps several overlays
    // from writing into one another's.
    ImGui::SetCurrentContext(context_);
    EnsureFontTexture();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // Unscaled time keeps the panels responsive when the time scale is 0. ImGui requires a
    // positive step after its first frame, hence the lower bound.
    io.DeltaTime = std::max(world_.time().unscaledDeltaTime, 1e-4f);
    // Text grows with the shorter side: 1080 pixels give 1.5, while 480 stays at 1 and 2160 stops
    // at 2.
    io.FontGlobalScale =
        std::clamp(static_cast<float>(std::min(width, height)) / 720.0f, 1.0f, 2.0f);
    const engine::Vector3 pointer = engine::Input::PointerPosition();
    // The pointer's y counts up from the bottom and ImGui's counts down from the top.
    io.MousePos = ImVec2(pointer.x, static_cast<float>(height) - pointer.y);
    io.MouseDown[0] = engine::Input::GetPointer();
    RecordFrameTime();

    ImGui::NewFrame();
    DrawScenePanel(width, height);
    DrawInspector(width, height);
    DrawStatsPanel(width, height);
    ImGui::Render();
    Submit(renderer, height);
  }

 private:
  // Runs once, on the first draw. GetTexDataAsRGBA32 builds the atlas, four bytes per pixel, and
  // ImGui keeps ownership of those bytes, so they are copied into an image.
  void EnsureFontTexture() {
    if (fontTexture_) return;
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    engine::PixelImage image(w, h);
    std::copy(pixels, pixels + static_cast<size_t>(w) * h * 4, image.pixels.begin());
    fontTexture_ = std::make_unique<engine::Texture>(engine::Texture::FromImage(
        image, {engine::TextureFilter::Linear, engine::TextureWrap::Clamp, false}));
    // ImGui stores only the raw pointer and returns it with each draw command, where Submit casts
    // it back. The texture must therefore live as long as the overlay draws.
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture_.get()));
  }

  void RecordFrameTime() {
    frameMs_[frameCursor_] = world_.time().unscaledDeltaTime * 1000.0f;
    // After the step the cursor points at the oldest entry, which the graph uses as its starting
    // offset.
    frameCursor_ = (frameCursor_ + 1) % kFrameHistory;
  }

  void DrawScenePanel(int width, int height) {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(width * 0.3f, height * PanelShare(width, height, 0.45f)),
                             ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, but End must be called either way; the other two
    // panels follow the same rule.
    if (ImGui::Begin("Scene")) {
      for (engine::Transform* root : world_.roots())
        if (!root->gameObject().isTemplate()) DrawNode(*root);
    }
    ImGui::End();
  }

  // Draws one row and recurses into the children only while the row is open, so closed branches
  // cost nothing.
  void DrawNode(engine::Transform& node) {
    engine::GameObject& object = node.gameObject();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (node.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.Get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
    if (!object.activeInHierarchy())
      ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
    // The object's address serves as the row's id, so objects with equal names keep separate open
    // states. Passing the name through "%s" keeps a percent sign in it from being read as a
    // format.
    const bool open = ImGui::TreeNodeEx(&object, flags, "%s", object.Name().c_str());
    if (!object.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only opens or closes the row; a click elsewhere on it selects the
    // object.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &object;
    if (!open) return;
    for (int i = 0; i < node.childCount(); ++i)
      DrawNode(*node.GetChild(i));
    // Needed for leaves too: ImGui reports them as open and pushes a level for them.
    ImGui::TreePop();
  }

  void DrawInspector(int width, int height) {
    ImGui::SetNextWindowPos(ImVec2(width - width * 0.36f - 8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(width * 0.36f, height * PanelShare(width, height, 0.6f)),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector")) {
      engine::GameObject* object = selected_.Get();
      if (!object) {
        ImGui::TextDisabled("select an object in the scene tree");
      } else {
        bool active = object->activeSelf();
        if (ImGui::Checkbox(object->Name().c_str(), &active)) object->SetActive(active);
        for (const auto& component : object->components()) {
          // Components may share field labels such as "enabled"; the component's address as id
          // scope keeps their widgets apart.
          ImGui::PushID(component.get());
          devoverlay::DrawComponent(*component);
          ImGui::PopID();
        }
      }
    }
    ImGui::End();
  }

  void DrawStatsPanel(int width, int height) {
    // Starts below the scene panel: at 1280x720 that panel covers y 8 to 332, so this one begins
    // at 340.
    ImGui::SetNextWindowPos(ImVec2(8, height * PanelShare(width, height, 0.45f) + 16),
                            ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(width * 0.3f, height * PanelShare(width, height, 0.35f)),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Game")) {
      float scale = world_.time().timeScale;
      if (ImGui::SliderFloat("time scale", &scale, 0.0f, 10.0f, "%.1f"))
        world_.time().timeScale = scale;
      float worst = 0;
      for (float ms : frameMs_)
        worst = std::max(worst, ms);
      const std::string label =
          "frame ms (max " + std::to_string(static_cast<int>(worst + 0.5f)) + ")";
      // The scale reaches at least 33.4 ms, so short frames stay low instead of filling the graph:
      // a steady 16.7 ms draws at half height.
      ImGui::PlotLines("##frames", frameMs_.data(), static_cast<int>(kFrameHistory),
                       static_cast<int>(frameCursor_), label.c_str(), 0.0f, std::max(worst, 33.4f),
                       ImVec2(0, 60));
      if (ImGui::CollapsingHeader("Save store", ImGuiTreeNodeFlags_DefaultOpen)) {
        // Read afresh every few frames: values change as the game writes them.
        if (storeAge_++ % 15 == 0) storeEntries_ = engine::Store::Current().Entries();
        if (ImGui::BeginTable("store", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
          for (const auto& [key, value] : storeEntries_) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::TextUnformatted(key.c_str());
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(value.c_str());
          }
          ImGui::EndTable();
        }
        if (storeEntries_.empty()) ImGui::TextDisabled("nothing stored");
      }
    }
    ImGui::End();
  }

  // ImGui's lists in pixels with y down become overlay triangles with y up.
  void Submit(engine::Renderer& renderer, int height) {
    const ImDrawData* data = ImGui::GetDrawData();
    const float h = static_cast<float>(height);
    for (int n = 0; n < data->CmdListsCount; ++n) {
      const ImDrawList* list = data->CmdLists[n];
      vertices_.resize(static_cast<size_t>(list->VtxBuffer.Size));
      for (int i = 0; i < list->VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list->VtxBuffer[i];
        const ImVec4 c = ImGui::ColorConvertU32ToFloat4(v.col);
        engine::SpriteVertex& out = vertices_[static_cast<size_t>(i)];
        out = {};
        out.position = {v.pos.x, h - v.pos.y, 0};
        // ImGui counts v from the atlas's first row, so v is flipped along with y.
        out.uv = {v.uv.x, 1.0f - v.uv.y};
        out.color = {c.x, c.y, c.z, c.w};
      }
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        // Callback commands carry no triangles to draw, and empty ones add nothing.
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        indices_.resize(cmd.ElemCount);
        // Indices are relative to the command's own vertex offset; adding it makes them valid for
        // the whole list's vertices.
        for (unsigned i = 0; i < cmd.ElemCount; ++i)
          indices_[i] = list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset;
        const ImVec4 r = cmd.ClipRect;
        // ImGui gives two corners and the renderer takes origin and size. At height 720 the
        // corners (10, 20) and (110, 70) become x 10, y 650, width 100, height 50.
        const engine::Rect clip{r.x, h - r.w, r.z - r.x, r.w - r.y};
        renderer.DrawTriangles2D(vertices_, indices_,
                                 static_cast<const engine::Texture*>(cmd.GetTexID()), clip);
      }
    }
  }

  engine::World& world_;
  ImGuiContext* context_ = nullptr;
  std::unique_ptr<engine::Texture> fontTexture_;
  engine::Ref<engine::GameObject> selected_;
  std::array<float, kFrameHistory> frameMs_{};
  size_t frameCursor_ = 0;
  std::vector<std::pair<std::string, std::string>> storeEntries_;
  uint64_t storeAge_ = 0;
  // Members rather than locals, so their storage is reused from one list and frame to the next.
  std::vector<engine::SpriteVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace

UiOverlay WithDevOverlay(engine::World& world, UiOverlay inner) {
  // Shared ownership lets the returned function be copied, which DevOverlay itself cannot be; the
  // overlay lives until the last copy is gone.
  auto overlay = std::make_shared<DevOverlay>(world);
  return [overlay, inner = std::move(inner)](engine::Renderer& r, int w, int h,
                                             const engine::Matrix4& view) {
    if (inner) inner(r, w, h, view);
    overlay->Draw(r, w, h);
  };
}
