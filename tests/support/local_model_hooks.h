// The model floor's upward calls answered by the test itself, so a model test
// runs without the protocol manager or the pages: set the answers, read back
// what the model asked. Bound while the object lives; one at a time.
#pragma once

#include <cstdint>

#include "model/model_hooks.h"

namespace txtest {

class LocalModelHooks {
public:
    int waiting_for_safe = 0;
    int telemetry_state = -1;
    const uint8_t* (*channel_map)(int protocol) = [](int) -> const uint8_t* { return nullptr; };
    int telemetry_resets = 0;  // calls of reset_telemetry
    int alarm_dialogs = 0;     // calls of show_telemetry_alarm

    LocalModelHooks() {
        bound() = this;
        MODEL_SetHooks(&table);
    }
    ~LocalModelHooks() {
        MODEL_SetHooks(nullptr);
        bound() = nullptr;
    }
    LocalModelHooks(const LocalModelHooks&) = delete;
    LocalModelHooks& operator=(const LocalModelHooks&) = delete;

private:
    static LocalModelHooks*& bound() {
        static LocalModelHooks* hooks = nullptr;
        return hooks;
    }
    static constexpr ModelHooks table = {
        [] { return bound()->waiting_for_safe; }, [] { return bound()->telemetry_state; },
        [] { bound()->telemetry_resets++; },      [](int protocol) { return bound()->channel_map(protocol); },
        [] { bound()->alarm_dialogs++; },
    };
};

}  // namespace txtest
