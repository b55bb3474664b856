#!/usr/bin/env bash
# Installs, by Debian package name, what the build and the tests need. Quiet and quick when all is there.
set -euo pipefail
PACKAGES=(
  ninja-build clang clang-format-14 python3
  libjsoncpp-dev liblua5.1-0-dev libtolua++5.1-dev libpugixml-dev libfmt-dev
  libcurl4-openssl-dev libzip-dev libsodium-dev libgtest-dev libgmock-dev libbenchmark-dev
  libclang-rt-14-dev openjdk-17-jdk-headless
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
