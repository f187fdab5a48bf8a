// Sound Blaster driver: the DSP's MIDI side for SB1 (mode 2), SB2 (mode 3) and
// the SBASP16 check (mode 4).
#pragma once
#include <cstdint>

int16_t sbc_open(int16_t base, int16_t irq, int16_t mode); // 0, 1 open, 2 already, 3 no interrupt
void sbc_close();
int16_t sbc_get();             // a byte, -1 nothing waits, -2 overrun
int16_t sbc_put(int16_t byte); // 1 written, 0 the DSP stayed busy
void sbc_flush();
void sbc_set_noslih();
void sbc_set_receiveslih();
