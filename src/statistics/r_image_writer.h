#pragma once

// The workspace image (R's native binary save.image form) written by the program
// itself, so that the bulk of a large matrix can be written while R goes on with other
// work. Only r_statistics_server.cpp registers these routines; both take R values.
#include <Rinternals.h>

namespace tesselo::statistics {

// .Call("tesselo_begin_image", file, symbol, PACKAGE = "(embedding)"): begins the image
// `file` early. The double vector (or matrix) bound to `symbol` in the workspace is
// written into a new temporary file beside `file`, at the place it will have as the
// image's first object, on a thread of its own. Any image begun before is dropped.
// TRUE when the writing began, FALSE when there was nothing to begin (no such double
// vector), else the reason as a text.
SEXP TesseloBeginImage(SEXP file, SEXP symbol);

// .Call("tesselo_write_image", objects, file, PACKAGE = "(embedding)"): writes the
// image of `objects` (a list named by the workspace's names) for `file` into a
// temporary file beside it and returns list(TRUE, its name), or list(FALSE, reason).
// When an image of `file` was begun and its object is still the one bound, that object
// comes first and its numbers are those being written; the rest is written around them
// and the writing awaited. Otherwise the objects are written whole, in their order.
// The bytes are those R's serialize(xdr = FALSE, version = 3) writes after "RDB3\n".
SEXP TesseloWriteImage(SEXP objects, SEXP file);

}  // namespace tesselo::statistics
