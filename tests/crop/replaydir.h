// A scratch folder for a test that runs the editor end to end, open to every
// user (some runs are made as an ordinary user), removed afterwards.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/replay.h"

class ReplayDir : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = make_temp_dir("cropreplay");
        chmod(dir.c_str(), 0777);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    IndexedImage snap(const std::string& name) const { return read_snapshot(path(name)); }
};
