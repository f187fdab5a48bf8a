/*
 * Routes each MIDI operation to the driver of the kind that midi_open stored in
 * midi_port.open_kind. Callers open, switch input with midi_io, move bytes with midi_put and
 * midi_get, and close. Between calls midi_port remembers what the branches depend on: receive_on
 * for the Sound Blaster and MIDIator input, transmit_active for C1 and MIDIator output that may
 * still be leaving. Failures are shown on the console and wait for a key, so a call can block on
 * the user.
 */
#include "midi/midi_port.h"

#include "midi/c1_toolkit.h"
#include "midi/keymidi.h"
#include "midi/mpudvr.h"
#include "midi/mvmidi.h"
#include "midi/pcmf.h"
#include "midi/sbcdvr.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/process.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/slots.h"
#include "shell/wait.h"

MidiPortState midi_port;

void midi_port_reset() {
    midi_port = MidiPortState{};
}

namespace {

constexpr uint8_t pcmf_thru_off = 0x80;
constexpr uint8_t pcmf_thru_on = 0x9F;

const char midiator_flush_msg[] =
    "\n\r\aCOM%d/MIDIator bsy/flush 10 ms T.O.\n\rOuput Aborted-Any Key";
const char midiator_reset_msg[] =
    "\n\r\aCOM%d/MIDIator bsy/reset 10 ms T.O.\n\rOuput Aborted-Any Key";
const char midiator_get_msg[] = "\n\r\aCOM%d/MIDIator Out busy before Input\n\rAny Key";

bool gate_closed() {
    return common('r', slot_open, 0) == 0;
}

bool mpu_kind(int16_t k) {
    return k == kind_mpu || k == kind_mpu_uart || k == kind_mpu_polled;
}
bool sb_kind(int16_t k) {
    return k == kind_sb1 || k == kind_sb2 || k == kind_sbasp16;
}

// The kind becomes mcc_open's mode: 0 for kind_mpu, 1 for kind_mpu_uart, 2 for kind_mpu_polled.
// Results 0, 2 and 3 are failures. An undetected card leaves 0 in err, so only the return value
// tells success from failure.
int16_t open_mpu(int16_t address, int16_t irq, int16_t kind) {
    int16_t mode = kind == kind_mpu ? 0 : kind == kind_mpu_uart ? 1 : 2;
    int16_t r = mcc_open(address, irq, mode);
    if (r != 0 && r != 2 && r != 3) return 1;
    midi_port.err = r;
    if (r == 0)
        error(0, kind == kind_mpu ? "MPU 401 CARD NOT DETECTED-check card address/parm 13"
                                  : "MPU 401 UART NOT DETECTED-check card address/parm 13");
    else if (r == 2)
        error(2, "MPU Driver Already open");
    else
        error(3, "No MPU 401 Interrupt-check IRQ setting/parm 14.");
    return 0;
}

int16_t open_sb(int16_t address, int16_t irq, int16_t kind, int16_t sb_address, int16_t sb_irq) {
    midi_port.receive_on = 0;
    midi_port.sb1_toggle = 0;
    // sbc_open gets 2 for kind_sb1, 3 for kind_sb2 and 4 for kind_sbasp16.
    int16_t r = sbc_open(sb_address, sb_irq, static_cast<int16_t>(kind - 3));
    if (r == 0 || r == 2 || r == 3) {
        midi_port.err = r;
        if (r == 0)
            error(0, "SOUND BLASTER NOT DETECTED-check address parm 20");
        else if (r == 2)
            error(2, "Sound Blaster Already Open");
        else
            error(3, "No SndBlstr Interrupt-Check IRQ setting/parm 21");
        return 0;
    }
    if (kind != kind_sbasp16) return 1;
    sbc_close(); // the card is there: its MPU-401 side carries the MIDI
    // From here on mpu_kind matches and sb_kind does not, so later calls reach the mcc driver;
    // left at kind_sbasp16 they would go to the sbc driver just closed.
    midi_port.open_kind = kind_mpu_uart;
    return open_mpu(address, irq, kind_mpu_uart);
}

int16_t open_c1() {
    if (!CAPI_ID()) {
        error(0, "CAPI_ID-CAPI.EXE not loaded!\r\nFor C1 only, Run CAPI,First");
        return 0;
    }
    midi_port.err = C1_OPEN(5, 15, 0, 0);
    if (midi_port.err != 0) {
        error(midi_port.err, "C1_OPEN");
        return 0;
    }
    midi_port.c1_open = true;
    return 1;
}

int16_t open_midiator(int16_t address) {
    parmidi(14, 0);
    // The address packs both settings: 2101 gives COM 2 and model 101.
    midi_port.midiator_com = static_cast<int16_t>(address / 1000);
    midi_port.midiator_model = static_cast<int16_t>(address - 1000 * midi_port.midiator_com);
    // prtmidi and idmidi answer with the value in force, so a difference means refusal. idmidi
    // keeps only the low byte: model 300 comes back as 44 and is refused.
    if (prtmidi(midi_port.midiator_com) != midi_port.midiator_com) {
        error(midi_port.midiator_com, " <- illegal COM., need New Parms.");
        return 0;
    }
    midi_port.err = idmidi(midi_port.midiator_model);
    if (midi_port.err != midi_port.midiator_model) {
        error(midi_port.midiator_model, " <- illegal MIDIator Model, need New Parms");
        return 0;
    }
    // Port and model must be set by now, since onmidi programs the UART and picks the handler from
    // them. The clmidi below leaves the interface powered with its input off until midi_io(1).
    onmidi();
    cdelay(300); // the interface powers up from the port's lines
    clmidi();
    midi_port.receive_on = 0;
    return 1;
}

// The Music Feature card's set-up sequence; false at the first refused byte.
bool send_pcmf_setup(bool dots) {
    for (int i = 0; i < pcmf_setup_bytes; ++i) {
        if (!pcc_command(midi_port.pcmf_setup[i])) return false;
        if (dots) pc::con_printf(".");
    }
    return true;
}

int16_t open_pcmf(int16_t address, int16_t irq) {
    if (!pcc_open(address, irq)) {
        error(0, "IBM PC Music Feature Not Detected");
        return 0;
    }
    midi_port.pcmf_setup[pcmf_setup_bytes - 1] = pcmf_thru_off;
    pc::con_printf("Wait for PC Music Feature Setup ");
    if (!send_pcmf_setup(true)) {
        error(0, "IBM Music Feature SET UP ERROR");
        pcc_close();
        return 0;
    }
    pc::con_printf("\n\r");
    return 1;
}

int16_t open_media_vision() {
    if (mvMIDIEnable(1) == -1) {
        error(midi_port.err, "Media Vision PAS 16 Not detected");
        return 0;
    }
    _overflow = 0;
    _MidiInFilter = 0;
    return 1;
}

// The C1 transmit buffer is closed once everything queued has gone out.
void close_c1_transmit(const char* report) {
    if (midi_port.transmit_active != 1) return;
    while (C_MIDI_TXEMPTY(0) == 0) {
    }
    midi_port.err = C1_TXCLOSE(0);
    if (midi_port.err != 0) error(midi_port.err, report);
    midi_port.transmit_active = 0;
}

// Polls until the MIDIator is free or more than 2 ticks have passed. On the soft clock the start
// reads 0, so tme is 2 and the third busy poll, reading 3, gives up. Either way transmit_active
// ends at 0 and the caller goes on.
void midiator_wait(const char* message) {
    midi_port.tme = nbiostime(0) + 2;
    while (bsymidi() != 0) {
        if (nbiostime(1) > midi_port.tme) {
            pc::con_printf(message, midi_port.midiator_com);
            wait_key();
            pc::con_printf("\n\rEsc to Abort");
            break;
        }
    }
    midi_port.transmit_active = 0;
}

// Returns 0 while an earlier byte is still leaving: this one was not taken and has to be offered
// again. transmit_active is set even then, so a later get, flush or reset waits for the output.
int16_t midiator_put(uint8_t byte) {
    if (midi_port.receive_on != 1) error(10, "prog error -call keymidi put before onmidi");
    midi_port.transmit_active = 1;
    if (bsymidi() != 0) return 0;
    midi_port.err2 = sbmidi(1, byte);
    if (midi_port.err2 == -1) {
        pc::con_printf("\n\r\aCOM%d/MIDIator FAILED\n\rCOM%d or Model# Wrong?-Any Key",
                       midi_port.midiator_com, midi_port.midiator_com);
        wait_key();
        // Must come before dos_exit: offmidi masks the COM line and puts the previous handler
        // back. Otherwise an interrupt after the exit would jump into memory the program no longer
        // owns.
        midi_close();
        pc::con_printf("\n\r\aSorry - can not recover\n\rProgram will abort!");
        cdelay(1500);
        pc::con_printf("\a");
        cdelay(2000);
        pc::dos_exit(0);
    }
    return 1;
}

int16_t midiator_get() {
    if (midi_port.receive_on != 1) error(10, "call keymidi get wo onmidi");
    if (midi_port.transmit_active == 1) midiator_wait(midiator_get_msg);
    uint16_t r = inmidi();
    if (r == 0) return -1;
    // inmidi takes nothing out of a full ring, so -2 repeats until stmidi clears the count, as
    // midi_flush makes it do.
    if (r & 0x4000) return -2;
    return static_cast<int16_t>(r & 0xFF);
}

// The same byte 31h goes out for on and for off, so sb1_toggle has to remember which state the
// last one left. A mismatch is reported, but the byte is still sent.
void sb1_toggle_off() {
    if (midi_port.sb1_toggle != 1)
        error(0, "midi_to off-already OFF");
    else
        midi_port.sb1_toggle = 0;
    if (!sbc_put(0x31)) error(0, "midi put 31H prior set_noslih fail");
}

void sb1_toggle_on() {
    if (midi_port.sb1_toggle != 0)
        error(0, "midi_to on-already ON");
    else
        midi_port.sb1_toggle = 1;
    if (!sbc_put(0x31)) error(0, "midi put 31H after set_receiveslih fail");
}

// kind_mpu_polled and kind_media_vision match no branch here or in input_on, so midi_io leaves
// them as they are.
void input_off() {
    int16_t k = midi_port.open_kind;
    if (k == kind_mpu || k == kind_mpu_uart) {
        mcc_set_noslih();
    } else if (k == kind_pcmf) {
        pcc_set_noslih();
    } else if (sb_kind(k)) {
        // The order mirrors input_on: there 31h follows sbc_set_receiveslih, here it goes out
        // before sbc_set_noslih.
        if (k == kind_sb1) sb1_toggle_off();
        sbc_set_noslih();
        midi_port.receive_on = 0;
    } else if (k == kind_c1) {
        C1_RXCLOSE(0);
        close_c1_transmit("C1_TXCLOSE (midi_io(0)");
    } else if (k == kind_midiator) {
        clmidi();
        midi_port.receive_on = 0;
    }
}

void input_on() {
    int16_t k = midi_port.open_kind;
    if (k == kind_mpu || k == kind_mpu_uart) {
        mcc_set_receiveslih();
    } else if (k == kind_pcmf) {
        pcc_set_receiveslih();
    } else if (sb_kind(k)) {
        sbc_set_receiveslih();
        midi_port.receive_on = 1;
        if (k == kind_sb1) sb1_toggle_on();
    } else if (k == kind_c1) {
        midi_port.err = C1_RXOPEN(0, midi_port.c1_rx_buffer, c1_buffer_words);
        if (midi_port.err != 0) error(midi_port.err, "C1_RXOPEN");
    } else if (k == kind_midiator) {
        stmidi();
        midi_port.receive_on = 1;
    }
}

void thru_commands(int16_t thru) {
    static const uint8_t off[] = {0x33, 0x88, 0x90};
    static const uint8_t on[] = {0x89, 0x91};
    if (thru == 0)
        for (uint8_t c : off)
            midi_command(c);
    else
        for (uint8_t c : on)
            midi_command(c);
}

} // namespace

