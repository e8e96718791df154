// The subcommands of vornel-crp; each returns the exit status.
#pragma once
#include <string>
#include <vector>

enum class show_format { text, json, csv };
int show_command(const std::vector<std::string>& files, show_format format);
int export_command(const std::string& file, const std::string& dir, int scale);
int import_command(const std::string& dir, const std::string& file);
int template_command(const std::string& file, const std::string& out);
int put_command(const std::string& file, const std::string& image);
// args: the files, then the KEY=VALUE assignments.
int set_command(const std::vector<std::string>& args);
int diff_command(const std::string& a, const std::string& b);
int new_command(const std::string& file, bool force);
