// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/BezierPath.h"
#include "kit/CGPath.h"

#include <optional>

// Bezier paths handed to Core Graphics: the progress ring builds its circle as
// a bezier path and gives it to a shape layer, which takes a CGPath.
namespace Quartz {

// A new Core Graphics path with the receiver's elements one for one, in
// kind, order and coordinates; none for a path without elements. The caller
// owns the copy (a value: nothing to release).
std::optional<kit::CGPath> copyQuartzPath(const kit::BezierPath& path);

} // namespace Quartz
