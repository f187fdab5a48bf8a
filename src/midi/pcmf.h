// IBM PC Music Feature card driver.
#pragma once
#include <cstdint>

int16_t pcc_open(int16_t base, int16_t irq); // 0 not detected, 1 open
void pcc_close();
int16_t pcc_get();             // a byte or -1
int16_t pcc_put(int16_t byte); // 1 written, 0 not ready
void pcc_flush();
int16_t pcc_command(int16_t b); // 1 sent (and acknowledged when required), 0 failed
void pcc_reset();
void pcc_set_noslih();
void pcc_set_receiveslih();
