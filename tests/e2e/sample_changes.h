#pragma once

// What the conversion changes in the bundled sample, as stinfo lists it:
// five records with blanks in a tag (" ST "), three empty tags, 48 ranges
// of two different ends, and a parameter line of eight numbers.

inline constexpr const char* kSampleChanges =
    "change: blanks removed from tag 1 or tag 3 in 5 records, and 3 empty tags written as "
    "\".\"\n"
    "change: the address rule (one range becomes a left and a right one, the smaller end raised "
    "by one) changed the ends of 48 records\n"
    "change: the seven numbers of the parameter line after the first: not carried\n";
