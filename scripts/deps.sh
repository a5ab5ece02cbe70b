#!/usr/bin/env bash
# Installs the Debian 12 packages kwquery builds, runs and tests with; installs only
# what is missing, so it is safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ca-certificates python3
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqt6opengl6-dev libgl-dev
  libcurl4-openssl-dev libssl-dev libicu-dev libpcre2-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev libsimdjson-dev
  clang-14 libclang-rt-14-dev
  xvfb xauth fonts-wqy-zenhei
  libxlsxwriter-dev libzip-dev libsqlite3-dev qt6-charts-dev python3-jieba
  libreoffice-calc-nogui python3-openpyxl
  clang-tidy-14 clang-format-14
  desktop-file-utils appstream dpkg-dev file
  qt6-svg-dev
)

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
