#!/usr/bin/env python3
"""Writes the program's five sound cues into data/WAV/ (16-bit mono, 22050 Hz).

The sounds are simple synthesised tones, made here so that the program ships sounds of its own.
Run again after changing a cue: python3 tools/make_wavs.py
"""
import math
import struct
import wave
from pathlib import Path

RATE = 22050
OUT = Path(__file__).resolve().parent.parent / "data" / "WAV"


def envelope(i, n, attack=0.01, release=0.25):
    t = i / n
    if t < attack:
        return t / attack
    if t > 1 - release:
        return max(0.0, (1 - t) / release)
    return 1.0


def tone(freq_from, freq_to, seconds, volume=0.5, harmonics=(1.0, 0.3, 0.1)):
    n = int(RATE * seconds)
    phase = 0.0
    out = []
    for i in range(n):
        f = freq_from + (freq_to - freq_from) * i / n
        phase += 2 * math.pi * f / RATE
        s = sum(a * math.sin(phase * (k + 1)) for k, a in enumerate(harmonics)) / sum(harmonics)
        out.append(s * volume * envelope(i, n))
    return out


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(name, samples):
    OUT.mkdir(parents=True, exist_ok=True)
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def main():
    # Messages deleted: a short falling sweep.
    write("Del.wav", tone(900, 280, 0.18, 0.45))
    # A refusal: two low, dull pulses.
    write("muff.wav", tone(190, 170, 0.11, 0.55, (1.0, 0.6, 0.4, 0.2)) + silence(0.05)
          + tone(170, 150, 0.14, 0.55, (1.0, 0.6, 0.4, 0.2)))
    # A device connected: a two-note chime going up.
    write("Notify.wav", tone(660, 660, 0.14, 0.4) + tone(880, 880, 0.22, 0.4))
    # A number sent: a quick rising blip.
    write("SendMsg.wav", tone(600, 1400, 0.12, 0.35))
    # A message received: three notes of a major chord.
    write("InceptSMS.wav", tone(1047, 1047, 0.12, 0.35) + tone(1319, 1319, 0.12, 0.35)
          + tone(1568, 1568, 0.24, 0.35))


if __name__ == "__main__":
    main()
