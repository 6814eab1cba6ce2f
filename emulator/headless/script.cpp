#include "emulator/headless/script.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/main.h"
#include "core/target.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/common/spi_bus.h"
#include "emulator/common/tick_stats.h"
#include "emulator/headless/headless.h"
#include "model/records.h"

namespace {
using Kind = ScriptCommand::Kind;

// After a press is released the firmware runs this long before the next
// command, so that two presses in a row are seen as two; and on until the
// display has been refreshed after the release, so that what the release did
// (a row that opens on release) is on the screen the next command reads.
constexpr uint32_t RELEASE_SETTLE_MS = 20;
constexpr uint8_t REFRESH_BIT = 1u << LOW_PRIORITY;
// Where no 100 ms work runs (USB mode) the wait for it ends after this long.
constexpr uint32_t REFRESH_WAIT_LIMIT_MS = 250;
// A firmware that has not shut down this long after "power off" is stuck.
constexpr uint32_t POWER_OFF_LIMIT_MS = 600000;

std::vector<ScriptCommand> commands;
size_t pc;
uint32_t budget;
int pending_release = -1;
// A release waits for the display: the 100 ms work (which ends with the
// screen refresh) must have run in a pass after the release was made.
bool awaiting_refresh;
bool refresh_due;  // the tick had asked for the 100 ms work when we last advanced
uint32_t refresh_wait;  // ms waited for it so far
bool powering_off;
std::string base;
FILE* out_stream;
FILE* trace_file;
ScreenTextFn screen_text;
ScreenshotFn screenshot;

std::string resolve(const std::string& p) {
    if (p.empty() || p[0] == '/') return p;
    return base + "/" + p;
}

bool parse_int(const std::string& s, long lo, long hi, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long n = strtol(s.c_str(), &end, 10);
    if (*end || n < lo || n > hi) return false;
    v = static_cast<int>(n);
    return true;
}

std::string join(const std::vector<std::string>& w, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; i++) {
        if (i > from) s += ' ';
        s += w[i];
    }
    return s;
}

// Output that cannot be written (a full disk, a closed pipe) is a failure of
// the run, never a silent loss: a message and exit status 2.
[[noreturn]] void output_lost(const char* what) {
    fprintf(stderr, "txemu-headless: cannot write %s: %s\n", what, strerror(errno ? errno : EIO));
    std::_Exit(2);
}

void check_output(FILE* f, const char* what) {
    if (ferror(f)) output_lost(what);
}

void trace_line(const SpiTransaction& t, void*) {
    if (!trace_file) return;
    fprintf(trace_file, "%u %s >", t.time_ms, SPIBUS_ChipName(t.chip));
    for (int i = 0; i < t.len; i++) fprintf(trace_file, " %02X", t.out[i]);
    fprintf(trace_file, " <");
    for (int i = 0; i < t.len; i++) fprintf(trace_file, " %02X", t.in[i]);
    fputc('\n', trace_file);
    check_output(trace_file, "the trace file");
}

void close_trace() {
    if (!trace_file) return;
    FILE* f = trace_file;
    trace_file = nullptr;
    const bool ok = !ferror(f) && fflush(f) == 0;
    if (fclose(f) != 0 || !ok) output_lost("the trace file");
}

// Flushes and closes everything written; a failure ends the run with 2.
void close_outputs() {
    close_trace();
    if (fflush(out_stream) != 0 || ferror(out_stream)) output_lost("the standard output");
    TICKSTATS_ReportIfAsked();
}

[[noreturn]] void fail(int line, const char* what) {
    fprintf(stderr, "txemu-headless: line %d: %s\n", line, what);
    close_outputs();
    std::_Exit(2);
}

void execute(const ScriptCommand& c) {
    switch (c.kind) {
    case Kind::Wait: budget = c.value; break;
    case Kind::Press:
        EMU_SetButton(c.target, true);
        pending_release = c.target;
        budget = c.value;
        break;
    case Kind::Hold: EMU_SetButton(c.target, true); break;
    case Kind::Release:
        EMU_SetButton(c.target, false);
        awaiting_refresh = true;
        break;
    case Kind::Input: EMU_SetAnalog(c.target, c.value); break;
    case Kind::Switch: EMU_SetSwitch(static_cast<EmuSwitch>(c.target), c.value); break;
    case Kind::Channels:
        for (int i = 0; i < NUM_OUT_CHANNELS; i++) fprintf(out_stream, i ? " %d" : "%d", Channels[i]);
        fputc('\n', out_stream);
        check_output(out_stream, "the standard output");
        break;
    case Kind::Screen:
        if (!screen_text) fail(c.line, "screen: this build has no display");
        screen_text(out_stream);
        check_output(out_stream, "the standard output");
        break;
    case Kind::Screenshot:
        if (!screenshot) fail(c.line, "screenshot: this build has no display");
        if (!screenshot(resolve(c.path).c_str())) fail(c.line, "screenshot: cannot write the file");
        break;
    case Kind::Trace:
        close_trace();
        trace_file = fopen(resolve(c.path).c_str(), "a");
        if (!trace_file) fail(c.line, "trace: cannot open the file");
        SPIBUS_SetHook(trace_line, nullptr);
        break;
    case Kind::PowerOff:
        EMU_SetPowerDown();
        powering_off = true;
        budget = POWER_OFF_LIMIT_MS;
        break;
    }
}

