#!/usr/bin/env bash
# Installs everything the program needs to build, run and test (Debian 12).
# Idempotent: packages already present are skipped.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config sqlite3
  # Qt 6
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
  libgl-dev libxkbcommon-dev
  qt6-qpa-plugins
  # Qt's own dialogs and buttons in Chinese
  qt6-translations-l10n
  # file formats, mail
  libxlsxwriter-dev libzip-dev libfreexl-dev libcurl4-openssl-dev libsqlite3-dev
  # the desktop's secret service (the mail password)
  qtkeychain-qt6-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 python3-openpyxl python3-xlwt python3-aiosmtpd openssl xvfb xauth poppler-utils
  # fonts for Chinese glyphs in screenshots and PDFs
  fonts-wqy-microhei
)

# One query for all packages: asking dpkg once per package made every start seconds slower.
missing=()
declare -A state=()
while read -r name status; do
  state["${name%%:*}"]="$status"
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
for p in "${packages[@]}"; do
  if [ "${state[$p]:-}" != "ii" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
