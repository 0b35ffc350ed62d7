/*
 * Holds the banner and the output prompt as exact strings to compare with captured console output.
 * Adjacent literals join with nothing between them, so every line break and blank of the dialogue
 * has to stand inside the quotes.
 */
#pragma once

// What the translator prints around a conversion, written out as the user
// sees it.

#include <string>

inline const std::string kBanner =
    "\n--- Version 2.0 to 3.0 Street Translator ---"
    "  \n    (V1.0)"
    "\n\n    Converts an old single-file street database into the new"
    "\n    three-file layout: segments (.ST1), addresses (.ST2), names (.ST3)."
    "\n    Free software under the MIT licence; see the LICENSE file."
    "\n    Please report problems in the project's issue tracker,"
    "\n    with the program's output and, if you can, the street file."
    "\n\nThis program will convert a street file compatible with "
    "\nToremo Engineering mapping software from an old version"
    "\n2.0 format into a new street file version 3.0."
    "\nRefer to your manual for details."
    "\n\nNote: All version 2.0 street addresses found will be assigned to"
    "\nthe LEFT side of the street. The other side of the street will be"
    "\ngiven the same address + 1. Check each street and edit as needed."
    "\n\nInput street filename: "
    "\nExtension .ST will be added automatically.\n ";

// The blank after the closing parenthesis and the one after the final line break are part of the
// expected text; trimming either would break an exact comparison.
inline const std::string kOutputPrompt =
    "\nOutput Street filename: (example: CHICAGO) "
    "\nExtensions .ST1, .ST2, .ST3 will be added automatically.\n ";
