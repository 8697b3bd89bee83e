#!/usr/bin/env python3
"""Sung takes for the screen tour's microphone: one sung vowel per semitone.

    scripts/make_sung_takes.py <folder>

Writes tone-<midi>.raw for the MIDI tones 36 (C2) to 84 (C6) into <folder>: raw 16-bit signed
little-endian mono samples at 44100 Hz, as the program records them (the tour's capture device
hands them over byte for byte, so format, channels and rate must stay those of the recording).
Each take is four seconds of an "ah" sung at the tone's pitch: a harmonic tone whose partials
follow the first two formants of the vowel, a soft onset, a vibrato of about 5.5 Hz and a
quarter of a semitone that sets in after the onset, a slight unevenness of pitch and level as a
voice has, and a short release at the end. Peaks lie about 10 dB below full scale, inside the
level the microphone check calls ideal. The tour cuts the notes of a melody out of these takes.

Standard library only, and deterministic: the same bytes on every run.
"""

import array
import math
import os
import sys

RATE = 44100
SECONDS = 4.0
LOWEST, HIGHEST = 36, 84
PEAK = 0.32  # of full scale
TABLE = 4096


def partial_level(frequency):
    # The vowel "ah": formants near 750 Hz and 1200 Hz over a spectrum falling with frequency.
    formants = 1.0 + 2.5 * math.exp(-((frequency - 750.0) / 180.0) ** 2) + 1.6 * math.exp(
        -((frequency - 1200.0) / 220.0) ** 2)
    return formants / (1.0 + frequency / 300.0)


def wave_table(f0):
    """One period of the voice's wave at f0, partials up to 4 kHz, scaled to a peak of 1."""
    partials = [(n, partial_level(n * f0)) for n in range(1, 60) if n * f0 < 4000.0]
    table = [0.0] * TABLE
    for n, level in partials:
        phase = 0.37 * n * n  # fixed phases: no sharp spike of all partials at once
        for i in range(TABLE):
            table[i] += level * math.sin(2.0 * math.pi * n * i / TABLE + phase)
    peak = max(abs(v) for v in table)
    return [v / peak for v in table]


def take(midi):
    f0 = 440.0 * 2.0 ** ((midi - 69) / 12.0)
    table = wave_table(f0)
    count = int(SECONDS * RATE)
    samples = array.array("h", bytes(2 * count))
    seed = 12345 + midi
    drift = 0.0
    phase = 0.0
    attack, release = int(0.06 * RATE), int(0.08 * RATE)
    for i in range(count):
        t = i / RATE
        # A slow random drift of pitch and level (a few cents, a few percent), once per 10 ms.
        if i % 441 == 0:
            seed = (1103515245 * seed + 12345) & 0x7FFFFFFF
            drift = 0.9 * drift + 0.1 * ((seed / 0x7FFFFFFF) - 0.5)
        vibrato = 25.0 * min(1.0, max(0.0, (t - 0.3) / 0.4)) * math.sin(2.0 * math.pi * 5.5 * t)
        cents = vibrato + 8.0 * drift
        phase += f0 * 2.0 ** (cents / 1200.0) / RATE
        phase -= math.floor(phase)
        level = PEAK * (1.0 + 0.15 * drift)
        if i < attack:
            level *= 0.5 - 0.5 * math.cos(math.pi * i / attack)
        elif i >= count - release:
            level *= 0.5 + 0.5 * math.cos(math.pi * (i - (count - release)) / release)
        samples[i] = int(round(32767.0 * level * table[int(phase * TABLE) % TABLE]))
    if sys.byteorder != "little":
        samples.byteswap()
    return samples.tobytes()


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_sung_takes.py <folder>\n")
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for midi in range(LOWEST, HIGHEST + 1):
        path = os.path.join(folder, "tone-%d.raw" % midi)
        with open(path + ".part", "wb") as out:
            out.write(take(midi))
        os.replace(path + ".part", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
