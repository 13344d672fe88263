/*
 * Holds the built-in General MIDI sound set: the names of the programs and their families, the
 * timbre sheet as text, and a table that maps drum keys to five drums. The sheet is kept as source
 * text, which can be handed out as it stands or parsed into a TimbreSheet on first use and then
 * shared for the rest of the run. Drum keys take a separate path: a key finds a row by its
 * position in the table, the row names a drum and a note, and the drum lines of the sheet give
 * that drum its timbre. Nothing here changes once it is built.
 */
#include "tools/music/gm_bank.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace tools {

// The position is the meaning: the array counts from 0 while the program lines of the bank count
// from 1, so the name that goes with "program 41 violin" is entry 40, "Violin". Dropping or
// inserting a name shifts every later one. The compiler refuses more than kPrograms names, but it
// fills missing ones with null pointers and says nothing, so a lost name would show as a null at
// the end and as wrong names before it. Change the order here only together with the program lines
// in kBank.
const char* const kGmProgramNames[kPrograms] = {
    // Piano
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi",
    // Chromatic percussion
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells",
    "Dulcimer",
    // Organ
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion",
    "Harmonica", "Tango Accordion",
    // Guitar
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)",
    "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar",
    "Guitar Harmonics",
    // Bass
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    // Strings
    "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings",
    "Orchestral Harp", "Timpani",
    // Ensemble
    "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs",
    "Voice Oohs", "Synth Voice", "Orchestra Hit",
    // Brass
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
    "Synth Brass 2",
    // Reed
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
    "Clarinet",
    // Pipe
    "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    // Synth lead
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    // Synth pad
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)",
    "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    // Synth effects
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
    "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    // Ethnic
    "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    // Percussive
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum",
    "Reverse Cymbal",
    // Sound effects
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter",
    "Applause", "Gunshot"};

// Families are runs of eight programs, so a program counted from 0 finds its family by whole
// division: entry 40, "Violin", gives 40 / 8 = 5, "Strings", and the last entry, 127, "Gunshot",
// gives 15, "Sound effects". This holds only while the names above stay in groups of eight in the
// same order as these. The length follows kPrograms, and here too a missing name would become a
// null pointer rather than a compile error.
const char* const kGmFamilyNames[kPrograms / 8] = {"Piano",         "Chromatic percussion",
                                                   "Organ",         "Guitar",
                                                   "Bass",          "Strings",
                                                   "Ensemble",      "Brass",
                                                   "Reed",          "Pipe",
                                                   "Synth lead",    "Synth pad",
                                                   "Synth effects", "Ethnic",
                                                   "Percussive",    "Sound effects"};

