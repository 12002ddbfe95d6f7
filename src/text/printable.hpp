#pragma once

#include <string>

// Names that come from outside (file names, arguments) as the terminal and the window show them.
// File names on this system are UTF-8 bytes, and any byte but '/' and NUL may be in one.

// `text` with everything that would act on a terminal rather than show escaped, as `ls -b` and
// git do: \a \b \t \n \v \f \r by letter, every other control character (C0, DEL, C1) and every
// byte that is not part of well-formed UTF-8 as a three-digit octal escape (\033), and the
// backslash itself doubled so that an escape is never ambiguous. A character that shows nothing
// or reorders the text around it (U+202E, U+200B and their kin: format characters, variation
// selectors, fillers, the line and paragraph separators) has each of its bytes escaped the same
// way (U+202E is \342\200\256), so that a name never looks like another one. Every other
// printable character, non-ASCII ones included, stays as it is.
std::string printable(const std::string& text);
