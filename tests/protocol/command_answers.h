// The answers of a protocol handler to the commands that only report, and
// its stop: written once for the protocol tests that check them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "protocol/interface.h"
#include "tests/protocol/harness.h"

struct CommandAnswer {
    ProtoCommand cmd;
    intptr_t answer;
};

// Each command answered as listed, asked in the order listed.
inline void ExpectAnswers(ProtoHandler cmds, std::initializer_list<CommandAnswer> answers) {
    for (const auto& a : answers) EXPECT_EQ(cmds(a.cmd), a.answer) << "command " << static_cast<int>(a.cmd);
}

// The option table entry by entry: each option's name and values, a null
// after each option and a second one at the end of the table.
inline void ExpectOptionStrings(ProtoHandler cmds, std::initializer_list<const char*> entries) {
    const ProtoOptionTable o = PROTO_OptionsFrom(cmds(CMD_GET_OPTIONS));
    ASSERT_NE(o, nullptr);
    int i = 0;
    for (const char* e : entries) {
        if (e)
            EXPECT_STREQ(o[i], e) << "entry " << i;
        else
            EXPECT_EQ(o[i], nullptr) << "entry " << i;
        i++;
    }
}

// DEINIT answers 1 and stops the timer; CHECK_MODULE then answers 1.
inline void ExpectStopsAndChecksTheModule(ProtocolHarness& h, ProtoHandler cmds) {
    EXPECT_EQ(cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(cmds(CMD_CHECK_MODULE), 1);
}
