#!/usr/bin/env python3
"""Writes the game's music and sound clips as 44.1 kHz mono Ogg Vorbis files.

Everything is synthesised here from seeded generators (plain Python, no numpy), then sox adds
room reverb and levels each clip and oggenc compresses it, so running the tool again gives
the same sound. Music tracks and ambience loops are made periodic before they are encoded: a
note or reverb tail that runs past the end is folded back onto the start, so the loop seam is
as smooth as any other point in the track.

Needs sox and oggenc (Debian: sox, vorbis-tools).

Usage: tools/sounds/make_sounds.py [--wav DIR] [--only NAME,...] [OUTPUT_DIR]
  OUTPUT_DIR  default: data/audio beside this tool
  --wav DIR   also keep the levelled WAV files there (for inspection)
"""
import functools
import math
import multiprocessing
import operator
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave
from array import array
from itertools import repeat

RATE = 44100
TAU = 2 * math.pi
MAX_TOTAL_BYTES = 4 * 1024 * 1024  # every encoded clip together


# ---------------------------------------------------------------- building blocks

def silence(seconds):
    return array("f", bytes(4 * int(seconds * RATE)))


def add(dst, src, at_seconds=0.0, gain=1.0, wrap=False):
    """Mixes src into dst from at_seconds; with wrap, what runs past the end restarts at 0."""
    start = int(at_seconds * RATE)
    n = len(dst)
    if start >= n:
        if not wrap:
            return
        start %= n
    pos = 0
    while pos < len(src):
        end = min(n, start + len(src) - pos)
        part = src[pos:pos + end - start]
        if gain != 1.0:
            part = map(operator.mul, part, repeat(gain))
        dst[start:end] = array("f", map(operator.add, dst[start:end], part))
        pos += end - start
        if not wrap:
            break
        start = 0


END_FADE = 0.012  # seconds: every envelope closes to zero, so a cut-off tail never clicks


def env_exp(n, attack, decay):
    """Linear attack then exponential decay, both in seconds, closing to zero at n samples."""
    a = max(1, int(attack * RATE))
    k = math.exp(-1.0 / (decay * RATE))
    out = array("f", [0.0]) * n
    g = 1.0
    for i in range(n):
        if i < a:
            out[i] = i / a
        else:
            out[i] = g
            g *= k
    f = min(n - a, int(END_FADE * RATE))
    for j in range(1, f + 1):
        out[n - j] *= (j - 1) / f
    return out


def env_adsr(n, attack, release):
    """Rises over attack, holds, falls over release (seconds) to end at n samples."""
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = array("f", [1.0]) * n
    for i in range(min(a, n)):
        out[i] = i / a
    for i in range(max(0, n - r), n):
        out[i] *= (n - i) / r
    return out


def mul(x, e):
    return array("f", map(operator.mul, x, e))


def noise(rng, seconds):
    return array("f", (rng.uniform(-1, 1) for _ in range(int(seconds * RATE))))


def lowpass(x, cutoff):
    """One-pole low-pass at cutoff Hz (a float or a per-sample array)."""
    out = array("f", x)
    y = 0.0
    if isinstance(cutoff, (int, float)):
        a = 1 - math.exp(-TAU * cutoff / RATE)
        for i, s in enumerate(x):
            y += a * (s - y)
            out[i] = y
    else:
        for i, s in enumerate(x):
            a = 1 - math.exp(-TAU * cutoff[i] / RATE)
            y += a * (s - y)
            out[i] = y
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return array("f", map(operator.sub, x, low))


def bandpass(x, freq, q):
    """RBJ band-pass biquad (0 dB peak)."""
    w = TAU * freq / RATE
    alpha = math.sin(w) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
    b0, b2, a1, a2 = b0 / a0, b2 / a0, a1 / a0, a2 / a0
    out = array("f", x)
    x1 = x2 = y1 = y2 = 0.0
    for i, s in enumerate(x):
        y = b0 * s + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, s, y1, y
        out[i] = y
    return out


def sweep(f0, f1, seconds, shape="sine", curve=1.0):
    """An oscillator gliding from f0 to f1 Hz (curve > 1 glides late, < 1 early)."""
    n = int(seconds * RATE)
    out = array("f", [0.0]) * n
    phase = 0.0
    for i in range(n):
        t = (i / n) ** curve
        f = f0 + (f1 - f0) * t
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            out[i] = math.sin(TAU * p)
        elif shape == "saw":
            out[i] = 2 * p - 1
        elif shape == "square":
            out[i] = 1.0 if p < 0.5 else -1.0
        else:  # triangle
            out[i] = 4 * abs(p - 0.5) - 1
    return out


def tone(freq, seconds, shape="sine", detune=0.0):
    return sweep(freq * (1 + detune), freq * (1 + detune), seconds, shape)


def pluck(rng, freq, seconds, damping=0.996, bright=0.5):
    """Karplus-Strong string: a noise burst circulating in a delay line one period long
    (three picks of each string, chosen by rng)."""
    return _pluck(rng.randrange(3), freq, seconds, damping, bright)


