// How much of a core the live PC burns while the program waits for MIDI input
// that never comes: the receive wait of an exchange (key test, get, tick
// read), run for 10 seconds (or the seconds given) on the live clock without
// a terminal. Prints the share and fails above 5% of one core.
// Usage: bench_midi_wait [seconds [interface kind 0, 4 or 9]]
#include "midi/midi_port.h"
#include "pc/clock.h"
#include "pc/clock_internal.h"
#include "pc/config.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "shell/slots.h"
#include "shell/wait.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr double limit_percent = 5.0;

double cpu_seconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The wait of a receive: until a byte comes or the deadline passes.
long wait_for_input(int32_t ticks) {
    long turns = 0;
    int32_t deadline = nbiostime(0) + ticks;
    for (;;) {
        ++turns;
        if (pc::key_hit()) pc::key_getch();
        if (midi_get() >= 0) break;
        if (nbiostime(1) > deadline) break;
    }
    return turns;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    int16_t kind = static_cast<int16_t>(argc > 2 ? std::atoi(argv[2]) : 0);
    std::string dir = (std::filesystem::temp_directory_path() / "tavro-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 2;
    pc::boot_headless(dir);
    pc::clock_reset(false); // the live clock: waits sleep in poll()
    pc::cfg_set("midi", "none");
    pc::cfg_set("mpu401", kind == 9 ? "330,none" : "330,2");
    pc::machine_start();
    time_par = 10;
    common('w', 3, 1);
    if (midi_open(0x330, 2, kind, 0x220, 5) != 1) {
        std::printf("the MPU-401 did not open\n");
        return 2;
    }
    midi_io(1);
    midi_command(0x3F);
    midi_flush();

    auto t0 = std::chrono::steady_clock::now();
    double c0 = cpu_seconds();
    long turns = wait_for_input(static_cast<int32_t>(seconds * pc::ticks_per_second));
    double cpu = cpu_seconds() - c0;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    midi_io(0);
    midi_reset();
    midi_close();
    pc::machine_reset();
    std::filesystem::remove_all(dir);

    double share = wall > 0 ? 100.0 * cpu / wall : 0.0;
    std::printf("MIDI input wait, kind %d: %.2f s waited, %.3f s of CPU, %.2f%% of one core "
                "(%ld turns; limit %.0f%%)\n",
                kind, wall, cpu, share, turns, limit_percent);
    return share < limit_percent ? 0 : 1;
}
