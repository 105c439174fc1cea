"""Builds the Debian package as `make package` does and checks what it
holds and what it depends on.

    package_test.py SOURCE_DIR WORK_DIR"""

import glob
import io
import os
import subprocess
import sys
import tarfile


def run(*argv, **kw):
    return subprocess.run(argv, check=True, capture_output=True, text=True,
                          **kw).stdout


def main():
    source, work = sys.argv[1:3]
    build = os.path.join(work, "build")
    run("cmake", "-S", source, "-B", build, "-DCMAKE_INSTALL_PREFIX=/usr",
        "-DBUILD_TESTING=OFF")
    run("cmake", "--build", build, "-j", str(os.cpu_count() or 2))
    for old in glob.glob(os.path.join(build, "*.deb")):
        os.remove(old)
    run("cpack", "-G", "DEB", cwd=build)
    debs = glob.glob(os.path.join(build, "*.deb"))
    assert len(debs) == 1, debs
    deb = debs[0]

    contents = {line.split()[-1].lstrip(".")
                for line in run("dpkg-deb", "-c", deb).splitlines()}
    app_id = "org.hangman.Hangman"
    want = ["/usr/bin/hangman",
            "/usr/share/applications/%s.desktop" % app_id,
            "/usr/share/metainfo/%s.metainfo.xml" % app_id,
            "/usr/share/icons/hicolor/48x48/apps/%s.png" % app_id,
            "/usr/share/icons/hicolor/scalable/apps/%s.svg" % app_id]
    want += ["/usr/share/hangman/" + name for name in (
        "1hang_small.png", "2head_small.png", "3body_small.png",
        "4handleft_small.png", "5bothhands_small.png", "6legleft_small.png",
        "7hangman_small.png")]
    missing = [p for p in want if p not in contents]
    assert not missing, "missing from the package: %s" % missing

    depends = run("dpkg-deb", "-f", deb, "Depends")
    assert "libwxgtk3.2" in depends, "Depends: " + depends

    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True,
                         capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as t:
        member = t.extractfile("./usr/share/applications/%s.desktop" % app_id)
        desktop = member.read().decode()
    assert "Exec=/usr/bin/hangman" in desktop, desktop
    assert "Path=/usr/share/hangman" in desktop, desktop
    print("package: passed (%s; Depends: %s)" % (os.path.basename(deb),
                                                   depends.strip()))


if __name__ == "__main__":
    main()