@functools.lru_cache(maxsize=None)
def _pluck(variant, freq, seconds, damping, bright):
    rng = random.Random(variant * 7919 + int(freq * 10))
    period = max(2, int(RATE / freq))
    line = [rng.uniform(-1, 1) for _ in range(period)]
    # A darker burst for a softer pick.
    for i in range(1, period):
        line[i] = bright * line[i] + (1 - bright) * line[i - 1]
    n = int(seconds * RATE)
    out = array("f", [0.0]) * n
    idx = 0
    for i in range(n):
        nxt = (idx + 1) % period
        v = line[idx]
        line[idx] = damping * 0.5 * (v + line[nxt])
        out[i] = v
        idx = nxt
    return out


def voice(rng, f0_path, seconds, formants, breath=0.15, vibrato=(0.0, 0.0), jitter=0.01):
    """A synthetic voice: a glottal buzz along the pitch path (list of (t 0..1, Hz)) through
    formant band-passes [(Hz, Q, gain)], with breath noise."""
    n = int(seconds * RATE)
    src = array("f", [0.0]) * n
    phase = 0.0
    vib_rate, vib_depth = vibrato
    wobble = 0.0
    for i in range(n):
        t = i / n
        for k in range(len(f0_path) - 1):
            if f0_path[k + 1][0] >= t:
                (ta, fa), (tb, fb) = f0_path[k], f0_path[k + 1]
                f = fa + (fb - fa) * ((t - ta) / max(1e-9, tb - ta))
                break
        else:
            f = f0_path[-1][1]
        if i % 441 == 0:
            wobble = rng.uniform(-jitter, jitter)
        f *= 1 + wobble + vib_depth * math.sin(TAU * vib_rate * i / RATE)
        phase += f / RATE
        p = phase % 1.0
        src[i] = (2 * p - 1) * 0.7 + rng.uniform(-1, 1) * breath
    out = silence(seconds)
    for freq, q, g in formants:
        add(out, bandpass(src, freq, q), 0, g)
    return mul(out, env_adsr(n, 0.03, 0.12))


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def saturate(x, drive=1.5):
    return array("f", (math.tanh(s * drive) / math.tanh(drive) for s in x))


def concat(*parts):
    out = array("f")
    for p in parts:
        out.extend(p)
    return out


# ---------------------------------------------------------------- instruments

@functools.lru_cache(maxsize=None)
def kick(seconds=0.45):
    body = sweep(130, 42, seconds, curve=0.3)
    return mul(body, env_exp(len(body), 0.001, 0.12))


def snare(rng, seconds=0.25):
    return _snare(rng.randrange(4), seconds)


@functools.lru_cache(maxsize=None)
def _snare(variant, seconds):
    n = noise(random.Random(variant), seconds)
    crack = mul(highpass(n, 1500), env_exp(len(n), 0.001, 0.06))
    body = mul(tone(185, seconds), env_exp(len(n), 0.001, 0.05))
    out = silence(seconds)
    add(out, crack, 0, 0.7)
    add(out, body, 0, 0.5)
    return out


def hat(rng, seconds=0.06, decay=0.018):
    return _hat(rng.randrange(4), seconds, decay)


@functools.lru_cache(maxsize=None)
def _hat(variant, seconds, decay):
    n = highpass(noise(random.Random(variant), seconds), 7000)
    return mul(n, env_exp(len(n), 0.0005, decay))


@functools.lru_cache(maxsize=None)
def pad_chord(notes, seconds, brightness=1800, attack=0.8, release=1.2):
    out = silence(seconds)
    for note in notes:
        for d in (-0.004, 0.0, 0.005):
            add(out, tone(midi(note), seconds, "saw", d), 0, 0.12)
    out = lowpass(lowpass(out, brightness), brightness * 1.5)
    return mul(out, env_adsr(len(out), attack, release))


@functools.lru_cache(maxsize=None)
def bass_note(note, seconds, drive=2.0):
    f = midi(note)
    n = int(seconds * RATE)
    x = silence(seconds)
    add(x, tone(f, seconds), 0, 0.8)
    add(x, tone(2 * f, seconds), 0, 0.25)
    x = saturate(x, drive)
    return mul(x, mul(env_exp(n, 0.004, seconds * 0.6), env_adsr(n, 0.002, 0.03)))


@functools.lru_cache(maxsize=None)
def bell(note, seconds, decay=1.2):
    f = midi(note)
    out = silence(seconds)
    for ratio, g, dk in ((1, 0.6, 1.0), (2.0, 0.25, 0.6), (3.01, 0.12, 0.35), (4.2, 0.08, 0.2)):
        t = tone(f * ratio, seconds)
        add(out, mul(t, env_exp(len(t), 0.002, decay * dk)), 0, g)
    return out


