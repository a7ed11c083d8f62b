#!/usr/bin/env python3
"""Writes the ten stand-in design images <deliverable>.hap from the templates in modules/.

    compose.py           write the images next to this script
    compose.py --check   write nothing; exit 1 if a committed image differs from the templates

A template holds directives of the design image format (FORMAT.md) with {placeholders}; its
leading comment lines describe it and are copied into the image. This script only decides
which templates each design holds, fills in the placeholders and puts the events in a fixed
shuffled order. The build reads the committed images and never runs this script.
"""

import hashlib
import math
import re
import pathlib
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
MODULES = HERE / "modules"

# The deliverables: name, ports, scan type, colour processing.
DELIVERABLES = [
    ("twin_frame_mosaic", 2, "frame", "mosaic"),
    ("twin_frame_color", 2, "frame", "color"),
    ("twin_frame_mono", 2, "frame", "mono"),
    ("twin_scan_color", 2, "scan", "color"),
    ("twin_scan_mono", 2, "scan", "mono"),
    ("solo_frame_mosaic", 1, "frame", "mosaic"),
    ("solo_scan_color", 1, "scan", "color"),
    ("solo_frame_color", 1, "frame", "color"),
    ("solo_scan_mono", 1, "scan", "mono"),
    ("solo_frame_mono", 1, "frame", "mono"),
]

# How many design-parameter names the applet resolves once at start-up (one id member each)
# and how many design events its event pairs name, per deliverable: the table of published
# counts the tests share. compose.py refuses to write a design that does not hold exactly these
# numbers.
COUNTS = HERE.parent.parent / "tests" / "support" / "PublishedCounts.h"


def published_counts():
    """{deliverable: (start-up names, events)} from the lines {"name", fixedNames, writable,
    events, qorImage, qorTrigger, ...} of the table."""
    counts = {}
    for line in COUNTS.read_text().splitlines():
        m = re.match(r'\s*\{"(\w+)",\s*([\d,\s]+)\},', line)
        if m:
            numbers = [int(n) for n in m.group(2).replace(",", " ").split()]
            counts[m.group(1)] = (numbers[3] + numbers[4], numbers[2])
    return counts

# Pixels the camera link delivers per clock; the frame buffer's width step follows it.
LINK_PARALLELISM = {
    "twin_frame_mosaic": 8, "twin_frame_color": 4, "twin_frame_mono": 8,
    "twin_scan_color": 4, "twin_scan_mono": 8, "solo_frame_mosaic": 8,
    "solo_scan_color": 4, "solo_frame_color": 4, "solo_scan_mono": 16, "solo_frame_mono": 16,
}
# Pixels the camera simulator emits per clock.
SIMULATOR_PARALLELISM = {"solo_frame_mosaic": 12, "solo_scan_mono": 12, "solo_frame_mono": 12}

# Inputs of the output-format selector, in selector order: one conversion path per format.
FORMATS = {
    "colour": ["FG_COL24", "FG_COL30", "FG_COL36", "FG_COL42", "FG_COL48"],
    "gray": ["FG_GRAY", "FG_GRAY10", "FG_GRAY12", "FG_GRAY14", "FG_GRAY16"],
}
PIXEL_WORD_BITS = 16

# Debug insertion points of every image process: (name, kind).
DEBUG_POINTS = [("CameraInput", "Inject"), ("PipelineOutput", "InjectMonitor")]

BUILD_TIME = "2024-03-18 09:42:17"
FPGA_DNA = "0x0142A5D38E6F1B27"

CATALOGUE, COMPOSED = "catalogue", "composed"


