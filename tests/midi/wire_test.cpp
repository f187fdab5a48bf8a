// The MIDI wire: pacing both ways, the far ends, and a Linux device end over
// a pseudo-terminal pair.
#include "midi_fixture.h"
#include "pc/process.h"
#include "pc/wire.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace {

// A byte with the virtual time of its arrival. The defaulted comparison covers both members, so
// comparing two lists checks the timing as well as the data.
struct Heard {
    uint8_t byte;
    uint64_t us;
    bool operator==(const Heard&) const = default;
};

// Keeps the time the wire passes in and does not read the clock itself, so the test can check when
// each byte was due.
class RecordingPeer : public pc::MidiPeer {
  public:
    std::vector<Heard> heard;
    void on_byte(uint8_t byte, uint64_t us) override { heard.push_back({byte, us}); }
};

using WireTest = MidiFixture;

TEST_F(WireTest, PcBytesReachThePeerAtMidiSpeed) {
    RecordingPeer peer;
    // Attached before the machine starts, because the test also checks that a restart does not
    // unplug the peer.
    pc::wire_attach_peer(&peer);
    start_machine("sim", "330,2");
    EXPECT_EQ(pc::wire_peer(), &peer) << "a restart keeps the peer plugged in";
    uint64_t t0 = pc::now_us();
    for (uint8_t b : {0xF0, 0x7E, 0xF7})
        pc::wire_pc_send(b);
    // Sending only queues the bytes; nothing reaches the peer until the clock moves.
    EXPECT_TRUE(peer.heard.empty());
    advance_us(1000);
    ASSERT_EQ(peer.heard.size(), 3u);
    // A byte is heard when its last bit is through: ten bits at 31250 baud take 320 us, so the
    // three arrive at t0 + 320, 640 and 960, within the 1000 us allowed.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(peer.heard[i].us, t0 + 320 * (i + 1));
    EXPECT_EQ(peer.heard[2].byte, 0xF7);
    // The peer lives on this test's stack, so the wire must let go of it before the test returns.
    pc::wire_attach_peer(nullptr);
}

// Filled by receiver and cleared by the test that uses it, since it outlives a single test.
std::vector<Heard> arrivals;
// Reads the clock at the moment of the call, so the clock must stand at each byte's own arrival
// time even inside one long advance.
void receiver(uint8_t b) {
    arrivals.push_back({b, pc::now_us()});
}

TEST_F(WireTest, PeerBytesQueueBehindEachOther) {
    arrivals.clear();
    pc::wire_set_pc_receiver(receiver);
    uint64_t t0 = pc::now_us();
    const uint8_t a[] = {1, 2};
    pc::wire_peer_send(a, 2, t0 + 1000);
    const uint8_t b[] = {3};
    // Asked for at t0, but the wire is taken until t0 + 1640 by the two bytes that start at t0 +
    // 1000, so this one arrives at t0 + 1960.
    pc::wire_peer_send(b, 1, t0); // behind what is already on its way
    advance_us(3000);
    EXPECT_EQ(arrivals, (std::vector<Heard>{{1, t0 + 1320}, {2, t0 + 1640}, {3, t0 + 1960}}));
}

// A far end that cannot be opened must leave the wire as "none" with an error text; the others
// leave the text empty.
TEST_F(WireTest, FarEndsByName) {
    struct Case {
        const char* far_end;
        bool ok;
        const char* kind;
    };
    for (const Case& c : {Case{"sim", true, "sim"}, Case{"loop", true, "loop"},
                          Case{"none", true, "none"}, Case{"/nonexistent/midi", false, "none"}}) {
        SCOPED_TRACE(c.far_end);
        EXPECT_EQ(pc::wire_configure(c.far_end), c.ok);
        EXPECT_EQ(pc::wire_kind_name(), c.kind);
        EXPECT_EQ(pc::wire_error().empty(), c.ok);
    }
    // Reads the error left by the last case, so the path that cannot be opened has to stay last in
    // the list.
    EXPECT_NE(pc::wire_error().find("/nonexistent/midi"), std::string::npos);
}

// The address is read as hex and the line as decimal: "300,10" gives 0x300 and 10. A missing line
// or "none" means unwired, blanks around the comma are ignored, and a value without an address
// means no card.
TEST_F(WireTest, CardSettings) {
    struct Case {
        const char* value;
        bool present;
        uint16_t base;
        int irq;
    };
    for (const Case& c :
         {Case{"330,2", true, 0x330, 2}, Case{"300,10", true, 0x300, 10},
          Case{"330,none", true, 0x330, pc::irq_unwired}, Case{"330", true, 0x330, pc::irq_unwired},
          Case{"340 , 5", true, 0x340, 5}, Case{"330, none", true, 0x330, pc::irq_unwired},
          Case{"none", false, 0, 0}, Case{"x", false, 0, 0}}) {
        SCOPED_TRACE(c.value);
        uint16_t base = 0;
        int irq = 0;
        EXPECT_EQ(pc::parse_card_setting(c.value, &base, &irq), c.present);
        if (!c.present) continue;
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(irq, c.irq);
    }
}

