#pragma once
// The intersection of subject and clip paths with the polygon library, both filled
// non-zero: the one call the clip-text exchange and the area computation share.
#include <polyclipping/clipper.hpp>

// Throws KoordFehler with the message when the library fails.
ClipperLib::Paths NonZeroSchnitt(const ClipperLib::Paths& subjekt, const ClipperLib::Paths& clip);
