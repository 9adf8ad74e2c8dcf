// Calls in tail position that pass a struct by value, in the shapes the game has: a parameter
// forwarded down a chain of drawing calls, a copy of a struct held by reference, a member, and a
// bound member function called through std::function. Each last callee first calls Clobber(),
// which fills the free shadow stack below the stack pointer, as any deeper call may: an
// argument left in a frame that was given back before the call reads as 0xEE bytes. The call
// through std::function must also give back its frame. Prints one line per case; exits 1 if any
// fails. Built with the web build's options and, for comparison, with wasm tail calls.
#include <emscripten/stack.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

// Outside any anonymous namespace: the optimiser must keep these functions to the calling
// convention, as it must across the game's files.
#define BH_NOINLINE __attribute__((noinline))

struct Color {
  float r, g, b, a;
};
struct Handle {
  uint32_t slot;
  uint64_t id;
};
struct Id {
  uint32_t index = 0;
  uint32_t generation = 0;
};
struct Pack {
  Pack() = default;
  Pack(Id id, float amountDone, float amountLeft)
      : source(id), amount(amountDone), left(amountLeft) {}
  Id source;
  float amount = 0;
  float left = 1;
};

BH_NOINLINE void Clobber() {
  auto* free = reinterpret_cast<volatile unsigned char*>(emscripten_stack_get_current());
  for (int i = 1; i <= 256; ++i)
    free[-i] = 0xEE;
}

float gSum = 0;
BH_NOINLINE void Quad(Color c) {
  Clobber();
  gSum = c.r + c.g + c.b + c.a;
}
BH_NOINLINE void Rect(Color c) {
  Quad(c);
}
BH_NOINLINE void Image(Color c) {
  Rect(c);
}

BH_NOINLINE uint64_t Lookup(Handle h) {
  Clobber();
  return h.id * 1000 + h.slot;
}
BH_NOINLINE uint64_t Check(const Handle& h) {
  return Lookup(h);
}

float gLeft = 0;
float gDelivered = 0;

class Hittable {
 public:
  BH_NOINLINE void Hit(float amount) {
    pack_.amount = amount;
    pack_.left -= amount;
    Notify(pack_);
  }
  BH_NOINLINE void Notify(Pack p) {
    Clobber();
    gLeft = p.left;
  }

 private:
  Pack pack_{Id{1, 1}, 0, 10};
};

class Listener {
 public:
  BH_NOINLINE void OnHit(Pack p) {
    Clobber();
    gDelivered = p.amount * 100 + p.left;
  }
};

// A member function bound to its object by its number in a table, as the game's event
// delegates bind them.
template <class... Args>
struct Delegate {
  template <class C, class M>
  static std::function<void(Args...)> Bind(C* owner, M method) {
    static std::vector<M> methods;
    const auto number = static_cast<uint32_t>(methods.size());
    methods.push_back(method);
    return [owner, number](Args... a) {
      std::invoke(methods[number], owner, std::forward<Args>(a)...);
    };
  }
};

namespace {

int failures = 0;

void Expect(const char* what, double got, double want) {
  const bool ok = got == want;
  if (!ok) ++failures;
  std::printf("%s %s: %g (want %g)\n", ok ? "ok" : "FAIL", what, got, want);
}

}  // namespace

int main() {
  Image(Color{1, 2, 3, 4});
  Expect("colour forwarded down a chain", gSum, 10);

  const Handle h{7, 42};
  Expect("copy of a struct held by reference", static_cast<double>(Check(h)), 42007);

  Hittable target;
  target.Hit(3);
  Expect("member passed on", gLeft, 7);

  Listener listener;
  const std::function<void(Pack)> bound = Delegate<Pack>::Bind(&listener, &Listener::OnHit);
  const uintptr_t stack = emscripten_stack_get_current();
  bound(Pack(Id{2, 1}, 2, 5));
  const uintptr_t after = emscripten_stack_get_current();
  Expect("bound member function called through std::function", gDelivered, 205);
  Expect("stack given back after that call", static_cast<double>(stack - after), 0);

  return failures ? 1 : 0;
}
