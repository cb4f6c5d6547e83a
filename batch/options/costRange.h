#pragma once

// Which counts set the colour scale of a cost picture: the highest of the
// whole sweep, so that pictures compare at a glance, or each picture's own.
enum class CCostRange { sweep, own };
