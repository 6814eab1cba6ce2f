// The buzzer on the host's default sound output: one PortAudio stream, opened
// at start-up and closed at exit, pulls samples from the tone generator.
// Without a device the emulator says so once and runs silent.
#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "emulator/common/tone.h"
#include "emulator/host/host_audio.h"
#include "emulator/host/host_clock.h"
#include "hal/sound.h"

namespace {
constexpr unsigned long FRAMES_PER_BUFFER = 64;

struct PaData {
    PaStreamParameters output;
    PaStream* stream;
    bool initialised;
} paData;
// Sound calls reach the stream; read on the tick and the audio thread too.
std::atomic<bool> ready;

ToneGenerator tone;

int paCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags, void*) {
    tone.render(static_cast<float*>(output), frames);
    return paContinue;
}

// The sound libraries report every device they probe and fail to open on
// standard error; we say it once in our own words instead.
class QuietStderr {
public:
    QuietStderr() {
        fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

// The tick must not land on the audio library's threads (they inherit this
// mask) nor interrupt its set-up.
class TickBlocked {
public:
    TickBlocked() { HOSTCLOCK_BlockInThisThread(true); }
    ~TickBlocked() { HOSTCLOCK_BlockInThisThread(false); }
    TickBlocked(const TickBlocked&) = delete;
    TickBlocked& operator=(const TickBlocked&) = delete;
};

const char* open_stream() {
    QuietStderr quiet;
    if (Pa_Initialize() != paNoError) return "the audio library did not start";
    paData.initialised = true;
    paData.output.device = Pa_GetDefaultOutputDevice();
    if (paData.output.device == paNoDevice) return "no default audio output device";
    const PaDeviceInfo* info = Pa_GetDeviceInfo(paData.output.device);
    if (!info) return "no default audio output device";
    paData.output.channelCount = 2;
    paData.output.sampleFormat = paFloat32;
    paData.output.suggestedLatency = info->defaultLowOutputLatency;
    paData.output.hostApiSpecificStreamInfo = nullptr;
    if (Pa_OpenStream(&paData.stream, nullptr, &paData.output, TONE_SAMPLE_RATE, FRAMES_PER_BUFFER, paClipOff,
                      paCallback, nullptr) != paNoError) {
        paData.stream = nullptr;
        return "the audio output could not be opened";
    }
    if (Pa_StartStream(paData.stream) != paNoError) return "the audio output could not be started";
    return nullptr;
}
}  // namespace

void SOUND_Init() {
    HOSTAUDIO_Close();
    paData = {};
    tone.reset();
    TickBlocked blocked;
    if (const char* why = open_stream()) {
        HOSTAUDIO_Close();
        fprintf(stderr, "txemu: %s; running without sound\n", why);
        return;
    }
    ready.store(true);
}

void SOUND_SetFrequency(unsigned frequency, unsigned volume) {
    if (ready.load()) tone.set_frequency(frequency, volume);
}

void SOUND_Start(unsigned msec, uint16_t (*next_note_cb)()) {
    if (ready.load()) tone.start(msec, next_note_cb);
}

void SOUND_StartWithoutVibrating(unsigned msec, uint16_t (*next_note_cb)()) {
    SOUND_Start(msec, next_note_cb);
}

void SOUND_Stop() {
    if (ready.load()) tone.stop();
}

void HOSTAUDIO_Close() {
    ready.store(false);
    if (paData.stream) {
        Pa_AbortStream(paData.stream);
        Pa_CloseStream(paData.stream);
        paData.stream = nullptr;
    }
    if (paData.initialised) {
        Pa_Terminate();
        paData.initialised = false;
    }
}
