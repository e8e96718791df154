// The stand-in refuses what it does not emulate: rather than draw wrongly,
// it names what was asked and stops the program.
#pragma once

[[noreturn]] void machine_fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
