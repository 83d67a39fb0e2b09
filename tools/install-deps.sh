#!/usr/bin/env bash
# Installs the Debian packages that building and testing Harnex need, when
# any of them is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(g++ cmake make pkg-config libncurses-dev libgtest-dev tmux strace ncurses-base ncurses-term)
[ "${HARNEX_WITH_FUZZ:-0}" = 1 ] && packages+=(clang libclang-rt-dev)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
