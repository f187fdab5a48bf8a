// BIOS printer status. A real parallel port (/dev/lp*, /dev/usb/lp*) answers
// through the kernel's status ioctl; a printer mapped to a file or a command is always ready.
#include "pc/printer.h"
#include "pc/files_internal.h"
#include <cerrno>
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

constexpr int printer_ports = 2;
constexpr uint8_t status_ready = 0x90;   // not busy, selected
constexpr uint8_t status_no_port = 0x09; // I/O error, time-out
// The BIOS hands back the status register with the error and acknowledge
// lines inverted and the three unused low bits cleared.
constexpr uint8_t bios_inverted = 0x48;
constexpr uint8_t bios_mask = 0xF8;

struct PrinterState {
    int override_status[printer_ports] = {-1, -1};
};
static PrinterState printer;

// A character device that does not know the printer ioctl (/dev/null, a
// tty) takes bytes like a file and counts as ready; a missing device is no port.
static uint8_t device_status(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return path.rfind("/dev/", 0) == 0 ? status_no_port : status_ready;
    if (!S_ISCHR(st.st_mode)) return status_ready;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return status_no_port;
    int status = 0;
    int rc = ioctl(fd, LPGETSTATUS, &status);
    int err = errno;
    close(fd);
    if (rc != 0) return err == ENOTTY || err == EINVAL ? status_ready : status_no_port;
    return (uint8_t)(((uint8_t)status ^ bios_inverted) & bios_mask);
}

uint8_t bios_printer_status(int port) {
    if (port < 0 || port >= printer_ports) return status_no_port;
    if (printer.override_status[port] >= 0) return (uint8_t)printer.override_status[port];
    PrinterTarget t = printer_target(port == 0 ? dev_lpt1 : dev_lpt2);
    return t.pipe ? status_ready : device_status(t.target);
}

void set_printer_status(int port, int status) {
    if (port < 0 || port >= printer_ports) return;
    printer.override_status[port] = status < 0 ? -1 : (status & 0xFF);
}

void printer_reset() {
    for (int& s : printer.override_status)
        s = -1;
}

} // namespace pc