// Collects bytes from a descriptor in real time, not virtual time, until it has at least want of
// them or ms milliseconds have passed. It then returns what it has, so a shortfall shows up in the
// caller's comparison.
std::vector<uint8_t> read_for(int fd, size_t want, int ms) {
    std::vector<uint8_t> got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 10 ms, so the deadline is looked at again even when nothing arrives.
        if (poll(&p, 1, 10) <= 0) continue;
        uint8_t buf[64];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    return got;
}

// The program's side opens the slave end like a serial MIDI port; a peer on
// the master end plays the instrument.
TEST_F(WireTest, DeviceEndOverAPseudoTerminal) {
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    start_machine(name, "330,2");
    ASSERT_EQ(pc::wire_kind_name(), "device") << pc::wire_error();
    struct termios t {};
    // Terminal settings belong to the line and not to a descriptor, so the test's own slave
    // descriptor shows what the wire set on its own.
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    // Line mode would hold input back until a newline and echo would send the instrument its own
    // bytes; output processing could turn 0Ah into 0Dh 0Ah. The data below carries both codes to
    // catch that.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "the line is not raw";
    EXPECT_EQ(t.c_oflag & OPOST, 0u);

    ASSERT_EQ(midi_open(0x330, 2, kind_mpu_uart, 0x220, 5), 1);
    midi_io(1);
    midi_flush();
    const std::vector<uint8_t> out = {0x90, 0x3C, 0x7F, 0x0A, 0x0D, 0xFF};
    for (uint8_t b : out)
        ASSERT_EQ(midi_put(b), 1);
    advance_us(out.size() * pc::midi_byte_us + 1);
    EXPECT_EQ(read_for(master, out.size(), 2000), out);

    const std::vector<uint8_t> in = {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x0D, 0x0A, 0xF7};
    ASSERT_EQ(write(master, in.data(), in.size()), static_cast<ssize_t>(in.size()));
    std::vector<uint8_t> got;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < in.size() && std::chrono::steady_clock::now() < end) {
        int16_t c = midi_get();
        // Tested against 0 and not for truth, because 00h is one of the bytes expected.
        if (c >= 0) {
            got.push_back(static_cast<uint8_t>(c));
            continue;
        }
        // The device's bytes come in real time; the virtual clock moves on
        // meanwhile, as a running program's would.
        usleep(200);
        pc::busy_loop(3);
    }
    EXPECT_EQ(got, in);
    midi_close();
    pc::machine_reset();
    close(slave);
    close(master);
}

// After a hang-up the wire must still take the program's bytes and let them go, or a program
// waiting for it to empty would never go on.
TEST_F(WireTest, DeviceThatHangsUpStopsBeingRead) {
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    start_machine(name, "330,2");
    // Both ends must be closed, the test's own slave descriptor included. The first advance then
    // lets the wire meet the failed read before a byte is sent.
    close(slave);
    close(master); // the far end is gone: reads fail from now on
    advance_us(10000);
    uint8_t b = 0x90;
    pc::wire_pc_send(b);
    advance_us(10000);
    EXPECT_EQ(pc::wire_pending_out(), 0u) << "a dead device holds up the wire";
}

std::vector<std::string> ends;
// Sends a byte while the program is ending, to show that what a hook sends still reaches the
// device.
void first_end_hook() {
    ends.push_back("first");
    pc::wire_pc_send(0x80); // a last note-off
}
void second_end_hook() {
    ends.push_back("second");
}

// The end hooks run first, in order; then what the wire holds reaches the
// device before the program ends, the device is closed and its line
// settings are as they were before the program opened it.
TEST_F(WireTest, ProgramEndRunsItsHooksThenSendsWhatTheWireHolds) {
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    struct termios before {};
    // Read before the machine opens the device, to be compared with the settings after the end.
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    start_machine(name, "330,2");
    ASSERT_EQ(pc::wire_kind_name(), "device") << pc::wire_error();
    ends.clear();
    pc::add_end_hook(first_end_hook);
    pc::add_end_hook(second_end_hook);
    // Added a second time on purpose: the hook must still run once, in its first place, so "first"
    // is listed once and one 80h is sent.
    pc::add_end_hook(first_end_hook);
    std::vector<uint8_t> sent;
    // The clock is not moved here, so the bytes, 40 * 320 = 12800 us of wire time, are still
    // waiting when the program ends.
    for (int i = 0; i < 40; ++i) {
        sent.push_back(static_cast<uint8_t>(i));
        pc::wire_pc_send(static_cast<uint8_t>(i));
    }
    // Expected last, because the hook queues it at the end, behind the 40 bytes.
    sent.push_back(0x80);
    EXPECT_EQ(hpc.run([] { pc::dos_exit(0); }), 0);
    // Takes the hooks out again so that the end of a program in a later test does not run them.
    pc::remove_end_hook(first_end_hook);
    pc::remove_end_hook(second_end_hook);
    EXPECT_EQ(ends, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(pc::wire_pending_out(), 0u);
    EXPECT_EQ(read_for(master, sent.size(), 2000), sent);
    EXPECT_EQ(pc::wire_kind_name(), "none") << "the device is closed at the end";
    struct termios after {};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    close(slave);
    close(master);
}

} // namespace