@functools.lru_cache(maxsize=None)
def strings(notes, seconds, attack=2.0, release=2.0, brightness=1400):
    out = silence(seconds)
    n = int(seconds * RATE)
    for note in notes:
        for d in (-0.003, 0.002, 0.006):
            v = sweep(midi(note) * (1 + d), midi(note) * (1 + d), seconds, "saw")
            add(out, v, 0, 0.1)
    out = lowpass(out, brightness)
    trem = array("f", (0.85 + 0.15 * math.sin(TAU * 5.2 * i / RATE) for i in range(n)))
    return mul(mul(out, trem), env_adsr(n, attack, release))


# ---------------------------------------------------------------- music

class Track:
    """A loop of `bars` bars of 4 beats: notes that ring past the end come back at the start."""

    def __init__(self, bpm, bars):
        self.beat = 60.0 / bpm
        self.length = bars * 4 * self.beat
        self.buf = silence(self.length)

    def at(self, bar, beat=0.0):
        return (bar * 4 + beat) * self.beat

    def put(self, sound, bar, beat=0.0, gain=1.0):
        add(self.buf, sound, self.at(bar, beat), gain, wrap=True)


def music_menu():
    """Cool, spy-like A minor at 120 BPM, 64 s: pad, plucked arpeggio, bass, light drums, and
    a bell melody in the second half."""
    rng = random.Random(101)
    tr = Track(120, 32)
    chords = [[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]]  # Am F C G
    roots = [45, 41, 36, 43]
    arp = [0, 1, 2, 1, 2, 0, 1, 2]
    melody = [(0, 76), (1.5, 74), (2, 72), (3, 71), (4, 72), (6, 69), (8, 77), (9.5, 76), (10, 74), (11, 72),
              (12, 71), (13, 72), (14, 74)]
    for bar in range(32):
        c = bar % 4
        tr.put(pad_chord(tuple(chords[c]), 4 * tr.beat + 1.0, 1500), bar, 0, 0.5)
        for k in range(4):
            tr.put(bass_note(roots[c], tr.beat * 0.9), bar, k, 0.45 if k % 2 == 0 else 0.3)
        if bar >= 4:
            for k, idx in enumerate(arp):
                tr.put(pluck(rng, midi(chords[c][idx] + 12), 0.6, 0.995), bar, k * 0.5, 0.22)
        if bar >= 8:
            tr.put(kick(), bar, 0, 0.7)
            tr.put(kick(), bar, 2.5, 0.5)
            tr.put(snare(rng), bar, 1, 0.35)
            tr.put(snare(rng), bar, 3, 0.35)
            for k in range(8):
                tr.put(hat(rng), bar, k * 0.5, 0.12 if k % 2 else 0.2)
        if 16 <= bar < 32 and bar % 4 == 0:
            for beat, note in melody:
                if beat < 16:
                    tr.put(bell(note, 1.6), bar + int(beat // 4), beat % 4, 0.22)
    return tr.buf, 0.45


def music_level():
    """Tension in D minor at 120 BPM, 64 s: a pulsing sixteenth-note bass, a low drone,
    string swells that rub a semitone, ticking hats and sparse heavy hits."""
    rng = random.Random(202)
    tr = Track(120, 32)
    drone = [38, 45]
    pulse_notes = [38, 38, 50, 38, 38, 49, 38, 48]
    swells = [[62, 65, 69], [61, 65, 68], [62, 65, 70], [61, 64, 68]]
    for bar in range(0, 32, 4):
        tr.put(strings(tuple(drone), 4 * 4 * tr.beat + 1.5, 1.5, 1.5, 600), bar, 0, 0.6)
    for bar in range(32):
        for k in range(16):
            note = pulse_notes[k % 8] if bar % 8 < 6 else pulse_notes[k % 8] + 1
            tr.put(bass_note(note, tr.beat * 0.22, 3.0), bar, k * 0.25, 0.35 if k % 4 == 0 else 0.2)
        if bar >= 4:
            for k in range(8):
                tr.put(hat(rng, 0.05, 0.012), bar, k * 0.5 + 0.25, 0.15)
        if bar >= 8 and bar % 2 == 0:
            tr.put(strings(tuple(swells[(bar // 2) % 4]), 2 * 4 * tr.beat, 3.0, 1.5, 2000), bar, 0, 0.35)
        if bar % 4 == 3:
            tr.put(kick(0.8), bar, 3, 0.9)
            tr.put(lowpass(snare(rng, 0.5), 900), bar, 3, 0.5)
        if bar >= 16 and bar % 2 == 1:
            tr.put(kick(), bar, 0, 0.5)
            tr.put(kick(), bar, 1.5, 0.35)
    return tr.buf, 0.45


def music_story():
    """A slow, wistful theme in E minor at 90 BPM, 64 s: string chords, a bell melody and a
    soft heartbeat of low drums."""
    rng = random.Random(303)
    tr = Track(90, 24)
    chords = [[52, 55, 59], [48, 52, 55], [55, 59, 62], [50, 54, 57]]  # Em C G D
    roots = [40, 36, 43, 38]
    melody = [(0, 71), (1, 74), (2, 76), (4, 79), (6, 78), (7, 76), (8, 74), (10, 71), (12, 72), (13, 71),
              (14, 69), (15, 67)]
    for bar in range(24):
        c = bar % 4
        tr.put(strings(tuple(chords[c]), 4 * tr.beat + 1.5, 1.2, 1.5, 1600), bar, 0, 0.5)
        tr.put(bass_note(roots[c], tr.beat * 3.5, 1.2), bar, 0, 0.35)
        if bar >= 4:
            tr.put(kick(0.5), bar, 0, 0.35)
            tr.put(kick(0.5), bar, 0.5, 0.2)
        if bar >= 8 and bar % 4 == 0:
            for beat, note in melody:
                tr.put(bell(note, 2.5, 1.8), bar + int(beat // 4), beat % 4, 0.25)
        for k in range(4):
            tr.put(pluck(rng, midi(chords[c][k % 3] + 12), 1.0, 0.997, 0.3), bar, k + 0.5, 0.1)
    return tr.buf, 0.45


def sting(notes, spacing, hold, chord_at, chord, minor=False):
    rng = random.Random(404 if not minor else 505)
    total = chord_at + hold + 0.5
    out = silence(total)
    for i, note in enumerate(notes):
        add(out, pluck(rng, midi(note), 1.5, 0.997, 0.6), i * spacing, 0.35)
        add(out, bell(note + 12, 1.5, 0.8), i * spacing, 0.2)
    add(out, strings(tuple(chord), hold, 0.05, hold * 0.7, 2200 if not minor else 900), chord_at, 0.6)
    add(out, kick(0.8), chord_at, 0.6)
    return out


def success():
    return sting([64, 67, 71, 76], 0.12, 2.2, 0.5, [52, 59, 64, 68, 71]), 0.9


def failure():
    return sting([69, 67, 64, 63], 0.2, 2.4, 0.85, [45, 48, 51, 57], minor=True), 0.85


# ---------------------------------------------------------------- weapons

def gunshot(seed, crack_hz, body_hz, echo_delays, length=2.6, weight=1.0):
    """A rifle shot heard by its shooter: a supersonic crack, the muzzle boom, then the
    report coming back off distant buildings as darker, later copies and a long rumble."""
    rng = random.Random(seed)
    out = silence(length)
    crack = mul(bandpass(noise(rng, 0.12), crack_hz, 0.7), env_exp(int(0.12 * RATE), 0.0003, 0.012))
    boom = mul(sweep(body_hz * 1.8, body_hz * 0.6, 0.5, curve=0.4), env_exp(int(0.5 * RATE), 0.001, 0.09 * weight))
    blast = mul(lowpass(noise(rng, 0.6), 1800), env_exp(int(0.6 * RATE), 0.0005, 0.07 * weight))
    dry = silence(0.6)
    add(dry, crack, 0, 1.2)
    add(dry, boom, 0, 1.0)
    add(dry, blast, 0, 0.9)
    dry = saturate(dry, 2.5)
    add(out, dry)
    for i, d in enumerate(echo_delays):
        add(out, lowpass(lowpass(dry, 1400 / (i + 1)), 2000), d, 0.35 / (i + 1))
    rumble = mul(lowpass(lowpass(noise(rng, length), 220), 300), env_exp(int(length * RATE), 0.05, 0.55 * weight))
    add(out, rumble, 0.02, 1.6)
    return out


def bullet_flyby():
    """The bullet in flight (loops, one second): air tearing past and a whistle that wavers
    as the bullet spins."""
    rng = random.Random(650)
    length = 1.0
    n = int(length * RATE)
    out = silence(length)
    air = lowpass(bandpass(noise(rng, length), 1800, 0.8), 5000)
    spin = array("f", (0.75 + 0.25 * math.sin(TAU * 30 * i / RATE) for i in range(n)))  # 30 Hz: whole cycles
    add(out, mul(air, spin), 0, 1.0)
    add(out, mul(tone(1250, length), spin), 0, 0.08)  # 1250 Hz: whole cycles in the second
    return out


def suppressed_shot():
    """A suppressed rifle: a soft puff, the action's metallic clack, almost no echo."""
    rng = random.Random(606)
    out = silence(0.7)
    puff = mul(lowpass(noise(rng, 0.25), 1200), env_exp(int(0.25 * RATE), 0.001, 0.03))
    thump = mul(sweep(160, 60, 0.15, curve=0.5), env_exp(int(0.15 * RATE), 0.001, 0.03))
    add(out, puff, 0, 0.9)
    add(out, thump, 0, 0.6)
    add(out, metal_click(rng, 3200, 0.05), 0.025, 0.5)
    add(out, lowpass(puff, 500), 0.18, 0.12)
    return out


def metal_click(rng, freq, seconds=0.06):
    n = int(seconds * RATE)
    tick = mul(highpass(noise(rng, seconds), 2000), env_exp(n, 0.0002, 0.004))
    ring = silence(seconds)
    for r, g in ((1, 0.5), (1.52, 0.3), (2.31, 0.2)):
        add(ring, mul(tone(freq * r, seconds), env_exp(n, 0.0002, 0.012)), 0, g)
    add(tick, ring)
    return tick


def bolt_reload():
    """Bolt up, back, forward, down: four metallic actions with a slide in between."""
    rng = random.Random(707)
    out = silence(1.3)
    add(out, metal_click(rng, 2400, 0.1), 0.0, 0.8)
    slide = mul(bandpass(noise(rng, 0.18), 3000, 1.5), env_adsr(int(0.18 * RATE), 0.05, 0.05))
    add(out, slide, 0.12, 0.35)
    add(out, metal_click(rng, 1900, 0.1), 0.32, 1.0)
    add(out, metal_click(rng, 2100, 0.1), 0.78, 0.9)
    add(out, slide, 0.6, 0.3)
    add(out, metal_click(rng, 2600, 0.1), 1.05, 0.8)
    return out


def empty_click():
    rng = random.Random(808)
    out = silence(0.2)
    add(out, metal_click(rng, 2800, 0.08), 0, 1.0)
    add(out, metal_click(rng, 1500, 0.06), 0.05, 0.4)
    return out


# ---------------------------------------------------------------- impacts and bodies

def impact(surface):
    rng = random.Random(900 + sum(map(ord, surface)))
    if surface == "metal":
        out = silence(1.0)
        add(out, mul(highpass(noise(rng, 0.05), 3000), env_exp(int(0.05 * RATE), 0.0002, 0.006)), 0, 1.0)
        for f, g, d in ((1240, 0.4, 0.35), (1873, 0.3, 0.25), (2710, 0.2, 0.18), (3920, 0.12, 0.1)):
            add(out, mul(tone(f, 1.0), env_exp(RATE, 0.0003, d)), 0, g)
        return out
    if surface == "wood":
        out = silence(0.4)
        add(out, mul(bandpass(noise(rng, 0.2), 700, 2.5), env_exp(int(0.2 * RATE), 0.0005, 0.025)), 0, 1.5)
        add(out, mul(sweep(300, 150, 0.2), env_exp(int(0.2 * RATE), 0.0005, 0.03)), 0, 0.5)
        return out
    if surface == "glass":
        out = silence(1.2)
        add(out, mul(highpass(noise(rng, 0.08), 2500), env_exp(int(0.08 * RATE), 0.0002, 0.01)), 0, 0.8)
        for _ in range(40):  # shards tinkling down
            f = rng.uniform(3000, 9000)
            t = rng.uniform(0.02, 0.9) ** 1.5
            add(out, mul(tone(f, 0.08), env_exp(int(0.08 * RATE), 0.0002, 0.015)), t, rng.uniform(0.05, 0.2))
        return out
    if surface == "dirt":
        out = silence(0.5)
        add(out, mul(lowpass(noise(rng, 0.4), 900), env_exp(int(0.4 * RATE), 0.001, 0.05)), 0, 1.3)
        add(out, mul(lowpass(noise(rng, 0.4), 4000), env_exp(int(0.4 * RATE), 0.05, 0.08)), 0.03, 0.15)  # debris
        return out
    # concrete: a sharp crack with a gritty spray
    out = silence(0.6)
    add(out, mul(bandpass(noise(rng, 0.1), 2200, 0.8), env_exp(int(0.1 * RATE), 0.0002, 0.01)), 0, 1.3)
    add(out, mul(sweep(500, 180, 0.15), env_exp(int(0.15 * RATE), 0.0005, 0.02)), 0, 0.4)
    for _ in range(25):
        t = rng.uniform(0.01, 0.35)
        add(out, mul(highpass(noise(rng, 0.01), 3000), env_exp(int(0.01 * RATE), 0.0002, 0.002)), t,
            rng.uniform(0.05, 0.25))
    return out


def body_hit():
    """A bullet into a body: a dull low thump and a wet slap."""
    rng = random.Random(1001)
    out = silence(0.35)
    add(out, mul(sweep(140, 60, 0.25, curve=0.5), env_exp(int(0.25 * RATE), 0.001, 0.05)), 0, 1.0)
    add(out, mul(bandpass(noise(rng, 0.12), 900, 1.2), env_exp(int(0.12 * RATE), 0.0005, 0.02)), 0, 0.9)
    return out


def headshot():
    """The head-shot sting: the hit, a deep cinematic boom and a bright ring above it."""
    rng = random.Random(1002)
    out = silence(2.2)
    add(out, body_hit(), 0, 0.8)
    add(out, mul(sweep(90, 38, 1.5, curve=0.4), env_exp(int(1.5 * RATE), 0.002, 0.35)), 0, 0.9)
    add(out, mul(lowpass(noise(rng, 1.2), 400), env_exp(int(1.2 * RATE), 0.002, 0.25)), 0, 0.5)
    for f, g in ((1568, 0.25), (2352, 0.15), (3136, 0.08)):
        add(out, mul(tone(f, 2.0), env_exp(int(2.0 * RATE), 0.003, 0.5)), 0.03, g)
    return out


AH = [(750, 8, 1.0), (1150, 9, 0.6), (2800, 10, 0.25)]
OH = [(480, 8, 1.0), (850, 9, 0.5), (2600, 10, 0.15)]
UH = [(600, 8, 1.0), (1050, 9, 0.45), (2500, 10, 0.15)]
EE = [(400, 8, 0.8), (2200, 10, 0.6), (3000, 10, 0.3)]


def fall_thud(rng):
    out = silence(0.4)
    add(out, mul(lowpass(noise(rng, 0.3), 250), env_exp(int(0.3 * RATE), 0.002, 0.05)), 0, 1.4)
    add(out, mul(sweep(90, 50, 0.3), env_exp(int(0.3 * RATE), 0.002, 0.06)), 0, 0.8)
    return out


def death():
    rng = random.Random(1003)
    out = silence(1.6)
    add(out, voice(rng, [(0, 170), (0.2, 150), (1, 85)], 0.9, OH, 0.2), 0, 0.9)
    add(out, fall_thud(rng), 0.95, 1.0)
    return out


def hurt():
    rng = random.Random(1004)
    return voice(rng, [(0, 240), (0.3, 260), (1, 170)], 0.38, UH, 0.25)


def scream(seed, f0, seconds, vowel):
    rng = random.Random(seed)
    path = [(0, f0 * 0.8), (0.15, f0 * 1.15), (0.7, f0), (1, f0 * 0.7)]
    return voice(rng, path, seconds, vowel, 0.3, (6.5, 0.03), 0.02)


def panic_crowd():
    """Six seconds of a fleeing crowd (loops): screams, shouts and running feet."""
    rng = random.Random(1005)
    length = 6.0
    out = silence(length)
    for i in range(9):
        f0 = rng.choice([420, 520, 610, 350, 700, 300])
        d = rng.uniform(0.5, 1.2)
        add(out, scream(2000 + i, f0, d, rng.choice([AH, EE, AH, UH])), rng.uniform(0, length), rng.uniform(0.2, 0.45),
            wrap=True)
    for i in range(36):
        add(out, footstep(rng, 0.6), (i * 0.17 + rng.uniform(-0.03, 0.03)) % length, 0.15, wrap=True)
    return out


def footstep(rng, hardness=1.0):
    out = silence(0.25)
    add(out, mul(lowpass(noise(rng, 0.08), 500), env_exp(int(0.08 * RATE), 0.002, 0.015)), 0, 1.0)
    add(out, mul(bandpass(noise(rng, 0.15), 3000 * hardness, 1.0), env_adsr(int(0.15 * RATE), 0.02, 0.1)), 0.02,
        0.15)  # the sole scraping
    return out


def explosion():
    rng = random.Random(1007)
    length = 3.5
    n = int(length * RATE)
    out = silence(length)
    cut = array("f", (200 + 5000 * math.exp(-i / (0.25 * RATE)) for i in range(n)))
    add(out, mul(lowpass(noise(rng, length), cut), env_exp(n, 0.003, 0.6)), 0, 1.5)
    add(out, mul(sweep(70, 25, length, curve=0.5), env_exp(n, 0.005, 0.7)), 0, 1.0)
    for _ in range(30):  # debris raining down
        add(out, mul(highpass(noise(rng, 0.02), 2000), env_exp(int(0.02 * RATE), 0.0003, 0.004)),
            rng.uniform(0.3, 2.5), rng.uniform(0.02, 0.12))
    return saturate(out, 1.8)


# ---------------------------------------------------------------- cars and the city

def car_engine():
    """An idling four-cylinder, two seconds that loop: firing pulses at about 28 Hz with
    their harmonics and a rasp of exhaust noise."""
    rng = random.Random(1101)
    length = 2.0
    n = int(length * RATE)
    out = silence(length)
    f = 28.0  # Hz, a whole number of cycles in the loop
    for h, g in ((1, 0.6), (2, 0.45), (3, 0.25), (4, 0.2), (6, 0.1)):
        add(out, tone(f * h, length), 0, g)
    rasp = bandpass(noise(rng, length), 180, 1.0)
    pulse = array("f", (0.6 + 0.4 * math.sin(TAU * f * i / RATE) for i in range(n)))
    add(out, mul(rasp, pulse), 0, 0.6)
    out = saturate(lowpass(out, 1200), 1.5)
    return fold_loop(out, 0.05)


def car_door():
    rng = random.Random(1102)
    out = silence(0.7)
    add(out, metal_click(rng, 1400, 0.1), 0, 0.5)  # the latch
    add(out, mul(lowpass(noise(rng, 0.5), 300), env_exp(int(0.5 * RATE), 0.001, 0.06)), 0.04, 1.4)
    add(out, mul(sweep(110, 70, 0.4), env_exp(int(0.4 * RATE), 0.001, 0.08)), 0.04, 0.7)
    add(out, metal_click(rng, 2200, 0.08), 0.09, 0.35)
    return out


def car_horn():
    out = silence(0.7)
    for f in (420, 525):
        add(out, tone(f, 0.6, "square"), 0.02, 0.2)
    return mul(lowpass(out, 2500), env_adsr(len(out), 0.01, 0.05))


def city_ambience():
    """Thirty seconds of the city from a rooftop (loops): traffic far below, cars passing,
    wind gusting at height, birds, a distant horn."""
    rng = random.Random(1201)
    length = 30.0
    n = int(length * RATE)
    out = silence(length)
    # Traffic: a brown rumble whose level breathes as the lights change.
    rumble = lowpass(lowpass(noise(rng, length), 180), 240)
    swell = array("f", (0.7 + 0.3 * math.sin(TAU * i / n * 3) for i in range(n)))
    add(out, mul(rumble, swell), 0, 2.2)
    # Passing cars: band-passed noise rising and falling.
    for i in range(10):
        d = rng.uniform(3, 6)
        m = int(d * RATE)
        car = bandpass(noise(rng, d), rng.uniform(300, 600), 1.5)
        bump = array("f", (math.sin(math.pi * k / m) ** 3 for k in range(m)))
        add(out, mul(car, bump), rng.uniform(0, length), 0.35, wrap=True)
    # Wind at height: noise through a slowly wandering band-pass, gusting.
    wind = noise(rng, length)
    gust = array("f", (0.4 + 0.6 * (0.5 + 0.5 * math.sin(TAU * i / n * 2 + 1.3 * math.sin(TAU * i / n * 5))) ** 2
                       for i in range(n)))
    add(out, mul(lowpass(highpass(wind, 350), 900), gust), 0, 0.45)
    # Birds: quick chirps in short runs.
    for i in range(14):
        t = rng.uniform(0, length)
        base = rng.uniform(2500, 4500)
        for k in range(rng.randint(2, 5)):
            c = sweep(base, base * rng.uniform(1.2, 1.6), 0.06)
            add(out, mul(c, env_adsr(len(c), 0.01, 0.03)), t + k * 0.11, 0.05, wrap=True)
    add(out, car_horn(), rng.uniform(5, 25), 0.05)
    return lowpass(lowpass(out, 6000), 6000)  # the city is far below: no hiss on top


# ---------------------------------------------------------------- interface

def click():
    rng = random.Random(1301)
    out = silence(0.06)
    add(out, mul(tone(2300, 0.05), env_exp(int(0.05 * RATE), 0.0003, 0.006)), 0, 0.6)
    add(out, mul(highpass(noise(rng, 0.02), 3000), env_exp(int(0.02 * RATE), 0.0002, 0.003)), 0, 0.4)
    return out


def coin():
    out = silence(0.6)
    for t, note in ((0.0, 88), (0.07, 93)):
        add(out, mul(tone(midi(note), 0.5, "square"), env_exp(int(0.5 * RATE), 0.001, 0.12)), t, 0.2)
        add(out, bell(note + 12, 0.5, 0.3), t, 0.15)
    return lowpass(out, 6000)


# ---------------------------------------------------------------- output

def fold_loop(x, seconds):
    """Cross-fades the last `seconds` into the start so the end runs on into the start."""
    m = int(seconds * RATE)
    body = array("f", x[: len(x) - m])
    for i in range(m):
        w = i / m
        body[i] = body[i] * w + x[len(x) - m + i] * (1 - w)
    return body


# name: (builder, peak dBFS, loops, reverb (sox "reverb" reverberance %, or None))
CLIPS = {
    "music_menu": (music_menu, -3, True, 45),
    "music_level": (music_level, -3, True, 35),
    "music_story": (music_story, -3, True, 60),
    "success": (success, -2, False, 40),
    "failure": (failure, -2, False, 40),
    "shot_dragunov": (lambda: gunshot(11, 2600, 95, [0.28, 0.61, 1.05]), -1, False, None),
    "shot_msr": (lambda: gunshot(12, 2200, 80, [0.33, 0.72, 1.2], 2.8, 1.2), -1, False, None),
    "shot_utr": (lambda: gunshot(13, 3000, 110, [0.25, 0.55, 0.95], 2.4, 0.9), -1, False, None),
    "shot_dks": (lambda: gunshot(14, 1900, 70, [0.36, 0.8, 1.3], 3.0, 1.35), -1, False, None),
    "shot_barrel": (lambda: gunshot(15, 1600, 55, [0.4, 0.9, 1.45], 3.2, 1.6), -1, False, None),
    "shot_vss": (suppressed_shot, -2, False, None),
    "bullet_flyby": (bullet_flyby, -6, True, None),
    "reload": (bolt_reload, -3, False, None),
    "empty": (empty_click, -4, False, None),
    "impact": (lambda: impact("concrete"), -2, False, None),
    "impact_metal": (lambda: impact("metal"), -3, False, None),
    "impact_wood": (lambda: impact("wood"), -2, False, None),
    "impact_glass": (lambda: impact("glass"), -3, False, None),
    "impact_dirt": (lambda: impact("dirt"), -2, False, None),
    "hit_body": (body_hit, -2, False, None),
    "headshot": (headshot, -1, False, 30),
    "death": (death, -2, False, None),
    "hurt": (hurt, -3, False, None),
    "scream": (lambda: scream(1501, 560, 1.1, AH), -3, False, None),
    "scream_high": (lambda: scream(1502, 700, 0.9, EE), -3, False, None),
    "panic_crowd": (panic_crowd, -4, True, None),
    "footstep": (lambda: footstep(random.Random(1006)), -4, False, None),
    "explosion": (explosion, -1, False, 50),
    "car_engine": (car_engine, -4, True, None),
    "car_door": (car_door, -3, False, None),
    "car_horn": (car_horn, -4, False, None),
    "ambience_city": (city_ambience, -8, True, None),
    "click": (click, -6, False, None),
    "coin": (coin, -4, False, None),
}


def write_wav(path, x, peak=0.95):
    top = max(1e-9, max(abs(s) for s in x))
    pcm = array("h", (int(round(s / top * peak * 32767)) for s in x))
    if sys.byteorder != "little":
        pcm.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        pcm = array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        pcm.byteswap()
    return array("f", (s / 32768 for s in pcm))


def render(job):
    name, tmp, wav_dir = job
    build, peak_db, loops, reverb = CLIPS[name]
    made = build()
    x = made[0] if isinstance(made, tuple) else made
    raw = os.path.join(tmp, name + ".raw.wav")
    wet = os.path.join(tmp, name + ".wav")
    if reverb is not None and loops:
        # Reverb over two copies, keeping the second: its start hears the first copy's tail,
        # just as every pass of the loop hears the one before.
        write_wav(raw, concat(x, x), 0.5)
        subprocess.run(["sox", raw, wet, "reverb", str(reverb), "50", "80", "gain", "-n", str(peak_db)], check=True)
        y = read_wav(wet)
        write_wav(wet, y[len(x):2 * len(x)], 10 ** (peak_db / 20))
    elif reverb is not None:
        write_wav(raw, concat(x, silence(1.5)), 0.5)
        subprocess.run(["sox", raw, wet, "reverb", str(reverb), "50", "60",
                        "reverse", "silence", "1", "0.005", "0.2%", "reverse", "gain", "-n", str(peak_db)], check=True)
    elif loops:
        write_wav(wet, x, 10 ** (peak_db / 20))
    else:
        # One-shots end where they fade below -54 dBFS: no silence held in memory.
        write_wav(raw, x, 0.5)
        subprocess.run(["sox", raw, wet, "reverse", "silence", "1", "0.005", "0.2%", "reverse", "gain", "-n",
                        str(peak_db)], check=True)
    if wav_dir:
        shutil.copy(wet, os.path.join(wav_dir, name + ".wav"))
    ogg = os.path.join(tmp, name + ".ogg")
    subprocess.run(["oggenc", "-Q", "-q", "2" if name.startswith("music") or name == "ambience_city" else "3",
                    "-o", ogg, wet], check=True)
    return name


def main():
    args = sys.argv[1:]
    wav_dir, only = None, None
    while args and args[0].startswith("--"):
        if args[0] == "--wav":
            wav_dir = args[1]
            os.makedirs(wav_dir, exist_ok=True)
        elif args[0] == "--only":
            only = args[1].split(",")
        else:
            raise SystemExit(__doc__)
        args = args[2:]
    here = os.path.dirname(os.path.abspath(__file__))
    out = args[0] if args else os.path.join(here, "..", "..", "data", "audio")
    os.makedirs(out, exist_ok=True)
    for tool in ("sox", "oggenc"):
        if not shutil.which(tool):
            raise SystemExit(f"make_sounds: needs {tool} (Debian: sox, vorbis-tools)")
    names = [n for n in CLIPS if not only or n in only]
    with tempfile.TemporaryDirectory() as tmp:
        with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
            for name in pool.imap_unordered(render, [(n, tmp, wav_dir) for n in names]):
                shutil.copy(os.path.join(tmp, name + ".ogg"), os.path.join(out, name + ".ogg"))
                print("make_sounds:", name)
    total = sum(os.path.getsize(os.path.join(out, n + ".ogg")) for n in CLIPS if os.path.exists(os.path.join(out, n + ".ogg")))
    print(f"make_sounds: {len(names)} clips written to {os.path.normpath(out)}, {total} bytes in all")
    if total > MAX_TOTAL_BYTES:
        raise SystemExit(f"make_sounds: the clips take {total} bytes, over the {MAX_TOTAL_BYTES}-byte budget")


if __name__ == "__main__":
    main()
