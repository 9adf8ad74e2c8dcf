#pragma once
// Reads and edits one component's designer fields through its reflection table, inside the
// developer overlay's inspector. Each field is written to JSON, edited by its JSON shape
// (checkbox, number, text, vector) and read back through the table's reader, so the same
// checks as scene loading apply. References, curves and lists are shown, not edited.
namespace engine {
class Component;
}

namespace devoverlay {

/// One collapsible section: enabled flag, fields, and a button per reflected operation.
void DrawComponent(engine::Component& component);

}  // namespace devoverlay
