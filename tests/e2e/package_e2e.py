#!/usr/bin/env python3
"""The Debian package: CPack makes it from the build into a temporary folder; dpkg-deb -I must
show its name, the project's version, a maintainer, a description and the shared libraries
dpkg-shlibdeps found; dpkg-deb -c the calculator, the batch program and their companion files in
/usr/lib/tarvelin, the links /usr/bin/tarvelin and /usr/bin/tarvelin-batch, both man pages and the
README. Unpacked with dpkg-deb -x into a temporary folder, the calculator runs from there in tmux,
started from an unrelated folder: it prices a Treasury bill and is left with Esc and Yes. The
unpacked batch program, from another unrelated folder, names the same version and agrees with its
worked examples (--self-test); man -l shows both unpacked man pages.

  package_e2e.py BUILD VERSION
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from installed_programs import MAN_PAGES, check_batch_program, check_man_page  # noqa: E402
from tarvelin_session import TarvelinSession, check, fail, failures, finish  # noqa: E402

BUILD, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
LIBRARIES = ("libc6", "libncursesw6", "libsqlite3-0", "libstdc++6")
CONTENTS = ("./usr/bin/tarvelin -> ../lib/tarvelin/tarvelin", "./usr/lib/tarvelin/tarvelin",
            "./usr/bin/tarvelin-batch -> ../lib/tarvelin/tarvelin-batch", "./usr/lib/tarvelin/tarvelin-batch",
            "./usr/lib/tarvelin/BONDTYPE", "./usr/lib/tarvelin/TARVELIN.HLP", "./usr/lib/tarvelin/bond.dbd",
            "./usr/share/man/man1/tarvelin.1.gz", "./usr/share/man/man1/tarvelin-batch.1.gz",
            "./usr/share/doc/tarvelin/README.md")
def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def control_fields(package):
    """The control fields as dpkg-deb -I shows them: " Name: value", continued on lines indented
    further."""
    fields, name = {}, None
    for line in run("dpkg-deb", "-I", package).stdout.splitlines():
        match = re.match(r"^ (\S+): (.*)$", line)
        if match:
            name = match.group(1)
            fields[name] = match.group(2).strip()
        elif line.startswith("  ") and name:
            fields[name] += "\n" + line.strip()
    return fields


def check_package(package):
    fields = control_fields(package)
    check(fields.get("Package") == "tarvelin", "the package is named tarvelin")
    check(fields.get("Version") == VERSION, f"its version is the project's, {VERSION}")
    check(re.fullmatch(r".+ <.+@.+>", fields.get("Maintainer", "")) is not None, "it names a maintainer")
    check(len(fields.get("Description", "").splitlines()) > 2, "it has a synopsis and a long description")
    depends = fields.get("Depends", "")
    for library in LIBRARIES:
        check(f"{library} (>=" in depends, f"dpkg-deb -I lists {library} among the dependencies")
    listing = [" ".join(line.split()[5:]) for line in run("dpkg-deb", "-c", package).stdout.splitlines()]
    for entry in CONTENTS:
        check(entry in listing, f"the package holds {entry}")


def run_unpacked(package, scratch):
    root = os.path.join(scratch, "root")
    done = run("dpkg-deb", "-x", package, root)
    check(done.returncode == 0, "dpkg-deb -x unpacks the package")
    program = os.path.join(root, "usr", "bin", "tarvelin")
    version = run(program, "--version").stdout
    check(version.startswith(f"tarvelin {VERSION}\n"), f"the unpacked program's --version: {version!r}")
    elsewhere = os.path.join(scratch, "elsewhere")
    os.mkdir(elsewhere)
    with TarvelinSession(program, work=elsewhere) as s:
        s.price_bill()
        s.leave()
        failures.extend(s.failures)
    batch_folder = os.path.join(scratch, "batch")
    os.mkdir(batch_folder)
    check_batch_program(os.path.join(root, "usr", "bin", "tarvelin-batch"), batch_folder, VERSION)
    for program, name_line in MAN_PAGES.items():
        check_man_page(os.path.join(root, "usr", "share", "man", "man1", f"{program}.1.gz"), name_line, VERSION)


def main():
    scratch = tempfile.mkdtemp(prefix="tarvelin-package-")
    try:
        made = run("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                   "-B", os.path.join(scratch, "packages"))
        packages = glob.glob(os.path.join(scratch, "packages", "tarvelin_*.deb"))
        check(made.returncode == 0 and len(packages) == 1, "CPack makes one package")
        if packages:
            check(os.path.basename(packages[0]).startswith(f"tarvelin_{VERSION}_"), "named with the version")
            check_package(packages[0])
            run_unpacked(packages[0], scratch)
        else:
            print(made.stdout, made.stderr, file=sys.stderr)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    finish("package_e2e")


main()
