// A headless PC for tests: a temporary folder as drive C:, the virtual clock,
// scripted keys and shift states, runs that end by return, program end or
// script end, and the screen's rows and attributes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace harness {

class HeadlessPc {
  public:
    // What run() gives besides a program's exit status (0..255).
    static constexpr int returned = 256;     // the body returned
    static constexpr int script_ended = 257; // the script was spent and the program idled

    HeadlessPc();
    ~HeadlessPc();
    HeadlessPc(const HeadlessPc&) = delete;
    HeadlessPc& operator=(const HeadlessPc&) = delete;

    // Frees the PC's heaps and files, clears screen, keys and clock; the
    // folder and its files stay.
    void reset();

    // Drive C: on the host.
    const std::string& dir() const { return dir_; }
    std::string host_path(const std::string& name) const;
    void write_file(const std::string& name, const std::string& bytes) const;
    std::string read_file(const std::string& name) const; // "" when missing
    bool file_exists(const std::string& name) const;

    // The keyboard script (see pc/headless.h).
    void keys(const std::string& ascii) const;
    void key(int ascii) const;
    void ext(int scan) const;
    void shift(uint8_t state) const;
    void ctrl_break() const;
    void key_at(uint64_t us, int code) const;
    void shift_at(uint64_t us, uint8_t state) const;
    void break_at(uint64_t us) const;
    int keys_left() const;

    // Runs the body as the program: its exit status, returned or script_ended.
    int run(const std::function<void()>& body);
    const std::string& end_reason() const { return end_reason_; }

    // The screen: rows 1..25 as 80 CP437 bytes, cells by absolute position.
    std::string row(int r) const;
    std::string row_trimmed(int r) const;        // without trailing blanks
    std::string screen() const;                  // trimmed rows joined by '\n'
    int find_row(const std::string& text) const; // first row holding text, or 0
    bool screen_has(const std::string& text) const { return find_row(text) != 0; }
    uint8_t ch(int x, int y) const;
    uint8_t attr(int x, int y) const;
    int bells() const;

    // The virtual clock.
    uint64_t now_us() const;
    int32_t ticks() const;

  private:
    std::string dir_;
    std::string end_reason_;
};

// Near heap bytes in use, found by opening the budget wide (it stays wide).
uint32_t near_bytes_used();

} // namespace harness
