#pragma once

// The PC speaker of a terminal, where the kernel lets a program sound it
// (speaker_linux.cpp: a Linux virtual console); elsewhere there is none
// (speaker_portable.cpp) and the terminal's bell serves.
namespace tallyrun::speaker {

// True when the terminal on the descriptor has a speaker to sound.
bool present(int descriptor);
// Starts a tone of the frequency, stopped by the kernel after at most
// limit_ms should the program not get to it; false when refused.
bool sound(int descriptor, int hertz, unsigned limit_ms);
void silence(int descriptor);

}  // namespace tallyrun::speaker
