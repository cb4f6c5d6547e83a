#pragma once

#include <string>

// What the user typed, as a one-line message shows it: every byte a terminal
// would act on written as an escape (\r, \n, \x1b, ...) and a backslash
// doubled, so that nothing typed can move the cursor, change colours or start
// a new line. Printable UTF-8 stays as it is.
std::string escaped(const std::string& text);

// The same in single quotes, as messages name a value: 'a\x1bb'.
std::string quoted(const std::string& text);
