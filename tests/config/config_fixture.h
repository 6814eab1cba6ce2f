// A scratch file-system root for the settings-file tests: each test runs in a
// fresh temporary directory (optionally a copy of the shipped one) and the
// working directory is restored afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

inline std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline fs::path shipped_root() { return fs::path(TX_SOURCE_DIR) / "filesystem/vevid12a-DOR"; }

class ScratchRoot : public ::testing::Test {
protected:
    fs::path root;
    fs::path saved_cwd;

    // Enters an empty scratch root; with `copy_shipped`, a copy of the shipped one.
    void enter(bool copy_shipped) {
        saved_cwd = fs::current_path();
        char tmpl[] = "/tmp/txconfig-XXXXXX";
        root = mkdtemp(tmpl);
        if (copy_shipped) fs::copy(shipped_root(), root, fs::copy_options::recursive);
        fs::current_path(root);
    }
    void SetUp() override { enter(false); }
    void TearDown() override {
        fs::current_path(saved_cwd);
        fs::remove_all(root);
    }

    static void write_file(const std::string& path, const std::string& text) {
        const fs::path p(path);
        if (p.has_parent_path()) fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read_file(const std::string& path) { return read_whole_file(path); }
};

// The same, starting from a copy of the shipped directory.
class ShippedRoot : public ScratchRoot {
protected:
    void SetUp() override { enter(true); }
};

// Lets writes of this process fail beyond `bytes` while it lives, as on a full
// flash (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int);
};
