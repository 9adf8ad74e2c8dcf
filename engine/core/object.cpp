/*
 * Gives each Object a slot in one shared table and turns ids back into pointers. The constructor
 * claims a slot and stores its index and generation as the object's id; the destructor empties the
 * slot and raises the generation, so registry::Lookup stops answering for the old id. The table
 * takes no lock, so creation, destruction and lookup must not overlap across threads.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/type_info.h"

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

struct Table {
  std::vector<Slot> slots{Slot{}};  // index 0 is never used: it means none
  std::vector<uint32_t> free;
  size_t live = 0;
};

Table& table() {
  // Built on first use, so objects constructed during static initialisation find it ready.
  static Table t;
  return t;
}

}  // namespace

void AbsentRefDereferenced(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::fprintf(stderr,
               "core: dereferenced an absent Ref<%s> (its object was destroyed or never set)\n",
               status == 0 && name ? name : type.name());
  std::fflush(stderr);
  std::abort();
}

Object::Object() {
  Table& t = table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
    // Every slot can come back free at once: the free list grows with the table, so that
    // destroying an object never allocates.
    if (t.free.capacity() < t.slots.capacity()) t.free.reserve(t.slots.capacity());
  }
  t.slots[index].object = this;
  id_ = {index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  Table& t = table();
  Slot& s = t.slots[id_.index];
  assert(s.object == this);
  s.object = nullptr;
  // An object in slot 5 with generation 1 leaves generation 2 behind: the id {5, 1} no longer
  // matches, even once slot 5 is reused.
  ++s.generation;
  t.free.push_back(id_.index);
  --t.live;
}

const std::string& Object::Name() const {
  static const std::string empty;
  return empty;
}

namespace registry {

Object* Lookup(ObjectId id) {
  Table& t = table();
  if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  // A free slot holds null, so even a matching generation yields no object there.
  return s.generation == id.generation ? s.object : nullptr;
}

size_t LiveCount() {
  return table().live;
}

}  // namespace registry

BH_REFLECT_ROOT(Object) {
  return TypeBuilder<Object>("Object").Build();
}

}  // namespace engine

namespace engine {
const TypeInfo& Object::Type() const {
  return StaticType();
}
}  // namespace engine

namespace engine {
bool IsA(const Object& object, const TypeInfo& type) {
  // Type() is virtual, so the test uses the object's most derived type.
  return object.Type().IsA(type);
}
}  // namespace engine
