#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks need.
# Idempotent: installs only what is missing; uses sudo when not run as root.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins fonts-dejavu-core libgl-dev qt6-image-formats-plugins qt6-translations-l10n qtkeychain-qt6-dev
  libsqlite3-dev libcurl4-openssl-dev libzip-dev libpugixml-dev libpolyclipping-dev
  libxlsxwriter-dev mdbtools mdbtools-dev libtiff-dev libgif-dev
  # tests
  libgtest-dev libgmock-dev sqlite3 python3 gdal-bin proj-bin poppler-utils qpdf python3-ezdxf
  xvfb zip unzip libjpeg-turbo-progs libtiff-tools imagemagick libreoffice-draw-nogui
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