void script_idle() {
    // The firmware has just run a pass (or none): a 100 ms request that was
    // pending when time last moved and is now cleared has been served.
    if (awaiting_refresh && ((refresh_due && !(priority_ready.load() & REFRESH_BIT)) ||
                             ++refresh_wait > REFRESH_WAIT_LIMIT_MS))
        awaiting_refresh = false;
    if (!awaiting_refresh) refresh_wait = 0;
    while (budget == 0 && !awaiting_refresh) {
        if (pending_release >= 0) {
            EMU_SetButton(pending_release, false);
            pending_release = -1;
            awaiting_refresh = true;
            budget = RELEASE_SETTLE_MS;
            break;
        }
        if (powering_off) {
            fprintf(stderr, "txemu-headless: the firmware did not shut down after power off\n");
            close_outputs();
            std::_Exit(3);
        }
        if (pc >= commands.size()) {
            // The end of the script: stop without saving anything.
            close_outputs();
            std::_Exit(0);
        }
        execute(commands[pc++]);
    }
    if (budget) budget--;
    HEADLESS_Advance(1);
    refresh_due = (priority_ready.load() & REFRESH_BIT) != 0;
}

void on_exit(int) { close_outputs(); }
}  // namespace

bool SCRIPT_Parse(FILE* in, std::vector<ScriptCommand>& out, std::string& error) {
    int line = 0;
    std::string text;
    for (;;) {
        // By character, so a NUL byte is seen as what it is.
        text.clear();
        int ch;
        while ((ch = getc(in)) != EOF && ch != '\n')
            if (text.size() <= SCRIPT_MAX_LINE) text += static_cast<char>(ch);
        if (ch == EOF && ferror(in)) {
            error = "cannot read the script: " + std::string(strerror(errno ? errno : EIO));
            return false;
        }
        if (ch == EOF && text.empty()) break;
        line++;
        if (line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a byte-order mark
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.size() > SCRIPT_MAX_LINE) {
            error = "line " + std::to_string(line) + ": line too long (at most " +
                    std::to_string(SCRIPT_MAX_LINE) + " characters)";
            return false;
        }
        if (text.find('\0') != std::string::npos) {
            error = "line " + std::to_string(line) + ": a NUL byte in the line";
            return false;
        }
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        std::istringstream ss(text);
        std::vector<std::string> w;
        for (std::string s; ss >> s;) w.push_back(s);
        if (w.empty()) continue;
        ScriptCommand c{Kind::Wait, line, 0, 0, {}};
        auto bad = [&](const char* what) {
            error = "line " + std::to_string(line) + ": " + what + ": " + join(w, 0, w.size());
            return false;
        };
        const std::string& cmd = w[0];
        if (cmd == "wait") {
            c.kind = Kind::Wait;
            if (w.size() != 2 || !parse_int(w[1], 0, 100000000, c.value)) return bad("wait needs MS");
        } else if (cmd == "press" || cmd == "hold" || cmd == "release") {
            c.kind = cmd == "press" ? Kind::Press : cmd == "hold" ? Kind::Hold : Kind::Release;
            const size_t max_words = cmd == "press" ? 3 : 2;
            if (w.size() < 2 || w.size() > max_words) return bad("bad arguments");
            c.target = EMU_ButtonByName(w[1].c_str());
            if (c.target < 0) return bad("unknown button");
            c.value = 100;
            if (w.size() == 3 && !parse_int(w[2], 1, 100000000, c.value)) return bad("bad duration");
        } else if (cmd == "input") {
            c.kind = Kind::Input;
            if (w.size() < 3) return bad("input needs NAME VALUE");
            c.target = EMU_AnalogByName(join(w, 1, w.size() - 1).c_str());
            if (c.target < 0) return bad("unknown input");
            if (!parse_int(w.back(), CHAN_MIN_VALUE, CHAN_MAX_VALUE, c.value)) return bad("bad value");
        } else if (cmd == "switch") {
            c.kind = Kind::Switch;
            if (w.size() < 3) return bad("switch needs NAME POS");
            c.target = EMU_SwitchByName(join(w, 1, w.size() - 1).c_str());
            if (c.target < 0) return bad("unknown switch");
            const int positions = EMU_SwitchPositions(static_cast<EmuSwitch>(c.target));
            if (!parse_int(w.back(), 0, positions - 1, c.value)) return bad("bad position");
        } else if (cmd == "screen" || cmd == "channels") {
            c.kind = cmd == "screen" ? Kind::Screen : Kind::Channels;
            if (w.size() != 1) return bad("takes no arguments");
        } else if (cmd == "screenshot" || cmd == "trace") {
            c.kind = cmd == "trace" ? Kind::Trace : Kind::Screenshot;
            if (w.size() != 2) return bad("needs FILE");
            c.path = w[1];
        } else if (cmd == "power") {
            c.kind = Kind::PowerOff;
            if (w.size() != 2 || w[1] != "off") return bad("did you mean power off");
        } else {
            return bad("unknown command");
        }
        out.push_back(std::move(c));
    }
    return true;
}

void SCRIPT_Install(std::vector<ScriptCommand> cmds, const std::string& base_dir, FILE* out) {
    commands = std::move(cmds);
    pc = 0;
    budget = 0;
    pending_release = -1;
    awaiting_refresh = false;
    refresh_due = false;
    refresh_wait = 0;
    powering_off = false;
    base = base_dir;
    out_stream = out;
    HEADLESS_SetIdle(script_idle);
    HEADLESS_SetExit(on_exit);
}

void SCRIPT_SetDisplayHooks(ScreenTextFn text, ScreenshotFn shot) {
    screen_text = text;
    screenshot = shot;
}