namespace {

// How the bank is made, in brief (docs/score-format.md says more):
// - The modulator's level sets the brightness: every 4 steps of level halve the modulation, and
//   about level 20 gives a bright tone, 30 a mellow one, 40 nearly a sine.
// - Multipliers set the partials: carrier 1 and modulator 1 give every harmonic (with feedback,
//   a sawtooth), modulator 2 only the odd ones (hollow: clarinet, square), modulator 3, 4, 7 or
//   more the sparse, high partials of bars and bells. The carrier stays at 1 so that the note
//   sounds where it is written, but where an instrument sounds an octave up by nature.
// - The modulator's envelope shapes the tone in time: one that decays faster than the carrier
//   makes a bright attack that mellows (piano, plucked strings), one that attacks slower than
//   the carrier a tone that brightens as it swells (brass, bowed strings).
// - Struck and plucked sounds do not hold (hold 0), so they die away while the key is down;
//   blown and bowed ones hold until the key is let go. Additive timbres (no fm) sound both
//   operators as two partials, as organ pipes do.
// - Feedback 7 on a loud modulator is noise, for breath, surf, applause and shots.
constexpr const char kBank[] =
    R"(# The General MIDI bank: FM timbres of our own for all 128 programs and the five drums.
# A timbre sheet in the score syntax: copy it, change what you like and pass it to
# make-music --timbres to play a MIDI file with your own sounds.

# ---- Piano (1-8): a bright strike whose modulation dies away faster than the tone. --------------
timbre grand-piano
  modulator ksl 1 mult 1 feedback 3 fm 1 attack 15 decay 4 sustain 6 hold 1 release 6 level 26 ksr 1
  carrier   mult 1 attack 15 decay 3 sustain 10 hold 1 release 6 ksr 1
timbre bright-piano
  modulator ksl 1 mult 1 feedback 4 fm 1 attack 15 decay 4 sustain 5 hold 1 release 6 level 22 ksr 1
  carrier   mult 1 attack 15 decay 3 sustain 10 hold 1 release 6 ksr 1
timbre electric-grand
  modulator ksl 1 mult 1 feedback 5 fm 1 attack 15 decay 5 sustain 5 hold 1 release 7 level 24 ksr 1
  carrier   mult 1 attack 15 decay 3 sustain 9 hold 1 release 6 ksr 1 wave 1
timbre honky-tonk
  modulator ksl 1 mult 1 feedback 5 fm 1 attack 15 decay 4 sustain 6 hold 1 release 6 level 22 ksr 1 vibrato 1
  carrier   mult 1 attack 15 decay 3 sustain 10 hold 1 release 6 ksr 1 vibrato 1
timbre tine-piano
  modulator ksl 2 mult 1 feedback 1 fm 1 attack 15 decay 6 sustain 10 hold 1 release 7 level 28 ksr 1
  carrier   mult 1 attack 15 decay 3 sustain 8 hold 1 release 6 ksr 1
timbre bell-piano
  modulator ksl 1 mult 14 fm 1 attack 15 decay 7 sustain 15 release 7 level 34 ksr 1
  carrier   mult 1 attack 15 decay 3 sustain 8 hold 1 release 6 ksr 1
timbre harpsichord
  modulator mult 1 feedback 6 fm 1 attack 15 decay 5 sustain 4 release 6 level 18 ksr 1
  carrier   mult 1 attack 15 decay 4 sustain 7 release 6 ksr 1
timbre clavinet
  modulator mult 3 feedback 4 fm 1 attack 15 decay 6 sustain 8 hold 1 release 8 level 20 ksr 1
  carrier   mult 1 attack 15 decay 4 sustain 4 hold 1 release 8 wave 1

# ---- Chromatic percussion (9-16): bars and bells, high sparse partials over a sine. -----------
timbre celesta
  modulator ksl 1 mult 14 fm 1 attack 15 decay 7 sustain 15 release 7 level 38 ksr 1
  carrier   mult 1 attack 15 decay 4 sustain 15 release 5 ksr 1
timbre glockenspiel
  modulator ksl 1 mult 7 fm 1 attack 15 decay 5 sustain 15 release 5 level 28 ksr 1
  carrier   mult 1 attack 15 decay 3 sustain 15 release 4 ksr 1
timbre music-box
  modulator ksl 1 mult 9 fm 1 attack 15 decay 6 sustain 15 release 6 level 30 ksr 1
  carrier   mult 1 attack 15 decay 4 sustain 15 release 5 ksr 1
timbre vibraphone
  modulator mult 4 fm 1 attack 15 decay 5 sustain 10 release 6 level 36 ksr 1 am 1
  carrier   mult 1 attack 15 decay 3 sustain 15 release 5 ksr 1 am 1
# Marimba and xylophone add the bar's high partial, which dies first, to its fundamental.
timbre marimba
  modulator mult 4 attack 15 decay 7 sustain 15 release 7 level 12
  carrier   mult 1 attack 15 decay 5 sustain 15 release 5 level 1
timbre xylophone
  modulator mult 3 attack 15 decay 7 sustain 15 release 7 level 8
  carrier   mult 1 attack 15 decay 6 sustain 15 release 6 level 2
# Partials 3.5 times the carrier's: a bell, an octave above the written note.
timbre tubular-bells
  modulator mult 7 fm 1 attack 15 decay 4 sustain 15 release 4 level 24
  carrier   mult 2 attack 15 decay 2 sustain 15 release 3
timbre dulcimer
  modulator mult 1 feedback 5 fm 1 attack 15 decay 5 sustain 8 release 5 level 20 ksr 1 vibrato 1
  carrier   mult 1 attack 15 decay 3 sustain 15 release 4 ksr 1 wave 1

# ---- Organ (17-24): organs add pipes (no fm); reeds are one buzzing tone. ----------------------
timbre drawbar-organ
  modulator mult 2 attack 14 hold 1 release 9 level 6
  carrier   mult 1 attack 14 hold 1 release 9 level 2
timbre percussive-organ
  modulator mult 3 attack 15 decay 6 sustain 15 release 8 level 4
  carrier   mult 1 attack 14 hold 1 release 9 level 2
timbre rock-organ
  modulator mult 3 feedback 5 attack 14 hold 1 release 9 level 8
  carrier   mult 1 attack 14 hold 1 release 9 level 2 wave 1
timbre church-organ
  modulator mult 2 feedback 3 attack 9 hold 1 release 6 level 6
  carrier   mult 1 attack 8 hold 1 release 6 level 2 wave 1
timbre reed-organ
  modulator mult 2 feedback 2 fm 1 attack 8 decay 2 sustain 1 hold 1 release 7 level 24
  carrier   mult 1 attack 8 hold 1 release 7
timbre accordion
  modulator mult 1 feedback 4 fm 1 attack 9 decay 2 sustain 1 hold 1 release 8 level 20 vibrato 1
  carrier   mult 1 attack 9 hold 1 release 8 vibrato 1
timbre harmonica
  modulator mult 1 feedback 5 fm 1 attack 9 decay 2 sustain 1 hold 1 release 8 level 20 vibrato 1
  carrier   mult 1 attack 10 decay 1 sustain 1 hold 1 release 8 vibrato 1
timbre tango-accordion
  modulator mult 2 feedback 3 fm 1 attack 9 decay 2 sustain 1 hold 1 release 8 level 22
  carrier   mult 1 attack 9 hold 1 release 8 vibrato 1 wave 1

# ---- Guitar (25-32): plucked strings that ring down; overdrive holds with heavy feedback. ------
timbre nylon-guitar
  modulator ksl 1 mult 1 feedback 2 fm 1 attack 15 decay 5 sustain 9 release 6 level 30 ksr 1
  carrier   mult 1 attack 15 decay 4 sustain 15 release 6 ksr 1
timbre steel-guitar
  modulator ksl 1 mult 3 feedback 2 fm 1 attack 15 decay 6 sustain 8 release 6 level 28 ksr 1
  carrier   mult 1 attack 15 decay 4 sustain 15 release 6 ksr 1 wave 1
timbre jazz-guitar
  modulator ksl 1 mult 1 feedback 1 fm 1 attack 15 decay 4 sustain 6 hold 1 release 6 level 32 ksr 1
  carrier   mult 1 attack 15 decay 3 sustain 8 hold 1 release 6 ksr 1
timbre clean-guitar
  modulator ksl 1 mult 1 feedback 3 fm 1 attack 15 decay 5 sustain 8 release 6 level 26 ksr 1
  carrier   mult 1 attack 15 decay 3 sustain 15 release 6 ksr 1 wave 1
timbre muted-guitar
  modulator mult 1 feedback 4 fm 1 attack 15 decay 7 sustain 15 release 8 level 24
  carrier   mult 1 attack 15 decay 6 sustain 15 release 8
timbre overdriven-guitar
  modulator mult 1 feedback 6 fm 1 attack 14 decay 2 sustain 3 hold 1 release 7 level 14
  carrier   mult 1 attack 14 decay 2 sustain 2 hold 1 release 7 wave 1
timbre distortion-guitar
  modulator mult 1 feedback 6 fm 1 attack 15 decay 1 sustain 2 hold 1 release 7 level 12
  carrier   mult 1 attack 15 decay 1 sustain 1 hold 1 release 7 wave 1
# The harmonic of the string's half: an octave up.
timbre guitar-harmonics
  modulator mult 2 fm 1 attack 15 decay 4 sustain 15 release 5 level 40
  carrier   mult 2 attack 15 decay 3 sustain 15 release 5 ksr 1

# ---- Bass (33-40): low and round; the synth basses a sawtooth and a square. ------------------
timbre acoustic-bass
  modulator mult 1 feedback 2 fm 1 attack 15 decay 5 sustain 10 release 6 level 28
  carrier   mult 1 attack 15 decay 4 sustain 15 release 6
timbre finger-bass
  modulator mult 1 feedback 3 fm 1 attack 15 decay 4 sustain 5 hold 1 release 7 level 24
  carrier   mult 1 attack 15 decay 2 sustain 4 hold 1 release 7
timbre pick-bass
  modulator mult 1 feedback 5 fm 1 attack 15 decay 6 sustain 6 hold 1 release 7 level 20
  carrier   mult 1 attack 15 decay 3 sustain 4 hold 1 release 7
timbre fretless-bass
  modulator mult 1 feedback 1 fm 1 attack 12 decay 3 sustain 3 hold 1 release 7 level 28 vibrato 1
  carrier   mult 1 attack 12 decay 2 sustain 2 hold 1 release 7 vibrato 1
timbre slap-bass
  modulator mult 3 feedback 4 fm 1 attack 15 decay 7 sustain 10 hold 1 release 7 level 18
  carrier   mult 1 attack 15 decay 4 sustain 5 hold 1 release 7
timbre pop-bass
  modulator mult 4 feedback 3 fm 1 attack 15 decay 8 sustain 12 hold 1 release 7 level 16
  carrier   mult 1 attack 15 decay 4 sustain 5 hold 1 release 7 wave 1
timbre saw-bass
  modulator mult 1 feedback 6 fm 1 attack 15 decay 5 sustain 6 hold 1 release 8 level 16
  carrier   mult 1 attack 15 decay 2 sustain 2 hold 1 release 8
timbre square-bass
  modulator mult 2 feedback 3 fm 1 attack 15 decay 4 sustain 4 hold 1 release 8 level 18
  carrier   mult 1 attack 15 decay 2 sustain 2 hold 1 release 8 wave 1

# ---- Strings (41-48): a bow that brightens as it bites, with vibrato. --------------------------
timbre violin
  modulator ksl 1 mult 1 feedback 5 fm 1 attack 7 decay 2 sustain 1 hold 1 release 6 level 22 vibrato 1
  carrier   mult 1 attack 8 hold 1 release 6 vibrato 1
timbre viola
  modulator ksl 1 mult 1 feedback 5 fm 1 attack 7 decay 2 sustain 1 hold 1 release 6 level 24 vibrato 1
  carrier   mult 1 attack 7 hold 1 release 6 vibrato 1
timbre cello
  modulator ksl 1 mult 1 feedback 5 fm 1 attack 6 decay 2 sustain 1 hold 1 release 5 level 22 vibrato 1
  carrier   mult 1 attack 7 hold 1 release 5 vibrato 1
timbre contrabass
  modulator mult 1 feedback 4 fm 1 attack 6 decay 2 sustain 1 hold 1 release 5 level 24
  carrier   mult 1 attack 6 hold 1 release 5 vibrato 1
timbre tremolo-strings
  modulator ksl 1 mult 1 feedback 5 fm 1 attack 7 decay 2 sustain 1 hold 1 release 6 level 22 vibrato 1 am 1
  carrier   mult 1 attack 8 hold 1 release 6 vibrato 1 am 1
timbre pizzicato
  modulator mult 1 feedback 3 fm 1 attack 15 decay 6 sustain 12 release 6 level 26
  carrier   mult 1 attack 15 decay 5 sustain 15 release 6
timbre harp
  modulator ksl 1 mult 1 feedback 2 fm 1 attack 15 decay 5 sustain 10 release 5 level 36 ksr 1
  carrier   mult 1 attack 15 decay 3 sustain 15 release 4 ksr 1
timbre timpani
  modulator mult 1 feedback 3 fm 1 attack 15 decay 6 sustain 15 release 5 level 20
  carrier   mult 1 attack 15 decay 4 sustain 15 release 4

# ---- Ensemble (49-56): sections swell slower and sing on; voices are nearly sines. ------------
timbre string-section
  modulator ksl 1 mult 1 feedback 5 fm 1 attack 6 decay 2 sustain 1 hold 1 release 5 level 24 vibrato 1
  carrier   mult 1 attack 6 hold 1 release 5 vibrato 1
timbre slow-strings
  modulator ksl 1 mult 1 feedback 5 fm 1 attack 4 decay 2 sustain 1 hold 1 release 4 level 24 vibrato 1
  carrier   mult 1 attack 5 hold 1 release 4 vibrato 1
timbre synth-strings
  modulator mult 1 feedback 6 fm 1 attack 7 hold 1 release 5 level 22 wave 1
  carrier   mult 1 attack 7 hold 1 release 5 vibrato 1
timbre soft-synth-strings
  modulator mult 2 feedback 5 fm 1 attack 5 hold 1 release 4 level 26
  carrier   mult 1 attack 5 hold 1 release 4 vibrato 1 wave 1
timbre choir-aahs
  modulator ksl 2 mult 1 feedback 2 fm 1 attack 6 decay 2 sustain 1 hold 1 release 5 level 30 vibrato 1
  carrier   mult 1 attack 6 hold 1 release 5 vibrato 1
timbre voice-oohs
  modulator mult 1 fm 1 attack 6 hold 1 release 5 level 40 vibrato 1
  carrier   mult 1 attack 6 hold 1 release 5 vibrato 1
timbre synth-voice
  modulator mult 1 feedback 3 fm 1 attack 8 hold 1 release 6 level 32 wave 1
  carrier   mult 1 attack 8 hold 1 release 6 vibrato 1 wave 1
timbre orchestra-hit
  modulator mult 1 feedback 6 fm 1 attack 15 decay 6 sustain 8 release 6 level 12
  carrier   mult 1 attack 15 decay 5 sustain 15 release 6 wave 1

# ---- Brass (57-64): the modulator rises a little after the tone, the blare of a lip reed. -----
timbre trumpet
  modulator ksl 1 mult 1 feedback 6 fm 1 attack 10 decay 4 sustain 2 hold 1 release 7 level 18
  carrier   mult 1 attack 12 decay 2 sustain 1 hold 1 release 7
timbre trombone
  modulator ksl 1 mult 1 feedback 5 fm 1 attack 9 decay 4 sustain 2 hold 1 release 7 level 20
  carrier   mult 1 attack 11 decay 2 sustain 1 hold 1 release 7
timbre tuba
  modulator mult 1 feedback 4 fm 1 attack 9 decay 3 sustain 2 hold 1 release 7 level 22
  carrier   mult 1 attack 10 decay 2 sustain 1 hold 1 release 7
timbre muted-trumpet
  modulator ksl 1 mult 2 feedback 4 fm 1 attack 11 decay 3 sustain 2 hold 1 release 7 level 22
  carrier   mult 1 attack 12 decay 2 sustain 1 hold 1 release 7 wave 1
timbre french-horn
  modulator ksl 1 mult 1 feedback 3 fm 1 attack 8 decay 3 sustain 2 hold 1 release 6 level 26
  carrier   mult 1 attack 9 hold 1 release 6
timbre brass-section
  modulator ksl 1 mult 1 feedback 6 fm 1 attack 9 decay 3 sustain 1 hold 1 release 7 level 18
  carrier   mult 1 attack 10 hold 1 release 7 vibrato 1
timbre synth-brass
  modulator mult 1 feedback 6 fm 1 attack 11 decay 5 sustain 4 hold 1 release 7 level 16
  carrier   mult 1 attack 13 decay 2 sustain 1 hold 1 release 7 wave 1
timbre soft-synth-brass
  modulator mult 1 feedback 5 fm 1 attack 7 decay 3 sustain 3 hold 1 release 6 level 18 wave 1
  carrier   mult 1 attack 8 hold 1 release 6

# ---- Reed (65-72): saxes buzz with feedback; double reeds sound the octave's partial; the -----
# ---- clarinet has only odd harmonics. ----------------------------------------------------------
timbre soprano-sax
  modulator mult 1 feedback 5 fm 1 attack 10 decay 2 sustain 1 hold 1 release 8 level 20 vibrato 1
  carrier   mult 1 attack 11 hold 1 release 8 vibrato 1 wave 1
timbre alto-sax
  modulator mult 1 feedback 6 fm 1 attack 10 decay 2 sustain 1 hold 1 release 8 level 20 vibrato 1
  carrier   mult 1 attack 11 hold 1 release 8 wave 1
timbre tenor-sax
  modulator ksl 1 mult 1 feedback 6 fm 1 attack 10 decay 2 sustain 1 hold 1 release 8 level 18
  carrier   mult 1 attack 10 hold 1 release 8 wave 1
timbre baritone-sax
  modulator ksl 1 mult 1 feedback 6 fm 1 attack 9 decay 2 sustain 1 hold 1 release 7 level 18
  carrier   mult 1 attack 9 hold 1 release 7 wave 1
timbre oboe
  modulator mult 1 feedback 2 fm 1 attack 10 decay 2 sustain 1 hold 1 release 8 level 26 vibrato 1
  carrier   mult 2 attack 10 hold 1 release 8 vibrato 1
timbre english-horn
  modulator mult 1 feedback 2 fm 1 attack 9 decay 2 sustain 1 hold 1 release 7 level 28 vibrato 1
  carrier   mult 2 attack 9 hold 1 release 7
timbre bassoon
  modulator mult 1 feedback 4 fm 1 attack 9 decay 2 sustain 1 hold 1 release 7 level 22
  carrier   mult 1 attack 9 hold 1 release 7 wave 1
timbre clarinet
  modulator mult 2 fm 1 attack 9 decay 2 sustain 2 hold 1 release 8 level 24
  carrier   mult 1 attack 10 hold 1 release 8

# ---- Pipe (73-80): near sines; feedback on a quiet modulator is the breath. -------------------
timbre piccolo
  modulator mult 1 feedback 7 fm 1 attack 9 hold 1 release 8 level 44
  carrier   mult 1 attack 9 hold 1 release 8 vibrato 1
timbre flute
  modulator mult 1 feedback 7 fm 1 attack 8 hold 1 release 7 level 40
  carrier   mult 1 attack 8 hold 1 release 7 vibrato 1
timbre recorder
  modulator mult 1 feedback 2 fm 1 attack 10 hold 1 release 8 level 36
  carrier   mult 1 attack 10 hold 1 release 8
timbre pan-flute
  modulator mult 1 feedback 7 fm 1 attack 7 decay 4 sustain 4 hold 1 release 7 level 30
  carrier   mult 1 attack 8 hold 1 release 7 vibrato 1
timbre blown-bottle
  modulator mult 1 feedback 7 fm 1 attack 15 decay 6 sustain 6 hold 1 release 6 level 30
  carrier   mult 1 attack 6 hold 1 release 6
timbre shakuhachi
  modulator mult 1 feedback 7 fm 1 attack 8 decay 3 sustain 3 hold 1 release 7 level 28 vibrato 1
  carrier   mult 1 attack 7 hold 1 release 7 vibrato 1
timbre whistle
  modulator mult 1 fm 1 attack 9 hold 1 release 8 level 63
  carrier   mult 1 attack 9 hold 1 release 8 vibrato 1
timbre ocarina
  modulator mult 2 fm 1 attack 10 hold 1 release 8 level 44
  carrier   mult 1 attack 10 hold 1 release 8

# ---- Synth lead (81-88): the classic waves made by FM. ----------------------------------------
timbre square-lead
  modulator mult 2 fm 1 attack 15 hold 1 release 9 level 16
  carrier   mult 1 attack 15 hold 1 release 9
timbre saw-lead
  modulator mult 1 feedback 6 fm 1 attack 15 hold 1 release 9 level 14
  carrier   mult 1 attack 15 hold 1 release 9
timbre calliope-lead
  modulator mult 1 feedback 7 fm 1 attack 10 hold 1 release 8 level 36
  carrier   mult 1 attack 10 hold 1 release 8 vibrato 1 wave 1
timbre chiff-lead
  modulator mult 1 feedback 7 fm 1 attack 15 decay 7 sustain 6 hold 1 release 8 level 20
  carrier   mult 1 attack 14 hold 1 release 8
timbre charang-lead
  modulator mult 1 feedback 6 fm 1 attack 15 decay 3 sustain 2 hold 1 release 8 level 14
  carrier   mult 1 attack 15 decay 2 sustain 1 hold 1 release 8 wave 1
timbre voice-lead
  modulator mult 1 feedback 2 fm 1 attack 9 hold 1 release 7 level 30 vibrato 1
  carrier   mult 1 attack 9 hold 1 release 7 vibrato 1 wave 1
# The twelfth above the note, added: a hollow fifth.
timbre fifths-lead
  modulator mult 3 feedback 4 attack 14 hold 1 release 8 level 6
  carrier   mult 1 attack 14 hold 1 release 8 level 2 wave 1
timbre bass-lead
  modulator mult 1 feedback 6 fm 1 attack 15 decay 3 sustain 3 hold 1 release 8 level 12
  carrier   mult 1 attack 15 hold 1 release 8 wave 1

# ---- Synth pad (89-96): slow swells and long releases. -----------------------------------------
timbre new-age-pad
  modulator mult 3 fm 1 attack 15 decay 4 sustain 8 hold 1 release 4 level 24
  carrier   mult 1 attack 8 hold 1 release 4 vibrato 1
timbre warm-pad
  modulator mult 1 feedback 3 fm 1 attack 4 hold 1 release 4 level 30 vibrato 1
  carrier   mult 1 attack 4 hold 1 release 4 vibrato 1
timbre polysynth-pad
  modulator mult 1 feedback 6 fm 1 attack 9 decay 4 sustain 3 hold 1 release 5 level 20
  carrier   mult 1 attack 9 hold 1 release 5 wave 1
timbre choir-pad
  modulator mult 2 feedback 1 fm 1 attack 5 hold 1 release 4 level 32 vibrato 1
  carrier   mult 1 attack 5 hold 1 release 4 vibrato 1
timbre bowed-pad
  modulator mult 1 feedback 5 fm 1 attack 4 decay 2 sustain 1 hold 1 release 4 level 26
  carrier   mult 1 attack 5 hold 1 release 4 vibrato 1 wave 1
timbre metallic-pad
  modulator mult 11 fm 1 attack 6 hold 1 release 4 level 34
  carrier   mult 1 attack 6 hold 1 release 4
timbre halo-pad
  modulator mult 2 fm 1 attack 4 hold 1 release 3 level 36 vibrato 1 am 1
  carrier   mult 1 attack 4 hold 1 release 3 vibrato 1 wave 1
# The modulator swells slower than the tone: the sound opens up.
timbre sweep-pad
  modulator mult 1 feedback 5 fm 1 attack 3 hold 1 release 4 level 18
  carrier   mult 1 attack 8 hold 1 release 4 wave 1

# ---- Synth effects (97-104). --------------------------------------------------------------------
timbre rain
  modulator ksl 1 mult 12 fm 1 attack 15 decay 5 sustain 15 release 5 level 28 ksr 1
  carrier   mult 1 attack 15 decay 4 sustain 15 release 4 ksr 1
timbre soundtrack
  modulator mult 1 feedback 4 fm 1 attack 4 hold 1 release 3 level 26 vibrato 1
  carrier   mult 1 attack 5 hold 1 release 3 wave 1
timbre crystal
  modulator mult 14 fm 1 attack 15 decay 4 sustain 15 release 4 level 30
  carrier   mult 1 attack 15 decay 3 sustain 15 release 3
timbre atmosphere
  modulator mult 1 feedback 5 fm 1 attack 15 decay 4 sustain 6 hold 1 release 4 level 24
  carrier   mult 1 attack 7 hold 1 release 4 vibrato 1
timbre brightness
  modulator mult 4 feedback 2 fm 1 attack 8 hold 1 release 4 level 26
  carrier   mult 1 attack 8 hold 1 release 4 vibrato 1 wave 1
timbre goblins
  modulator mult 1 feedback 7 fm 1 attack 3 hold 1 release 3 level 20 am 1 vibrato 1
  carrier   mult 1 attack 4 hold 1 release 3 vibrato 1
timbre echoes
  modulator mult 3 fm 1 attack 15 decay 5 sustain 10 release 3 level 28
  carrier   mult 1 attack 12 decay 4 sustain 8 hold 1 release 3
timbre sci-fi
  modulator mult 10 feedback 3 fm 1 attack 6 hold 1 release 4 level 24 vibrato 1 am 1
  carrier   mult 1 attack 6 hold 1 release 4

# ---- Ethnic (105-112): plucked strings with a buzz, and nasal reeds. --------------------------
timbre sitar
  modulator mult 1 feedback 6 fm 1 attack 15 decay 3 sustain 4 release 5 level 18
  carrier   mult 1 attack 15 decay 3 sustain 15 release 4 wave 1
timbre banjo
  modulator mult 3 feedback 4 fm 1 attack 15 decay 6 sustain 12 release 7 level 22
  carrier   mult 1 attack 15 decay 5 sustain 15 release 6
timbre shamisen
  modulator mult 1 feedback 5 fm 1 attack 15 decay 7 sustain 10 release 6 level 20 ksr 1
  carrier   mult 1 attack 15 decay 5 sustain 15 release 6 wave 1
timbre koto
  modulator mult 3 feedback 2 fm 1 attack 15 decay 6 sustain 10 release 5 level 26 ksr 1
  carrier   mult 1 attack 15 decay 4 sustain 15 release 4 ksr 1
timbre kalimba
  modulator mult 6 attack 15 decay 9 sustain 15 release 9 level 14
  carrier   mult 1 attack 15 decay 4 sustain 15 release 5 level 1 ksr 1
timbre bagpipe
  modulator mult 2 feedback 4 fm 1 attack 12 hold 1 release 9 level 18
  carrier   mult 1 attack 12 hold 1 release 9 wave 1
timbre fiddle
  modulator mult 1 feedback 6 fm 1 attack 9 decay 2 sustain 1 hold 1 release 7 level 20 vibrato 1
  carrier   mult 1 attack 10 hold 1 release 7 vibrato 1 wave 1
timbre shanai
  modulator mult 1 feedback 5 fm 1 attack 10 decay 2 sustain 1 hold 1 release 8 level 20 vibrato 1
  carrier   mult 2 attack 10 hold 1 release 8

# ---- Percussive (113-120): struck and short; the reverse cymbal swells out of noise. ----------
# The tinkle bell sounds an octave up.
timbre tinkle-bell
  modulator mult 12 fm 1 attack 15 decay 5 sustain 15 release 5 level 26
  carrier   mult 2 attack 15 decay 4 sustain 15 release 4 ksr 1
timbre agogo
  modulator mult 7 fm 1 attack 15 decay 6 sustain 15 release 6 level 24
  carrier   mult 1 attack 15 decay 5 sustain 15 release 5
timbre steel-drums
  modulator mult 3 fm 1 attack 15 decay 5 sustain 8 release 5 level 30
  carrier   mult 1 attack 14 decay 4 sustain 15 release 5
timbre woodblock
  modulator mult 5 fm 1 attack 15 decay 9 sustain 15 release 9 level 16
  carrier   mult 1 attack 15 decay 8 sustain 15 release 8
timbre taiko
  modulator mult 1 feedback 5 fm 1 attack 15 decay 8 sustain 15 release 7 level 14
  carrier   mult 1 attack 15 decay 6 sustain 15 release 5
timbre melodic-tom
  modulator mult 1 feedback 3 fm 1 attack 15 decay 7 sustain 15 release 7 level 24
  carrier   mult 1 attack 15 decay 6 sustain 15 release 6
timbre synth-drum
  modulator mult 1 feedback 4 fm 1 attack 15 decay 9 sustain 15 release 8 level 16
  carrier   mult 1 attack 15 decay 6 sustain 15 release 6
timbre reverse-cymbal
  modulator mult 1 feedback 7 fm 1 attack 3 hold 1 release 12
  carrier   mult 1 attack 3 hold 1 release 12 level 4

# ---- Sound effects (121-128): mostly noise, shaped by the envelopes. --------------------------
timbre fret-noise
  modulator mult 1 feedback 7 fm 1 attack 15 decay 9 sustain 15 release 9 level 4
  carrier   mult 1 attack 15 decay 8 sustain 15 release 8 level 4
timbre breath-noise
  modulator mult 1 feedback 7 fm 1 attack 8 hold 1 release 8
  carrier   mult 2 attack 8 hold 1 release 8 level 10
timbre seashore
  modulator mult 1 feedback 7 fm 1 attack 3 hold 1 release 3 am 1
  carrier   mult 1 attack 3 hold 1 release 3 level 6 am 1
timbre bird-tweet
  modulator mult 4 fm 1 attack 12 decay 6 sustain 6 hold 1 release 8 level 28 vibrato 1
  carrier   mult 4 attack 12 hold 1 release 8 vibrato 1
timbre telephone
  modulator mult 2 fm 1 attack 15 hold 1 release 10 level 20 am 1
  carrier   mult 4 attack 15 hold 1 release 10 am 1
timbre helicopter
  modulator mult 1 feedback 7 fm 1 attack 6 hold 1 release 5 level 2 am 1
  carrier   mult 0 attack 6 hold 1 release 5 level 4 am 1
timbre applause
  modulator mult 1 feedback 7 fm 1 attack 4 hold 1 release 4 am 1
  carrier   mult 4 attack 4 hold 1 release 4 level 8 am 1
timbre gunshot
  modulator mult 1 feedback 7 fm 1 attack 15 decay 7 sustain 15 release 7
  carrier   mult 1 attack 15 decay 6 sustain 15 release 6

# ---- Drums of the percussive mode. The bass drum is a two-operator voice: a punch of ---------
# ---- modulation over a low sine. The others are one operator (the carrier line is not played); ---
# ---- the snare, hi-hat and cymbal are the chip's noise, the tom-tom a sine. --------------------
timbre kick
  modulator mult 1 feedback 5 fm 1 attack 15 decay 8 sustain 15 release 8 level 12
  carrier   mult 1 attack 15 decay 6 sustain 15 release 6 level 3
timbre snare
  modulator mult 1 attack 15 decay 7 sustain 15 release 7 level 3
timbre tom
  modulator mult 1 attack 15 decay 6 sustain 15 release 6 level 4
timbre cymbal
  modulator mult 1 attack 15 decay 4 sustain 15 release 6 level 5
timbre hihat
  modulator mult 2 attack 15 decay 6 sustain 15 release 10 level 5

program 1 grand-piano
program 2 bright-piano
program 3 electric-grand
program 4 honky-tonk
program 5 tine-piano
program 6 bell-piano
program 7 harpsichord
program 8 clavinet
program 9 celesta
program 10 glockenspiel
program 11 music-box
program 12 vibraphone
program 13 marimba
program 14 xylophone
program 15 tubular-bells
program 16 dulcimer
program 17 drawbar-organ
program 18 percussive-organ
program 19 rock-organ
program 20 church-organ
program 21 reed-organ
program 22 accordion
program 23 harmonica
program 24 tango-accordion
program 25 nylon-guitar
program 26 steel-guitar
program 27 jazz-guitar
program 28 clean-guitar
program 29 muted-guitar
program 30 overdriven-guitar
program 31 distortion-guitar
program 32 guitar-harmonics
program 33 acoustic-bass
program 34 finger-bass
program 35 pick-bass
program 36 fretless-bass
program 37 slap-bass
program 38 pop-bass
program 39 saw-bass
program 40 square-bass
program 41 violin
program 42 viola
program 43 cello
program 44 contrabass
program 45 tremolo-strings
program 46 pizzicato
program 47 harp
program 48 timpani
program 49 string-section
program 50 slow-strings
program 51 synth-strings
program 52 soft-synth-strings
program 53 choir-aahs
program 54 voice-oohs
program 55 synth-voice
program 56 orchestra-hit
program 57 trumpet
program 58 trombone
program 59 tuba
program 60 muted-trumpet
program 61 french-horn
program 62 brass-section
program 63 synth-brass
program 64 soft-synth-brass
program 65 soprano-sax
program 66 alto-sax
program 67 tenor-sax
program 68 baritone-sax
program 69 oboe
program 70 english-horn
program 71 bassoon
program 72 clarinet
program 73 piccolo
program 74 flute
program 75 recorder
program 76 pan-flute
program 77 blown-bottle
program 78 shakuhachi
program 79 whistle
program 80 ocarina
program 81 square-lead
program 82 saw-lead
program 83 calliope-lead
program 84 chiff-lead
program 85 charang-lead
program 86 voice-lead
program 87 fifths-lead
program 88 bass-lead
program 89 new-age-pad
program 90 warm-pad
program 91 polysynth-pad
program 92 choir-pad
program 93 bowed-pad
program 94 metallic-pad
program 95 halo-pad
program 96 sweep-pad
program 97 rain
program 98 soundtrack
program 99 crystal
program 100 atmosphere
program 101 brightness
program 102 goblins
program 103 echoes
program 104 sci-fi
program 105 sitar
program 106 banjo
program 107 shamisen
program 108 koto
program 109 kalimba
program 110 bagpipe
program 111 fiddle
program 112 shanai
program 113 tinkle-bell
program 114 agogo
program 115 steel-drums
program 116 woodblock
program 117 taiko
program 118 melodic-tom
program 119 synth-drum
program 120 reverse-cymbal
program 121 fret-noise
program 122 breath-noise
program 123 seashore
program 124 bird-tweet
program 125 telephone
program 126 helicopter
program 127 applause
program 128 gunshot

drum bass kick
drum snare snare
drum tom tom
drum cymbal cymbal
drum hihat hihat
)";

