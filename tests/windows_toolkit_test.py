#!/usr/bin/python3
"""tools/windows-toolkit's own logic, on fake sources and tools: no
toolkit is built. Its apt, its source packages, their configure scripts
and the cross compiler are stubs on the PATH that log what they are asked;
make is the real one, on the stubs' makefiles.

    windows_toolkit_test.py SOURCE_DIR

Checks, in one cache: a first run builds the three packages once and
prints the folder; a second finds it made and fetches nothing; the source
lists are read anew only once they are a day old; a build cut off half way
is done again from nothing; a failed build leaves nothing taken for
made, and says so by its exit code."""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Failure, check  # noqa: E402

APT_GET = r"""#!/bin/sh
# A stub of apt-get: update touches the lists; source unpacks a fake
# package, whose configure writes a makefile that installs one library.
lists=
for a in "$@"; do
    case $a in Dir::State::Lists=*) lists=${a#Dir::State::Lists=} ;; esac
done
case " $* " in
*" update "*)
    echo update >>"$STUB_LOG"
    touch "$lists/deb.debian.org_Sources" ;;
*" source "*)
    for a in "$@"; do
        case $a in *=1.0-1) package=${a%=1.0-1} ;; esac
    done
    echo "source $package" >>"$STUB_LOG"
    mkdir -p "$package-1.0"
    cat >"$package-1.0/configure" <<'EOF'
#!/bin/sh
name=$(basename "$(cd "$(dirname "$0")" && pwd)")
[ "${FAIL_CONFIGURE:-}" = "$name" ] && exit 1
for a in "$@"; do
    case $a in --prefix=*) prefix=${a#--prefix=} ;; esac
done
printf 'all libz.a:\n\t@true\ninstall:\n\tmkdir -p $(DESTDIR)%s/lib\n\ttouch $(DESTDIR)%s/lib/%s.a\n' \
    "$prefix" "$prefix" "$name" >Makefile
EOF
    chmod +x "$package-1.0/configure"
    cp "$package-1.0/configure" "$package-1.0/Makefile.in" ;;
esac
"""

APT_CACHE = """#!/bin/sh
echo "Package: $3"
echo "Version: 1.0-1"
"""

COMPILER = """#!/bin/sh
echo 12
"""


def run(env):
    return subprocess.run([os.path.join(SOURCE, "tools", "windows-toolkit")],
                          env=env, capture_output=True, text=True, timeout=120)


def main():
    with tempfile.TemporaryDirectory(prefix="windows-toolkit-") as home:
        stubs = os.path.join(home, "stubs")
        os.mkdir(stubs)
        for name, text in (("apt-get", APT_GET), ("apt-cache", APT_CACHE),
                           ("x86_64-w64-mingw32-g++-posix", COMPILER)):
            path = os.path.join(stubs, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        log = os.path.join(home, "log")
        cache = os.path.join(home, "cache")
        env = dict(os.environ, PATH=stubs + os.pathsep + os.environ["PATH"],
                   HANGMAN_WINDOWS_CACHE=cache, STUB_LOG=log, JOBS="1")

        def asked():
            if not os.path.exists(log):
                return []
            with open(log) as f:
                lines = f.read().splitlines()
            os.unlink(log)
            return lines

        # A first run fetches the lists and the three packages, builds
        # them and prints where they are.
        first = run(env)
        check(first.returncode == 0, "the first run failed: %s" % first.stderr)
        prefix = first.stdout.strip()
        check(os.path.isfile(os.path.join(prefix, ".made")),
              "no made folder at %r" % prefix)
        for lib in ("zlib", "libpng1.6", "wxwidgets3.2"):
            check(os.path.exists(os.path.join(prefix, "lib", lib + "-1.0.a")),
                  "%s not installed in %s" % (lib, prefix))
        check(asked() == ["update", "source zlib", "source libpng1.6",
                          "source wxwidgets3.2"], "the first run")
        check(not [n for n in os.listdir(cache) if n.endswith(".new")],
              "a work folder left: %s" % os.listdir(cache))

        # Made, and the lists fresh: nothing is fetched.
        again = run(env)
        check(again.returncode == 0 and again.stdout.strip() == prefix,
              "a second run printed %r" % again.stdout)
        check(asked() == [], "a second run fetched something")

        # Lists a day old are read anew; the made folder stands.
        old = time.time() - 25 * 3600
        lists = os.path.join(cache, "apt", "lists")
        for name in os.listdir(lists):
            os.utime(os.path.join(lists, name), (old, old))
        stale = run(env)
        check(stale.returncode == 0 and stale.stdout.strip() == prefix,
              "with old lists: %r" % stale.stdout)
        check(asked() == ["update"], "old lists not read anew")

        # Cut off half way: the work folder left, no made folder. Built
        # again from nothing.
        subprocess.run(["rm", "-rf", prefix], check=True)
        work = prefix + ".new"
        os.makedirs(os.path.join(work, "src", "half"))
        redone = run(env)
        check(redone.returncode == 0 and redone.stdout.strip() == prefix,
              "after a build cut off: %r %s" % (redone.stdout, redone.stderr))
        check(asked() == ["source zlib", "source libpng1.6",
                          "source wxwidgets3.2"], "not built again")
        check(not os.path.exists(work), "the half-made work folder left")

        # A build that fails: a non-zero exit, nothing printed, and nothing
        # that a later run takes for made.
        subprocess.run(["rm", "-rf", prefix], check=True)
        failed = run(dict(env, FAIL_CONFIGURE="zlib-1.0"))
        check(failed.returncode != 0 and failed.stdout == "",
              "a failed build ended with %d, printing %r"
              % (failed.returncode, failed.stdout))
        check(not os.path.exists(prefix), "a failed build left %s" % prefix)
        asked()
        after = run(env)
        check(after.returncode == 0 and after.stdout.strip() == prefix and
              os.path.isfile(os.path.join(prefix, ".made")),
              "after a failed build: %r" % after.stdout)
    print("windows-toolkit: passed")
    return 0


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv[1])
    try:
        sys.exit(main())
    except Failure as f:
        print("FAIL:", f)
        sys.exit(1)
