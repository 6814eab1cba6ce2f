// What may stand in a settings file's place instead of a readable regular
// file: a FIFO, a link to an endless device, a directory, a file the process
// may not read. Each kind makes `path` that thing.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace txtest {

enum class StandIn { Fifo, DevZero, Directory, NoPermission };

struct StandInCase {
    StandIn kind;
    const char* name;
};
inline constexpr StandInCase kStandIns[] = {
    {StandIn::Fifo, "a FIFO"},
    {StandIn::DevZero, "a link to /dev/zero"},
    {StandIn::Directory, "a directory"},
    {StandIn::NoPermission, "a file of mode 000"},
};

inline void MakeStandIn(StandIn kind, const std::filesystem::path& path) {
    std::filesystem::remove_all(path);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    switch (kind) {
        case StandIn::Fifo: mkfifo(path.c_str(), 0644); break;
        case StandIn::DevZero: std::filesystem::create_symlink("/dev/zero", path); break;
        case StandIn::Directory: std::filesystem::create_directory(path); break;
        case StandIn::NoPermission:
            std::ofstream(path) << "name=Kept\n";
            chmod(path.c_str(), 0);
            break;
    }
}

// Mode bits stop a process only when it is not the superuser: as root, the
// body runs with the effective user "nobody" (the current directory, a
// scratch one, is opened up for it), so a mode-000 file really cannot be read.
class AsUnprivileged {
public:
    AsUnprivileged() {
        if (geteuid() != 0) return;
        chmod(std::filesystem::current_path().c_str(), 0755);
        active_ = seteuid(65534) == 0;
    }
    ~AsUnprivileged() {
        if (active_) (void)seteuid(0);
    }
    AsUnprivileged(const AsUnprivileged&) = delete;
    AsUnprivileged& operator=(const AsUnprivileged&) = delete;

private:
    bool active_ = false;
};

}  // namespace txtest
