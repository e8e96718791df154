// Text that came from outside (file names, paths, a user's words) made safe
// to print on a terminal or in a box: a control character in a file name
// would otherwise drive the terminal (an escape sequence) or break the line.
#pragma once
#include <string>
#include <string_view>

// The text with every control character spelt out as \xHH (ESC is \x1b,
// a newline \x0a), the C1 controls and bytes that are no UTF-8 too; other
// characters, UTF-8 letters included, as they are.
std::string spelt(std::string_view text);

// A file's name as a message that it could not be opened shows it: spelt,
// and when relative followed by the folder it was looked for in
// ("tomato.png in /home/ann/crops"), since that need not be where the user
// thinks (an editor started from the menu).
std::string name_in_folder(const char* name);
