#!/usr/bin/env python3
"""Writes the answer and tap sounds into resources/Media/ as 16-bit PCM mono WAV files at
44.1 kHz: Correct.wav, Wrong.wav, TapClap.wav, TapPiano.wav.

Usage: scripts/make_sounds.py [output folder]   (default: resources/Media next to this script)

The output is deterministic (fixed seeds), so running it again gives the same bytes."""

import math
import os
import random
import struct
import sys
import wave

RATE = 44100


def note(frequency, seconds, partials, attack, decay, start=0.0):
    """A plucked or struck tone: harmonic partials (multiple, level) with an attack in seconds
    and an exponential decay time constant in seconds."""
    count = int(seconds * RATE)
    out = [0.0] * count
    for i in range(count):
        t = i / RATE
        envelope = min(1.0, t / attack) * math.exp(-t / decay)
        value = 0.0
        for multiple, level in partials:
            # Higher partials die away faster, as on a struck string.
            value += level * math.exp(-t * multiple / (4 * decay)) * math.sin(2 * math.pi * frequency * multiple * t)
        out[i] = envelope * value
    return pad(out, start)


def pad(samples, start):
    return [0.0] * int(start * RATE) + samples


def mix(*tracks):
    length = max(len(track) for track in tracks)
    out = [0.0] * length
    for track in tracks:
        for i, value in enumerate(track):
            out[i] += value
    return out


def fade_out(samples, seconds):
    count = min(len(samples), int(seconds * RATE))
    for k in range(count):
        samples[len(samples) - count + k] *= 1.0 - (k + 1) / count
    return samples


def normalise(samples, peak_db):
    peak = max(abs(value) for value in samples) or 1.0
    gain = 10 ** (peak_db / 20) / peak
    return [value * gain for value in samples]


def write(folder, name, samples):
    frames = b"".join(struct.pack("<h", max(-32768, min(32767, round(value * 32767)))) for value in samples)
    with wave.open(os.path.join(folder, name), "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(RATE)
        file.writeframes(frames)


def correct():
    bell = [(1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.05)]
    first = note(659.26, 0.5, bell, 0.004, 0.18)           # E5
    second = note(987.77, 0.55, bell, 0.004, 0.22, 0.09)   # B5
    return normalise(fade_out(mix(first, second), 0.05), -6)


def wrong():
    soft = [(1, 1.0), (2, 0.5), (3, 0.25)]
    first = note(233.08, 0.3, soft, 0.01, 0.16)            # B flat 3
    second = note(220.0, 0.38, soft, 0.01, 0.2, 0.14)      # A3, a semitone lower
    return normalise(fade_out(mix(first, second), 0.06), -9)


def tap_clap():
    # Noise through a two-pole band-pass around 1.8 kHz, with a sharp attack, a short body and
    # two faint early reflections, as a hand clap in a room.
    rng = random.Random(20)
    count = int(0.12 * RATE)
    centre, q = 1800.0, 1.2
    w = 2 * math.pi * centre / RATE
    alpha = math.sin(w) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for i in range(count):
        t = i / RATE
        envelope = min(1.0, t / 0.0008) * math.exp(-t / 0.018)
        envelope += 0.25 * math.exp(-max(0.0, t - 0.011) / 0.006) * (t >= 0.011)
        envelope += 0.12 * math.exp(-max(0.0, t - 0.023) / 0.008) * (t >= 0.023)
        x = rng.uniform(-1.0, 1.0) * envelope
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return normalise(fade_out(out, 0.02), -3)


def tap_piano():
    piano = [(1, 1.0), (2, 0.55), (3, 0.3), (4, 0.18), (5, 0.08), (6, 0.05)]
    tone = note(523.25, 0.3, piano, 0.002, 0.09)           # C5
    return normalise(fade_out(tone, 0.04), -6)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "Media")
    os.makedirs(folder, exist_ok=True)
    for name, make in (("Correct.wav", correct), ("Wrong.wav", wrong), ("TapClap.wav", tap_clap),
                       ("TapPiano.wav", tap_piano)):
        write(folder, name, make())
        print(os.path.join(folder, name))


if __name__ == "__main__":
    main()
