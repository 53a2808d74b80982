# Sourced by the set-up commands: installs the Debian packages the project
# needs when they are missing (as root), or prints the one line to run.
ondrix_packages=(cmake g++ make pkgconf python3 coreutils googletest libgtest-dev libbenchmark-dev
                 qt6-base-dev xvfb xauth clang libclang-rt-14-dev libedit-dev libytnef0-dev media-types)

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
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get install -y $missing" >&2
    exit 1
  fi
}
