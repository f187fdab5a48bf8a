/*
 * Builds MIDI files from bytes, runs madrigo_main on a headless PC with scripted keys and logs the
 * screen rows it shows, so that a test can find text already overwritten by the end. SetUp makes
 * the PC, empties the log and hooks record_screen in; run fills the log, and shown and lines read
 * it. The log is shared by all tests here and grows over several runs until the next SetUp.
 */
#include "madrigo/madrigo_fixture.h"

#include <cctype>
#include <filesystem>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/console_internal.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/process.h"

const Bytes end_of_track = {0x00, 0xFF, 0x2F, 0x00};

// High byte first, as MIDI files store numbers; bits above the low 16 are dropped, so 0x1E0 gives
// 01 E0.
static void put16(Bytes* b, uint32_t v) {
    b->push_back(uint8_t(v >> 8));
    b->push_back(uint8_t(v));
}

Bytes midi_header(uint16_t format, uint16_t tracks, uint16_t division) {
    Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    put16(&b, format);
    put16(&b, tracks);
    put16(&b, division);
    return b;
}

Bytes midi_track(const Bytes& events) {
    Bytes b = {'M', 'T', 'r', 'k'};
    // The 32-bit length goes out as two halves and counts the events alone: 12 bytes of events
    // give 00 00 00 0C. No end-of-track event is added, so the caller includes it.
    put16(&b, uint32_t(events.size()) >> 16);
    put16(&b, uint32_t(events.size()));
    b.insert(b.end(), events.begin(), events.end());
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Screen rows as they change during the run, taken at every service point.
static std::vector<std::string> screen_log;
static std::string last_rows[pc::screen_rows];

static void record_screen() {
    if (!pc::console_take_dirty()) return;
    for (int r = 0; r < pc::screen_rows; r++) {
        std::string row = pc::con_row_text(r + 1);
        // Compared with the row's last logged text only, so a row going from A to B and back to A
        // is logged three times.
        if (row != last_rows[r]) {
            last_rows[r] = row;
            screen_log.push_back(row);
        }
    }
}

// Tests of many cases set up afresh for each one.
void MadrigoRun::SetUp() {
    // The old PC must go before the new one is made: its destructor resets the shared machine, and
    // plain assignment would run it after the new boot.
    hp.reset();
    hp = std::make_unique<harness::HeadlessPc>();
    madrigo_reset();
    screen_log.clear();
    // An empty string equals no 80-column row, so the first look logs the whole screen.
    for (std::string& r : last_rows)
        r.clear();
    pc::add_service_hook(record_screen);
}

void MadrigoRun::TearDown() {
    pc::remove_service_hook(record_screen);
    hp.reset();
}

int MadrigoRun::run(const std::string& keys, std::vector<std::string> args) {
    hp->keys(keys);
    // Inserted before the pointers are taken, because an insertion may move the strings that argv
    // points into.
    args.insert(args.begin(), "MADRIGO");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = 0;
    int end = hp->run([&] { status = madrigo_main(int(args.size()), argv.data()); });
    // Catches what was drawn after the last service point.
    record_screen();
    // Spent keys give -100, apart from any exit status; otherwise the result is the status,
    // whether madrigo_main returned it or the program exited with it.
    if (end == harness::HeadlessPc::script_ended) return -100;
    return end == harness::HeadlessPc::returned ? status : end;
}

bool MadrigoRun::shown(const std::string& text) const {
    for (const std::string& row : screen_log)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

std::string MadrigoRun::lines() const {
    std::string all;
    for (const std::string& row : screen_log) {
        size_t end = row.find_last_not_of(' ');
        if (end != std::string::npos) all += row.substr(0, end + 1) + "\n";
    }
    return all;
}

void MadrigoRun::put_file(const std::string& name, const Bytes& bytes) const {
    hp->write_file(name, std::string(bytes.begin(), bytes.end()));
}

// New files keep the case they were typed in, as DOS names are found in any case.
std::string MadrigoRun::host_name(const std::string& name) const {
    auto upper = [](std::string s) {
        for (char& c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    // "demo.tav" finds DEMO.TAV; a name with no match comes back unchanged, and get_file then
    // gives no bytes.
    for (const auto& e : std::filesystem::directory_iterator(hp->dir()))
        if (upper(e.path().filename().string()) == upper(name)) return e.path().filename().string();
    return name;
}

Bytes MadrigoRun::get_file(const std::string& name) const {
    std::string s = hp->read_file(host_name(name));
    return Bytes(s.begin(), s.end());
}
