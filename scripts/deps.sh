#!/usr/bin/env bash
# Installs the Debian 12 packages kwquery needs for the given purposes; installs only what
# is missing, so it is safe to run again.
#   bash scripts/deps.sh [run] [test] [fuzz] [bench] [lint]   (default: run test)
set -euo pipefail

declare -A needs
# Building and running the program.
needs[run]="build-essential cmake ninja-build pkg-config ca-certificates python3 libabsl-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqt6opengl6-dev libgl-dev
  libcurl4-openssl-dev libssl-dev libicu-dev libpcre2-dev
  libxlsxwriter-dev libzip-dev libfreexl-dev libexpat1-dev libsqlite3-dev qt6-charts-dev qt6-svg-dev fonts-wqy-zenhei python3-jieba"
# The tests and the readers they check written files with.
needs[test]="libgtest-dev libgmock-dev libcpp-httplib-dev xvfb xauth
  libreoffice-calc-nogui python3-openpyxl desktop-file-utils appstream dpkg-dev file"
# The fuzzers (clang's libFuzzer and its sanitizer runtimes).
needs[fuzz]="clang-14 libclang-rt-14-dev"
needs[bench]="libbenchmark-dev libsimdjson-dev"
needs[lint]="clang-tidy-14 clang-format-14"

purposes=("$@")
[ ${#purposes[@]} -eq 0 ] && purposes=(run test)
packages=()
for purpose in "${purposes[@]}"; do
  [ -n "${needs[$purpose]+set}" ] || { echo "unknown purpose: $purpose" >&2; exit 2; }
  read -r -a listed <<<"$(echo ${needs[$purpose]})"
  packages+=("${listed[@]}")
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
