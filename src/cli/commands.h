// The subcommands of vornel-crp; each returns the exit status.
#pragma once
#include <string>
#include <vector>

enum class show_format { text, json, csv };
// force: a file that is not a whole crop file is shown as read, not refused.
int show_command(const std::vector<std::string>& files, show_format format, bool force);
int export_command(const std::string& file, const std::string& dir, int scale);
int import_command(const std::string& dir, const std::string& file, bool force, bool by_index);
int template_command(const std::string& file, const std::string& out);
// How an indexed picture's pixels become the game's colours.
enum class picture_reading { usual, by_index, by_colour };
int put_command(const std::string& file, const std::string& image, bool force, picture_reading reading);
// args: the files, then the KEY=VALUE assignments.
// quiet: without a line for each field a bar of two fields changed.
int set_command(const std::vector<std::string>& args, bool force, bool quiet);
// The keys set takes, each with its range and its screen label, for --help.
std::string set_keys_help();
// raw: the fields, names and text cells byte for byte, not as show words them.
int diff_command(const std::string& a, const std::string& b, bool raw);
int new_command(const std::string& file, bool force);
// Crop files and folders of them on one sheet; SHEET_ROWS_FAILED when the
// sheet was written but some rows say why their crop could not be read.
constexpr int SHEET_ROWS_FAILED = 3;
int sheet_command(const std::vector<std::string>& inputs, const std::string& out, int scale, bool by_file);
// The growth phases 0-7 of a crop as an animated PNG.
int animate_command(const std::string& file, const std::string& out, int scale, int delay_ms);
