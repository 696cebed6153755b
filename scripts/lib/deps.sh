# Installs what the project needs on a Debian 12 machine, only what is missing.
# Sourced by scripts/run, scripts/test and scripts/bench.

VIRELANT_APT_PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git rsync
  # C++ format and lint checks
  clang-format clang-tidy
  # fuzzing (scripts/fuzz): clang with libFuzzer and the sanitizers' runtime
  clang libclang-rt-14-dev
  # host
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev nlohmann-json3-dev
  libspdlog-dev libssl-dev libsodium-dev libgtest-dev libgmock-dev
  # stand-in backend
  libcpp-httplib-dev libsqlite3-dev libxlsxwriter-dev libminizip-dev libpugixml-dev libfreexl-dev
  # end-to-end tests: a display, a window manager, the WebDriver and Chromium
  xvfb xauth openbox webkit2gtk-driver chromium
  # end-to-end tests of exported documents: a PDF's pages as text
  poppler-utils
  # the stand-in's template tests: a spreadsheet that opens, recalculates and saves a template
  libreoffice-calc-nogui
  # the package's check: dpkg-shlibdeps for its dependencies, the desktop entry's validator
  dpkg-dev desktop-file-utils
  # interface build
  nodejs npm
)

virelant_missing_packages() {
  local missing=()
  for p in "${VIRELANT_APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # Node.js may come from outside Debian's packages; any node 20+ with npm will do.
  if command -v node >/dev/null && command -v npm >/dev/null; then
    local kept=()
    for p in "${missing[@]}"; do
      [[ "$p" == nodejs || "$p" == npm ]] || kept+=("$p")
    done
    missing=("${kept[@]}")
  fi
  echo "${missing[@]}"
}

virelant_install_deps() {
  local missing
  missing=$(virelant_missing_packages)
  if [[ -z "$missing" ]]; then
    return 0
  fi
  echo "==> installing: $missing"
  local sudo=""
  if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
}
