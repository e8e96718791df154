// vornel-crp's help, in plain words.
#pragma once
#include <string>

// The help of one subcommand, or with an empty or unknown name the
// program's: the subcommands and how to call them.
std::string help_text(const std::string& sub);
