/*
 * Carries out parsed script commands by passing each to the module that owns it: the emulated
 * inputs, the SPI bus, the telemetry feed or a display hook. SCRIPTRUN_Init sets the program name,
 * base directory and output stream that later calls share. SCRIPTRUN_PowerOnCommands runs the
 * leading power-on commands through SCRIPTRUN_Common, which takes one command per call. A command
 * that fails goes to SCRIPTRUN_Fail, which closes the outputs and exits with status 2.
 */
#include "emulator/common/script_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/records.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/common/spi_bus.h"
#include "emulator/common/telemetry_feed.h"
#include "emulator/common/tick_stats.h"

namespace {
using Kind = ScriptCommand::Kind;

// Holds the caller's pointer, not a copy, so the string given to SCRIPTRUN_Init must stay valid
// for the whole run.
const char* program_name = "txemu";
std::string base;
FILE* out_stream = stdout;
FILE* trace_file;
ScreenTextFn screen_text;
ScreenshotFn screenshot;

// With base "/tmp/run", "a.png" becomes "/tmp/run/a.png"; an absolute or empty path comes back
// unchanged.
std::string resolve(const std::string& p) {
    if (p.empty() || p[0] == '/') return p;
    return base + "/" + p;
}

// Output that cannot be written (a full disk, a closed pipe) is a failure of
// the run, never a silent loss: a message and exit status 2.
[[noreturn]] void output_lost(const char* what) {
    // A stream's error flag can be set while errno is 0, so EIO stands in to keep the message
    // meaningful.
    fprintf(stderr, "%s: cannot write %s: %s\n", program_name, what, strerror(errno ? errno : EIO));
    std::_Exit(2);
}

void check_output(FILE* f, const char* what) {
    if (ferror(f)) output_lost(what);
}

void trace_line(const SpiTransaction& t, void*) {
    // The hook stays installed after close_trace, so a transaction that finishes with no trace
    // open is ignored here.
    if (!trace_file) return;
    // Bytes 82 80 echoed by a CYRF6936 at 15 ms give "15 CYRF6936 > 82 80 < 82 80".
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
    // The error state is read before fclose, after which the stream may no longer be used. The
    // fclose below runs whatever the result.
    const bool ok = !ferror(f) && fflush(f) == 0;
    if (fclose(f) != 0 || !ok) output_lost("the trace file");
}
}  // namespace

void SCRIPTRUN_Init(const char* program, const std::string& base_dir, FILE* out) {
    program_name = program;
    base = base_dir;
    out_stream = out;
}

void SCRIPTRUN_CloseOutputs() {
    close_trace();
    if (fflush(out_stream) != 0 || ferror(out_stream)) output_lost("the standard output");
    TICKSTATS_ReportIfAsked();
}

void SCRIPTRUN_Fail(int line, const std::string& what) {
    fprintf(stderr, "%s: line %d: %s\n", program_name, line, what.c_str());
    // std::_Exit does not flush stdio buffers, so the outputs are closed before it. The message
    // goes out first because closing can itself end the run.
    SCRIPTRUN_CloseOutputs();
    std::_Exit(2);
}

bool SCRIPTRUN_Common(const ScriptCommand& c) {
    switch (c.kind) {
        case Kind::Input: EMU_SetAnalog(c.target, c.value); break;
        case Kind::Switch: EMU_SetSwitch(static_cast<EmuSwitch>(c.target), c.value); break;
        case Kind::Channels:
            for (int i = 0; i < NUM_OUT_CHANNELS; i++) fprintf(out_stream, i ? " %d" : "%d", Channels[i]);
            fputc('\n', out_stream);
            check_output(out_stream, "the standard output");
            break;
        case Kind::Screen:
            if (!screen_text) SCRIPTRUN_Fail(c.line, "screen: this build has no display");
            screen_text(out_stream);
            check_output(out_stream, "the standard output");
            break;
        case Kind::Screenshot:
            if (!screenshot) SCRIPTRUN_Fail(c.line, "screenshot: this build has no display");
            if (!screenshot(resolve(c.path).c_str()))
                SCRIPTRUN_Fail(c.line, "screenshot: cannot write the file");
            break;
        case Kind::Trace:
            // One trace is open at a time. Append mode lets a script return to an earlier trace
            // file without erasing it.
            close_trace();
            trace_file = fopen(resolve(c.path).c_str(), "a");
            if (!trace_file) SCRIPTRUN_Fail(c.line, "trace: cannot open the file");
            SPIBUS_SetHook(trace_line, nullptr);
            break;
        case Kind::Telemetry: {
            std::string error;
            // For this command c.path carries the name of the value and c.text its number.
            if (!TELEMFEED_ReceiveText(c.path.c_str(), c.text.c_str(), error))
                SCRIPTRUN_Fail(c.line, "telemetry: " + error);
            break;
        }
        case Kind::Answer:
            // All or nothing: a packet is never fed in part.
            if (!SPIBUS_QueueRead(c.target, static_cast<uint8_t>(c.value), c.bytes.data(), c.bytes.size()))
                SCRIPTRUN_Fail(c.line, std::string("answer: the answer queue of ") +
                                           SPIBUS_ChipName(c.target) + " holds " +
                                           std::to_string(SPIBUS_QUEUE_LEN) + " bytes, " +
                                           std::to_string(SPIBUS_Queued(c.target)) + " are waiting; " +
                                           std::to_string(c.bytes.size()) + " more do not fit");
            break;
        case Kind::AnswerClear: SPIBUS_ClearQueue(c.target); break;
        case Kind::Register:
            // No bytes means the register loses its fixed value; otherwise the first byte becomes
            // that value.
            if (c.bytes.empty())
                SPIBUS_ClearRegister(c.target, static_cast<uint8_t>(c.value));
            else
                SPIBUS_SetRegister(c.target, static_cast<uint8_t>(c.value), c.bytes[0]);
            break;
        default: return false;
    }
    return true;
}

void SCRIPTRUN_PowerOnCommands(std::vector<ScriptCommand>& commands) {
    size_t keep = 0;
    bool leading = true;
    for (size_t i = 0; i < commands.size(); i++) {
        const Kind k = commands[i].kind;
        if (k == Kind::Wait || k == Kind::Press || k == Kind::Hold) leading = false;
        // A command that is kept does not end the leading part, so a trace after a leading
        // "channels" still runs now, ahead of it. Kept commands slide down in order: if entries 0
        // and 2 of five are run, entries 1, 3 and 4 move to 0, 1 and 2, and keep ends at 3. The
        // test against i avoids moving an element onto itself.
        if (leading && SCRIPT_IsPowerOnCommand(commands[i]))
            SCRIPTRUN_Common(commands[i]);
        else if (keep++ != i)
            commands[keep - 1] = std::move(commands[i]);
    }
    commands.resize(keep);
}

// A null hook makes the matching screen command end the run with a message.
void SCRIPT_SetDisplayHooks(ScreenTextFn text, ScreenshotFn shot) {
    screen_text = text;
    screenshot = shot;
}
