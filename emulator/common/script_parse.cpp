/*
 * Parses a script into a list of commands, one for each line that still has words once its comment
 * is cut off. Names of buttons, inputs, switches and chips become numbers during parsing, so an
 * unknown name is reported with its line instead of when the command would run. The first error
 * ends the parse, but commands appended before it stay in `out`, so a caller must look at the
 * result before using the list.
 */
#include "emulator/common/script_parse.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/records.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/common/spi_bus.h"
#include "hal/clock.h"

namespace {
using Kind = ScriptCommand::Kind;

// The whole word must be a number, so "12ms" fails. An overflowing number comes back from strtol
// as the largest or smallest long, which the callers' limits then refuse. `v` is written only on
// success.
bool parse_int(const std::string& s, long lo, long hi, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long n = strtol(s.c_str(), &end, 10);
    if (*end || n < lo || n > hi) return false;
    v = static_cast<int>(n);
    return true;
}

// An optional sign and decimal digits (the range is checked when it runs:
// it depends on the protocol's telemetry).
bool whole_number(const std::string& s) {
    // Skips the sign, so that a sign alone counts as no digits and the limit of 12 applies to
    // digits only.
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i == s.size() || s.size() - i > 12) return false;
    for (; i < s.size(); i++)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// One or two hex digits, with or without 0x.
bool parse_hex(const std::string& s, uint8_t& v) {
    // Needs more than two characters to take 0x as a prefix; a bare "0x" then fails on its 'x'.
    // "0x1F" gives 1 * 16 + 15 = 31.
    size_t i = (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) ? 2 : 0;
    if (s.size() - i < 1 || s.size() - i > 2) return false;
    unsigned n = 0;
    for (; i < s.size(); i++) {
        const char ch = s[i];
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return false;
        n = n * 16 + static_cast<unsigned>(d);
    }
    v = static_cast<uint8_t>(n);
    return true;
}

// Joins words `from` up to but not including `to` with single spaces, so the spacing used in the
// script does not matter for names.
std::string join(const std::vector<std::string>& w, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; i++) {
        if (i > from) s += ' ';
        s += w[i];
    }
    return s;
}
}  // namespace

bool SCRIPT_ReadFile(const char* path, std::vector<ScriptCommand>& out, std::string& error) {
    FILE* in = fopen(path, "r");
    if (!in) {
        error = std::string("cannot open ") + path + ": " + strerror(errno);
        return false;
    }
    // A directory opens, and then reads as an empty script.
    struct stat st;
    bool ok = false;
    if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode))
        error = std::string(path) + " is a directory, not a script";
    else
        ok = SCRIPT_Parse(in, out, error);
    fclose(in);
    return ok;
}

bool SCRIPT_IsPowerOnCommand(const ScriptCommand& c) {
    switch (c.kind) {
        case Kind::Trace:
        case Kind::Answer:
        case Kind::AnswerClear:
        case Kind::Register: return true;
        default: return false;
    }
}

