"""A Wine prefix of its own on a desktop of its own: the prefix made once
for the build, and copied for each run."""

import glob
import os
import shutil
import subprocess

import desktop
from desktop import check


# Wine without its own output, and without the .NET and HTML engines it
# would offer to download into a new prefix.
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


class Wine:
    """A Wine prefix of its own on a desktop of its own."""

    def __init__(self, template, dpi=96, size=desktop.SCREEN):
        self.desk = desktop.Desktop("x", size=size)
        try:
            self.prefix = os.path.join(self.desk.home, "wine")
            copy_prefix(template, self.prefix)
            self.env = dict(self.desk.env, WINEPREFIX=self.prefix, **WINE_ENV)
            if dpi != 96:
                self.wine(["reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                           "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
                           "/f"])
        except BaseException:
            self.desk.close()
            raise

    def wine(self, argv, **kw):
        return subprocess.run(["wine"] + argv, env=self.env, check=True,
                              capture_output=True, **kw)

    def start(self, argv, cwd, stderr=None):
        return self.desk.start(["wine"] + argv, cwd=cwd, env=self.env,
                               stderr=stderr)

    def unix_path(self, windows_path):
        return os.path.join(self.prefix, "drive_c",
                            windows_path[3:].replace("\\", "/"))

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env,
                       stderr=subprocess.DEVNULL)
        self.desk.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def make_prefix(prefix):
    """Makes the build's prefix once; made beside its place and moved there
    whole, so that one cut off half way is never taken for a made one."""
    if os.path.exists(os.path.join(prefix, ".made")):
        return 0
    made = prefix + ".new"
    shutil.rmtree(made, ignore_errors=True)
    with desktop.Desktop("x") as desk:
        env = dict(desk.env, WINEPREFIX=made, **WINE_ENV)
        boot = subprocess.run(["wineboot", "--init"], env=env,
                              capture_output=True, text=True, timeout=240)
        check(boot.returncode == 0, "wineboot ended with %d: %s"
              % (boot.returncode, boot.stderr[-2000:]))
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    open(os.path.join(made, ".made"), "w").close()
    shutil.rmtree(prefix, ignore_errors=True)
    os.rename(made, prefix)
    return 0


def copy_prefix(template, prefix):
    """A prefix of its own: the template's files linked, for speed, but
    its registry, which Wine writes, copied."""
    check(os.path.exists(os.path.join(template, ".made")),
          "no Wine prefix at " + template)
    subprocess.run(["cp", "-al", template, prefix], check=True)
    for reg in glob.glob(os.path.join(prefix, "*.reg")):
        os.unlink(reg)
        shutil.copy2(os.path.join(template, os.path.basename(reg)), reg)


def screen_for(dpi):
    """A screen as large at the scale as the desktop's at 96 dpi, which the
    window fits on."""
    return desktop.SCREEN if dpi == 96 else (2048, 1536)