// Returns 1 when open, 0 on failure or an unknown kind. open_kind is stored before the attempt, so
// after a failure the other operations still branch on the kind asked for. The Sound Blaster kinds
// open with sb_address and sb_irq; only kind_sbasp16 also uses address and irq, for its MPU side.
int16_t midi_open(int16_t address, int16_t irq, int16_t kind, int16_t sb_address, int16_t sb_irq) {
    midi_port.open_kind = kind;
    if (mpu_kind(kind)) return open_mpu(address, irq, kind);
    if (sb_kind(kind)) return open_sb(address, irq, kind, sb_address, sb_irq);
    switch (kind) {
    case kind_c1:
        return open_c1();
    case kind_midiator:
        return open_midiator(address);
    case kind_pcmf:
        return open_pcmf(address, irq);
    case kind_media_vision:
        return open_media_vision();
    default:
        return 0;
    }
}

void midi_close() {
    int16_t k = midi_port.open_kind;
    if (k == kind_media_vision) {
        mvMIDIDisable();
    } else if (mpu_kind(k)) {
        mcc_close();
    } else if (sb_kind(k)) {
        sbc_close();
    } else if (k == kind_c1) {
        // open_kind stays kind_c1 after a failed open or an earlier close, so c1_open is what
        // keeps C1_CLOSE from being called without an open.
        if (!midi_port.c1_open) return;
        if (midi_port.transmit_active == 1) {
            midi_port.err = C1_TXCLOSE(0);
            if (midi_port.err != 0) error(midi_port.err, "C1_TXCLOSE");
            midi_port.transmit_active = 0;
        }
        midi_port.err = C1_CLOSE();
        if (midi_port.err != 0) error(midi_port.err, "C1_CLOSE");
        midi_port.c1_open = false;
    } else if (k == kind_midiator) {
        offmidi();
        midi_port.receive_on = 0;
    } else if (k == kind_pcmf) {
        pcc_close();
    }
}