class Deliverable:
    def __init__(self, name, ports, scan, colour, counts):
        self.name, self.ports, self.scan, self.colour = name, ports, scan, colour
        self.expected_names, self.expected_events = counts[name]
        sim_parallelism = SIMULATOR_PARALLELISM.get(name, 8)
        self.formats = FORMATS["gray" if colour == "mono" else "colour"]
        self.values = {
            "link_parallelism": LINK_PARALLELISM[name],
            "sim_line_units": math.ceil(1024 / sim_parallelism),
            "lut_size": 65536 if (colour == "mono" and ports == 1) else 16384,
            "pixel_max": 65535 if colour == "mono" else 16777215,
            "applet_uid": "0x%08X" % zlib.crc32(name.encode()),
            "build_time": BUILD_TIME,
            "fpga_dna": FPGA_DNA,
        }

    @property
    def frame(self):
        return self.scan == "frame"

    @property
    def twin(self):
        return self.ports == 2


class Block:
    """One template filled in with a context, once or once per value of {k}."""

    def __init__(self, template, context, family=CATALOGUE, ks=None):
        self.template, self.context, self.family, self.ks = template, context, family, ks

    def expansions(self):
        for k in self.ks if self.ks is not None else [None]:
            yield self.context if k is None else {**self.context, "k": k}


_templates = {}


def template_lines(name):
    if name not in _templates:
        _templates[name] = (MODULES / f"{name}.txt").read_text().splitlines()
    return _templates[name]


def render(block):
    """(comment lines, directive lines) of every expansion of a block."""
    for context in block.expansions():
        comments, directives = [], []
        for line in template_lines(block.template):
            line = line.strip()
            if not line:
                continue
            target = comments if line.startswith("#") else directives
            target.append(line.format(**context))
        yield comments, directives


def process(d, p):
    return {**d.values, "proc": f"Device1_Process{p}", "pg": f"Process{p}", "cam": p}


def image_process(d, p):
    c = process(d, p)
    modules = ["buffer"]
    if d.frame:
        modules.append("buffer_yoffset")
    modules.append("dram")
    if not d.twin:
        modules.append("dram_banks23")
    modules += ["overflow", "outputformat", "camerasimulator", "camera", "imageselector"]
    modules.append("lut_gray" if d.colour == "mono" else "lut_rgb")
    if d.colour == "color" or (d.colour == "mono" and d.twin):
        modules.append("lut_enable")
    if d.colour == "mosaic":
        modules.append("bayer")
    if d.colour == "color":
        modules.append("whitebalance")
    if not d.frame:
        modules += ["imageheight", "linetrigger"]
    for m in modules:
        yield Block(m, c)
    yield from debug_points(c)
    yield from output_format_inputs(d, c)


def debug_points(c):
    yield Block("debug_entries", {**c, "entry_count": len(DEBUG_POINTS)}, COMPOSED)
    for i, (name, kind) in enumerate(DEBUG_POINTS):
        monitor = kind == "InjectMonitor"
        e = {**c, "i": i, "entry_name": name, "entry_type": kind,
             "entry_path": f"Debug_{name}", "entry_group": f"Debug/{name}",
             "operation_mode_max": 3 if monitor else 1}
        yield Block("debug_entry", e, COMPOSED)
        yield Block("debug_inject", e, COMPOSED)
        if monitor:
            yield Block("debug_monitor", e, COMPOSED)


def output_format_inputs(d, c):
    yield Block("outputformat_selector",
                {**c, "input_count": len(d.formats), "max_bits": "%02d" % PIXEL_WORD_BITS}, COMPOSED)
    for k, fmt in enumerate(d.formats):
        i = {**c, "k": k, "input_format": fmt, "input_flag": 1}
        yield Block("outputformat_input", i, COMPOSED)
        yield Block("outputformat_trash", i, COMPOSED)


def board(d):
    c = process(d, 0)
    yield Block("appletproperties", c)
    yield Block("boardstatus", c)
    yield Block("pocxp", c, COMPOSED, ks=range(2))


def trigger(d):
    """The trigger process: its number follows the image processes."""
    return {**d.values, "trig": f"Device1_Process{d.ports}_Trigger", "tg": f"Process{d.ports}/Trigger"}


