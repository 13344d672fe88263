#pragma once
// The game's icon: the golden seal of the maker's logo, the castle in it, on a transparent square.
#include "tools/art/art.h"

namespace art {

// The seal at size x size pixels, each pixel the average of the drawing over its area.
Art seal_icon(int size);

}  // namespace art