void midi_io(int16_t on) {
    if (gate_closed()) return;
    if (on == 0)
        input_off();
    else if (on == 1)
        input_on();
}

// Only kind_mpu passes commands on as they are. For kind_pcmf, 88h and 89h resend the six set-up
// bytes, ending in 80h or 9Fh. Any other pairing returns 1 with nothing sent, so exchange_begin
// can issue its command without asking the kind.
int16_t midi_command(int16_t cmd) {
    if (gate_closed()) return 1;
    if (midi_port.open_kind == kind_mpu) return mcc_command(cmd);
    if (midi_port.open_kind != kind_pcmf || (cmd != 0x88 && cmd != 0x89)) return 1;
    midi_port.pcmf_setup[pcmf_setup_bytes - 1] = cmd == 0x89 ? pcmf_thru_on : pcmf_thru_off;
    bool sent = send_pcmf_setup(false);
    midi_port.pcmf_setup[pcmf_setup_bytes - 1] = pcmf_thru_off;
    if (sent) return 1;
    error(0, "IBM Music Feature Command Error");
    return 0;
}

void midi_flush() {
    if (gate_closed()) return;
    int16_t k = midi_port.open_kind;
    if (k == kind_media_vision) {
        _overflow = 0;
        while (mvMIDIGetByte() != -1) {
        }
    } else if (mpu_kind(k)) {
        mcc_flush();
    } else if (sb_kind(k)) {
        sbc_flush();
    } else if (k == kind_pcmf) {
        pcc_flush();
    } else if (k == kind_c1) {
        midi_port.err = C1_RXCLEAR(0);
        if (midi_port.err != 0) error(midi_port.err, "C1_RXCLEAR (flush)");
    } else if (k == kind_midiator) {
        if (midi_port.receive_on == 1) {
            // stmidi clears the driver's busy flags along with the ring, so a byte still leaving
            // would no longer show as busy; the output is waited for first.
            if (midi_port.transmit_active == 1) midiator_wait(midiator_flush_msg);
            clmidi();
            stmidi(); // empties the ring and starts input again
        } else {
            stmidi();
            clmidi(); // the ring emptied, input stays off
        }
    }
}

