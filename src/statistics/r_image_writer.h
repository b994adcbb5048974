#pragma once

// The workspace image (R's native binary save.image form) written by the program
// itself: the bytes R's serialize(xdr = FALSE, version = 3) writes after "RDB3\n",
// written with direct I/O, and a save that follows one made to be continued writing
// only what was bound since. Only r_statistics_server.cpp registers this routine; it
// takes R values.
#include <Rinternals.h>

namespace tesselo::statistics {

// .Call("tesselo_write_image", objects, file, keep, PACKAGE = "(embedding)"): saves
// `objects` (a list named by the workspace's names) as the image `file`.
//
// When the last image written was `file`, written with keep = TRUE, and the file is
// still as it was written, every object of that image is still bound to its name and
// the objects bound since (new names, or names bound to other values) are small beside
// the image, those objects are appended to the image in place: the image then holds its
// objects and, after them, the new bindings, which load() makes the ones that count. The
// appended bytes are written past the image's end, and the single word that ends the
// image is then overwritten, so that the file is an image of the one or the other
// workspace at every moment. Returns list(TRUE, "") then.
//
// Otherwise the image is written whole into a new temporary file beside `file`, and
// list(TRUE, its name) is returned for the caller to move onto `file`. Failures return
// list(FALSE, reason). With keep = TRUE the image written is remembered for the next
// save; any save forgets it.
//
// The image is taken to be unchanged when its objects are the same objects and the
// bytes of all but their large numeric vectors serialize as they did; a large numeric
// vector is taken to hold what it held while it is the same object.
SEXP TesseloWriteImage(SEXP objects, SEXP file, SEXP keep);

}  // namespace tesselo::statistics
