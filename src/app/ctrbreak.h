// The Ctrl-Break handler, installed at start.
#pragma once

// Asks whether to abort; 'Y' ends what the audition left sounding, closes the
// MIDI interface and gives 0, which ends the program; any other key puts back
// what the question covered and gives 1, and the program goes on where it was.
int ctr_break();
