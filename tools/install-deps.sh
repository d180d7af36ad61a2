#!/usr/bin/env bash
# Installs the Debian packages that building and testing the panel need, when missing.
# Shared by test.sh and run.sh. Installing needs root: a user who is not root goes
# through sudo; without it, the script names what is missing and stops.
set -euo pipefail

packages=(cmake g++ make qtbase5-dev qt5-style-plugins libsqlite3-dev clang libclang-rt-14-dev xvfb xauth fonts-paratype fonts-liberation2)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
((${#missing[@]})) || exit 0

cannot_install() {
  echo "install-deps: $1; install these Debian packages as root, then run again: ${missing[*]}" >&2
  exit 1
}

as_root=()
if ((EUID != 0)); then
  command -v sudo >/dev/null || cannot_install "not root and sudo is not available"
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update || cannot_install "apt-get update failed"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" ||
  cannot_install "apt-get install failed"
