// Opening a file the user named, for reading, only when it is a regular file:
// a FIFO without a writer, a device or a socket would block or misbehave.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "system/reason.h"

// Why an open failed: an errno value, or NOT_REGULAR for a special file.
constexpr int NOT_REGULAR = -1;

// Opens name for reading in binary mode. Never blocks in open(): a FIFO,
// device or socket is refused before it is opened (and again after, should
// it have been swapped in between). Returns null with *fault set.
std::FILE* fopen_regular(const char* name, int* fault);

// Reads up to cap bytes of name into buf (*got of them), refusing what is
// not a regular file as fopen_regular does, with one open, one look at what
// it opened, the reads a file of its size needs (one, unless a signal cuts
// one short) and one close: for programs reading many files. False with
// *fault set when it cannot. *size, when given, is the file's size.
bool read_regular(const char* name, void* buf, size_t cap, size_t* got, int* fault, long long* size = nullptr);

// The fault in words: "not a regular file", or the system's text.
const char* open_fault_text(int fault);

// The whole of a regular file, when it has at most max_size bytes: one read
// of the size it has, more only should it grow meanwhile, as far as its end
// or a byte past max_size. Empty on success, else why not, in a few words (a
// file too large is refused before it is read, naming its size and the
// bound).
reason read_regular_file(const char* name, size_t max_size, std::vector<uint8_t>& bytes);
