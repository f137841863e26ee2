#!/usr/bin/env python3
"""Coral Rush sound generator.

Writes every sound effect of the game as assets/sounds/<clip>.ogg (Ogg Vorbis, mono
44100 Hz, well under a second each, at oggenc's quality 6: a fifth of the 16-bit WAV and
the same to the ear) and the looping background music as assets/sounds/music.ogg (Ogg
Vorbis, mono 22050 Hz, 43.6 s, loops without a seam). Encoded with oggenc from the Debian
package vorbis-tools, which the browser and the window both read through SDL_mixer.

Usage:
    python3 scripts/make_sounds.py            # write everything
    python3 scripts/make_sounds.py NAME...    # write only these clips ("music" too)

Python 3 standard library only (wave, math, struct), and oggenc; the output is the same
byte for byte on every run. The palette is underwater: bubbles that rise in
pitch as they pop, soft plucks, glassy chimes and muffled thumps.
"""

import math
import os
import struct
import subprocess
import sys
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "sounds")

RATE = 44100
MUSIC_RATE = 22050
TAU = 2.0 * math.pi


# --------------------------------------------------------------------------- noise

class Lcg:
    """Tiny deterministic noise source (the same numbers on every Python)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


# --------------------------------------------------------------------------- building blocks

def buf(seconds, rate=RATE):
    return [0.0] * int(round(seconds * rate))


def mix(dst, src, at=0.0, gain=1.0, rate=RATE, wrap=False):
    """Adds src into dst starting at `at` seconds; with wrap, the tail comes round."""
    start = int(round(at * rate))
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain
    return dst


def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def envelope(i, n, rate, attack, decay):
    """Linear attack, exponential decay (time constant `decay`), 4 ms fade at the end."""
    t = i / rate
    a = min(1.0, t / attack) if attack > 0 else 1.0
    d = math.exp(-t / decay) if decay > 0 else 1.0
    tail = min(1.0, (n - i) / (0.004 * rate))
    return a * d * tail


def tone(freq, dur, attack=0.004, decay=0.15, freq_end=None, partials=((1.0, 1.0),),
         vibrato=0.0, rate=RATE):
    """Sine partials over a glide from freq to freq_end (exponential in pitch)."""
    n = int(dur * rate)
    out = [0.0] * n
    end = freq_end or freq
    phases = [0.0] * len(partials)
    for i in range(n):
        frac = i / max(1, n - 1)
        f = freq * (end / freq) ** frac
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TAU * 5.5 * i / rate)
        env = envelope(i, n, rate, attack, decay)
        s = 0.0
        for k, p in enumerate(partials):
            ratio, amp = p[0], p[1]
            pdecay = p[2] if len(p) > 2 else 1.0
            phases[k] += TAU * f * ratio / rate
            s += amp * math.sin(phases[k]) * (env ** pdecay if env > 0 else 0.0)
        out[i] = s
    return out


def bubble(freq, dur=0.09, rise=1.8, decay=0.035, rate=RATE):
    """A popping bubble: a sine whose pitch climbs as it fades."""
    n = int(dur * rate)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / rate
        f = freq * (1.0 + rise * t / dur)
        phase += TAU * f / rate
        out[i] = math.sin(phase) * envelope(i, n, rate, 0.002, decay)
    return out


def noise(dur, seed, cutoff=2000.0, decay=0.08, attack=0.002, highpass=0.0, rate=RATE):
    """Filtered noise burst: one-pole low-pass, optional one-pole high-pass."""
    rng = Lcg(seed)
    n = int(dur * rate)
    out = [0.0] * n
    a = 1.0 - math.exp(-TAU * cutoff / rate)
    hp_a = math.exp(-TAU * highpass / rate) if highpass > 0 else 0.0
    low = 0.0
    prev_in = prev_out = 0.0
    for i in range(n):
        low += a * (rng.next() - low)
        v = low
        if highpass > 0:
            high = hp_a * (prev_out + v - prev_in)
            prev_in, prev_out = v, high
            v = high
        out[i] = v * envelope(i, n, rate, attack, decay)
    return out


def sweep_noise(dur, seed, f_start, f_end, decay=0.2, rate=RATE):
    """Noise through a resonant band that glides: a whoosh."""
    rng = Lcg(seed)
    n = int(dur * rate)
    out = [0.0] * n
    y1 = y2 = 0.0
    r = 0.985
    for i in range(n):
        frac = i / max(1, n - 1)
        f = f_start * (f_end / f_start) ** frac
        c = 2.0 * r * math.cos(TAU * f / rate)
        y = rng.next() * (1.0 - r) + c * y1 - r * r * y2
        y2, y1 = y1, y
        out[i] = y * 8.0 * envelope(i, n, rate, 0.03, decay)
    return out


def pluck(freq, dur, seed, damping=0.996, brightness=0.5, rate=RATE):
    """Karplus-Strong string: a soft harp-like pluck."""
    rng = Lcg(seed)
    period = max(2, int(round(rate / freq)))
    line = [rng.next() for _ in range(period)]
    # Pre-soften the excitation so the attack is round rather than scratchy.
    for _ in range(int(3 * (1.0 - brightness)) + 1):
        line = [(line[k] + line[k - 1]) * 0.5 for k in range(period)]
    mean = sum(line) / period  # an offset would ring on as a thump
    line = [v - mean for v in line]
    n = int(dur * rate)
    out = [0.0] * n
    idx = 0
    for i in range(n):
        nxt = (idx + 1) % period
        v = line[idx]
        line[idx] = damping * 0.5 * (line[idx] + line[nxt])
        out[i] = v * min(1.0, i / (0.0015 * rate), (n - i) / (0.004 * rate))
        idx = nxt
    return out


def chime(freq, dur=0.4, decay=0.18, rate=RATE):
    """Glassy bell: slightly inharmonic partials, the high ones dying first."""
    return tone(freq, dur, attack=0.002, decay=decay, rate=rate,
                partials=((1.0, 1.0), (2.0, 0.35, 1.6), (2.76, 0.22, 2.2), (5.4, 0.08, 3.5)))


def lowpass(samples, cutoff, rate=RATE, circular=False):
    """One-pole low-pass; circular starts from the state at the end, for loops."""
    a = 1.0 - math.exp(-TAU * cutoff / rate)
    y = 0.0
    if circular:
        for v in samples:
            y += a * (v - y)
    out = []
    for v in samples:
        y += a * (v - y)
        out.append(y)
    return out


def trim(samples, floor=0.003, rate=RATE):
    """Drops the inaudible end (below about -50 dB) and fades the cut over 5 ms."""
    last = len(samples)
    while last > 0 and abs(samples[last - 1]) < floor:
        last -= 1
    fade = int(0.005 * rate)
    end = min(len(samples), last + fade)
    out = samples[:end]
    for i in range(max(0, end - fade), end):
        out[i] *= (end - i) / fade
    return out


def normalise(samples, peak):
    top = max((abs(v) for v in samples), default=0.0)
    if top <= 0:
        return samples
    k = peak / top
    return [v * k for v in samples]


def arpeggio(notes, step, dur, voice="chime", decay=0.16, seed=1):
    total = step * (len(notes) - 1) + dur
    out = buf(total)
    for k, note in enumerate(notes):
        f = midi(note)
        if voice == "chime":
            s = chime(f, dur, decay)
        elif voice == "pluck":
            s = pluck(f, dur, seed + k)
        else:
            s = bubble(f, dur, rise=0.6, decay=decay)
        mix(out, s, k * step, 1.0 / (1.0 + 0.15 * k))
    return out


# --------------------------------------------------------------------------- the effects

def fx_click():
    out = buf(0.06)
    mix(out, tone(1400, 0.05, attack=0.001, decay=0.012, freq_end=1100))
    mix(out, bubble(900, 0.05, rise=1.0, decay=0.015), 0.004, 0.5)
    return out, 0.55


def fx_coin(up):
    notes = (83, 88) if up else (88, 83)  # B5 and E6
    out = arpeggio(notes, 0.07, 0.26, decay=0.09)
    return out, 0.6


def fx_tap():
    return bubble(520, 0.09, rise=1.4, decay=0.03), 0.6


def fx_tap_back():
    out = tone(820, 0.11, attack=0.002, decay=0.04, freq_end=420)
    return out, 0.5


def fx_item_crush():
    out = buf(0.17)
    for k, (f, at) in enumerate(((640, 0.0), (860, 0.035), (560, 0.07))):
        mix(out, bubble(f, 0.08, rise=1.6, decay=0.025), at, 1.0 - 0.2 * k)
    mix(out, noise(0.05, 11, cutoff=3500, decay=0.012), 0, 0.25)
    return out, 0.5


def fx_breaker_made(seed, f0, f1, extra_notes):
    out = buf(0.38)
    mix(out, tone(f0, 0.3, attack=0.02, decay=0.12, freq_end=f1,
                  partials=((1.0, 1.0), (2.0, 0.3))), 0, 0.6)
    for k, note in enumerate(extra_notes):
        mix(out, chime(midi(note), 0.22, 0.07), 0.08 + 0.06 * k, 0.5)
    mix(out, noise(0.3, seed, cutoff=6000, decay=0.08, highpass=2500), 0.02, 0.15)
    return out, 0.65


def fx_bomb_explode():
    out = buf(0.5)
    mix(out, tone(130, 0.48, attack=0.003, decay=0.14, freq_end=38,
                  partials=((1.0, 1.0), (1.5, 0.3))), 0, 1.0)
    mix(out, noise(0.45, 21, cutoff=900, decay=0.1), 0, 0.9)
    for k, f in enumerate((300, 420, 360)):
        mix(out, bubble(f, 0.12, rise=1.2, decay=0.05), 0.12 + 0.07 * k, 0.25)
    return lowpass(out, 2500), 0.8


def fx_colrow_explode():
    out = buf(0.4)
    mix(out, sweep_noise(0.38, 31, 3200, 500, decay=0.16), 0, 1.0)
    mix(out, tone(1500, 0.3, attack=0.01, decay=0.1, freq_end=300), 0, 0.35)
    return out, 0.7


def fx_rainbow_made():
    out = arpeggio((72, 76, 79, 84, 88), 0.05, 0.3, decay=0.1)
    mix(out, noise(len(out) / RATE, 41, cutoff=9000, decay=0.15, highpass=4000), 0, 0.12)
    return out, 0.65


def fx_rainbow_explode():
    out = buf(0.52)
    notes = (96, 91, 88, 84, 79, 84, 88, 91, 96, 100)
    for k, note in enumerate(notes):
        mix(out, chime(midi(note), 0.2, 0.06), 0.04 * k, 0.45)
    mix(out, sweep_noise(0.5, 43, 600, 5000, decay=0.22), 0, 0.5)
    return out, 0.7


def fx_drop():
    return tone(230, 0.1, attack=0.003, decay=0.03, freq_end=330,
                partials=((1.0, 1.0), (2.0, 0.15))), 0.45


def fx_waffle_explode():
    out = buf(0.16)
    mix(out, noise(0.15, 51, cutoff=2600, decay=0.03), 0, 1.0)
    mix(out, noise(0.1, 52, cutoff=1800, decay=0.02), 0.045, 0.7)
    mix(out, tone(340, 0.1, attack=0.002, decay=0.03, freq_end=250), 0, 0.4)
    return out, 0.6


def fx_cage_explode():
    out = buf(0.32)
    mix(out, tone(620, 0.3, attack=0.001, decay=0.08,
                  partials=((1.0, 1.0), (2.43, 0.6, 1.3), (3.91, 0.4, 1.8), (6.2, 0.2, 2.5))),
        0, 0.7)
    mix(out, noise(0.06, 61, cutoff=5000, decay=0.015), 0, 0.4)
    return out, 0.6


def fx_marshmallow_explode():
    out = buf(0.24)
    mix(out, noise(0.22, 71, cutoff=700, decay=0.06, attack=0.01), 0, 1.0)
    mix(out, tone(180, 0.2, attack=0.01, decay=0.06, freq_end=120, vibrato=0.08), 0, 0.6)
    return out, 0.55


def fx_chocolate_explode():
    out = buf(0.2)
    mix(out, noise(0.18, 81, cutoff=4000, decay=0.025), 0, 1.0)
    mix(out, tone(210, 0.16, attack=0.001, decay=0.04, freq_end=140), 0, 0.6)
    return out, 0.6


def fx_rock_candy_explode():
    out = buf(0.36)
    for k, f in enumerate((2350, 3100, 2720, 3650)):
        mix(out, tone(f, 0.22, attack=0.001, decay=0.05,
                      partials=((1.0, 1.0), (2.76, 0.3, 2.0))), 0.025 * k, 0.35)
    mix(out, noise(0.2, 91, cutoff=9000, decay=0.04, highpass=3000), 0, 0.6)
    return out, 0.6


def fx_gingerbread():
    out = buf(0.3)
    mix(out, pluck(midi(67), 0.2, 101, damping=0.993), 0, 0.8)
    mix(out, pluck(midi(74), 0.2, 102, damping=0.993), 0.09, 0.8)
    return out, 0.6


def fx_gingerbread_explode():
    out = buf(0.2)
    mix(out, pluck(midi(50), 0.2, 111, damping=0.985, brightness=0.2), 0, 1.0)
    mix(out, noise(0.06, 112, cutoff=1500, decay=0.015), 0, 0.6)
    return out, 0.6


def fx_collectible_explode():
    out = arpeggio((79, 84, 91), 0.06, 0.3, decay=0.11)
    return out, 0.65


def fx_collect_target():
    return chime(midi(93), 0.15, 0.05), 0.45


def fx_popup_target():
    out = arpeggio((76, 83), 0.12, 0.38, voice="pluck", seed=121)
    mix(out, chime(midi(88), 0.3, 0.1), 0.12, 0.3)
    return out, 0.6


def fx_completed():
    return arpeggio((72, 76, 79, 84), 0.09, 0.3, decay=0.11), 0.7


def fx_win():
    out = arpeggio((67, 72, 76, 79, 84), 0.07, 0.32, decay=0.13)
    mix(out, tone(midi(60), 0.55, attack=0.05, decay=0.3,
                  partials=((1.0, 1.0), (1.5, 0.4), (2.0, 0.3))), 0, 0.3)
    return out, 0.75


def fx_lose():
    out = buf(0.6)
    for k, note in enumerate((67, 63, 60)):
        mix(out, tone(midi(note), 0.3, attack=0.01, decay=0.12,
                      partials=((1.0, 1.0), (2.0, 0.25)), vibrato=0.004), 0.13 * k, 0.8)
    return out, 0.65


def fx_level_skipped():
    out = buf(0.5)
    mix(out, sweep_noise(0.3, 131, 400, 3500, decay=0.15), 0, 0.7)
    mix(out, chime(midi(86), 0.25, 0.08), 0.22, 0.8)
    return out, 0.65


def fx_no_match():
    out = buf(0.4)
    mix(out, bubble(420, 0.15, rise=-0.35, decay=0.06), 0, 1.0)
    mix(out, bubble(320, 0.2, rise=-0.35, decay=0.08), 0.16, 1.0)
    return out, 0.6


def fx_single_booster():
    out = buf(0.3)
    mix(out, noise(0.05, 141, cutoff=2200, decay=0.012), 0, 0.8)
    mix(out, tone(160, 0.1, attack=0.001, decay=0.03, freq_end=90), 0, 0.7)
    mix(out, chime(midi(91), 0.22, 0.07), 0.06, 0.5)
    return out, 0.65


def fx_line_booster(seed, f0, f1):
    out = buf(0.35)
    mix(out, sweep_noise(0.33, seed, f0, f1, decay=0.14), 0, 0.8)
    mix(out, tone(f0 * 0.6, 0.3, attack=0.01, decay=0.1, freq_end=f1 * 0.6), 0, 0.3)
    return out, 0.65


def fx_rainbow_booster():
    out = arpeggio((84, 88, 91, 96, 100), 0.045, 0.3, decay=0.09)
    mix(out, bubble(700, 0.12, rise=1.5, decay=0.04), 0, 0.4)
    return out, 0.65


def fx_oven_booster():
    out = buf(0.45)
    mix(out, noise(0.42, 151, cutoff=500, decay=0.15, attack=0.06), 0, 1.0)
    mix(out, tone(90, 0.42, attack=0.05, decay=0.15, freq_end=150), 0, 0.7)
    for k, f in enumerate((500, 650, 820)):
        mix(out, bubble(f, 0.08, rise=1.6, decay=0.025), 0.15 + 0.08 * k, 0.3)
    return out, 0.7


def fx_praise(notes, step):
    return arpeggio(notes, step, 0.3, decay=0.1), 0.7


def fx_star(note):
    out = chime(midi(note), 0.4, 0.15)
    mix(out, bubble(midi(note) / 2, 0.1, rise=1.0, decay=0.03), 0, 0.3)
    return out, 0.65


EFFECTS = {
    "Click": fx_click,
    "coinPay": lambda: fx_coin(False),
    "coinAdd": lambda: fx_coin(True),
    "tap": fx_tap,
    "tapBck": fx_tap_back,
    "itemCrush": fx_item_crush,
    "bomb": lambda: fx_breaker_made(201, 260, 700, (79, 86)),
    "bombExplode": fx_bomb_explode,
    "colRowBreaker": lambda: fx_breaker_made(202, 400, 900, (84, 91)),
    "colRowBreakerExplode": fx_colrow_explode,
    "rainbow": fx_rainbow_made,
    "rainbowExplode": fx_rainbow_explode,
    "drop": fx_drop,
    "waffleExplode": fx_waffle_explode,
    "cageExplode": fx_cage_explode,
    "marshmallowExplode": fx_marshmallow_explode,
    "chocolateExplode": fx_chocolate_explode,
    "rockCandyExplode": fx_rock_candy_explode,
    "gingerbread": fx_gingerbread,
    "gingerbreadExplode": fx_gingerbread_explode,
    "collectibleExplode": fx_collectible_explode,
    "collectTarget": fx_collect_target,
    "Target": fx_popup_target,
    "completed": fx_completed,
    "Win": fx_win,
    "Lose": fx_lose,
    "UIPopupLevelSkipped": fx_level_skipped,
    "NoMatch": fx_no_match,
    "singleBooster": fx_single_booster,
    "rowBooster": lambda: fx_line_booster(161, 800, 2600),
    "columnBooster": lambda: fx_line_booster(162, 2600, 700),
    "rainbowBooster": fx_rainbow_booster,
    "ovenBooster": fx_oven_booster,
    "amazing": lambda: fx_praise((72, 76, 79, 83, 84), 0.06),
    "exellent": lambda: fx_praise((74, 79, 83), 0.08),
    "great": lambda: fx_praise((76, 81), 0.1),
    "star1": lambda: fx_star(84),
    "star2": lambda: fx_star(88),
    "star3": lambda: fx_star(91),
}


# --------------------------------------------------------------------------- the music

MUSIC_BPM = 88.0
MUSIC_BARS = 16


def marimba(freq, dur, rate=MUSIC_RATE):
    """A soft wooden bar: the fundamental and its fourth-multiple overtone, which dies fast."""
    return tone(freq, dur, attack=0.003, decay=0.28, rate=rate,
                partials=((1.0, 1.0), (3.93, 0.25, 3.0), (10.0, 0.04, 6.0)))


def music():
    """43.6 s: sixteen bars at 88 beats a minute over eight calm chords, two bars each.

    A slow pad, a soft bass on the downbeats, a lilting marimba figure, a sparse kalimba tune
    an octave above, bubbles, and the hush of the sea swelling four times per loop. Every
    voice is mixed with wrap-around and every slow motion has a whole number of periods per
    loop, so the tails of the last bar sound over the first and the loop point cannot be heard.
    """
    rate = MUSIC_RATE
    beat = 60.0 / MUSIC_BPM
    bar = 4 * beat
    total = MUSIC_BARS * bar
    n = int(round(total * rate))
    out = [0.0] * n
    chords = [  # bass root, then chord tones (MIDI)
        (41, (60, 64, 65, 69)),  # Fmaj7
        (40, (59, 62, 64, 67)),  # Em7
        (38, (60, 62, 65, 69)),  # Dm9
        (36, (59, 60, 64, 67)),  # Cmaj7
        (34, (57, 58, 62, 65)),  # Bbmaj7
        (45, (57, 60, 64, 67)),  # Am7
        (43, (58, 62, 65, 67)),  # Gm7
        (36, (58, 60, 65, 67)),  # C7sus4, back to the top
    ]
    figure = (0, None, 2, 1, None, 3, 2, None)  # chord tone per eighth note; None rests
    tune = {0: (3, 0.0), 1: (2, 1.5), 2: (3, 3.0)}  # kalimba: chord tone and beat in the bar
    for c, (root, tones) in enumerate(chords):
        start = c * 2 * bar
        length = 2 * bar
        # Pad: two slightly detuned sines per tone, slow swell and release.
        for k, note in enumerate(tones[:3]):
            for detune in (0.996, 1.004):
                f = midi(note) * detune
                m = int((length + 1.5) * rate)
                voice = [0.0] * m
                phase = 0.7 * k
                step = TAU * f / rate
                for i in range(m):
                    t = i / rate
                    swell = min(1.0, t / 1.2)
                    release = 1.0 if t < length else math.exp(-(t - length) / 0.45)
                    phase += step
                    voice[i] = math.sin(phase) * swell * release
                mix(out, voice, start, 0.045, rate, wrap=True)
        # Bass: a round low note on each downbeat, a softer fifth on beat three.
        for b in range(2):
            at = start + b * bar
            mix(out, tone(midi(root), bar * 0.55, attack=0.02, decay=0.7,
                          partials=((1.0, 1.0), (2.0, 0.15)), rate=rate), at, 0.2, rate, wrap=True)
            mix(out, tone(midi(root + 7), bar * 0.4, attack=0.02, decay=0.5,
                          partials=((1.0, 1.0),), rate=rate), at + 2 * beat, 0.09, rate, wrap=True)
        # Marimba: the figure over both bars, an octave up, accents on the beats.
        for b in range(2):
            for e, pick in enumerate(figure):
                if pick is None:
                    continue
                note = tones[pick] + 12
                accent = 1.0 if e % 2 == 0 else 0.75
                at = start + b * bar + e * beat / 2
                mix(out, marimba(midi(note), 0.7, rate), at, 0.085 * accent, rate, wrap=True)
        # Kalimba tune: three notes in the first bar of every chord, climbing on the last one.
        for k, (pick, at_beat) in tune.items():
            note = tones[pick] + 24 + (2 if (c % 2 and k == 2) else 0)
            mix(out, chime(midi(note), 1.2, 0.35, rate=rate), start + at_beat * beat, 0.05,
                rate, wrap=True)
    # Bubbles drifting up at fixed places.
    for at, f in ((2.3, 700), (7.9, 900), (13.1, 650), (19.7, 820), (26.9, 760), (33.2, 880),
                  (38.6, 690)):
        mix(out, bubble(f, 0.12, rise=1.5, decay=0.04, rate=rate), at, 0.04, rate, wrap=True)
    # The sea: dark noise swelling and ebbing four times per loop.
    rng = Lcg(4242)
    sea = lowpass([rng.next() for _ in range(n)], 380, rate, circular=True)
    for i in range(n):
        swell = 0.5 - 0.5 * math.cos(TAU * 4 * i / n)
        out[i] += sea[i] * (0.05 + 0.12 * swell)
    out = lowpass(out, 3800, rate, circular=True)
    return normalise(out, 0.45)


# Effects are short and sharp: at quality 6 their loudness over time stays within a quarter of
# a decibel of the WAV's, and their spectrum within half a decibel but in bands far below their
# loudest. The music hides more and goes at 3.
EFFECT_QUALITY = 6
MUSIC_QUALITY = 3


def write_ogg(path, samples, rate, quality):
    """Encodes samples as Ogg Vorbis with oggenc (Debian package vorbis-tools). A fixed
    stream serial keeps the file the same on every run."""
    tmp = path + ".wav.tmp"
    write_wav(tmp, samples, rate)
    try:
        subprocess.run(["oggenc", "--quiet", "--quality", str(quality), "--serial", "1",
                        "--discard-comments", "-o", path + ".tmp", tmp], check=True)
    except FileNotFoundError:
        sys.stderr.write("make_sounds: the sounds need oggenc (apt-get install vorbis-tools)\n")
        return False
    finally:
        if os.path.exists(tmp):
            os.remove(tmp)
    os.replace(path + ".tmp", path)
    return True


# --------------------------------------------------------------------------- output

def write_wav(path, samples, rate):
    frames = bytearray()
    for v in samples:
        v = max(-1.0, min(1.0, v))
        frames += struct.pack("<h", int(round(v * 32767)))
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))
    os.replace(tmp, path)


def main(argv):
    wanted = set(argv) if argv else None
    unknown = (wanted or set()) - set(EFFECTS) - {"music"}
    if unknown:
        sys.stderr.write("make_sounds: unknown clip(s): %s\n" % ", ".join(sorted(unknown)))
        return 2
    os.makedirs(OUT, exist_ok=True)
    for name, make in EFFECTS.items():
        if wanted and name not in wanted:
            continue
        samples, peak = make()
        if not write_ogg(os.path.join(OUT, name + ".ogg"), trim(normalise(samples, peak)), RATE,
                         EFFECT_QUALITY):
            return 1
    if not wanted or "music" in wanted:
        if not write_ogg(os.path.join(OUT, "music.ogg"), music(), MUSIC_RATE, MUSIC_QUALITY):
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
