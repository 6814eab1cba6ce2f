// What the tests of the mixer and standard-mode screens share: scripts for
// txemu-headless, reading back what they produced, and the objects on screen.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "config/model_config.h"
#include "core/records.h"
#include "gui/gui_internal.h"
#include "tests/pages/shipped_copy.h"

namespace pagetest {

// A txemu-headless script built line by line.
struct Script {
    std::string text;
    Script& operator()(const std::string& line, int times = 1) {
        for (int i = 0; i < times; i++) text += line + "\n";
        return *this;
    }
};

// Stick mode 1 (every stick input is the function of the same name) and
// model 1 = `model`.
inline void UseModelAndMode1(const FileSystemCopy& files, const std::string& model) {
    files.Write("models/model1.ini", model);
    files.Write("tx.ini", "current_model=1\nmode=1\n");
}

// The lines printed by "channels", after the screens.
inline std::vector<std::vector<int>> ChannelLines(const RunResult& r) {
    std::istringstream in(r.out);
    std::string line;
    std::vector<std::vector<int>> out;
    for (size_t n = 0; std::getline(in, line); n++) {
        if (n < r.screens.size() * 26) continue;
        std::istringstream values(line);
        std::vector<int> v;
        for (int x; values >> x;) v.push_back(x);
        if (v.size() == 16) out.push_back(v);
    }
    return out;
}

// Model 1 as the firmware reads it back from the copy.
inline const ModelConfig& ReadBackModel(const FileSystemCopy& files) {
    const fs::path old = fs::current_path();
    fs::current_path(files.dir());
    CONFIG_ReadModel(1);
    fs::current_path(old);
    return Model;
}

inline std::vector<Mixer> LinesOf(const ModelConfig& m, unsigned slot) {
    std::vector<Mixer> out;
    for (const Mixer& l : m.mixers) {
        if (l.src == 0) break;
        if (l.dest == slot) out.push_back(l);
    }
    return out;
}

// The first object of `type` on screen.
template <class T>
T* FindObject(GuiType type) {
    for (GuiObject* o = objHEAD; o; o = o->next)
        if (o->type == type) return static_cast<T*>(o);
    return nullptr;
}

}  // namespace pagetest
