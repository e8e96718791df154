// The subcommands of vornel-crp; each returns the exit status.
#pragma once
#include <string>
#include <vector>

enum class show_format { text, json, csv };
int show_command(const std::vector<std::string>& files, show_format format);
int export_command(const std::string& file, const std::string& dir, int scale);
int import_command(const std::string& dir, const std::string& file, bool force, bool by_index);
int template_command(const std::string& file, const std::string& out);
int put_command(const std::string& file, const std::string& image, bool force, bool by_index);
struct cropdoc;
// The pictures read_import_image took, written into FILE with the rest of d.
void put_read_image(const std::string& file, const cropdoc& d);
// put --watch: each time IMAGE is written anew and has settled, put again;
// until a signal ends it (128 + the signal: 130 for Ctrl+C).
int put_watch_command(const std::string& file, const std::string& image, bool force, bool by_index);
// args: the files, then the KEY=VALUE assignments.
int set_command(const std::vector<std::string>& args, bool force);
int diff_command(const std::string& a, const std::string& b);
int new_command(const std::string& file, bool force);
// Crop files and folders of them on one sheet; SHEET_ROWS_FAILED when the
// sheet was written but some rows say why their crop could not be read.
constexpr int SHEET_ROWS_FAILED = 3;
int sheet_command(const std::vector<std::string>& inputs, const std::string& out, int scale, bool by_file);
// The growth phases 0-7 of a crop as an animated PNG.
int animate_command(const std::string& file, const std::string& out, int scale, int delay_ms);
