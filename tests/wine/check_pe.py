#!/usr/bin/python3
"""Checks a plug-in DLL as Windows sees it, read straight from its PE file: machine, exports, imported
DLLs, the version resource and, for a release build, the absence of debug sections. Prints one "PASS tag/name" or "FAIL tag/name: why" line per check and
exits non-zero when any check fails. Standard library only."""

import argparse
import struct
import sys

MACHINES = {"x64": 0x8664, "x86": 0x14C}
IMAGE_FILE_DLL = 0x2000
RT_VERSION = 16
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD

# DLLs that every Windows installation has; a plug-in may import these and nothing else.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ucrtbase.dll", "ole32.dll",
    "oleaut32.dll", "advapi32.dll", "shell32.dll", "comdlg32.dll", "comctl32.dll", "msimg32.dll",
    "uxtheme.dll", "dwmapi.dll", "winmm.dll", "imm32.dll", "shlwapi.dll", "version.dll", "bcrypt.dll",
    "ntdll.dll",
}


class PeError(Exception):
    pass


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        self.machine, sections, _, symbols_at, symbol_count, optional_size, self.characteristics = (
            struct.unpack_from("<HHIIIHH", data, pe + 4))
        optional = pe + 24
        magic = self.u16(optional)
        if magic not in (0x10B, 0x20B):
            raise PeError("unknown optional header magic 0x%x" % magic)
        dirs = optional + (96 if magic == 0x10B else 112)
        count = self.u32(dirs - 4)
        self.directories = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(count)]
        table = optional + optional_size
        self.sections = []
        self.section_names = []
        for i in range(sections):
            vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((vaddr, max(vsize, rawsize), rawptr, rawsize))
            name = data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode("ascii", "replace")
            if name.startswith("/") and name[1:].isdigit() and symbols_at:
                # A long name lives in the COFF string table after the symbols.
                start = symbols_at + 18 * symbol_count + int(name[1:])
                name = data[start:data.index(b"\0", start)].decode("ascii", "replace")
            self.section_names.append(name)

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset(self, rva):
        for vaddr, size, rawptr, rawsize in self.sections:
            if vaddr <= rva < vaddr + size:
                if rva - vaddr >= rawsize:
                    raise PeError("address 0x%x has no file data" % rva)
                return rawptr + rva - vaddr
        raise PeError("address 0x%x is in no section" % rva)

    def cstring(self, rva):
        start = self.offset(rva)
        end = self.data.index(b"\0", start)
        return self.data[start:end].decode("ascii", "replace")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def exports(self):
        """{name: function address}, and the number of exported functions with or without a name."""
        rva, size = self.directory(0)
        if rva == 0 or size == 0:
            return {}, 0
        base = self.offset(rva)
        functions_count, names_count, functions, names, ordinals = struct.unpack_from(
            "<IIIII", self.data, base + 20)
        result = {}
        for i in range(names_count):
            name = self.cstring(self.u32(self.offset(names) + 4 * i))
            ordinal = self.u16(self.offset(ordinals) + 2 * i)
            result[name] = self.u32(self.offset(functions) + 4 * ordinal)
        return result, functions_count

    def imported_dlls(self):
        names = []
        rva, size = self.directory(1)  # ordinary imports: 20-byte descriptors ended by a zero one
        if rva and size:
            at = self.offset(rva)
            while True:
                descriptor = struct.unpack_from("<IIIII", self.data, at)
                if not any(descriptor):
                    break
                names.append(self.cstring(descriptor[3]))
                at += 20
        rva, size = self.directory(13)  # delay-loaded imports: 32-byte descriptors
        if rva and size:
            at = self.offset(rva)
            while True:
                descriptor = struct.unpack_from("<8I", self.data, at)
                if not any(descriptor):
                    break
                names.append(self.cstring(descriptor[1]))
                at += 32
        return names

    def resources(self, type_id):
        """The data of every resource of a numeric type, over all names and languages."""
        rva, size = self.directory(2)
        if rva == 0 or size == 0:
            return []
        root = self.offset(rva)
        found = []

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, directory + 16 + 8 * i)

        def leaves(target):
            if target & 0x80000000:
                for _, child in entries(root + (target & 0x7FFFFFFF)):
                    yield from leaves(child)
            else:
                data_rva, data_size = struct.unpack_from("<II", self.data, root + target)
                start = self.offset(data_rva)
                yield self.data[start:start + data_size]

        for ident, target in entries(root):
            if not ident & 0x80000000 and ident == type_id:
                found.extend(leaves(target))
        return found


