#!/usr/bin/env bash
# Installs the Debian packages that building and testing the panel need, when missing.
# Shared by test.sh and run.sh.
set -euo pipefail

packages=(cmake g++ make qtbase5-dev qt5-style-plugins libsqlite3-dev clang libclang-rt-14-dev xvfb xauth fonts-paratype fonts-liberation2)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
