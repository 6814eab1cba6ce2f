// What the pages say about telemetry when the protocol has none, and that
// the text stays within the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "core/records.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "tests/support/clean_firmware.h"

namespace pagetest {
namespace {

class TelemetryState : public txtest::CleanFirmware {};

TEST_F(TelemetryState, NotSupportedIsTheProtocolsMinusOneAndTheTextIsBounded) {
    PROTOCOL_Reset();
    memset(&Model, 0, sizeof(Model));
    PROTOCOL_Load(0);  // no protocol: telemetry not supported (-1)
    char text[64];
    EXPECT_FALSE(PAGE_TelemStateCheck(text, sizeof(text)));
    EXPECT_STREQ(text, "Telemetry\nis not supported");
    char small[8];
    memset(small, 'x', sizeof(small));
    EXPECT_FALSE(PAGE_TelemStateCheck(small, sizeof(small)));
    EXPECT_STREQ(small, "Telemet");
}

}  // namespace
}  // namespace pagetest
