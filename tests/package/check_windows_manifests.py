# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
"""check_windows_manifests.py RELEASE: the winget manifests and the Scoop
manifest in the release folder RELEASE hold what winget and Scoop require
of them, and name the release's Windows zips as they are: each hash is its
zip's and SHA256SUMS's, each path inside a zip is a file of it, and each
architecture is the machine type of the exe that it names. Exits 77 where
Python has no YAML reader."""
import hashlib
import io
import json
import os
import re
import struct
import sys
import zipfile

try:
    import yaml
except ImportError:
    print("skipped: no YAML reader for Python (python3-yaml)")
    sys.exit(77)

release = sys.argv[1]
faults = []


def fail(message):
    faults.append(message)
    print(message)


# winget's rules, as its manifest schema (1.6.0) states them.
IDENTIFIER = re.compile(
    r'^[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}$')
VERSION = re.compile(r'^[^\\/:*?"<>|\x01-\x1f]+$')
LOCALE = re.compile(
    r'^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$')
URL = re.compile(r'^[Hh][Tt][Tt][Pp][Ss]?://.+$')
SHA256 = re.compile(r'^[A-Fa-f0-9]{64}$')
MANIFEST_VERSION = re.compile(r'^(0|[1-9][0-9]{0,4})(\.(0|[1-9][0-9]{0,4})){2}$')
WINGET_ARCHITECTURES = {"x86", "x64", "arm", "arm64", "neutral"}
INSTALLER_TYPES = {"msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix",
                   "burn", "pwa", "portable"}
# The machine types of a PE header that each name stands for.
MACHINES = {"x64": 0x8664, "x86": 0x14c, "arm64": 0xaa64, "arm": 0x1c4,
            "64bit": 0x8664, "32bit": 0x14c}
# Scoop's: its version takes letters, digits, _ . - and + alone.
SCOOP_VERSION = re.compile(r'^[\w.\-+]+$', re.ASCII)
SCOOP_HASH = re.compile(r'^([a-fA-F0-9]{64}|sha256:[a-fA-F0-9]{64})$')
SCOOP_ARCHITECTURES = {"64bit", "32bit", "arm64"}


def text(value, low, high):
    return isinstance(value, str) and low <= len(value) <= high


def load_yaml(name):
    path = os.path.join(release, name)
    if not os.path.isfile(path):
        fail(f"no {name}")
        return {}
    with open(path, encoding="utf-8") as f:
        document = yaml.safe_load(f)
    if not isinstance(document, dict):
        fail(f"{name} is not a YAML mapping")
        return {}
    return document


def machine(data):
    """The machine type of the PE image DATA, or None."""
    if data[:2] != b"MZ" or len(data) < 0x40:
        return None
    offset = struct.unpack_from("<I", data, 0x3c)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, offset + 4)[0]


sums = {}
with open(os.path.join(release, "SHA256SUMS"), encoding="utf-8") as f:
    for line in f:
        digest, name = line.rstrip("\n").split("  ", 1)
        sums[name] = digest
zips = sorted(n for n in os.listdir(release) if re.search(r"-windows-[^/]*\.zip$", n))
if not zips:
    fail("no Windows zip in the release")


def judge_zip(where, url, digest, inner, architecture):
    """The zip that URL names is in the release, its SHA-256 is DIGEST,
    INNER is a file of it, and a PE image of ARCHITECTURE's machine."""
    name = url.rsplit("/", 1)[-1]
    if name not in zips:
        fail(f"{where}: {url} names no Windows zip of the release")
        return name
    with open(os.path.join(release, name), "rb") as f:
        data = f.read()
    actual = hashlib.sha256(data).hexdigest()
    if digest.lower() != actual:
        fail(f"{where}: the hash of {name} is {actual}, not {digest}")
    if sums.get(name) != actual:
        fail(f"{where}: SHA256SUMS gives {name} another hash")
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        if inner not in archive.namelist():
            fail(f"{where}: {name} holds no {inner}")
            return name
        found = machine(archive.read(inner))
    if found != MACHINES.get(architecture):
        fail(f"{where}: {inner} of {name} is of machine {found and hex(found)}, not {architecture}")
    return name


# winget: the version, installer and default locale manifests.
versions = [n for n in os.listdir(release) if re.fullmatch(r"[^.]+\.[^.]+(\.[^.]+)*\.yaml", n)
            and not n.endswith((".installer.yaml",)) and ".locale." not in n]
if len(versions) != 1:
    fail(f"not one winget version manifest: {versions}")
