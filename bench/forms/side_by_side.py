#!/usr/bin/env python3
"""Form conversion, side by side with Free Pascal's classes unit.

    bench/forms/side_by_side.py [--kstform PATH] [--gen GEN] [--runs N] [SIZES...]

For each size (child objects in the generated text form; default 10000 and 20000, about
4 and 8 MB of text) this times whole processes in turn, ours then Free Pascal's, N times
(default 5): `kstform to-binary` against ObjectTextToBinary and `kstform to-text` against
ObjectBinaryToText, the latter built from engine/tests/fpc/fpcform.pas exactly as the
form cross-check builds it. It prints the median CPU seconds (user + system) and peak
memory of each, and the ratio ours / theirs (the median of the run-by-run ratios). Twice
the size should take about twice the time on both sides.

GEN is a program `GEN N OUT` that writes a text form of N children; without one, a form
with the usual mix of values (numbers, strings with quotes and #nnn codes, sets, string
lists, identifiers) is written here.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from sidebyside import ROOT, find_tool, run  # noqa: E402


def write_form(n, path):
    lines = ["object frmBig: TfrmBig", "  Left = 192", "  Top = 107", "  Caption = 'Big form'",
             "  Font.Name = 'Tahoma'", "  Font.Style = [fsBold, fsItalic]", "  OldCreateOrder = False"]
    for i in range(n):
        lines += [f"  object Item{i}: TListBox", f"    Left = {i % 700}", f"    Top = {i * 3 % 60000}",
                  "    Width = 121", "    Height = 97",
                  f"    Hint = 'Item number {i} with a '#39'quoted'#39' word and '#233't'#233",
                  "    Items.Strings = (", f"      'first {i}'", "      'second'", "      'third')",
                  "    Anchors = [akLeft, akTop, akRight]", "    ParentShowHint = False",
                  "    ShowHint = True", f"    TabOrder = {i}", f"    Tag = {i * 100000}",
                  f"    OnClick = Item{i}Click", "  end"]
    lines.append("end")
    with open(path, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))


def compare(label, ours, theirs, runs, tmp):
    run(ours, tmp), run(theirs, tmp)  # warm the caches once
    a, b = [], []
    for _ in range(runs):
        a.append(run(ours, tmp))
        b.append(run(theirs, tmp))
    ratios = [x[0] / y[0] for x, y in zip(a, b) if y[0] > 0]
    med = statistics.median
    print(f"  {label:<22} ours {med(x[0] for x in a):6.3f} s {med(x[1] for x in a):6.1f} MiB"
          f"   Free Pascal {med(y[0] for y in b):6.3f} s {med(y[1] for y in b):6.1f} MiB"
          f"   ratio {med(ratios):.3f}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--kstform", default=None)
    ap.add_argument("--gen", default=None)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("sizes", nargs="*", type=int, default=[10000, 20000])
    args = ap.parse_args()
    kstform = find_tool(args.kstform, "kstform")
    fpc = shutil.which("fpc")
    if not fpc:
        sys.exit("side_by_side: Free Pascal (fpc) is not installed")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([fpc, "-v0", "-O1", "-FE" + tmp, "-FU" + tmp,
                        os.path.join(ROOT, "engine", "tests", "fpc", "fpcform.pas")],
                       check=True, stdout=subprocess.DEVNULL)
        peer = os.path.join(tmp, "fpcform")
        print(f"kstform: {kstform}; {args.runs} runs each, in turn; CPU = user + system, medians")
        for n in args.sizes:
            text, binary = os.path.join(tmp, f"f{n}.txt"), os.path.join(tmp, f"f{n}.bin")
            if args.gen:
                subprocess.run([args.gen, str(n), text], check=True)
            else:
                write_form(n, text)
            subprocess.run([kstform, "to-binary", text, binary], check=True)
            # The same bytes as the peer, or the comparison means nothing.
            subprocess.run([peer, "t2b", text, binary + ".peer"], check=True)
            with open(binary, "rb") as x, open(binary + ".peer", "rb") as y:
                if x.read() != y.read():
                    sys.exit("side_by_side: the binary forms differ from Free Pascal's")
            print(f"{n} children: text {os.path.getsize(text) / 1e6:.1f} MB, "
                  f"binary {os.path.getsize(binary) / 1e6:.1f} MB")
            compare("text -> binary", [kstform, "to-binary", text, binary + ".o"],
                    [peer, "t2b", text, binary + ".p"], args.runs, tmp)
            compare("binary -> text", [kstform, "to-text", binary, text + ".o"],
                    [peer, "b2t", binary, text + ".p"], args.runs, tmp)


if __name__ == "__main__":
    main()
