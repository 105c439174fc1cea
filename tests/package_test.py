"""Builds the Debian package as `make package` does and checks what it
holds and what it depends on.

    package_test.py SOURCE_DIR WORK_DIR"""

import glob
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile

import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import desktop  # noqa: E402
from desktop import check  # noqa: E402

# The game's driver, from the end-to-end tests.
sys.path.insert(1, os.path.join(desktop.TESTS, "e2e"))
from game import Game  # noqa: E402


def run(*argv, **kw):
    return subprocess.run(argv, check=True, capture_output=True, text=True,
                          **kw).stdout


def package(source, build, env=None):
    """Builds the package as `make package` does; returns its path."""
    run("cmake", "-S", source, "-B", build, "-DCMAKE_INSTALL_PREFIX=/usr",
        "-DBUILD_TESTING=OFF", "-DHANGMAN_DPKG_BUILDFLAGS=ON")
    run("cmake", "--build", build, "-j", str(os.cpu_count() or 2))
    for old in glob.glob(os.path.join(build, "*.deb")):
        os.remove(old)
    run("cpack", "-G", "DEB", cwd=build, env=env)
    debs = glob.glob(os.path.join(build, "*.deb"))
    assert len(debs) == 1, debs
    return debs[0]


def member_times(deb):
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True,
                         capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as t:
        return {m.mtime for m in t.getmembers()}


def main():
    source, work = sys.argv[1:3]
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    deb = package(source, os.path.join(work, "build"), env)

    # The same source gives the same bytes, built again elsewhere and later;
    # every member carries the last commit's time.
    again = package(source, os.path.join(work, "again"), env)
    with open(deb, "rb") as a, open(again, "rb") as b:
        assert a.read() == b.read(), "two builds of one commit differ"
    commit = int(run("git", "-C", source, "log", "-1", "--format=%ct"))
    assert member_times(deb) == {commit}, member_times(deb)
    # A time that is given is the time every member carries.
    run("cpack", "-G", "DEB", cwd=os.path.dirname(again),
        env=dict(env, SOURCE_DATE_EPOCH="1000000000"))
    assert member_times(again) == {1000000000}, member_times(again)

    # What apt shows of the game is what the game does: the tries and the
    # words it counts are the game's own.
    description = run("dpkg-deb", "-f", deb, "Description")
    assert "Reveal the word to win; a won word is not asked again" in \
        description, description
    with open(os.path.join(source, "rules", "rules.h")) as f:
        tries = int(re.search(r"tries_per_round = (\d+);", f.read()).group(1))
    with open(os.path.join(source, "rules", "rules.cpp")) as f:
        listed = re.search(r"words = \{([^}]*)\}", f.read()).group(1)
    counts = {"tries": tries, "built-in words": listed.count('"') // 2,
              "have been won": listed.count('"') // 2}
    numbers = {"one": 1, "two": 2, "three": 3, "four": 4, "five": 5,
               "six": 6, "seven": 7, "eight": 8, "all three": 3}
    said = " ".join(description.split())
    for what, count in counts.items():
        named = re.findall(r"(\w+(?: \w+)?) %s" % what, said)
        named = [n if n in numbers else n.split()[-1] for n in named]
        assert named and all(numbers.get(n) == count for n in named), \
            "the description counts %s as %s, the game %d: %s" % (
                what, named, count, said)

    contents = {line.split()[-1].lstrip(".")
                for line in run("dpkg-deb", "-c", deb).splitlines()}
    app_id = "org.hangman.hangman"
    want = ["/usr/games/hangman", "/usr/lib/games/hangman/hangman",
            "/usr/share/man/man6/hangman.6.gz",
            "/usr/share/doc/hangman/copyright",
            "/usr/share/doc/hangman/changelog.gz",
            "/usr/share/applications/%s.desktop" % app_id,
            "/usr/share/metainfo/%s.metainfo.xml" % app_id,
            "/usr/share/icons/hicolor/48x48/apps/%s.png" % app_id,
            "/usr/share/icons/hicolor/scalable/apps/%s.svg" % app_id]
    stages = ("1hang_small", "2head_small", "3body_small", "4handleft_small",
              "5bothhands_small", "6legleft_small", "7hangman_small")
    want += ["/usr/share/games/hangman/%s%s.png" % (name, scale)
             for name in stages for scale in ("", "@2x")]
    want += ["/usr/share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, app_id)
             for n in (16, 24, 32, 48, 64, 128, 256)]
    missing = [p for p in want if p not in contents]
    assert not missing, "missing from the package: %s" % missing
    folder = "/usr/share/games/hangman/"
    extra = [p for p in contents
             if p.startswith(folder) and p != folder and p not in want]
    assert not extra, "not the game's pictures: %s" % extra

    # Built for this release: named for it, and depending on the package
    # that holds the toolkit here (libwxgtk3.2-1 on Debian 12,
    # libwxgtk3.2-1t64 on 13).
    with open("/etc/debian_version") as f:
        release = f.read().split(".")[0].strip()
    if release.isdigit():
        assert "+deb%s_" % release in os.path.basename(deb), deb
    depends = run("dpkg-deb", "-f", deb, "Depends")
    toolkit = run("dpkg-query", "-S", "libwx_gtk3u_core-3.2.so.*")
    owner = toolkit.split(":")[0]
    assert owner in [d.split()[0] for d in depends.split(", ")], \
        "Depends names no %s: %s" % (owner, depends)

    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True,
                         capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as t:
        member = t.extractfile("./usr/share/applications/%s.desktop" % app_id)
        desktop = member.read().decode()
    assert "Exec=/usr/games/hangman\n" in desktop, desktop
    assert "Path=" not in desktop, desktop

    # What Debian asks of a package: lintian has nothing to say but notes,
    # and the metainfo is valid to this release's own appstream.
    report = run("lintian", "--pedantic", deb)
    complaints = [line for line in report.splitlines()
                  if line[:2] in ("E:", "W:")]
    assert not complaints, "lintian:\n" + report
    with tarfile.open(fileobj=io.BytesIO(tar)) as t:
        info = t.extractfile("./usr/share/metainfo/%s.metainfo.xml" % app_id)
        path = os.path.join(work, "metainfo.xml")
        with open(path, "wb") as f:
            f.write(info.read())
    subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net",
                    path], check=True)

    # The game is stripped and hardened: PIE, RELRO, BIND_NOW, a stack
    # protector.
    with tarfile.open(fileobj=io.BytesIO(tar)) as t:
        game = t.extractfile("./usr/lib/games/hangman/hangman").read()
    path = os.path.join(work, "hangman.bin")
    with open(path, "wb") as f:
        f.write(game)
    header = run("readelf", "-h", path)
    assert "DYN" in header, "not PIE:\n" + header
    program = run("readelf", "-lW", path)
    assert "GNU_RELRO" in program, "no RELRO"
    dynamic = run("readelf", "-dW", path)
    assert "BIND_NOW" in dynamic or "NOW" in dynamic.split("FLAGS_1")[-1], \
        "no BIND_NOW:\n" + dynamic
    assert "__stack_chk_fail" in run("readelf", "--dyn-syms", "-W", path), \
        "no stack protector"
    assert ".symtab" not in run("readelf", "-SW", path), "not stripped"
    installed_and_started(deb, app_id, os.path.join(source, "pictures"))
    print("package: passed (%s; Depends: %s)" % (os.path.basename(deb),
                                                   depends.strip()))


