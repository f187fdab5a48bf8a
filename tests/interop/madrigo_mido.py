"""MADRIGO against mido, a MIDI file implementation we did not write.

mido writes format 0 and format 1 files (notes, chords, controllers, running
status, tempo changes, SysEx and other meta events); MADRIGO converts each to
a type 0 file (M) and to a .TAV song (K); mido reads the results back and the
events must be the same per channel at the same ticks:
  M keeps every event but the track and instrument names, with one end of
    track at the end;
  K keeps the channel events and the tempo events (FF 51 03), whose values
    follow the tempo typed (here the default: the tempo the file had), and
    the last song id typed, those outside 1 to 255 being asked again.
mido also writes a type 2 file and a header of no tracks, which it reads
back as such; MADRIGO refuses both and writes nothing.
"""
import io
import os
import random
import struct
import subprocess
import sys
import tempfile

import mido
from mido import Message, MetaMessage, MidiFile, MidiTrack


def track_of(events):
    """events: (absolute tick, message) in order -> a mido track."""
    track = MidiTrack()
    now = 0
    for tick, msg in events:
        track.append(msg.copy(time=tick - now))
        now = tick
    return track


def basic_format0():
    ev = [
        (0, MetaMessage('track_name', name='Basic')),
        (0, MetaMessage('copyright', text='(c) nobody')),
        (0, MetaMessage('time_signature', numerator=3, denominator=4)),
        (0, MetaMessage('key_signature', key='Eb')),
        (0, MetaMessage('set_tempo', tempo=500000)),
        (0, Message('program_change', channel=0, program=5)),
        (0, Message('control_change', channel=0, control=7, value=100)),
        # a chord: note-ons in a row run on one status byte
        (0, Message('note_on', channel=0, note=60, velocity=90)),
        (0, Message('note_on', channel=0, note=64, velocity=90)),
        (0, Message('note_on', channel=0, note=67, velocity=90)),
        (0, Message('sysex', data=[0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00])),
        (48, Message('pitchwheel', channel=0, pitch=2000)),
        (48, Message('pitchwheel', channel=0, pitch=-3000)),
        (60, Message('aftertouch', channel=0, value=30)),
        (72, Message('polytouch', channel=0, note=60, value=40)),
        (96, Message('note_off', channel=0, note=60, velocity=0)),
        (96, Message('note_on', channel=0, note=64, velocity=0)),
        (96, Message('note_off', channel=0, note=67, velocity=64)),
        (96, MetaMessage('marker', text='B')),
        (96, MetaMessage('set_tempo', tempo=400000)),
        (120, MetaMessage('text', text='words')),
        (120, Message('note_on', channel=3, note=40, velocity=1)),
        (144, MetaMessage('instrument_name', name='Piano')),
        (200, Message('note_off', channel=3, note=40, velocity=1)),
        (200, MetaMessage('set_tempo', tempo=750000)),
        (300, MetaMessage('lyrics', text='la')),
        (300, MetaMessage('sequencer_specific', data=[1, 2, 3])),
        (400, Message('control_change', channel=3, control=64, value=0)),
    ]
    f = MidiFile(type=0, ticks_per_beat=96)
    f.tracks.append(track_of(ev))
    return f


def format1_tracks():
    f = MidiFile(type=1, ticks_per_beat=480)
    f.tracks.append(track_of([
        (0, MetaMessage('track_name', name='Conductor')),
        (0, MetaMessage('set_tempo', tempo=600000)),
        (0, MetaMessage('time_signature', numerator=4, denominator=4)),
        (1920, MetaMessage('set_tempo', tempo=450000)),
        (3840, MetaMessage('set_tempo', tempo=1000000)),
        (3840, MetaMessage('marker', text='Coda')),
    ]))
    melody = [(0, MetaMessage('track_name', name='Melody')),
              (0, MetaMessage('instrument_name', name='Flute')),
              (0, Message('program_change', channel=1, program=73))]
    for i in range(16):
        melody.append((i * 240, Message('note_on', channel=1, note=60 + i, velocity=80)))
        melody.append((i * 240 + 240, Message('note_on', channel=1, note=60 + i, velocity=0)))
    f.tracks.append(track_of(melody))
    drums = [(0, MetaMessage('track_name', name='Drums'))]
    for i in range(32):
        t = i * 120
        drums.append((t, Message('note_on', channel=9, note=36 + i % 3, velocity=100)))
        drums.append((t, Message('control_change', channel=9, control=10, value=i * 4)))
        drums.append((t + 60, Message('note_off', channel=9, note=36 + i % 3)))
    f.tracks.append(track_of(drums))
    chords = [(0, Message('sysex', data=[0x7E, 0x7F, 0x09, 0x01]))]
    for i in range(8):
        t = i * 480
        for n in (48, 52, 55, 59):
            chords.append((t, Message('note_on', channel=2, note=n + i, velocity=70)))
        for n in (48, 52, 55, 59):
            chords.append((t + 480, Message('note_off', channel=2, note=n + i)))
    chords.append((3840, MetaMessage('text', text='end')))
    f.tracks.append(track_of(chords))
    return f


