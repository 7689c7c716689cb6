#!/usr/bin/env python3
"""Writes the MIDI fixtures of the melody tests: ode.mid and band.mid (run from anywhere)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def quantity(value):
    """A variable-length quantity."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def chunk(kind, body):
    return kind + struct.pack(">I", len(body)) + body


def smf(fmt, division, tracks):
    header = chunk(b"MThd", struct.pack(">HHH", fmt, len(tracks), division))
    return header + b"".join(chunk(b"MTrk", track) for track in tracks)


def track(events):
    """events: (tick, bytes) in time order; written with delta times."""
    out, now = b"", 0
    for tick, data in events:
        out += quantity(tick - now) + data
        now = tick
    return out


def meta(kind, data):
    return bytes([0xFF, kind]) + quantity(len(data)) + data


def tempo(bpm):
    return meta(0x51, struct.pack(">I", round(60_000_000 / bpm))[1:])


END = meta(0x2F, b"")


def ode():
    """The melody of ode.rtttl and ode.mml, rests as gaps: format 0, 96 ticks a quarter."""
    thirty_second = 12  # ticks
    notes = [(64, 8), (64, 8), (65, 8), (67, 8), (67, 4), (65, 6), (64, 2), (62, 16),
             (None, 8), (60, 12), (73, 1), (85, 3), (48, 24), (70, 32), (None, 32),
             (None, 16), (59, 4), (55, 2)]
    events, now = [(0, tempo(100))], 0
    for pitch, length in notes:
        ticks = length * thirty_second
        if pitch is not None:
            events += [(now, bytes([0x90, pitch, 100])), (now + ticks, bytes([0x80, pitch, 0]))]
        now += ticks
    events.append((now, END))
    return smf(0, 96, [track(events)])


def band():
    """Format 1, 480 ticks a quarter: a conductor track, a drum track, then the melody track
    with chords, a bass line on channel 2, overlapping notes, running status and drum notes
    of its own on channel 10."""
    conductor = track([(0, meta(0x03, b"band")), (0, meta(0x58, bytes([4, 2, 24, 8]))),
                       (0, tempo(140)), (3840, END)])
    drums = track([(0, bytes([0x99, 81, 90])), (240, bytes([81, 0])),
                   (480, bytes([42, 90])), (720, bytes([42, 0])), (3840, END)])
    melody = track([
        (0, bytes([0x90, 60, 80])), (0, bytes([64, 80])), (0, bytes([67, 80])),  # chord
        (0, bytes([0x91, 48, 70])),                      # bass c3, channel 2
        (0, bytes([0x99, 84, 90])),                      # a drum on channel 10: skipped
        (120, bytes([84, 0])),
        (480, bytes([0x80, 60, 0])), (480, bytes([64, 0])), (480, bytes([67, 0])),
        (480, bytes([0x90, 69, 80])), (720, bytes([69, 0])),   # a4 eighth
        (960, bytes([0x81, 48, 0])),                     # the bass sounds alone 720..960
        (960, bytes([0x90, 71, 80])),                    # b4, overlapped by c5
        (1400, bytes([72, 80])), (1440, bytes([71, 0])), (1920, bytes([72, 0])),
        (2400, bytes([74, 80])), (2400, bytes([0x91, 55, 60])),  # d5 over g3
        (2640, bytes([0x81, 55, 0])), (2880, bytes([0x80, 74, 0])),
        (2885, bytes([0x90, 76, 80])), (3845, bytes([76, 0])),   # e5 after a 5-tick gap
        (3845, END)])
    return smf(1, 480, [conductor, drums, melody])


for name, data in (("ode.mid", ode()), ("band.mid", band())):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)
