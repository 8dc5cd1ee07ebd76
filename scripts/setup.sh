#!/usr/bin/env bash
# Installs the Debian packages Pavrino needs to build, run and test.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-image-formats-plugins libgl-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
  libsqlite3-dev libcurl4-openssl-dev
  libcups2-dev libftdi1-dev libusb-1.0-0-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  hp2xx socat ghostscript python3-ezdxf pngcheck libjpeg-turbo-progs
  libpng-dev libjpeg62-turbo-dev libtiff-dev libtiff-tools
  libgs10-common ps2eps libtk8.6 locales
  qt6-svg-dev xvfb xauth qt6-translations-l10n
  liblcms2-dev libgif-dev giflib-tools
  emf2svg libwmf-bin librsvg2-bin libemf-dev libsane-dev sane-utils
  libimage-exiftool-perl chromium
  libpolyclipping-dev
  libcairo2-dev
  potrace
  usb.ids
  cups-daemon cups-client printer-driver-cups-pdf poppler-utils
  libhunspell-dev hunspell-fr hunspell-en-us
  alsa-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# File type for .ovn drawings and a desktop entry, for the current user.
data="${XDG_DATA_HOME:-$HOME/.local/share}"
if [ -d "$HOME" ] && [ -w "$HOME" ]; then
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  mkdir -p "$data/mime/packages" "$data/applications"
  cp -f "$here/app/shell/data/pavrino-ovn.xml" "$data/mime/packages/pavrino-ovn.xml" 2>/dev/null || true
  if [ -f "$here/app/shell/data/pavrino.desktop" ]; then
    sed "s#@BIN@#$here/build/app/pavrino#" "$here/app/shell/data/pavrino.desktop" > "$data/applications/pavrino.desktop"
  fi
  command -v update-mime-database >/dev/null 2>&1 && update-mime-database "$data/mime" >/dev/null 2>&1 || true
fi
