#!/usr/bin/env bash
# Installs the Debian packages that are missing. Idempotent: installs only what is missing.
#
#   install-deps.sh            the program, its tests and its benchmarks (make test, make)
#   install-deps.sh programm   what the program needs to be built and to run (make run)
#   install-deps.sh fuzz       all of the first, and what `make fuzz` needs: clang with
#                              libFuzzer and the sanitizers' runtime, and the symbolizer that
#                              names the lines of a finding's stack
#
# Root installs them with apt-get; another user through sudo where there is one. Where that
# cannot be done, the script names what is missing and the one command to run as root, and
# ends with exit code 1; when root's own run of it fails, it says so with the command's exit
# code (the command's own message stands above) instead of sending root to become root.
set -euo pipefail

art="${1:-alles}"
case "$art" in
  programm|alles|fuzz) ;;
  *) echo "usage: install-deps.sh [programm|fuzz]" >&2; exit 64 ;;
esac

programm=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  # libraries
  qt6-base-dev qt6-base-dev-tools libgl-dev qtkeychain-qt6-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev libzip-dev libpugixml-dev libpolyclipping-dev
  libxlsxwriter-dev mdbtools-dev libtiff-dev libgif-dev libxml2-dev
  # at run time: the window system's plugin, fonts, picture formats, Qt's German texts
  qt6-qpa-plugins fonts-dejavu-core qt6-image-formats-plugins qt6-translations-l10n
)
tests=(
  libgtest-dev libgmock-dev sqlite3 python3 gdal-bin proj-bin poppler-utils qpdf python3-ezdxf
  libxml2-utils mawk python3-openpyxl curl cgi-mapserver mapserver-bin libimage-exiftool-perl fonts-liberation2
  xvfb zip unzip libjpeg-turbo-progs libtiff-tools imagemagick libreoffice-draw-nogui libreoffice-writer-nogui
  mdbtools
  # the number tests also run under a German locale
  locales
)
packages=("${programm[@]}")
if [ "$art" != programm ]; then
  packages+=("${tests[@]}")
fi
if [ "$art" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# A German locale for the tests that check the number code ignores the process locale. Only
# generated when missing; the system's default locale stays as it is.
ohne_locale=0
if [ "$art" != programm ] && ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  ohne_locale=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $ohne_locale -eq 0 ]; then
  exit 0
fi

# What root runs, as one command.
befehl=""
if [ ${#missing[@]} -gt 0 ]; then
  befehl="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
fi
if [ $ohne_locale -eq 1 ]; then
  locale_befehl="{ grep -qE '^de_DE\\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen; } && locale-gen"
  befehl="${befehl:+$befehl && }$locale_befehl"
fi

als_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    als_root=(sudo)
  else
    [ ${#missing[@]} -gt 0 ] && echo "Missing Debian packages: ${missing[*]}"
    [ $ohne_locale -eq 1 ] && echo "Missing locale: de_DE.UTF-8 (the tests need it)"
    echo "Run as root (su -), then make again:"
    echo "    $befehl"
    exit 1
  fi
fi

[ ${#missing[@]} -gt 0 ] && echo "installing: ${missing[*]}"
[ $ohne_locale -eq 1 ] && echo "generating the locale de_DE.UTF-8"
code=0
"${als_root[@]}" sh -c "$befehl" || code=$?
if [ $code -ne 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    # Root ran the command itself: being root again would not help. What failed says so
    # above (no network, no package list, another apt-get holding its lock, a full disk).
    echo "Could not install: the command ended with exit code $code; its own message above says why."
    echo "Mend that, then make again (or run the command yourself):"
  else
    echo "Could not install through sudo (exit code $code). Run as root (su -), then make again:"
  fi
  echo "    $befehl"
  exit 1
fi