else:
    base = versions[0][:-len(".yaml")]
    kinds = {"version": versions[0], "installer": base + ".installer.yaml"}
    manifests = {kind: load_yaml(name) for kind, name in kinds.items()}
    locale = manifests["version"].get("DefaultLocale")
    if not (isinstance(locale, str) and LOCALE.match(locale) and len(locale) <= 20):
        fail(f"the version manifest's DefaultLocale is not a locale: {locale!r}")
        locale = "en-US"
    kinds["defaultLocale"] = f"{base}.locale.{locale}.yaml"
    manifests["defaultLocale"] = load_yaml(kinds["defaultLocale"])
    for kind, manifest in manifests.items():
        where = kinds[kind]
        identifier = manifest.get("PackageIdentifier")
        if not (isinstance(identifier, str) and IDENTIFIER.match(identifier)
                and len(identifier) <= 128):
            fail(f"{where}: PackageIdentifier is not Publisher.Package: {identifier!r}")
        elif identifier != base:
            fail(f"{where}: PackageIdentifier {identifier} is not its file's name")
        version = manifest.get("PackageVersion")
        if not (isinstance(version, str) and VERSION.match(version) and len(version) <= 128):
            fail(f"{where}: PackageVersion is not a version: {version!r}")
        if version != manifests["version"].get("PackageVersion"):
            fail(f"{where}: PackageVersion is not the version manifest's")
        if manifest.get("ManifestType") != kind:
            fail(f"{where}: ManifestType is not {kind}")
        if not MANIFEST_VERSION.match(str(manifest.get("ManifestVersion", ""))):
            fail(f"{where}: ManifestVersion is not MAJOR.MINOR.PATCH")
    default = manifests["defaultLocale"]
    where = kinds["defaultLocale"]
    if default.get("PackageLocale") != locale:
        fail(f"{where}: PackageLocale is not the version manifest's DefaultLocale")
    for field, low, high in [("Publisher", 2, 256), ("PackageName", 2, 256),
                             ("License", 3, 512), ("ShortDescription", 3, 256)]:
        if not text(default.get(field), low, high):
            fail(f"{where}: {field} is not a text of {low} to {high} characters")
    if "PackageUrl" in default and not URL.match(str(default["PackageUrl"])):
        fail(f"{where}: PackageUrl is not an http(s) address")
    installer = manifests["installer"]
    where = kinds["installer"]
    entries = installer.get("Installers")
    if not (isinstance(entries, list) and 1 <= len(entries) <= 1024):
        fail(f"{where}: Installers is not a list of 1 to 1024 installers")
        entries = []
    covered = []
    for entry in entries:
        merged = {**{k: v for k, v in installer.items() if k != "Installers"}, **entry}
        architecture = merged.get("Architecture")
        if architecture not in WINGET_ARCHITECTURES:
            fail(f"{where}: Architecture {architecture!r} is none of winget's")
        if merged.get("InstallerType") not in INSTALLER_TYPES:
            fail(f"{where}: InstallerType {merged.get('InstallerType')!r} is none of winget's")
        url = str(merged.get("InstallerUrl", ""))
        if not (URL.match(url) and len(url) <= 2048):
            fail(f"{where}: InstallerUrl {url!r} is not an http(s) address")
        digest = str(merged.get("InstallerSha256", ""))
        if not SHA256.match(digest):
            fail(f"{where}: InstallerSha256 {digest!r} is not a SHA-256")
        if merged.get("InstallerType") != "zip" or merged.get("NestedInstallerType") != "portable":
            fail(f"{where}: {architecture}: not a zip holding a portable program")
        files = merged.get("NestedInstallerFiles")
        if not (isinstance(files, list) and len(files) == 1 and isinstance(files[0], dict)):
            fail(f"{where}: {architecture}: not one NestedInstallerFiles entry")
            continue
        path = files[0].get("RelativeFilePath")
        alias = files[0].get("PortableCommandAlias")
        if not text(path, 1, 512):
            fail(f"{where}: {architecture}: RelativeFilePath is not a path of 1 to 512 characters")
            continue
        if not text(alias, 1, 40):
            fail(f"{where}: {architecture}: PortableCommandAlias is not a name of 1 to 40 characters")
        covered.append(judge_zip(f"{where}: {architecture}", url, digest,
                                 path.replace("\\", "/"), architecture))
    if sorted(covered) != zips:
        fail(f"{where}: its installers are of {sorted(covered)}, the release's zips {zips}")

# Scoop.
path = os.path.join(release, "mocktest.json")
if not os.path.isfile(path):
    fail("no mocktest.json")
else:
    with open(path, encoding="utf-8") as f:
        scoop = json.load(f)
    version = scoop.get("version")
    if not (isinstance(version, str) and SCOOP_VERSION.match(version)):
        fail(f"mocktest.json: version {version!r} is not one Scoop takes")
    for field in ("description", "homepage", "license"):
        if not text(scoop.get(field), 1, 4096):
            fail(f"mocktest.json: no {field}")
    if not URL.match(str(scoop.get("homepage", ""))):
        fail("mocktest.json: homepage is not an http(s) address")
    architectures = scoop.get("architecture")
    if not (isinstance(architectures, dict) and architectures):
        fail("mocktest.json: no architecture")
        architectures = {}
    covered = []
    for key, entry in architectures.items():
        if key not in SCOOP_ARCHITECTURES:
            fail(f"mocktest.json: architecture {key!r} is none of Scoop's")
        url = str(entry.get("url", ""))
        digest = str(entry.get("hash", ""))
        if not URL.match(url):
            fail(f"mocktest.json: {key}: url {url!r} is not an http(s) address")
        if not SCOOP_HASH.match(digest):
            fail(f"mocktest.json: {key}: hash {digest!r} is not a SHA-256")
        folder = entry.get("extract_dir")
        program = entry.get("bin", scoop.get("bin"))
        if not (isinstance(folder, str) and isinstance(program, str)):
            fail(f"mocktest.json: {key}: no extract_dir and bin")
            continue
        covered.append(judge_zip(f"mocktest.json: {key}", url, digest.removeprefix("sha256:"),
                                 f"{folder}/{program}", key))
    if sorted(covered) != zips:
        fail(f"mocktest.json: its architectures are of {sorted(covered)}, the release's zips {zips}")

sys.exit(1 if faults else 0)
