// The protocol manager's dialogs answered by the test itself, so a protocol
// test runs without the pages: records what the manager raised and keeps
// one dialog open until it closes it or the user dismisses it. Bound while
// the object lives; one at a time.
#pragma once

#include "protocol/protocol.h"

namespace txtest {

class LocalProtocolDialogs {
public:
    int open = 0;
    int safety_shown = 0;
    int binding_shown = 0;
    int modules_shown = 0;

    LocalProtocolDialogs() {
        bound() = this;
        PROTOCOL_SetDialogs(&table);
    }
    ~LocalProtocolDialogs() {
        PROTOCOL_SetDialogs(nullptr);
        bound() = nullptr;
    }
    LocalProtocolDialogs(const LocalProtocolDialogs&) = delete;
    LocalProtocolDialogs& operator=(const LocalProtocolDialogs&) = delete;

    void Dismiss() { open = 0; }  // the user closed the dialog

private:
    static LocalProtocolDialogs*& bound() {
        static LocalProtocolDialogs* dialogs = nullptr;
        return dialogs;
    }
    static constexpr ProtocolDialogs table = {
        [] { return bound()->open; },
        [] { bound()->open = 1, bound()->safety_shown++; },
        [](int) { bound()->open = 1, bound()->binding_shown++; },
        [] { bound()->open = 0; },
        [](const char* const*) { bound()->open = 1, bound()->modules_shown++; },
    };
};

}  // namespace txtest