// Values for the second field of the rows below. The five drums run from 0 in the same order as
// the drum lines that end the bank: bass, snare, tom, cymbal, hihat. kNone is -1, outside that
// range, so that it cannot be mistaken for a drum; the two whistles, keys 71 and 72, use it. Code
// that takes a drum number from a row must test for kNone before it uses the number as an index.
constexpr int kBass = 0, kSnare = 1, kTom = 2, kCymbal = 3, kHiHat = 4, kNone = -1;

// Keys 27 to 87. The tom-tom's note also tunes the snare, hi-hat and cymbal (the driver's
// channels 7 and 8), so the hand drums, blocks and bells that it plays keep to the toms' range
// (G2 to E4), where the others still sound as themselves.
constexpr GmDrumKey kDrumKeys[] = {
    {"High Q", kTom, 64, 60},
    {"Slap", kSnare, 0, 100},
    {"Scratch Push", kHiHat, 0, 80},
    {"Scratch Pull", kHiHat, 0, 80},
    {"Sticks", kSnare, 0, 100},
    {"Square Click", kHiHat, 0, 20},
    {"Metronome Click", kHiHat, 0, 20},
    {"Metronome Bell", kCymbal, 0, 200},
    {"Acoustic Bass Drum", kBass, 31, 200},
    {"Bass Drum 1", kBass, 34, 200},
    {"Side Stick", kSnare, 0, 100},
    {"Acoustic Snare", kSnare, 0, 100},
    {"Hand Clap", kSnare, 0, 100},
    {"Electric Snare", kSnare, 0, 100},
    {"Low Floor Tom", kTom, 43, 200},
    {"Closed Hi-Hat", kHiHat, 0, 40},
    {"High Floor Tom", kTom, 46, 200},
    {"Pedal Hi-Hat", kHiHat, 0, 25},
    {"Low Tom", kTom, 50, 200},
    {"Open Hi-Hat", kHiHat, 0, 400},
    {"Low-Mid Tom", kTom, 53, 200},
    {"Hi-Mid Tom", kTom, 57, 200},
    {"Crash Cymbal 1", kCymbal, 0, 2000},
    {"High Tom", kTom, 60, 200},
    {"Ride Cymbal 1", kCymbal, 0, 300},
    {"Chinese Cymbal", kCymbal, 0, 1200},
    {"Ride Bell", kCymbal, 0, 400},
    {"Tambourine", kHiHat, 0, 150},
    {"Splash Cymbal", kCymbal, 0, 600},
    {"Cowbell", kTom, 64, 100},
    {"Crash Cymbal 2", kCymbal, 0, 2000},
    {"Vibraslap", kHiHat, 0, 500},
    {"Ride Cymbal 2", kCymbal, 0, 300},
    {"Hi Bongo", kTom, 62, 200},
    {"Low Bongo", kTom, 57, 200},
    {"Mute Hi Conga", kTom, 55, 200},
    {"Open Hi Conga", kTom, 55, 200},
    {"Low Conga", kTom, 50, 200},
    {"High Timbale", kTom, 60, 200},
    {"Low Timbale", kTom, 53, 200},
    {"High Agogo", kTom, 64, 200},
    {"Low Agogo", kTom, 60, 200},
    {"Cabasa", kHiHat, 0, 60},
    {"Maracas", kHiHat, 0, 40},
    {"Short Whistle", kNone, 0, 0},
    {"Long Whistle", kNone, 0, 0},
    {"Short Guiro", kHiHat, 0, 80},
    {"Long Guiro", kHiHat, 0, 300},
    {"Claves", kTom, 64, 200},
    {"Hi Wood Block", kTom, 64, 200},
    {"Low Wood Block", kTom, 60, 200},
    {"Mute Cuica", kTom, 57, 200},
    {"Open Cuica", kTom, 52, 200},
    {"Mute Triangle", kCymbal, 0, 150},
    {"Open Triangle", kCymbal, 0, 1500},
    {"Shaker", kHiHat, 0, 50},
    {"Jingle Bell", kHiHat, 0, 200},
    {"Bell Tree", kCymbal, 0, 1500},
    {"Castanets", kSnare, 0, 100},
    {"Mute Surdo", kBass, 38, 200},
    {"Open Surdo", kBass, 38, 200},
};
// The key of the first row, "High Q". Rows do not store their key; it is this number plus the
// row's position, so "Closed Hi-Hat", at position 15, is key 42. A new row at the front needs this
// number lowered by one, or every sound moves up a key. The notes in the rows are a separate
// matter: the tom rows lie between 43 and 64, the bass drum rows at 31, 34 and 38, and the other
// rows hold 0. Key 56, "Cowbell", therefore plays the tom at note 64, not at 56.
constexpr int kFirstDrumKey = 27;
// 87 - 27 + 1 is 61 rows, the 1 because both end keys count. The array takes its length from its
// initialiser, so without this check a forgotten or doubled row would compile and quietly shift
// every key after it. The check sees the count only: two swapped rows, or one dropped and another
// added elsewhere, still pass, so compare the names with their keys after any edit. To extend the
// range, change the 87 here along with the rows.
static_assert(std::size(kDrumKeys) == 87 - kFirstDrumKey + 1);

}  // namespace

