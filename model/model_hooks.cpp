/*
 * Holds the hook table in force, which starts out as do-nothing functions so that callers need no
 * null test.
 */
#include "model/model_hooks.h"

namespace {
int no_wait() { return 0; }
int no_telemetry() { return -1; }
void nothing() {}
const uint8_t* no_map(int) { return nullptr; }

constexpr ModelHooks unbound = {no_wait, no_telemetry, nothing, no_map, nothing};
const ModelHooks* hooks = &unbound;
}  // namespace

// Only the pointer is kept, so the table must outlive its use.
void MODEL_SetHooks(const ModelHooks* h) { hooks = h ? h : &unbound; }
const ModelHooks& MODEL_Hooks() { return *hooks; }
