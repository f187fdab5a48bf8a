// Start states shared by the device and editor fixtures and the fuzz
// targets: the MPU-401 in UART mode on the PC's MIDI wire with the
// instrument protocol's modules fresh, and the editor's modules fresh.
#pragma once
#include <cstdint>

#include "device/channels.h"
#include "device/panel.h"
#include "device/packets.h"
#include "device/sysex.h"
#include "device/xfer.h"
#include "editor/bins.h"
#include "editor/codec.h"
#include "editor/editor.h"
#include "editor/frontend.h"
#include "editor/list_context.h"
#include "editor/lister.h"
#include "editor/lookup.h"
#include "editor/tables.h"
#include "midi/midi_port.h"
#include "midi/mpudvr.h"
#include "pc/machine.h"
#include "objects/objstore.h"
#include "shell/alloc_log.h"
#include "shell/chain.h"
#include "shell/crit_err.h"
#include "shell/filedlg.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/wait.h"
#include "shell/window.h"

namespace harness {

// The machine started with whatever the wire's far end is, the protocol's
// modules at their start and the card opened at 330h, IRQ 2, as the kind
// given: midi_open's result.
inline int16_t open_uart_wire(int16_t kind, int16_t wait_setting) {
    pc::machine_start();
    mpudvr_reset();
    midi_port_reset();
    slots_reset();
    msgtime_reset();
    alloc_log_reset();
    sysex_reset();
    packets_reset();
    xfer_reset();
    channels_reset();
    front_panel_reset();
    time_par = 0;
    midi_wait = wait_setting;
    common('w', 269, kind);
    int16_t r = midi_open(0x330, 2, kind, 0x220, 5);
    common('w', 3, 1);
    return r;
}

// The editor's modules and the toolkit's beneath them as at the program's
// start, the critical-error handler installed.
inline void reset_editor_modules() {
    params_reset();
    window_reset();
    chain_reset();
    lookup_reset();
    codec_reset();
    tables_reset();
    bins_reset();
    editor_reset();
    frontend_reset();
    lister_reset();
    filedlg_reset();
    objstore_reset();
    list_context_reset(&list_ctx);
    clear_error();
    install_handler();
}

} // namespace harness