// Gives the bank as text, with its comments, in the form its own heading invites users to copy and
// edit. No parsing takes place, so this works without gm_bank() ever having been called, and an
// error in the sheet does not stop it from being returned. It is the same text that gm_bank()
// reads, so what a user sees and what the program plays by default cannot drift apart.
const char* gm_bank_source() {
  // kBank is a constant array with static storage, so the pointer stays valid for the whole run,
  // is never to be freed, and ends in a null character like any C string. The text is a raw string
  // literal: backslashes and line breaks in it are taken literally, and it ends at the first
  // closing parenthesis followed directly by a double quote. Keep that pair of characters out of
  // the sheet, its comments included, or the literal is cut short there.
  return kBank;
}

// Gives the parsed bank, reading the text on the first call and handing back the same sheet on
// later ones. There is no error result for the caller to check: either a sheet that was read in
// full comes back or the program stops. The compiler sees the bank as one string and checks
// nothing inside it, so after an edit to kBank a line that the reader refuses shows up when this
// function first runs, not when the file is built.
const TimbreSheet& gm_bank() {
  // A static local is initialised the first time control reaches it, and since C++11 the language
  // makes other threads that arrive meanwhile wait, so the text is parsed once without a lock
  // here. It also lets the initialiser of a global in another file call gm_bank(): the sheet is
  // built on demand, and kBank, being constexpr, is ready before any code runs. The lambda is
  // called on the spot, which lets several statements initialise a const object. It needs no
  // capture, since kBank lives at namespace scope.
  static const TimbreSheet bank = [] {
    // The reader fills this local sheet, not the static one, which is const. The shared bank
    // therefore comes into being only from a finished sheet, and no caller can meet one that is
    // half read.
    TimbreSheet sheet;
    // Declared outside the if because the reader writes the reason for a failure here and the
    // branch then prints it. After a successful read it is not looked at again.
    std::string error;
    // The bank is ours and its test reads it: a fault here is a fault of this build.
    if (!read_timbre_sheet(kBank, "the bank", nullptr, sheet, error)) {
      // The message is passed as an argument and not as the format, so a percent sign in it,
      // perhaps quoted from a line of the sheet, is printed as it is. It must come before the
      // abort, which need not flush open streams; stderr is not fully buffered, so the line gets
      // out first.
      std::fprintf(stderr, "%s\n", error.c_str());
      // Stops the program instead of returning, since the function promises a reference to a good
      // sheet and has no other way to report a fault. An empty or partial sheet passed on would
      // turn a plain mistake in the text into missing or wrong sounds far from here. An exception
      // would not settle it either: a static whose initialiser throws counts as not initialised,
      // and the next call would parse the same bad text again.
      std::abort();
    }
    // Reached only after a successful read, because the branch above does not come back. The sheet
    // is returned by value and becomes the static bank, so nothing refers to the lambda's local
    // once it ends. As the only return statement, it also gives the lambda its type, TimbreSheet;
    // a second return of some other type would not compile.
    return sheet;
  }();
  // A reference to the one shared object, valid until the statics are destroyed at the end of the
  // program, so callers may keep it and need not copy it. It is const because all callers see the
  // same sheet: code that wants different timbres has to work on a sheet of its own.
  return bank;
}