def installed(package):
    return subprocess.run(
        ["dpkg-query", "-W", "-f=${db:Status-Status}", package],
        capture_output=True, text=True).stdout == "installed"


def installed_and_started(deb, app_id, pictures):
    """The package installs with apt, which finds what it depends on, and
    the game starts as its desktop entry says. It is removed again, unless
    it was installed before."""
    check(not installed("hangman"), "the package is installed already: "
          "remove it, so that the test installs this build")
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    apt = sudo + ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "-y",
                  "-q", "-o", "Dpkg::Use-Pty=0"]
    subprocess.run(apt + ["install", "--no-install-recommends",
                          os.path.abspath(deb)],
                   check=True, stdout=subprocess.DEVNULL)
    try:
        entry = "/usr/share/applications/%s.desktop" % app_id
        info = Gio.DesktopAppInfo.new_from_filename(entry)
        check(info is not None, "GLib refuses the installed desktop entry")
        argv = GLib.shell_parse_argv(info.get_commandline())[1]
        with desktop.Desktop() as desk, \
                tempfile.TemporaryDirectory() as home:
            game = Game(desk, argv[0], home, pictures)
            game.expect_stage(1, "the installed package started")
            check(game.proc.poll() is None, "the installed game is running")
    finally:
        subprocess.run(apt + ["purge", "hangman"], check=True,
                       stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    try:
        main()
    except desktop.Failure as e:
        print("FAILED:", e, file=sys.stderr)
        sys.exit(1)
