# Sourced by the set-up commands: the one place that lists the Debian packages
# each command needs; installs the missing ones (as root) or prints the one
# line that does.
#
# Each list holds everything the configuration its command builds asks for,
# so whichever command runs first on a fresh machine installs what it needs.
# scripts/check-packages compares them with the CMake files.

# scripts/try: the Release program without tests, on the console.
# media-types: /etc/mime.types, read for a nameless part's extension;
# libc6-dev: the C library's threads (a job's outputs have files opened ahead
# on a thread); zlib1g-dev: zlib's header (the library is loaded at the first
# x-gzip64 body); libssl-dev: libcrypto's headers (the library itself is
# loaded at the first signed mail).
ondrix_try_packages=(cmake g++ make pkgconf libc6-dev libedit-dev zlib1g-dev libssl-dev media-types)
# scripts/try on a desktop adds the window.
ondrix_desktop_packages=(qt6-base-dev)
# scripts/fuzz-smoke and bench/fuzz: the fuzz targets, built with clang;
# libgsf-1-114 for the .msg target to reach past the library's loading.
ondrix_fuzz_packages=(cmake make pkgconf libc6-dev libedit-dev zlib1g-dev libssl-dev clang libclang-rt-14-dev
                      libgsf-1-114)
# scripts/package: the Release program with the window, made into a .deb;
# CPack computes its dependencies with dpkg-shlibdeps and needs file(1).
ondrix_package_packages=("${ondrix_try_packages[@]}" "${ondrix_desktop_packages[@]}" dpkg-dev file)
# scripts/test: everything (both builds and their tests, the package and
# its lintian check, the manual page's check, the fuzz smoke).
# desktop-file-utils and shared-mime-info: the desktop entry's check. tnef:
# Debian's TNEF unpacker, the second opinion the winmail.dat reader's files
# are compared with. libgsf-1-114: the compound-file reader the .msg reader
# loads; libemail-outlook-message-perl: msgconvert, the second opinion its
# files are compared with, with libemail-address-perl, which msgconvert
# needs and its package only recommends. mpack: its split fragments
# (mpack -m) are a second set the split-message tests join. openssl: signs
# and encrypts the S/MIME mails of the tests, and reads their content back
# as the second opinion.
# util-linux and mount: unshare, mount and umount, for the console test that
# unmounts the outputs' tmpfs while the program asks. zsh: the shell the zsh
# completion is tried in (bash is always there).
ondrix_test_packages=("${ondrix_package_packages[@]}" "${ondrix_fuzz_packages[@]}"
                      python3 coreutils googletest libgtest-dev libbenchmark-dev xvfb xauth
                      man-db groff-base desktop-file-utils shared-mime-info bindfs tnef libgsf-1-114
                      libemail-outlook-message-perl libemail-address-perl mpack openssl util-linux mount
                      lintian zsh macutils)

# The Debian package behind each name the CMake files require
# (find_package NAME or a pkg-config module).
declare -A ondrix_cmake_providers=(
  [PkgConfig]=pkgconf [libedit]=libedit-dev [zlib]=zlib1g-dev [GTest]=libgtest-dev [benchmark]=libbenchmark-dev
  [Qt6]=qt6-base-dev [Threads]=libc6-dev [libcrypto]=libssl-dev
)

# ondrix_apt_install APT_ARGUMENT...: apt-get install -y with the package
# lists fetched first when there are none (a fresh machine's), and fetched
# again and the install tried once more when it fails for want of them (a
# package unknown, or an archive the old lists name gone from the mirror).
# Shows apt's output only when it fails.
ondrix_apt_install() {
  local log rc=0 lists=/var/lib/apt/lists/
  export DEBIAN_FRONTEND=noninteractive
  eval "$(apt-config shell lists Dir::State::Lists/d)"
  if [ -z "$(find "$lists" -maxdepth 1 -name '*_Packages*' -print -quit 2>/dev/null)" ]; then
    echo "Fetching the package lists (there are none yet)" >&2
    apt-get update -qq >&2
  fi
  log=$(mktemp)
  apt-get install -y -qq "$@" >"$log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ] &&
     grep -qE "Unable to locate package|has no installation candidate|maybe run apt-get update|Failed to fetch" "$log"; then
    echo "Fetching the package lists again: the install found them wanting" >&2
    apt-get update -qq >&2
    rc=0
    apt-get install -y -qq "$@" >"$log" 2>&1 || rc=$?
  fi
  [ "$rc" -eq 0 ] || cat "$log" >&2
  rm -f "$log"
  return "$rc"
}

ondrix_missing_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

# ondrix_ensure_packages PACKAGE...: every package installed, or exit 1.
ondrix_ensure_packages() {
  local missing
  missing=$(ondrix_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing >&2
  else
    # A fresh machine has fetched no package lists yet: the line fetches them.
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends $missing" >&2
    exit 1
  fi
}

# ondrix_logged LOG COMMAND...: runs COMMAND with its output in LOG; when it
# fails, shows that output and exits with its status.
ondrix_logged() {
  local log=$1 rc=0
  shift
  mkdir -p "$(dirname "$log")"
  "$@" >"$log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    cat "$log" >&2
    echo "== failed ($rc): $* (output above, kept in $log)" >&2
    exit "$rc"
  fi
}
