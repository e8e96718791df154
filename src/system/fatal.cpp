#include "system/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// changed[unemulated-stops]: never draw wrongly in silence
void machine_fatal(const char* fmt, ...) {
    std::fputs("vornel: ", stderr);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::exit(70);  // EX_SOFTWARE: the program asked for what the machine lacks
}