def parse_version_node(data, at=0):
    """One node of a version resource: (key, value, children, length). Text values are str."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, at)
    if length < 6 or at + length > len(data):
        raise PeError("version resource node of bad length %d" % length)
    end = at + length
    key_start = at + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    cursor = (key_end + 2 + 3) & ~3
    if value_type == 1:  # text: value_length counts characters, the zero included
        raw = data[cursor:min(cursor + 2 * value_length, end)]
        value = raw.decode("utf-16-le").split("\0", 1)[0]
        cursor += 2 * value_length
    else:
        value = data[cursor:cursor + value_length]
        cursor += value_length
    cursor = (cursor + 3) & ~3
    children = []
    while cursor + 6 <= end:
        child = parse_version_node(data, cursor)
        children.append(child)
        if child[3] == 0:
            break
        cursor = (cursor + child[3] + 3) & ~3
    return key, value, children, length


def version_info(pe):
    """(file version, product version, {string name: text}) of the DLL's version resource."""
    blobs = pe.resources(RT_VERSION)
    if len(blobs) != 1:
        raise PeError("%d version resources, expected 1" % len(blobs))
    key, fixed, children, _ = parse_version_node(blobs[0])
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise PeError("not a version resource")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != FIXED_FILE_INFO_SIGNATURE:
        raise PeError("fixed file information lacks its signature")

    def dotted(ms, ls):
        return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, values, _ in tables:
                for name, text, _, _ in values:
                    strings[name] = text
    return dotted(file_ms, file_ls), dotted(product_ms, product_ls), strings


class Report:
    def __init__(self, tag):
        self.tag = tag
        self.failures = 0

    def result(self, name, problems):
        if problems:
            self.failures += 1
            print("FAIL %s/%s: %s" % (self.tag, name, "; ".join(problems)))
        else:
            print("PASS %s/%s" % (self.tag, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("dll")
    parser.add_argument("--tag", required=True)
    parser.add_argument("--machine", choices=sorted(MACHINES), required=True)
    parser.add_argument("--internal-name", required=True)
    parser.add_argument("--product-name", required=True)
    parser.add_argument("--original-filename", required=True)
    parser.add_argument("--file-description", default="Tape Recorder Emulation VST")
    parser.add_argument("--version", default="1.3.1.0")
    parser.add_argument("--version-text", default="1.31")
    parser.add_argument("--stripped", action="store_true", help="a release build: no debug sections")
    args = parser.parse_args()
    report = Report(args.tag)

    try:
        with open(args.dll, "rb") as f:
            pe = PeFile(f.read())
    except (OSError, PeError, struct.error, ValueError) as e:
        report.result("pe", ["cannot read %s: %s" % (args.dll, e)])
        return 1

    problems = []
    if pe.machine != MACHINES[args.machine]:
        problems.append("machine 0x%x, expected 0x%x" % (pe.machine, MACHINES[args.machine]))
    if not pe.characteristics & IMAGE_FILE_DLL:
        problems.append("not marked as a DLL")
    report.result("pe", problems)

    problems = []
    try:
        exports, functions = pe.exports()
        if sorted(exports) != ["VSTPluginMain", "main"]:
            problems.append("exports %s, expected VSTPluginMain and main" % (sorted(exports) or "nothing"))
        elif exports["VSTPluginMain"] != exports["main"]:
            problems.append("main and VSTPluginMain are different functions")
        if functions != len(exports):  # an export by ordinal only would be a third entry
            problems.append("%d exported functions for %d names" % (functions, len(exports)))
    except (PeError, struct.error, ValueError) as e:
        problems.append(str(e))
    report.result("exports", problems)

    if args.stripped:
        debug = [n for n in pe.section_names if n.startswith(".debug")]
        report.result("stripped", ["debug sections %s" % ", ".join(debug)] if debug else [])

    problems = []
    try:
        foreign = [n for n in pe.imported_dlls() if n.lower() not in SYSTEM_DLLS]
        if foreign:
            problems.append("imports non-system DLLs: %s" % ", ".join(foreign))
    except (PeError, struct.error, ValueError) as e:
        problems.append(str(e))
    report.result("imports", problems)

    problems = []
    try:
        file_version, product_version, strings = version_info(pe)
        if file_version != args.version:
            problems.append("file version %s, expected %s" % (file_version, args.version))
        if product_version != args.version:
            problems.append("product version %s, expected %s" % (product_version, args.version))
        expected = {
            "FileDescription": args.file_description,
            "ProductName": args.product_name,
            "InternalName": args.internal_name,
            "OriginalFilename": args.original_filename,
            "FileVersion": args.version_text,
            "ProductVersion": args.version_text,
        }
        for name, text in expected.items():
            if strings.get(name) != text:
                problems.append("%s is %r, expected %r" % (name, strings.get(name), text))
    except (PeError, struct.error, ValueError, UnicodeDecodeError) as e:
        problems.append(str(e))
    report.result("version", problems)
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main())
