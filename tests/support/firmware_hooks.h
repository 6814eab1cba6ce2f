// Included by one file of a test folder whose tests run the lower floors
// against the firmware's own wiring (the protocol manager's dialogs, the
// model's protocol queries, the layout's page names): binds the hook tables
// once, before the first test.
#pragma once

#include <gtest/gtest.h>

#include "app/hooks.h"

namespace txtest {
class FirmwareHooks : public ::testing::Environment {
public:
    void SetUp() override { APP_BindHooks(); }
};
inline ::testing::Environment* const firmware_hooks = ::testing::AddGlobalTestEnvironment(new FirmwareHooks);
}  // namespace txtest
