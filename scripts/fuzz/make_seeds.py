#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/<target>/seed-*: a few shipped levels
and the level fixtures, progress and settings files as the game writes them, and tunables.
The same files every run. Inputs the fuzzers found (crash-*, found-*) are kept beside them."""
import json
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parents[2]
CORPUS = ROOT / "fuzz" / "corpus"

SHIPPED = [1, 7, 15, 25, 40, 60, 80, 100, 999]
FIXTURES = sorted(p for p in (ROOT / "tests/fixtures/levels").glob("*.json"))
# Levels small enough to play many times a second; each with a handful of taps.
PLAYED = ["small_3x3.json", "small_3x3_tiled.json", "bench_5x5.json", "rainbow_9x9.json",
          "chain_999.json", "flip_bits_tiled.json"]


def nrbf(text: bytes) -> bytes:
    """The binary record the progress file stores its JSON text in."""
    out = bytearray(b"\x00") + struct.pack("<iiii", 1, -1, 1, 0) + b"\x06" + struct.pack("<i", 1)
    n = len(text)
    while True:
        b = n & 0x7F
        n >>= 7
        out.append(b | (0x80 if n else 0))
        if not n:
            break
    return bytes(out + text + b"\x0b")


def write(target: str, name: str, data: bytes) -> None:
    d = CORPUS / target
    d.mkdir(parents=True, exist_ok=True)
    (d / f"seed-{name}").write_bytes(data)


def main() -> None:
    for old in CORPUS.glob("*/seed-*"):
        old.unlink()
    for n in SHIPPED:
        write("level_loader", f"level-{n}.json", (ROOT / f"assets/Levels/{n}.json").read_bytes())
    for p in FIXTURES:
        write("level_loader", p.name, p.read_bytes())

    for i, name in enumerate(PLAYED):
        level = (ROOT / "tests/fixtures/levels" / name).read_bytes()
        taps = [(r, c) for r, c in [(1, 1), (2, 0), (0, 2), (4, 4), (3, 1)][: 1 + i % 5]]
        head = bytes([len(taps)]) + b"".join(bytes([r, c]) for r, c in taps)
        write("play", name, head + level)
    write("play", "level-1.json", bytes([3, 5, 5, 6, 2, 7, 7]) + (ROOT / "assets/Levels/1.json").read_bytes())

    progress = {
        "player_coin": 215, "opened_level": 4, "single_breaker": 3, "row_breaker": 2,
        "column_breaker": 3, "rainbow_breaker": 0, "oven_breaker": 1, "begin_five_moves": 3,
        "begin_rainbow": "3", "begin_bomb_breaker": 3,
        "level_statistics": [
            {"level_number": 1, "level_score": 4200, "level_star": 3},
            {"level_number": 2, "level_score": "1800", "level_star": 1},
            {"level_number": 3, "level_score": 2500, "level_star": 2}]}
    text = json.dumps(progress, separators=(",", ":")).encode()
    first = dict(progress, level_statistics=[])
    first_text = json.dumps(first, separators=(",", ":")).encode()
    # Byte 0: bit 0 set, the rest is JSON to wrap; clear, the file's raw bytes; bit 1, backup too.
    write("progress", "record.dat", b"\x00" + nrbf(text))
    write("progress", "record-and-backup.dat", b"\x02" + nrbf(first_text))
    write("progress", "json.txt", b"\x01" + text)
    write("progress", "json-first-run.txt", b"\x03" + first_text)
    write("progress", "truncated.dat", b"\x00" + nrbf(text)[:40])

    settings = {"AdsRemoved": 0, "Music": 0, "canvas": 1, "music_on": 1, "sound_on": 0,
                "string_exit_date_time": "2026-01-05T09:00:00", "string_life": "4",
                "string_timer": "612.5", "volume": 0.75}
    write("settings", "settings.json", (json.dumps(settings, indent=1) + "\n").encode())
    write("settings", "empty.json", b"{}\n")
    write("settings", "kinds.json", b'{"a": 1, "b": -2.5, "c": "x", "d": [1], "e": null, "f": true}')

    tunables = (ROOT / "assets/config/tunables.json").read_bytes()
    write("tunables", "tunables.json", tunables)
    write("tunables", "override.json", b'{"hintDelay": 2.5, "revModel": "IAP", "maxLevel": 30}')
    write("tunables", "unknown.json", b'{"hintDelai": 2.5}')

    for name in ["LevelPopup", "WinPopup", "SettingsPopup", "ShopCoinsRow", "MessagePopup",
                 "MapLevelButton", "Target"]:
        write("ui_template", f"{name}.json", (ROOT / f"assets/ui/{name}.json").read_bytes())
    write("ui_template", "sample_popup.json",
          (ROOT / "tests/engine/fixtures/ui/sample_popup.json").read_bytes())

    sessions = {
        "tap.txt": "settle\ntap 1,1\nsettle\ndump\n",
        "settings.txt": "settle\npress @UITop.SettingsClick\nsettle\npress SoundButton\ndump\n",
        "booster.txt": "settle\npress @Booster.RowBoosterClick\ntap 0,0\nsettle\ndump\n",
        "clock.txt": "# lives come back with time\nclock +3600\nwait 2\npause\nresume\nsettle\n",
        "store.txt": "store fail nope\nvideo close\nad interstitial\nad banner\nwait 4\ndump\n",
        "restart.txt": "settle\ntap 2,2\nrestart\nsettle\nback\ndump\n",
        "refused.txt": "settle\npress Nowhere\n",
    }
    for name, text in sessions.items():
        write("session", name, text.encode())


def dict_entry(word: bytes) -> str:
    """One line of a libFuzzer dictionary: the bytes quoted, with \\xNN for the unprintable."""
    out = []
    for b in word:
        c = chr(b)
        if c in '"\\':
            out.append("\\" + c)
        elif 32 <= b < 127:
            out.append(c)
        else:
            out.append("\\x%02X" % b)
    return '"' + "".join(out) + '"'


def dictionary() -> None:
    """fuzz/coral.dict: JSON punctuation and every key and name the readers look for."""
    words = {"{", "}", "[", "]", ":", ",", '"', "true", "false", "null", "-1", "0", "1e9", "0.5",
             '"0,1,2"', "\\u0000", '\\"', "\x06\x01\x00\x00\x00", "\x0b",
             "encoding", "compression", "csv", "base64", "zlib", "properties", "value", "type",
             "string", "int", "infinite", "source", "revModel", "IAP", "Ads", "player_coin",
             "opened_level", "level_statistics", "level_number", "level_score", "level_star",
             "single_breaker", "row_breaker", "column_breaker", "rainbow_breaker", "oven_breaker",
             "begin_five_moves", "begin_rainbow", "begin_bomb_breaker", "music_on", "sound_on",
             "Music", "canvas", "AdsRemoved", "string_life", "string_timer",
             "string_exit_date_time"}
    level = json.loads((ROOT / "assets/Levels/999.json").read_text())
    words.update(level.keys())
    for layer in level["layers"]:
        words.add(layer["name"])
        words.update(layer.keys())
    props = level["properties"]
    words.update(props.keys() if isinstance(props, dict) else (p["name"] for p in props))
    words.update(level["tilesets"][0].keys())
    tiles = level["tilesets"][0].get("tiles", {})
    for t in (tiles.values() if isinstance(tiles, dict) else tiles):
        words.add(pathlib.Path(t.get("image", "")).stem)
    tiled = json.loads((ROOT / "tests/fixtures/levels/999_tiled.json").read_text())
    for layer in tiled["layers"]:
        words.update(layer.keys())
    words.update(json.loads((ROOT / "assets/config/tunables.json").read_text()).keys())
    lines = [dict_entry(w.encode("latin-1")) for w in sorted(words) if w]
    (ROOT / "fuzz" / "coral.dict").write_text(
        "# Words the fuzz targets' readers look for (scripts/fuzz/make_seeds.py writes this file).\n"
        + "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
    dictionary()
