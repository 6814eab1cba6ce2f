#include "emulator/common/tone.h"

#include <cmath>
#include <numbers>

namespace {
// The generator whose `next` is running on this thread: a tone change from
// inside `next` applies at once, any other is staged for the next start.
// Initial-exec: reading it from a signal handler (the tick) must not allocate.
[[gnu::tls_model("initial-exec")]] thread_local const ToneGenerator* calling_next;

uint32_t pack(unsigned frequency, unsigned volume) {
    if (frequency > 0xFFFF) frequency = 0xFFFF;  // far above anything audible
    if (volume > 100) volume = 100;
    return (frequency << 8) | volume;
}

bool newer(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }
}  // namespace

void ToneGenerator::reset() {
    staged_tone_.store(pack(0, 0));
    claimed_.store(0);
    published_.store(0);
    for (auto& s : slots_) s.ticket.store(0);
    taken_ = 0;
    build_table(pack(0, 0));
    pos_ = 0;
    samples_left_ = 0;
    next_ = nullptr;
    active_ = false;
}

void ToneGenerator::build_table(uint32_t tone) {
    const unsigned frequency = tone >> 8;
    const unsigned volume = tone & 0xFF;
    if (frequency == 0) {
        size_ = TONE_TABLE_MAX;
        table_.fill(0.0f);
        return;
    }
    // Below 177 Hz a period would not fit: the lowest tone the table holds.
    const unsigned size = TONE_SAMPLE_RATE / frequency;
    size_ = size < 1 ? 1 : size > TONE_TABLE_MAX ? TONE_TABLE_MAX : static_cast<int>(size);
    for (int i = 0; i < size_; i++)
        table_[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / size_) * volume / 100.0);
    if (pos_ >= size_) pos_ %= size_;
}

void ToneGenerator::set_frequency(unsigned frequency, unsigned volume) {
    const uint32_t tone = pack(frequency, volume);
    if (calling_next == this)
        build_table(tone);
    else
        staged_tone_.store(tone);
}

void ToneGenerator::start(unsigned duration_ms, ToneNext next) { post(START, duration_ms, next); }

void ToneGenerator::stop() { post(STOP, 0, nullptr); }

void ToneGenerator::post(Kind kind, unsigned duration_ms, ToneNext next) {
    uint32_t ticket = claimed_.fetch_add(1) + 1;
    if (ticket == 0) ticket = claimed_.fetch_add(1) + 1;  // 0 means "being written"
    Request& r = slots_[ticket % SLOTS];
    r.ticket.store(0);
    r.kind.store(kind, std::memory_order_relaxed);
    r.tone.store(staged_tone_.load(), std::memory_order_relaxed);
    r.duration_ms.store(duration_ms, std::memory_order_relaxed);
    r.next.store(next, std::memory_order_relaxed);
    r.ticket.store(ticket, std::memory_order_release);
    // A request that interrupted this one and published first is newer:
    // only ever move the published ticket forward.
    uint32_t cur = published_.load();
    while (newer(ticket, cur) && !published_.compare_exchange_weak(cur, ticket)) {
    }
}

bool ToneGenerator::take_request() {
    const uint32_t ticket = published_.load(std::memory_order_acquire);
    if (ticket == taken_) return false;
    Request& r = slots_[ticket % SLOTS];
    if (r.ticket.load(std::memory_order_acquire) != ticket) return false;  // reused: a newer one follows
    const uint8_t kind = r.kind.load(std::memory_order_relaxed);
    const uint32_t tone = r.tone.load(std::memory_order_relaxed);
    const uint32_t duration_ms = r.duration_ms.load(std::memory_order_relaxed);
    const ToneNext next = r.next.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (r.ticket.load(std::memory_order_relaxed) != ticket) return false;  // rewritten while read
    taken_ = ticket;
    if (kind == STOP) {
        active_ = false;
        return true;
    }
    pos_ = 0;
    build_table(tone);
    samples_left_ = samples_of(duration_ms);
    next_ = next;
    active_ = true;
    return true;
}

void ToneGenerator::end_of_tone() {
    // Ends on <= 0, so a tone of no samples ends too rather than running on.
    if (!next_) {
        active_ = false;
        return;
    }
    calling_next = this;
    const uint16_t d = next_();
    calling_next = nullptr;
    if (d == 0) {
        active_ = false;
        return;
    }
    samples_left_ = samples_of(d);
    pos_ = 0;
}

void ToneGenerator::render(float* out, unsigned long frames) {
    take_request();
    for (unsigned long i = 0; i < frames; i++) {
        const float v = active_ ? table_[pos_] : 0.0f;
        out[2 * i] = v;
        out[2 * i + 1] = v;
        if (!active_) continue;
        pos_++;
        if (--samples_left_ <= 0) end_of_tone();
        if (pos_ >= size_) pos_ %= size_;
    }
}
