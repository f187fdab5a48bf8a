// The start-up's message for the mistakes of pc.cfg: one screen a mistake,
// one key each, before the program's banner. A MIDI device that could not be
// opened is named with the system's error and the devices that do exist, so
// that the user sees what to write.
#include <fcntl.h>
#include <glob.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/wire.h"

namespace pc {
namespace {

std::vector<std::string> matching(const char* pattern) {
    std::vector<std::string> out;
    glob_t g{};
    if (glob(pattern, 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; i++)
            out.push_back(g.gl_pathv[i]);
    globfree(&g);
    return out;
}

// The kernel keeps a /dev/ttyS node for every port it could have; only one
// with a UART behind it is a port.
bool uart_behind(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct serial_struct ss {};
    bool there = ioctl(fd, TIOCGSERIAL, &ss) == 0 && ss.type != PORT_UNKNOWN;
    ::close(fd);
    return there;
}

std::string listed(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : "  ") + n;
    return s;
}

std::string devices_that_exist() {
    std::vector<std::string> serial;
    for (const char* pattern : {"/dev/ttyUSB*", "/dev/ttyACM*"})
        for (const std::string& n : matching(pattern))
            serial.push_back(n);
    for (const std::string& n : matching("/dev/ttyS*"))
        if (uart_behind(n)) serial.push_back(n);
    return "Raw MIDI devices here: " + listed(matching("/dev/snd/midiC*D*")) +
           "\r\nSerial ports here: " + listed(serial) + "\r\n";
}

// The wire named a device that did not open: the PC runs with the wire none.
std::string device_mistake() {
    std::string far = cfg_get("midi", "sim");
    if (far == "sim" || far == "loop" || far == "none" || far.empty()) return "";
    if (wire_kind_name() == "device") return "";
    return "pc.cfg line " + std::to_string(cfg_line("midi")) + ": midi = " + far +
           " cannot be opened (" + wire_error() +
           "); the MIDI wire is none, so no instrument answers.\r\n" + devices_that_exist();
}

// Lines broken at blanks to the screen's width, so that no word is cut.
std::string wrapped(const std::string& text) {
    constexpr size_t width = screen_cols - 1;
    std::string out, line;
    auto flush = [&] {
        out += line + "\r\n";
        line.clear();
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        std::string para = text.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? text.size() : end + 2;
        size_t w = 0;
        while (w < para.size()) {
            size_t blank = para.find(' ', w);
            std::string word = para.substr(w, blank == std::string::npos ? blank : blank - w);
            w = blank == std::string::npos ? para.size() : blank + 1;
            if (!line.empty() && line.size() + 1 + word.size() > width) flush();
            line += (line.empty() ? "" : " ") + word;
        }
        flush();
    }
    return out;
}

void tell(const std::string& text) {
    con_clrscr();
    con_puts(wrapped(text).c_str());
    con_puts("\r\nThe PC goes on without it. Press any key\r\n");
    if (key_getch() == 0) key_getch();
}

} // namespace

void tell_config_mistakes() {
    std::vector<std::string> all = cfg_mistakes();
    std::string device = device_mistake();
    if (!device.empty()) all.push_back(device);
    for (const std::string& m : all)
        tell(m);
    if (!all.empty()) con_clrscr();
}

} // namespace pc
