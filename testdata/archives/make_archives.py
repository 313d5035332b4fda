#!/usr/bin/env python3
"""Makes the zip fixtures of the zip package tests (run once; the archives are
committed). Written with Python's zipfile and Info-ZIP's zip; the tests expect
exactly these entries.

  missing_dirs.zip   a/x.bin and b/, no entry for a/
  reversed.zip       b/y.bin then a/x.bin, no directory entries
  case_clash.zip     A/x.bin and a/ (one folder in any case)
  duplicates.zip     d/same.bin twice, the second as D/SAME.BIN: the first wins
  methods.zip        stored.bin (stored) and deflated.bin (deflated)
  zip64.zip          big.bin written with forced zip64 records
  utf8.zip           names with non-ASCII characters (UTF-8 flag)
  empty_dirs.zip     leading '/', doubled '/' and a bare '/' entry
  infozip.zip        tree/ zipped by Info-ZIP zip -r (directories in walk order)
  truncated.zip      methods.zip cut in the middle
  crc_broken.zip     methods.zip with one byte of stored.bin's data flipped
"""
import os
import shutil
import subprocess
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP = (2020, 1, 2, 3, 4, 6)


def info(name, method=zipfile.ZIP_DEFLATED):
    i = zipfile.ZipInfo(name, STAMP)
    i.compress_type = method
    i.external_attr = (0o40755 << 16) | 0x10 if name.endswith("/") else 0o100644 << 16
    return i


def write(name, entries):
    with zipfile.ZipFile(os.path.join(HERE, name), "w") as z:
        for entry in entries:
            entry_name, data = entry[0], entry[1]
            method = entry[2] if len(entry) > 2 else zipfile.ZIP_DEFLATED
            z.writestr(info(entry_name, method), data)


def main():
    write("missing_dirs.zip", [("a/x.bin", b"x-data"), ("b/", b"")])
    write("reversed.zip", [("b/y.bin", b"y-data"), ("a/x.bin", b"x-data")])
    write("case_clash.zip", [("A/x.bin", b"x-data"), ("a/", b"")])
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        write("duplicates.zip", [("d/same.bin", b"first"), ("D/SAME.BIN", b"second")])
    stored = bytes(range(256)) * 4
    deflated = b"abcdefgh" * 512
    write("methods.zip", [("stored.bin", stored, zipfile.ZIP_STORED), ("deflated.bin", deflated)])
    with zipfile.ZipFile(os.path.join(HERE, "zip64.zip"), "w") as z:
        with z.open(info("big.bin"), "w", force_zip64=True) as f:
            f.write(b"0123456789" * 100)
    write("utf8.zip", [("Grüße/naïve.bin", b"utf8"), ("日本/", b"")])
    write("empty_dirs.zip", [("/", b""), ("/lead/x.bin", b"lead"), ("a//b.bin", b"double")])

    with tempfile.TemporaryDirectory() as tmp:
        tree = os.path.join(tmp, "tree")
        os.makedirs(os.path.join(tree, "sub", "deep"))
        with open(os.path.join(tree, "top.txt"), "wb") as f:
            f.write(b"top\n")
        with open(os.path.join(tree, "sub", "deep", "leaf.txt"), "wb") as f:
            f.write(b"leaf\n" * 100)
        os.utime(tree, (1577934246, 1577934246))
        for root, dirs, files in os.walk(tree):
            for n in dirs + files:
                os.utime(os.path.join(root, n), (1577934246, 1577934246))
        out = os.path.join(HERE, "infozip.zip")
        if os.path.exists(out):
            os.remove(out)
        subprocess.run(["zip", "-q", "-r", "-X", out, "tree"], cwd=tmp, check=True)

    data = open(os.path.join(HERE, "methods.zip"), "rb").read()
    open(os.path.join(HERE, "truncated.zip"), "wb").write(data[: len(data) // 2])
    broken = bytearray(data)
    offset = 30 + len("stored.bin") + 100  # inside stored.bin's data
    broken[offset] ^= 0xFF
    open(os.path.join(HERE, "crc_broken.zip"), "wb").write(bytes(broken))


if __name__ == "__main__":
    main()
