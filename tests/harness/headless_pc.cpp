/*
 * Runs program code inside the test process on a simulated PC whose drive is a temporary folder,
 * and turns each way a run can end into one number. The object holds only the folder and the last
 * end reason; screen, keys, clock and heaps belong to the pc functions, so two objects alive at
 * once would share one machine. The constructor boots it, keys are scripted before run, and the
 * screen can be read afterwards.
 */
#include "harness/headless_pc.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/headless.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/process.h"

namespace harness {

HeadlessPc::HeadlessPc() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavro-pc-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real path from here on.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    dir_ = tmpl;
    pc::boot_headless(dir_);
}

HeadlessPc::~HeadlessPc() {
    pc::reset();
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the test process.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void HeadlessPc::reset() {
    pc::boot_headless(dir_);
}

std::string HeadlessPc::host_path(const std::string& name) const {
    return dir_ + "/" + name;
}

void HeadlessPc::write_file(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = host_path(name);
    // A name may hold folders: those missing on the way to the file are made first.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string HeadlessPc::read_file(const std::string& name) const {
    std::ifstream in(host_path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HeadlessPc::file_exists(const std::string& name) const {
    return std::filesystem::exists(host_path(name));
}

void HeadlessPc::keys(const std::string& ascii) const {
    pc::script_keys(ascii);
}
void HeadlessPc::key(int ascii) const {
    pc::script_key(ascii);
}
void HeadlessPc::ext(int scan) const {
    pc::script_ext(scan);
}
void HeadlessPc::shift(uint8_t state) const {
    pc::script_shift(state);
}
void HeadlessPc::ctrl_break() const {
    pc::script_break();
}
void HeadlessPc::key_at(uint64_t us, int code) const {
    pc::script_key_at(us, code);
}
void HeadlessPc::shift_at(uint64_t us, uint8_t state) const {
    pc::script_shift_at(us, state);
}
void HeadlessPc::break_at(uint64_t us) const {
    pc::script_break_at(us);
}
int HeadlessPc::keys_left() const {
    return pc::script_pending();
}

// A program that exits with status 3 gives 3 and the reason "exit"; a body that returns gives 256,
// outside the range of exit statuses. An exception of another type passes through to the caller
// and leaves the reason empty.
int HeadlessPc::run(const std::function<void()>& body) {
    end_reason_.clear();
    try {
        body();
    } catch (const pc::ProgramEnd& end) {
        end_reason_ = "exit";
        return end.status;
    } catch (const pc::ScriptEnd& end) {
        end_reason_ = end.why;
        return script_ended;
    }
    end_reason_ = "returned";
    return returned;
}

std::string HeadlessPc::row(int r) const {
    return pc::con_row_text(r);
}

std::string HeadlessPc::row_trimmed(int r) const {
    std::string s = row(r);
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string HeadlessPc::screen() const {
    std::string s;
    for (int r = 1; r <= pc::screen_rows; r++) {
        s += row_trimmed(r);
        if (r < pc::screen_rows) s += '\n';
    }
    return s;
}

// Looks at one row at a time, so text that wraps onto the next row is not found. Rows count from
// 1, which leaves 0 free for "none".
int HeadlessPc::find_row(const std::string& text) const {
    for (int r = 1; r <= pc::screen_rows; r++)
        if (row(r).find(text) != std::string::npos) return r;
    return 0;
}

uint8_t HeadlessPc::ch(int x, int y) const {
    return pc::con_cell(x, y).ch;
}
uint8_t HeadlessPc::attr(int x, int y) const {
    return pc::con_cell(x, y).attr;
}
int HeadlessPc::bells() const {
    return pc::screen_bells();
}

uint64_t HeadlessPc::now_us() const {
    return pc::now_us();
}
// Read without a service point, so looking does not move the clock.
int32_t HeadlessPc::ticks() const {
    // The PC timer runs at 1193182 Hz and ticks once in 65536 counts: 1000000 us give 18 ticks,
    // the fraction dropped. The product needs 128 bits, as 64 would overflow after some 179 days
    // of virtual time.
    return static_cast<int32_t>(static_cast<unsigned __int128>(pc::now_us()) * 1193182u /
                                (65536ull * 1000000ull));
}

uint32_t near_bytes_used() {
    constexpr uint32_t wide = 1u << 30;
    // Free space is then the wide budget less what is in use: with 1000 bytes taken, 2^30 - 1000
    // are free and the result is 1000.
    pc::set_near_budget(wide);
    return wide - pc::near_free_space();
}

} // namespace harness
