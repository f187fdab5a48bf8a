// The instrument's front panel as the host drives it: a display of two lines
// of 16 characters and a small menu model. What the real instrument shows is
// not known here; the model only keeps the positions the host reads. The host
// keeps each LF of the text as CR LF, so its text index on line 2 is one more
// than the index in the text sent:
//   Play mode, line 1: "PLAY    ChCC PPP" (channel at text index 10, program at 13)
//   SysX ID page, line 2: "     SysX ID" at host text index 23, the ID from index 30.
// Buttons (codes as the host sends them):
//   P          back to Play mode, from anywhere
//   in Play:   F next channel, L previous channel, U/D program up/down,
//              R opens the EDIT menu
//   in EDIT:   R opens the MIDI menu at its first page, P leaves
//   in MIDI:   U/D next/previous page (the last page is the SysX ID page:
//              page 27 on engines 5 and above, page 8 below), on the SysX
//              ID page Y/N raise/lower the instrument's SysEx ID (0 to 126)
// Every other button is taken and does nothing.
#pragma once
#include <cstdint>
#include <string>

namespace sim {

enum class PanelPage { play, edit_menu, midi_menu };

struct Panel {
    PanelPage page;
    int midi_page;   // 0 .. the SysX ID page
    int channel;     // 1 to 16
    int program[16]; // per channel, 0 to 127
    int presses;     // every button taken, for tests
};

namespace button {
constexpr uint8_t p = 16, l = 17, f = 18, r = 19, ctrl_f = 20, u = 21, d = 22, ctrl_u = 23, y = 24,
                  n = 25, ctrl_y = 26, enter = 27, store = 28;
constexpr uint8_t display_request = 0x7F;
} // namespace button

void panel_reset(Panel& p);
int panel_sysx_page(int engine_major);
// One button; device_id is the instrument's own SysEx ID, changed on the SysX ID page.
void panel_press(Panel& p, uint8_t code, uint8_t& device_id, int engine_major);
// The display text: two lines joined by LF.
std::string panel_text(const Panel& p, uint8_t device_id, int engine_major);

} // namespace sim
