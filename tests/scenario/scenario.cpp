/*
 * Runs a part of the program on the headless PC, records each distinct screen it shows and answers
 * questions about that record. A run resets the modules, empties the record and hooks watch_screen
 * into the PC's service points; the query methods then read the same file-wide frames vector.
 * Neighbouring frames differ in their text, which the counting and timing rely on. The next run
 * replaces the record, so a Frame pointer from a query is good only until then.
 */
#include "scenario/scenario.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editions/editions.h"
#include "harness/screen_watch.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "device/channels.h"
#include "device/packets.h"
#include "device/panel.h"
#include "device/sysex.h"
#include "device/xfer.h"
#include "editor/audition.h"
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
#include "objects/more.h"
#include "objects/objfile.h"
#include "objects/objstore.h"
#include "shell/alloc_log.h"
#include "shell/chain.h"
#include "shell/filedlg.h"
#include "app/main.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/parscreen.h"
#include "shell/slots.h"
#include "shell/window.h"

namespace scenario {

// The last row gets its '\n' too, so a search text without '\n' can match only inside one row,
// never across a row's end.
std::string Frame::text() const {
    std::string s;
    for (const std::string& r : rows)
        s += r + '\n';
    return s;
}

namespace {

// The frames of the run in progress: a new one whenever the screen differs
// from the last at a service point. The cells are compared first, as the
// watch runs at every service point.
std::vector<Frame> frames;
std::vector<pc::Cell> last_cells;
// Virtual time at which the latest run ended; it closes the time span of the last frame, which has
// no successor.
uint64_t run_end_us = 0;

// The rows are compared as well as the cells, so a change that leaves the characters alone, such
// as one of colour, adds no frame.
void watch_screen() {
    if (!harness::screen_changed(last_cells)) return;
    Frame f{harness::screen_rows(), pc::now_us()};
    if (frames.empty() || frames.back().rows != f.rows) frames.push_back(std::move(f));
}

// Only the plain files directly in data/ are copied, under their bare names. Binary mode keeps
// their line ends and bytes as they are.
void copy_data_files(const harness::HeadlessPc& pc) {
    for (const auto& entry : std::filesystem::directory_iterator(TAVRO_SOURCE_DIR "/data")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        pc.write_file(entry.path().filename().string(), bytes);
    }
}

// All three layouts start the text at column 11 (2 + 3 + 6, or 11) as long as the numbers fit
// their fields. The two address rows are in hex, so 0x330 is written as 330; the cast through
// uint32_t keeps a negative value to eight digits where long has 64 bits.
std::string line_for(int row, const param_rec& r) {
    char buf[160];
    if (row >= type_row)
        std::snprintf(buf, sizeof buf, "%-2ld%-3ld%-6ld%s\r\n", long(r.value), long(r.min),
                      long(r.max), r.text);
    else if (row == par_midi_loc || row == par_sb_loc)
        std::snprintf(buf, sizeof buf, "%-11lx%s\r\n", (unsigned long)uint32_t(r.value), r.text);
    else
        std::snprintf(buf, sizeof buf, "%-11ld%s\r\n", long(r.value), r.text);
    return buf;
}

} // namespace

// Resets the live parameter table as a side effect, so that the rows start from the built-in
// values. Keys that are not row numbers of the table are ignored.
std::string main_par_file(const std::map<int, int32_t>& values) {
    params_reset();
    std::string s;
    for (int row = 0; row < param_rows; ++row) {
        // A copy, so the changed value reaches the text but not param_table.
        param_rec r = param_table[row];
        auto it = values.find(row);
        if (it != values.end()) r.value = it->second;
        s += line_for(row, r);
        if (row == par_interface)
            s += "              5=SB1,_6=SB2,_7=SBASP16,_8=Media_Vision___\r\n";
    }
    return s;
}

// Every module's state back to the program's start.
static void reset_modules() {
    params_reset();
    window_reset();
    chain_reset();
    parscreen_reset();
    filedlg_reset();
    slots_reset();
    msgtime_reset();
    alloc_log_reset();
    objstore_reset();
    midi_port_reset();
    mpudvr_reset();
    packets_reset();
    sysex_reset();
    xfer_reset();
    channels_reset();
    front_panel_reset();
    more_reset();
    audition_reset();
    tables_reset();
    frontend_reset();
    lister_reset();
    lookup_reset();
    codec_reset();
    bins_reset();
    editor_reset();
    list_context_reset(&list_ctx);
}

void Scenario::SetUp() {
    copy_data_files(pc);
    sim::store_default_bank(instrument.store, instrument.settings.device_id);
    sim::attach_to_wire(instrument);
    // The record is file-wide and would otherwise carry the previous test's frames into this one.
    frames.clear();
}

// Repeats the bank and wire steps of SetUp, since both devices were just reset. The frames of the
// last run stay readable until the next run.
void Scenario::restart() {
    pc.reset();
    instrument.reset();
    sim::store_default_bank(instrument.store, instrument.settings.device_id);
    sim::attach_to_wire(instrument);
}

void Scenario::TearDown() {
    // run_body normally removes the hook itself; this covers a run left early, for instance by an
    // exception.
    pc::remove_service_hook(watch_screen);
    if (HasFailure()) std::fputs(dump().c_str(), stderr);
}

int Scenario::run(const edition& ed) {
    return run_body([&] { tavro_main(ed); });
}

int Scenario::run_body(const std::function<void()>& body) {
    reset_modules();
    frames.clear();
    last_cells.clear();
    pc::add_service_hook(watch_screen);
    int status = pc.run(body);
    // One more look after the body, for what was drawn since the last service point.
    watch_screen();
    run_end_us = pc::now_us();
    pc::remove_service_hook(watch_screen);
    objfile_reset(); // a file the run left open, while the PC still has it
    return status;
}

int Scenario::run_tavro() {
    return run(tavro_edition);
}
int Scenario::run_bristan() {
    return run(bristan_edition);
}

// Counts the changes from absent to present: absent, present, present, absent, present gives 2.
// Other parts of the screen may change during a showing without adding to the count.
int Scenario::showings(const std::string& text) const {
    int n = 0;
    bool before = false;
    for (const Frame& f : frames) {
        bool now = f.has(text);
        if (now && !before) ++n;
        before = now;
    }
    return n;
}

// The result points into the contiguous frames vector, so two such pointers from one run can be
// compared to see which screen came first.
const Frame* Scenario::first_frame_with(const std::string& text) const {
    for (const Frame& f : frames)
        if (f.has(text)) return &f;
    return nullptr;
}

const Frame* Scenario::last_frame_with(const std::string& text) const {
    for (auto f = frames.rbegin(); f != frames.rend(); ++f)
        if (f->has(text)) return &*f;
    return nullptr;
}

bool Scenario::shown_together(const std::vector<std::string>& texts) const {
    for (const Frame& f : frames)
        if (std::all_of(texts.begin(), texts.end(), [&](const std::string& t) { return f.has(t); }))
            return true;
    return false;
}

uint64_t Scenario::longest_showing_us(const std::string& text) const {
    uint64_t longest = 0;
    for (size_t i = 0; i < frames.size();) {
        if (!frames[i].has(text)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < frames.size() && frames[end].has(text))
            ++end;
        // A stretch ends when the first frame without the text appears, or with the run. Frames
        // with the text at 100 and 250 and one without it at 400 give 300.
        uint64_t until = end < frames.size() ? frames[end].at_us : run_end_us;
        longest = std::max(longest, until - frames[i].at_us);
        i = end;
    }
    return longest;
}

const Frame* Scenario::frame_beside(const std::string& text, int side) const {
    const Frame* last = nullptr;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!frames[i].has(text)) continue;
        // Before the first match: the answer is settled here, and is null if the run's first frame
        // already has the text.
        if (side < 0) return i > 0 ? &frames[i - 1] : nullptr;
        // Overwritten at each match, so the last one decides; if that is the final frame, the
        // result is null even though earlier matches had a successor.
        last = i + 1 < frames.size() ? &frames[i + 1] : nullptr;
    }
    return last;
}

// The last frames only: a long run shows hundreds.
std::string Scenario::dump() const {
    constexpr size_t shown_frames = 6;
    std::string s;
    // With 10 frames this starts at 4 and prints 4 to 9. The comparison keeps the unsigned
    // subtraction from wrapping when there are fewer than six.
    size_t first = frames.size() > shown_frames ? frames.size() - shown_frames : 0;
    for (size_t i = first; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        s += "---- frame " + std::to_string(i) + "\n";
        for (const std::string& r : f.rows) {
            size_t end = r.find_last_not_of(' ');
            s += end == std::string::npos ? std::string() : r.substr(0, end + 1);
            s += '\n';
        }
    }
    return s;
}

} // namespace scenario