def camera(d, cam):
    return {**trigger(d), "cam": cam, "proc": f"Device1_Process{cam}",
            "cam_pulsegen0": 4 * cam, "cam_exsync": 1 + 5 * cam}


def trigger_process(d):
    for cam in range(d.ports):
        c = camera(d, cam)
        if d.frame:
            yield Block("area_camera", c)
            yield Block("area_pulseform", c, ks=range(4))
            yield Block("area_monitoring", c)
            yield Block("area_cameratrigger", c)
            yield Block("area_cameragpo", c, ks=range(8))
        else:
            yield Block("scan_camtrigger", c)
    t = trigger(d)
    if d.frame:
        if d.twin:
            yield Block("area_synchronize", t)
        yield Block("area_shared", t)
        yield Block("area_gpo", t, ks=range(8))
        yield Block("area_frontgpo", t, ks=range(2))
    else:
        yield Block("scan_inputs", t)
        yield Block("scan_gpo", t, ks=range(8))
        yield Block("scan_frontgpo", t, ks=range(2))
        yield Block("scan_analyzer", t, ks=range(2))
        yield Block("scan_analyzer_shared", t)
        yield Block("scan_customevent", t, ks=range(2))


def events(d):
    kind = "area" if d.frame else "scan"
    for cam in range(d.ports):
        yield Block(f"events_{kind}_camera", camera(d, cam))
    t = trigger(d)
    yield Block(f"events_{kind}_input", t, ks=range(8))
    yield Block(f"events_{kind}_frontinput", t, ks=range(4))
    if not d.frame:
        yield Block("events_scan_custom", t, ks=range(2))


def compose(d):
    sections = [(f"Image process {p}", image_process(d, p)) for p in range(d.ports)]
    sections.append(("Board (process 0)", board(d)))
    sections.append((f"Trigger process {d.ports}", trigger_process(d)))

    out = [f"# Design image of {d.name}: the stand-in FPGA design its plug-in embeds.",
           "# Written by compose.py from modules/*.txt: change those and run compose.py again.",
           "hap 1",
           f"design {d.name}"]
    names, counts = set(), {CATALOGUE: 0, COMPOSED: 0}
    for title, blocks in sections:
        out += ["", f"# ==== {title} ===="]
        for block in blocks:
            for comments, directives in render(block):
                out += [""] + comments + directives
                for line in directives:
                    name = line.split()[1]
                    if name in names:
                        raise SystemExit(f"{d.name}: parameter {name} twice")
                    names.add(name)
                    counts[block.family] += 1
    if counts[CATALOGUE] != d.expected_names:
        raise SystemExit(f"{d.name}: {counts[CATALOGUE]} start-up names, expected {d.expected_names}")

    # The design lists its events in no particular order; a fixed shuffle keeps it that way
    # between runs.
    event_lines = [line for block in events(d) for _, directives in render(block) for line in directives]
    if len(event_lines) != d.expected_events or len({l.split()[1] for l in event_lines}) != len(event_lines):
        raise SystemExit(f"{d.name}: {len(event_lines)} events, expected {d.expected_events} distinct")
    event_lines.sort(key=lambda line: hashlib.sha256(f"{d.name}:{line}".encode()).digest())
    out += ["", "# ==== Events (index = order of the lines) ===="] + event_lines

    for comments, directives in render(Block("registers", {})):
        out += ["", "# ==== Registers ===="] + comments + directives
    return "\n".join(out) + "\n", counts


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        raise SystemExit(__doc__)
    stale = []
    published = published_counts()
    for row in DELIVERABLES:
        d = Deliverable(*row, published)
        text, counts = compose(d)
        path = HERE / f"{d.name}.hap"
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(path.name)
        else:
            path.write_text(text)
            print(f"{path.name}: {counts[CATALOGUE]} start-up names + {counts[COMPOSED]} composed, "
                  f"{d.expected_events} events")
    if stale:
        print("out of date with modules/ (run compose.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
