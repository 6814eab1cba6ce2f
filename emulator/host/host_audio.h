#pragma once

// Closes the audio stream and the audio library before the process ends.
void HOSTAUDIO_Close();