bool SCRIPT_Parse(FILE* in, std::vector<ScriptCommand>& out, std::string& error) {
    int line = 0;
    std::string text;
    for (;;) {
        // By character, so a NUL byte is seen as what it is.
        text.clear();
        // An int, because EOF must stay distinct from every byte value.
        int ch;
        // Keeps one character more than the limit, enough to show a line is too long and to hold
        // the carriage return of a full-length one. The rest is read and dropped, so memory stays
        // bounded.
        while ((ch = getc(in)) != EOF && ch != '\n')
            if (text.size() <= SCRIPT_MAX_LINE) text += static_cast<char>(ch);
        // getc returns EOF for a read error too. Testing this first keeps a half-read line from
        // being parsed as a command.
        if (ch == EOF && ferror(in)) {
            error = "cannot read the script: " + std::string(strerror(errno ? errno : EIO));
            return false;
        }
        // A last line without a line end still has text and is parsed; the next round then stops
        // here. An empty line in the middle ends in '\n', not EOF, and goes on.
        if (ch == EOF && text.empty()) break;
        line++;
        if (line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a byte-order mark
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.size() > SCRIPT_MAX_LINE) {
            error = "line " + std::to_string(line) + ": line too long (at most " +
                    std::to_string(SCRIPT_MAX_LINE) + " characters)";
            return false;
        }
        // Comes before the comment is cut off, so a NUL inside a comment is refused as well.
        if (text.find('\0') != std::string::npos) {
            error = "line " + std::to_string(line) + ": a NUL byte in the line";
            return false;
        }
        // A '#' starts a comment even within a word: "trace a#b" is read as "trace a".
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        std::istringstream ss(text);
        std::vector<std::string> w;
        for (std::string s; ss >> s;) w.push_back(s);
        if (w.empty()) continue;
        ScriptCommand c{Kind::Wait, line, 0, 0, {}, {}, {}};
        // Always returns false, so a branch can set the message and leave in one statement.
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
            // The milliseconds a press lasts when none are given. Only press may have a third
            // word, so hold and release carry this value unchanged.
            c.value = 100;
            if (w.size() == 3 && !parse_int(w[2], 1, 100000000, c.value)) return bad("bad duration");
        } else if (cmd == "input") {
            c.kind = Kind::Input;
            if (w.size() < 3) return bad("input needs NAME VALUE");
            // Everything between the command and the last word is the name, so names may contain
            // spaces: of four words, the second and third form the name and the fourth is the
            // value.
            c.target = EMU_AnalogByName(join(w, 1, w.size() - 1).c_str());
            if (c.target < 0) return bad("unknown input");
            if (!parse_int(w.back(), CHAN_MIN_VALUE, CHAN_MAX_VALUE, c.value)) return bad("bad value");
        } else if (cmd == "switch") {
            c.kind = Kind::Switch;
            if (w.size() < 3) return bad("switch needs NAME POS");
            c.target = EMU_SwitchByName(join(w, 1, w.size() - 1).c_str());
            if (c.target < 0) return bad("unknown switch");
            // The range depends on the switch, so the name has to be resolved first; three
            // positions allow 0 to 2.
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
        } else if (cmd == "telemetry") {
            c.kind = Kind::Telemetry;
            if (w.size() < 3) return bad("telemetry needs NAME VALUE");
            c.path = join(w, 1, w.size() - 1);
            // Kept as text, since only its form is checked here and not its range.
            c.text = w.back();
            if (!whole_number(c.text)) return bad("bad value");
        } else if (cmd == "answer" || cmd == "register") {
            if (w.size() < 3)
                return bad(cmd == "answer" ? "answer needs CHIP REG BYTE... or CHIP clear"
                                           : "register needs CHIP REG BYTE");
            c.target = SPIBUS_ChipByName(w[1].c_str());
            if (c.target < 0) return bad("unknown chip (CYRF6936, A7105, CC2500, NRF24L01)");
            // Has to be tested before the register is parsed, because "clear" is not a hex byte.
            if (cmd == "answer" && w.size() == 3 && w[2] == "clear") {
                c.kind = Kind::AnswerClear;
            } else {
                c.kind = cmd == "answer" ? Kind::Answer : Kind::Register;
                uint8_t reg;
                if (!parse_hex(w[2], reg)) return bad("the register is not a hex byte");
                if (!SPIBUS_ValidRegister(c.target, reg)) return bad("no such register on this chip");
                c.value = reg;
                if (cmd == "register") {
                    if (w.size() != 4) return bad("register needs CHIP REG BYTE (or CHIP REG clear)");
                    // For clear, `bytes` stays empty, which is how the command is told from one
                    // that sets a value.
                    if (w[3] != "clear") {
                        uint8_t b;
                        if (!parse_hex(w[3], b)) return bad("not a hex byte");
                        c.bytes.push_back(b);
                    }
                } else {
                    // The command, chip and register take three words, and the rest are answer
                    // bytes; at least three words are certain here, so the subtraction cannot
                    // wrap.
                    if (w.size() - 3 > SPIBUS_QUEUE_LEN) return bad("more bytes than the answer queue holds");
                    for (size_t i = 3; i < w.size(); i++) {
                        uint8_t b;
                        if (!parse_hex(w[i], b)) return bad("not a hex byte");
                        c.bytes.push_back(b);
                    }
                }
            }
        } else {
            return bad("unknown command");
        }
        // Reached only by a line that passed every check of its branch, so no half-filled command
        // enters the list.
        out.push_back(std::move(c));
    }
    return true;
}