def random_format1(seed):
    rnd = random.Random(seed)
    f = MidiFile(type=1, ticks_per_beat=192)
    f.tracks.append(track_of([(0, MetaMessage('set_tempo', tempo=rnd.randint(300000, 900000))),
                              (5000, MetaMessage('set_tempo', tempo=rnd.randint(300000, 900000)))]))
    for ch in (0, 4, 11):
        ev = []
        t = 0
        for _ in range(600):
            t += rnd.choice([0, 0, 1, 7, 96, 200, 20000])
            kind = rnd.random()
            if kind < 0.5:
                ev.append((t, Message('note_on', channel=ch, note=rnd.randint(0, 127),
                                      velocity=rnd.randint(0, 127))))
            elif kind < 0.7:
                ev.append((t, Message('note_off', channel=ch, note=rnd.randint(0, 127))))
            elif kind < 0.85:
                ev.append((t, Message('control_change', channel=ch, control=rnd.randint(0, 119),
                                      value=rnd.randint(0, 127))))
            elif kind < 0.95:
                ev.append((t, Message('pitchwheel', channel=ch, pitch=rnd.randint(-8192, 8191))))
            else:
                ev.append((t, Message('program_change', channel=ch, program=rnd.randint(0, 127))))
        f.tracks.append(track_of(ev))
    return f


def carried_pairs():
    """A later track's note at the tick of an earlier track's note-off, after
    a controller pair on every tick of the earlier track."""
    f = MidiFile(type=1, ticks_per_beat=480)
    ev = [(0, Message('note_on', channel=0, note=60, velocity=100))]
    for t in range(1, 41):
        ev.append((t, Message('control_change', channel=0, control=1, value=t)))
        ev.append((t, Message('control_change', channel=0, control=11, value=t)))
    ev.append((41, Message('note_off', channel=0, note=60)))
    f.tracks.append(track_of(ev))
    f.tracks.append(track_of([(41, Message('note_on', channel=0, note=60, velocity=90))]))
    return f


def bends_and_controllers():
    """One pitch bend and two controllers every 2 ticks in one track."""
    ev = []
    for i in range(300):
        ev.append((2 * i, Message('pitchwheel', channel=0, pitch=i * 20 - 3000)))
        ev.append((2 * i, Message('control_change', channel=0, control=1, value=i % 128)))
        ev.append((2 * i, Message('control_change', channel=0, control=7, value=127 - i % 128)))
    f = MidiFile(type=0, ticks_per_beat=96)
    f.tracks.append(track_of(ev))
    return f


def patterns_format2():
    """Two independent patterns."""
    f = MidiFile(type=2, ticks_per_beat=96)
    for note in (60, 64):
        f.tracks.append(track_of([(0, Message('note_on', channel=0, note=note, velocity=80)),
                                  (96, Message('note_off', channel=0, note=note))]))
    return f


def no_tracks():
    return MidiFile(type=1, ticks_per_beat=96)


def absolute(track):
    now = 0
    for msg in track:
        now += msg.time
        yield now, msg


def expected_events(f):
    """The events of every track merged by tick, then track, then file order."""
    merged = []
    for k, track in enumerate(f.tracks):
        for i, (tick, msg) in enumerate(absolute(track)):
            merged.append((tick, k, i, msg))
    merged.sort(key=lambda e: (e[0], e[1], e[2]))
    return [(tick, msg) for tick, _, _, msg in merged]


def split(events):
    """Channel events per channel, and the rest (metas, SysEx), as comparable tuples."""
    channels, others = {}, []
    for tick, msg in events:
        d = msg.dict()
        d.pop('time')
        key = (tick, tuple(sorted((k, tuple(v) if isinstance(v, list) else v)
                                  for k, v in d.items())))
        if hasattr(msg, 'channel'):
            channels.setdefault(msg.channel, []).append(key)
        else:
            others.append(key)
    return channels, others


def check_end(events, what):
    ends = [i for i, (_, m) in enumerate(events) if m.type == 'end_of_track']
    assert ends == [len(events) - 1], f'{what}: end of track not last and alone: {ends}'
    assert events[-1][0] == (events[-2][0] if len(events) > 1 else 0), f'{what}: end moved'
    return events[:-1]


def compare(what, got, want):
    gc, go = split(got)
    wc, wo = split(want)
    assert gc.keys() == wc.keys(), f'{what}: channels {sorted(gc)} != {sorted(wc)}'
    for ch in wc:
        if gc[ch] != wc[ch]:
            first = next(i for i, (a, b) in enumerate(zip(gc[ch] + [None], wc[ch] + [None]))
                         if a != b)
            raise AssertionError(f'{what}: channel {ch} differs at event {first}: '
                                 f'{(gc[ch] + [None])[first]} != {(wc[ch] + [None])[first]}')
    assert go == wo, f'{what}: other events differ:\n{go}\n!=\n{wo}'
    return sum(len(v) for v in wc.values()), len(wo)


