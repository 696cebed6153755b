#!/usr/bin/env bash
# The Debian package, end to end: builds it from a finished build folder, checks what it
# holds and declares, validates its desktop entry, installs it with apt, starts the
# installed program on a virtual display and checks that it shows its sign-in page,
# then removes the package again.
#   tests/package/package_test.sh [BUILD_DIR]      (default out/dev)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-out/dev}
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi
apt_get() {
  # Another apt run on the machine holds the lock for a while: wait for it.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@" >/dev/null
}
fail() {
  echo "package: $*" >&2
  exit 1
}

rm -rf "$build/packages"
cmake --build "$build" --target package >/dev/null || fail "the package target failed"
debs=("$build"/packages/virelant_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one virelant_*.deb in $build/packages"
deb=$(realpath "${debs[0]}")
echo "package: $deb ($(du -h "$deb" | cut -f1))"

contents=$(dpkg-deb --contents "$deb")
expected=(./usr/bin/virelant ./usr/bin/virelant-devserver ./usr/share/applications/virelant.desktop)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/virelant.png")
done
for path in "${expected[@]}"; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
depends=$(dpkg-deb --field "$deb" Depends)
for library in libwebkit2gtk-4.1-0 libgtk-3-0 libcurl4 libsqlite3-0 libxlsxwriter; do
  grep -q "$library" <<<"$depends" || fail "Depends does not name $library: $depends"
done

scratch=$(mktemp -d)
installed=no
cleanup() {
  if [[ $installed == yes ]]; then
    apt_get remove virelant || echo "package: could not remove virelant" >&2
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
dpkg-deb --extract "$deb" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/virelant.desktop" ||
  fail "the desktop entry does not validate"
grep -q '^Exec=virelant$' "$scratch/root/usr/share/applications/virelant.desktop" ||
  fail "the desktop entry does not start virelant"

if dpkg-query -W -f='${Status}' virelant 2>/dev/null | grep -q "install ok installed"; then
  apt_get remove virelant
fi
apt_get install "$deb" || fail "apt-get install failed"
installed=yes
[[ -x /usr/bin/virelant && -x /usr/bin/virelant-devserver ]] || fail "the programs are not in /usr/bin"
/usr/bin/virelant-devserver --help | grep -q -- "--no-sample" || fail "the installed stand-in does not run"

# From a folder of its own: nothing of the source tree is at hand.
(cd "$scratch" && env VIRELANT_BIN=/usr/bin/virelant GSETTINGS_BACKEND=memory \
  xvfb-run -a -s "-screen 0 1280x900x24" \
  node --test --test-timeout=120000 "$OLDPWD/tests/package/installed.test.mjs") ||
  fail "the installed program did not show its sign-in page"

apt_get remove virelant || fail "apt-get remove failed"
installed=no
[[ ! -e /usr/bin/virelant ]] || fail "/usr/bin/virelant is still there after the removal"
echo "package: built, checked, installed, started and removed"
