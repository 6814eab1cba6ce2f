// What the settings-file readers ask of the floors above them, answered here
// for every test of this folder: the page names of the quick pages from the
// test's own table, the channel order maps from the protocol table.
#include <gtest/gtest.h>

#include <memory>

#include "protocol/interface.h"
#include "tests/support/local_layout_pages.h"
#include "tests/support/local_model_hooks.h"

namespace {

class LocalHooks : public ::testing::Environment {
public:
    void SetUp() override {
        LAYOUT_SetPages(&txtest::kLocalLayoutPages);
        model_ = std::make_unique<txtest::LocalModelHooks>();
        model_->channel_map = PROTOCOL_ChannelMap;
    }
    void TearDown() override {
        model_.reset();
        LAYOUT_SetPages(nullptr);
    }

private:
    std::unique_ptr<txtest::LocalModelHooks> model_;
};
::testing::Environment* const local_hooks = ::testing::AddGlobalTestEnvironment(new LocalHooks);

}  // namespace