void midi_reset() {
    if (gate_closed()) return;
    int16_t k = midi_port.open_kind;
    if (k == kind_mpu) {
        mcc_reset();
        // The thru setting is sent again from its slot after each reset of this kind.
        thru_commands(common('r', slot_thru, 0));
    } else if (k == kind_c1) {
        close_c1_transmit("C1_TXCLOSE (reset)");
    } else if (k == kind_midiator) {
        if (midi_port.receive_on != 1) return;
        if (midi_port.transmit_active == 1) {
            midiator_wait(midiator_reset_msg);
            // midiator_wait has already cleared transmit_active, so this flush does not wait
            // again. It does restart input, which the clmidi below turns off.
            midi_flush();
            midi_port.transmit_active = 0;
        }
        clmidi();
        midi_port.receive_on = 0;
    } else if (k == kind_pcmf) {
        pcc_reset();
    }
}

int16_t midi_put(uint8_t byte) {
    if (gate_closed()) return 1;
    switch (midi_port.open_kind) {
    case kind_media_vision:
        mvMIDISendByte(byte);
        return 1;
    case kind_mpu:
    case kind_mpu_uart:
    case kind_mpu_polled:
        return mcc_put(byte);
    case kind_sb2:
    case kind_sbasp16:
        return sbc_put(byte);
    case kind_pcmf:
        return pcc_put(byte);
    case kind_sb1:
        if (midi_port.receive_on == 1) { // an SB1 cannot send while its input is on
            pc::con_tone(1000, 50);
            error(5, "SBC 1.0 write while 'on' \n\r");
            return 1;
        }
        if (!sbc_put(0x38)) {
            error(5, "SBC 1.0 command 38 ouput prior byte out failed");
            return 0;
        }
        return sbc_put(byte);
    case kind_c1:
        // The first byte opens the transmit buffer; it then stays open until midi_io(0),
        // midi_reset or midi_close closes it.
        if (midi_port.transmit_active == 0) {
            midi_port.err = C1_TXOPEN(0, midi_port.c1_tx_buffer, c1_buffer_words);
            if (midi_port.err != 0) error(midi_port.err, "C1_TXOPEN");
            midi_port.transmit_active = 1;
        }
        midi_port.err = C1_PUTW(0, byte);
        return 1;
    case kind_midiator:
        return midiator_put(byte);
    default:
        error(77, "prog error-no exit from midi_put sub");
        return 0;
    }
}

