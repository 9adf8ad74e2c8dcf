#pragma once
// The resource kind's type without its values (resource_item_name_enum.h has them), for
// headers that only hold or pass a kind. A field of this type defaults to `{}`, the first kind.
#include <cstdint>

enum class ResourceItemNameEnum : int32_t;
