/*
 * Checks how a LayerMask field is read from JSON and written back, through the same FieldOps table
 * for both directions. A whole number is taken as the mask itself, a list sets one bit per layer,
 * and writing gives a single number.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/field_traits.h"
#include "engine/physics/physics.h"
#include "tests/support/no_refs.h"

namespace {

using engine::LayerMask;

using testkit::NoRefs;

// The value is compared only when ok is true, the error only when it is false.
struct MaskCase {
  const char* json;
  bool ok;
  uint32_t value;
  const char* error;
};

class LayerMaskFieldTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(LayerMaskFieldTest, ReadsANumberOrAListOfLayers) {
  const MaskCase& c = GetParam();
  const engine::FieldOps* ops = engine::FieldOpsFor<LayerMask>();
  // A recognisable start value shows that a failed read leaves the mask as it was.
  LayerMask mask(12345);
  NoRefs ctx;
  std::string error;
  ASSERT_EQ(ops->read(nlohmann::json::parse(c.json), &mask, ctx, error), c.ok) << error;
  if (c.ok) {
    EXPECT_EQ(mask.value, c.value);
  } else {
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(mask.value, 12345u);
  }
}

// Layers 0, 3 and 31 give 1 + 8 + 0x80000000 = 0x80000009. 4294967295 is the largest number that
// fits 32 bits, and -1 also means every layer.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerMaskFieldTest,
    ::testing::Values(
        MaskCase{"5", true, 5, ""}, MaskCase{"4294967295", true, 0xffffffffu, ""},
        MaskCase{"-1", true, 0xffffffffu, ""}, MaskCase{"[]", true, 0, ""},
        MaskCase{"[0, 3, 31]", true, 0x80000009u, ""},
        MaskCase{"[32]", false, 0, "item 0: expected a layer 0 to 31, got 32"},
        MaskCase{"[1, \"2\"]", false, 0, "item 1: expected a layer 0 to 31, got \"2\""},
        MaskCase{"4294967296", false, 0, "expected a layer mask of 32 bits, got 4294967296"},
        MaskCase{"\"ground\"", false, 0,
                 "expected a layer mask (a whole number or a list of layers 0 to 31), got "
                 "\"ground\""}));

TEST(LayerMaskFieldWriteTest, WritesTheBitMask) {
  // Bits 2 and 9 are 4 + 512 = 516.
  const LayerMask mask(LayerMask::Layer(2).value | LayerMask::Layer(9).value);
  nlohmann::ordered_json out;
  engine::FieldOpsFor<LayerMask>()->write(&mask, out);
  EXPECT_EQ(out.dump(), "516");
  EXPECT_TRUE(mask.Contains(9));
  EXPECT_FALSE(mask.Contains(3));
}

}  // namespace
