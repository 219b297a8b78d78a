#!/usr/bin/env python3
"""Writes the game's sound clips as 16-bit mono 22050 Hz WAV files.

Every clip is synthesised from a seeded generator, so running the tool again gives the same
bytes. Clips stay short (at most ~0.9 s, about 40 KB) so the data folder stays small; the two
music clips are seamless loops that the desktop mixer repeats.

Usage: tools/sounds/make_sounds.py [OUTPUT_DIR]   (default: data/audio beside this tool)
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050          # samples per second
MAX_BYTES = 40 * 1024  # per file, header included


def clamp(x):
    return max(-1.0, min(1.0, x))


def envelope(t, attack, decay):
    """Linear attack then exponential decay; t, attack and decay in seconds."""
    if t < attack:
        return t / attack if attack > 0 else 1.0
    return math.exp(-(t - attack) / decay)


def noise_burst(rng, seconds, decay, low_pass, gain=1.0, attack=0.002):
    """White noise through a one-pole low-pass; low_pass is the filter weight in (0, 1]."""
    out, y = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        y += low_pass * (rng.uniform(-1, 1) - y)
        out.append(y * envelope(t, attack, decay) * gain)
    return out


def tone(freq, seconds, decay, attack=0.005, gain=1.0, shape="sine", slide=0.0):
    """A tone whose pitch moves by `slide` Hz per second."""
    out, phase = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = max(20.0, freq + slide * t)
        phase += 2 * math.pi * f / RATE
        if shape == "square":
            s = 1.0 if math.sin(phase) >= 0 else -1.0
        elif shape == "triangle":
            s = 2 / math.pi * math.asin(math.sin(phase))
        else:
            s = math.sin(phase)
        # A 5 ms fade at the end so a cut-off tone does not click.
        fade = min(1.0, (seconds - t) / 0.005)
        out.append(s * envelope(t, attack, decay) * gain * fade)
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for tr in tracks:
        for i, s in enumerate(tr):
            out[i] += s
    return out


def at(track, seconds, total):
    """Places `track` starting at `seconds` in a silent track of `total` seconds."""
    out = [0.0] * int(total * RATE)
    start = int(seconds * RATE)
    for i, s in enumerate(track):
        if start + i < len(out):
            out[start + i] += s
    return out


def normalise(track, peak=0.9):
    m = max((abs(s) for s in track), default=0.0)
    return [s * peak / m for s in track] if m > 0 else track


def shot(rng, crack_lp, body_freq, tail, gain=1.0):
    crack = noise_burst(rng, 0.05, 0.012, 0.9, 1.0)
    body = noise_burst(rng, tail, tail / 4, crack_lp, 0.8)
    thump = tone(body_freq, 0.25, 0.06, attack=0.001, gain=0.7, slide=-body_freq)
    return normalise(mix(crack, body, thump), 0.92 * gain)


def note_freq(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def music(notes, bass, beat, gain):
    """A loop of len(notes) beats; each note fades out before the next so the loop is seamless."""
    total = beat * len(notes)
    parts = []
    for i, n in enumerate(notes):
        if n is not None:
            parts.append(at(tone(note_freq(n), beat * 0.95, beat * 0.35, attack=0.01, gain=0.5,
                                 shape="triangle"), i * beat, total))
    for i, n in enumerate(bass):
        parts.append(at(tone(note_freq(n), beat * 1.9, beat * 0.9, attack=0.02, gain=0.35),
                        i * 2 * beat, total))
    return normalise(mix(*parts), gain)


def clips():
    rng = random.Random(20240611)
    c = {}
    c["shot_dragunov"] = shot(rng, 0.35, 90, 0.55)
    c["shot_msr"] = shot(rng, 0.25, 70, 0.7)
    c["shot_utr"] = shot(rng, 0.45, 110, 0.5)
    c["shot_dks"] = shot(rng, 0.2, 60, 0.8)
    c["shot_barrel"] = shot(rng, 0.15, 50, 0.85)
    # Suppressed: little crack, a soft puff.
    c["shot_vss"] = normalise(mix(noise_burst(rng, 0.25, 0.04, 0.12, 1.0),
                                  tone(180, 0.12, 0.03, gain=0.3, slide=-600)), 0.6)
    c["impact"] = normalise(mix(noise_burst(rng, 0.18, 0.03, 0.5), tone(240, 0.1, 0.02, slide=-800)), 0.8)
    c["headshot"] = normalise(mix(noise_burst(rng, 0.12, 0.02, 0.8, 0.6),
                                  tone(1320, 0.35, 0.12, gain=0.6), tone(1760, 0.35, 0.1, gain=0.4)), 0.85)
    c["death"] = normalise(mix(tone(220, 0.7, 0.3, gain=0.8, shape="triangle", slide=-180),
                               noise_burst(rng, 0.3, 0.1, 0.1, 0.3)), 0.8)
    c["hurt"] = normalise(mix(tone(160, 0.3, 0.1, shape="square", gain=0.4, slide=-120),
                              noise_burst(rng, 0.2, 0.05, 0.3, 0.5)), 0.75)
    c["explosion"] = normalise(mix(noise_burst(rng, 0.85, 0.25, 0.08, 1.0, attack=0.004),
                                   tone(55, 0.8, 0.25, gain=0.9, slide=-30)), 0.95)
    c["click"] = normalise(mix(tone(2200, 0.04, 0.008, attack=0.0005), noise_burst(rng, 0.02, 0.004, 0.9, 0.4)), 0.6)
    c["success"] = normalise(mix(at(tone(note_freq(3), 0.2, 0.1), 0.0, 0.6),
                                 at(tone(note_freq(7), 0.2, 0.1), 0.12, 0.6),
                                 at(tone(note_freq(10), 0.35, 0.15), 0.24, 0.6)), 0.8)
    c["failure"] = normalise(mix(at(tone(note_freq(-2), 0.3, 0.15, shape="triangle"), 0.0, 0.7),
                                 at(tone(note_freq(-7), 0.45, 0.2, shape="triangle"), 0.22, 0.7)), 0.8)
    c["reload"] = normalise(mix(at(noise_burst(rng, 0.06, 0.015, 0.7), 0.0, 0.5),
                                at(tone(900, 0.05, 0.01), 0.02, 0.5),
                                at(noise_burst(rng, 0.08, 0.02, 0.6), 0.28, 0.5),
                                at(tone(700, 0.06, 0.012), 0.3, 0.5)), 0.7)
    c["empty"] = normalise(mix(tone(1500, 0.05, 0.01, attack=0.0005), noise_burst(rng, 0.03, 0.006, 0.8, 0.3)), 0.5)
    c["coin"] = normalise(mix(at(tone(note_freq(14), 0.08, 0.05, shape="square", gain=0.5), 0.0, 0.4),
                              at(tone(note_freq(19), 0.3, 0.12, shape="square", gain=0.5), 0.07, 0.4)), 0.6)
    # Music: A minor (menu) and a tenser D minor figure (level); 8 beats in 0.88 s.
    c["music_menu"] = music([0, 3, 7, 12, 7, 3, 0, None], [-24, -19, -17, -21], 0.11, 0.55)
    c["music_level"] = music([5, 5, 8, 5, 12, 5, 8, 3], [-19, -19, -16, -21], 0.11, 0.55)
    return c


def write(path, samples):
    frames = b"".join(struct.pack("<h", int(round(clamp(s) * 32767))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    size = os.path.getsize(path)
    if size > MAX_BYTES:
        raise SystemExit(f"make_sounds: {path} is {size} bytes, over the {MAX_BYTES}-byte budget")
    return size


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "audio")
    os.makedirs(out, exist_ok=True)
    total = 0
    for name, samples in clips().items():
        total += write(os.path.join(out, name + ".wav"), samples)
    print(f"make_sounds: wrote {len(clips())} clips, {total} bytes, to {os.path.normpath(out)}")


if __name__ == "__main__":
    main()