int16_t midi_get() {
    if (gate_closed()) return -1;
    switch (midi_port.open_kind) {
    case kind_media_vision: {
        int16_t v = mvMIDIGetByte();
        // midi_flush sets _overflow back to 0, so one overflow is reported once. The byte already
        // read is still returned.
        if (_overflow > 0) {
            pc::con_printf("\n\rPAS Dvr Buffer Overflow %d Any Key\n\r", _overflow);
            wait_key();
            midi_flush();
        }
        return v;
    }
    case kind_mpu:
    case kind_mpu_uart:
    case kind_mpu_polled:
        return mcc_get();
    case kind_sb1:
    case kind_sb2:
    case kind_sbasp16:
        return sbc_get();
    case kind_pcmf:
        return pcc_get();
    case kind_c1: {
        int16_t r = C1_GET(0);
        // Every negative result becomes -1, since callers take -2 to mean lost input.
        return r < 0 ? -1 : r;
    }
    case kind_midiator:
        return midiator_get();
    default:
        return -1;
    }
}

void error(int16_t code, const char* text) {
    pc::con_printf("\r\n\aError# %d  %s\r\n", code, text);
    pc::con_printf("Any key to continue");
    wait_key();
    pc::con_printf("\r\n");
}

// With time_par negative each call takes a cdelay(20) and counts one step, so time advances only
// while someone polls. There is a single soft counter, and mode 0 restarts it, so two waits cannot
// overlap. On BIOS ticks the mode is ignored.
int32_t nbiostime(int16_t mode) {
    if (time_par >= 0) return pc::bios_ticks();
    cdelay(20);
    midi_port.soft_ticks = mode == 0 ? 0 : midi_port.soft_ticks + 1;
    return midi_port.soft_ticks;
}
