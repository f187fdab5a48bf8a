#include "pc/wire_device.h"

#include "pc/clock.h"
#include "pc/wire.h"

// termios2 comes from the kernel's header, which cannot live beside <termios.h>.
#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pc {

namespace {

constexpr unsigned midi_baud = 31250;
constexpr int line_drain_ms = 1000;

struct Device {
    int fd = -1;
    bool is_tty = false;
    bool dead = false; // hung up: no more reads, so a dead fd cannot keep waking the PC
    struct termios2 saved {};
};

Device dev;

// Raw 8N1 at 31250 baud; false when the fd is no tty.
bool set_midi_line(int fd, struct termios2* saved) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    *saved = t;
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT) | CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT) | CS8 | CLOCAL | CREAD;
    t.c_ispeed = midi_baud;
    t.c_ospeed = midi_baud;
    t.c_cc[VMIN] = 1; // with 0 an empty read gives 0, which reads as a hang-up
    t.c_cc[VTIME] = 0;
    ioctl(fd, TCSETS2, &t); // a pty takes it or ignores the speed; either will do
    return true;
}

void on_readable(int) {
    wire_device_poll();
}

} // namespace

bool wire_device_open(const std::string& path, std::string* why) {
    wire_device_close();
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = path + ": " + std::strerror(errno);
        return false;
    }
    dev.fd = fd;
    dev.is_tty = set_midi_line(fd, &dev.saved);
    add_wait_fd(fd, on_readable);
    return true;
}

namespace {

// A serial line still sends what its driver holds when the program is done
// with it: its settings go back once that has gone, or after a second.
void let_line_drain(int fd) {
    for (int ms = 0; ms < line_drain_ms; ++ms) {
        int queued = 0;
        if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
        usleep(1000);
    }
}

} // namespace

void wire_device_close() {
    if (dev.fd < 0) return;
    if (!dev.dead) remove_wait_fd(dev.fd);
    if (dev.is_tty) {
        let_line_drain(dev.fd);
        ioctl(dev.fd, TCSETS2, &dev.saved);
    }
    ::close(dev.fd);
    dev = Device{};
}

void wire_device_restore_now() {
    if (dev.fd >= 0 && dev.is_tty) ioctl(dev.fd, TCSETS2, &dev.saved);
}

bool wire_device_is_open() {
    return dev.fd >= 0;
}

bool wire_device_write(uint8_t byte) {
    if (dev.fd < 0) return true; // nothing to write to: the byte is gone
    ssize_t n = ::write(dev.fd, &byte, 1);
    if (n == 1) return true;
    return !(n < 0 && (errno == EAGAIN || errno == EINTR));
}

void wire_device_poll() {
    if (dev.fd < 0 || dev.dead) return;
    uint8_t buf[256];
    for (;;) {
        ssize_t n = ::read(dev.fd, buf, sizeof buf);
        if (n > 0) {
            wire_peer_send(buf, static_cast<size_t>(n), now_us());
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (!dev.dead) remove_wait_fd(dev.fd);
        dev.dead = true; // end of file or an error: the device has gone
        return;
    }
}

} // namespace pc
