/*
 * Answers queries about a reflected type by following its base pointers, and keeps the table of
 * types by name. Fields are handled through their type-erased FieldOps, so copying and remapping
 * need no knowledge of the concrete class. Registrars fill the table during static initialisation.
 */
#include "engine/core/type_info.h"

#include <map>

#include "engine/log/log.h"

namespace engine {

// Compares addresses, not names; a type also counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// The chain is gathered derived first and read backwards: for C derived from B derived from A, A's
// fields come out first. The pointers lead into the types' own vectors.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base)
    chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields)
      out.push_back(&f);
  return out;
}

// Searches the most derived type first, so its field hides an inherited one of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view opName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const OperationInfo& op : t->operations)
      if (op.name == opName) return &op;
  return nullptr;
}

// Both objects must be of this type or derived from it, since the field accessors cast without
// checking.
void TypeInfo::CopyFields(const Object& src, Object& dst) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      f.ops->copy(f.Ptr(src), f.Ptr(dst));
}

void TypeInfo::RemapRefs(Object& object, const RefMapper& mapper) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.ops->remap) f.ops->remap(f.Ptr(object), mapper);
}

// Stops at the first failure, base fields first. The message carries this type's name even for an
// inherited field, as in "Crate.lid: required, but not set".
bool TypeInfo::CheckRequired(const Object& object, std::string& error) const {
  for (const FieldInfo* f : AllFields()) {
    std::string why;
    if (f->required() && !f->satisfied(f->Ptr(object), why)) {
      error = name + "." + f->name + ": " + why;
      return false;
    }
  }
  return true;
}

namespace types {
namespace {
// A function-local static is built on first use, so registrars in other source files can run in
// whatever order.
std::map<std::string, const TypeInfo*, std::less<>>& Table() {
  static std::map<std::string, const TypeInfo*, std::less<>> table;
  return table;
}
}  // namespace

// Keeps the address, so the info must live as long as the table. On a name clash the first type
// stays registered.
void Register(const TypeInfo& info) {
  auto [it, inserted] = Table().emplace(info.name, &info);
  if (!inserted && it->second != &info)
    log::Error("types: two types registered under the name {0}", info.name);
}

const TypeInfo* Find(std::string_view name) {
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> All() {
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : Table())
    out.push_back(info);
  return out;
}

}  // namespace types
}  // namespace engine