// Looks up what a key of the drum part plays, or gives null when the key lies outside 27 to 87.
// Key 36 finds "Bass Drum 1": the bass drum at note 34, which the line "drum bass kick" then gives
// the timbre kick. Two answers mean silence, and callers need to tell them apart: null has no row
// to read, while keys 71 and 72 give a real row with a name whose drum is kNone. Different keys
// may also hold equal values, as 62 and 63 do, the muted and open high conga.
const GmDrumKey* gm_drum_key(int key) {
  // Turns the key into a position in the table: 38 becomes 11, "Acoustic Snare". The result is
  // kept signed so that keys under the first one come out negative and can be caught by the next
  // test; the MIDI range of 0 to 127 gives -27 to 100.
  const int i = key - kFirstDrumKey;
  // Both ends are tested before the table is touched. Key 26 gives -1 and key 88 gives 61, one
  // past the last position of 60, and both return null; keys 27 and 87 give 0 and 60 and pass.
  // std::size yields an unsigned number, and comparing it with an int directly would convert the
  // int to unsigned; the cast keeps the comparison signed. The limit comes from the table itself,
  // so it follows when rows are added.
  if (i < 0 || i >= static_cast<int>(std::size(kDrumKeys))) return nullptr;
  // Points into the constant table, so the row lives as long as the program and the caller neither
  // frees nor changes it. The table is private to this file, which makes this pointer the way for
  // other code to reach a row. The row does not carry its key, so a caller that needs the key
  // later has to keep it alongside the pointer.
  return &kDrumKeys[i];
}

}  // namespace tools
