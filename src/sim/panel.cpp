/*
 * Moves a small menu model by button codes and renders it as two 16-character lines. A press is
 * first checked for the button that returns to play, then goes to the handler of the page shown;
 * panel_text reads the same state without changing it. The SysEx ID lives with the caller and is
 * changed through a reference, so panel_reset leaves it alone.
 */
#include "sim/panel.h"

#include <cstdio>

namespace sim {

void panel_reset(Panel& p) {
    p.page = PanelPage::play;
    p.midi_page = 0;
    p.channel = 1;
    for (int& prg : p.program)
        prg = 0;
    p.presses = 0;
}

int panel_sysx_page(int engine_major) {
    return engine_major >= 5 ? 27 : 8;
}

static void press_in_play(Panel& p, uint8_t code) {
    int& prg = p.program[p.channel - 1];
    switch (code) {
    case button::f:
        p.channel = p.channel % 16 + 1;
        break;
    case button::l:
        // Adding 14 to a channel counted from 1 steps back without going negative: channel 1 gives
        // 15 % 16 + 1 = 16, channel 5 gives 19 % 16 + 1 = 4.
        p.channel = (p.channel + 14) % 16 + 1;
        break;
    case button::u:
        prg = (prg + 1) % 128;
        break;
    case button::d:
        // Adding 127 is one step down modulo 128, so program 0 wraps to 127.
        prg = (prg + 127) % 128;
        break;
    case button::r:
        p.page = PanelPage::edit_menu;
        break;
    default:
        break;
    }
}

static void press_in_midi(Panel& p, uint8_t code, uint8_t& device_id, int engine_major) {
    int last = panel_sysx_page(engine_major);
    bool on_sysx = p.midi_page == last;
    if (code == button::u && p.midi_page < last) p.midi_page++;
    if (code == button::d && p.midi_page > 0) p.midi_page--;
    if (on_sysx && code == button::y && device_id < 126) device_id++;
    if (on_sysx && code == button::n && device_id > 0) device_id--;
}

void panel_press(Panel& p, uint8_t code, uint8_t& device_id, int engine_major) {
    p.presses++;
    if (code == button::p) {
        p.page = PanelPage::play;
        return;
    }
    switch (p.page) {
    case PanelPage::play:
        press_in_play(p, code);
        break;
    case PanelPage::edit_menu:
        if (code == button::r) {
            p.page = PanelPage::midi_menu;
            // The return to play leaves midi_page as it was, so without this the menu would reopen
            // on the page last shown.
            p.midi_page = 0;
        }
        break;
    case PanelPage::midi_menu:
        press_in_midi(p, code, device_id, engine_major);
        break;
    }
}

std::string panel_text(const Panel& p, uint8_t device_id, int engine_major) {
    char line1[32], line2[32];
    switch (p.page) {
    case PanelPage::play:
        // Each format fills exactly 16 characters while its numbers keep their widths, which holds
        // the columns the host reads.
        std::snprintf(line1, sizeof line1, "PLAY    Ch%02d %03d", p.channel,
                      p.program[p.channel - 1]);
        std::snprintf(line2, sizeof line2, "Program %03d     ", p.program[p.channel - 1]);
        break;
    case PanelPage::edit_menu:
        std::snprintf(line1, sizeof line1, "EDIT MENU       ");
        std::snprintf(line2, sizeof line2, "R = MIDI        ");
        break;
    case PanelPage::midi_menu:
        std::snprintf(line1, sizeof line1, "MIDI MENU    %02d ", p.midi_page);
        if (p.midi_page == panel_sysx_page(engine_major))
            std::snprintf(line2, sizeof line2, "     SysX ID%3d ", device_id);
        else
            std::snprintf(line2, sizeof line2, "Parameter %02d    ", p.midi_page);
        break;
    }
    return std::string(line1) + "\n" + line2;
}

} // namespace sim
