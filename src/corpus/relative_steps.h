#pragma once

namespace tesselo::corpus {

// The relative-position codes by their index in RelposCodes.
enum RelposIndex : int {
    kRelposUnknown = 0,       // "?"
    kRelposUp = 1,            // "+": a whole tone up
    kRelposUpUnsure = 2,      // "?+": up, size unknown
    kRelposSame = 3,          // "="
    kRelposDownUnsure = 4,    // "?-": down, size unknown
    kRelposDown = 5,          // "-": a whole tone down
    kRelposUpLeap = 6,        // "++": more than a tone up
    kRelposDownLeap = 7,      // "--": more than a tone down
    kRelposUpSemitone = 8,    // ".5+"
    kRelposDownSemitone = 9,  // ".5-"
};

bool RelposRises(int relpos);
bool RelposFalls(int relpos);

// The diatonic step (7 to the octave) with the given degree (c 0 .. b 6) nearest to
// `from` in the direction of relpos: "=" the same step, a rise the nearest step above
// with that degree, a fall the nearest below, an unknown direction the nearest either
// way (ties going up). This is how a pitch name and a relative position together place
// a note after the one before.
int DiatonicStepFrom(int from, int degree, int relpos);

// The diatonic steps a relative position suggests for a note without a pitch name: a
// second for "+" and "-" (and the unsure and semitone codes), a third for a leap.
int GuessedDiatonicSteps(int relpos);

}  // namespace tesselo::corpus