def check_m(name, source, path):
    out = MidiFile(path)
    assert out.type == 0 and len(out.tracks) == 1, f'{name}: not one track of type 0'
    assert out.ticks_per_beat == source.ticks_per_beat, f'{name}: division changed'
    got = check_end(list(absolute(out.tracks[0])), name)
    want = [(t, m) for t, m in expected_events(source)
            if m.type not in ('track_name', 'instrument_name', 'end_of_track')]
    return compare(name + ' M', got, want)


def song_track(path):
    """The events of the one song object of a .TAV file, and its header fields."""
    data = open(path, 'rb').read()
    kind, ident, size, zone = struct.unpack_from('<hhiI', data, 0)
    name = data[12:28].split(b'\0')[0]
    assert (kind, zone, data[28], data[29], data[30:32]) == (0x5B, 0, 0, ord('-'), b'\0\0')
    assert len(data) == 32 + size + 8 and data[-8:] == bytes(8), 'length or end marker wrong'
    obj = data[32:32 + size]
    assert obj[0] == 0x5B and obj[1] == ident & 0xFF
    assert struct.unpack_from('>H', obj, 2)[0] == size & 0xFFFF
    start = struct.unpack_from('>I', obj, 4)[0]
    name_length = (len(name) + 2) & ~1
    assert obj[8:8 + name_length] == name + bytes(name_length - len(name))
    return name, start, obj[8 + name_length:], ident


def check_k(name, source, path, song_id):
    song, start, events, ident = song_track(path)
    assert song == b'song', f'{name}: song name {song}'
    assert ident == song_id, f'{name}: song id {ident} != {song_id}'
    division = source.ticks_per_beat
    wrapped = (b'MThd' + struct.pack('>IHHH', 6, 0, 1, division) +
               b'MTrk' + struct.pack('>I', len(events)) + events)
    out = MidiFile(file=io.BytesIO(wrapped))
    got = check_end(list(absolute(out.tracks[0])), name)
    want = []
    first_bpm = None
    for tick, msg in expected_events(source):
        if msg.is_meta and msg.type != 'set_tempo' or msg.type == 'sysex':
            continue
        if msg.type == 'set_tempo':
            bpm = 60000000 // msg.tempo
            first_bpm = first_bpm or bpm
            msg = msg.copy(tempo=(60000000 // bpm) * 480 // division)
        want.append((tick, msg))
    counts = compare(name + ' K', got, want)
    want_start = (first_bpm or 100) * division * 1048 // 480
    assert start == want_start, f'{name}: start tempo {start} != {want_start}'
    return counts


def check_refused(name, path, outputs):
    f = MidiFile(path)
    made = [out for out in outputs if os.path.exists(out)]
    assert not made, f'{name}: written although refused: {made}'
    return f'mido reads type {f.type}, {len(f.tracks)} tracks; MADRIGO wrote nothing'


def main():
    build = sys.argv[1]
    driver = os.path.join(build, 'tests', 'test_madrigo')
    sources = {
        'BASIC0': basic_format0(),
        'TRACKS1': format1_tracks(),
        'RAND1': random_format1(7),
        'RAND2': random_format1(1234),
        'CARRIED': carried_pairs(),
        'BENDS': bends_and_controllers(),
    }
    # The song ids typed at K (none: Enter, the default 1); the song keeps the last.
    song_ids = {'BENDS': ['300', '256', '0', '255']}
    refused = {'PATTERN2': patterns_format2(), 'NOTRACKS': no_tracks()}
    with tempfile.TemporaryDirectory(prefix='madrigo-mido-') as folder:
        jobs = []
        for i, (name, f) in enumerate(list(sources.items()) + list(refused.items())):
            assert len(name) <= 8, f'{name}: MADRIGO sees only DOS names'
            f.save(os.path.join(folder, name + '.MID'))
            jobs.append(f'{name} M M{i}')
            jobs.append(f'{name} K K{i} ' + ','.join(song_ids.get(name, [])))
        with open(os.path.join(folder, 'jobs.txt'), 'w') as j:
            j.write('\n'.join(jobs) + '\n')
        env = dict(os.environ, MADRIGO_INTEROP_DIR=folder)
        run = subprocess.run([driver, '--gtest_filter=MadrigoInterop.*'], env=env,
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout[-5000:], run.stderr[-2000:])
            return 1
        failures = 0
        for i, (name, f) in enumerate(sources.items()):
            song_id = int((song_ids.get(name) or ['1'])[-1])
            for check, out in ((check_m, f'M{i}.MID'), (check_k, f'K{i}.TAV')):
                try:
                    extra = (song_id,) if check is check_k else ()
                    channel, other = check(name, f, os.path.join(folder, out), *extra)
                    print(f'ok   {name} -> {out}: {channel} channel events, {other} others')
                except (AssertionError, OSError, EOFError) as e:
                    failures += 1
                    print(f'FAIL {name} -> {out}: {e}')
        for i, name in enumerate(refused, len(sources)):
            outputs = [os.path.join(folder, out) for out in (f'M{i}.MID', f'K{i}.TAV')]
            try:
                print(f'ok   {name}: ' +
                      check_refused(name, os.path.join(folder, name + '.MID'), outputs))
            except (AssertionError, OSError, EOFError) as e:
                failures += 1
                print(f'FAIL {name}: {e}')
        return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
