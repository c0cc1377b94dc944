#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks need.
# Idempotent: installs only what is missing; uses sudo when not run as root.
# With the argument "fuzz" it adds what `make fuzz` needs: clang with libFuzzer and the
# sanitizers' runtime, and the symbolizer that names the lines of a finding's stack.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins fonts-dejavu-core libgl-dev qt6-image-formats-plugins qt6-translations-l10n qtkeychain-qt6-dev
  libsqlite3-dev libcurl4-openssl-dev libzip-dev libpugixml-dev libpolyclipping-dev
  libxlsxwriter-dev mdbtools mdbtools-dev libtiff-dev libgif-dev libxml2-dev
  # tests
  libgtest-dev libgmock-dev sqlite3 python3 gdal-bin proj-bin poppler-utils qpdf python3-ezdxf
  libxml2-utils mawk python3-openpyxl curl cgi-mapserver mapserver-bin libimage-exiftool-perl fonts-liberation2
  xvfb zip unzip libjpeg-turbo-progs libtiff-tools imagemagick libreoffice-draw-nogui libreoffice-writer-nogui
  # the number tests also run under a German locale
  locales
)
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A German locale for the tests that check the number code ignores the process
# locale. Only generated when missing; the system's default locale stays as it is.
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  if grep -qE '^[#[:space:]]*de_DE\.UTF-8 UTF-8' /etc/locale.gen; then
    $SUDO sed -i -E 's/^[#[:space:]]*(de_DE\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  else
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
fi
