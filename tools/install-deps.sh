#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-serialport-dev qt6-multimedia-dev
  libqt6svg6 qt6-qpa-plugins
  libsodium-dev libsqlite3-dev libxlsxwriter-dev libminizip-dev mdbtools-dev mdbtools
  unicode-data bzip2 python3 libphonenumber8-java
  xvfb xauth fonts-noto-cjk poppler-utils qt6-translations-l10n
  gammu
  postgresql libqt6sql6-psql libpq-dev
  scdoc librsvg2-bin dpkg-dev lintian desktop-file-utils appstream man-db systemd adduser procps
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
