#!/usr/bin/env bash
# Checks what the Debian packages in DIR hold: the app with its desktop
# entry, icon and web engine module; the server with its unit, default
# configuration and maintainer scripts.
set -euo pipefail
dir=${1:?usage: tools/check_packages.sh DIR}
fail=0
need() { # package-file path...
  local deb=$1; shift
  local list
  list=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
  for p in "$@"; do
    grep -qx "$p" <<<"$list" || { echo "check_packages: $(basename "$deb") lacks $p" >&2; fail=1; }
  done
}
app=$(ls "$dir"/dovane_*.deb 2>/dev/null | head -n1)
server=$(ls "$dir"/dovane-server_*.deb 2>/dev/null | head -n1)
[ -n "$app" ] || { echo "check_packages: no dovane package in $dir" >&2; exit 1; }
[ -n "$server" ] || { echo "check_packages: no dovane-server package in $dir" >&2; exit 1; }
need "$app" /usr/bin/dovane /usr/lib/dovane/dovane /usr/lib/dovane/dovane_webengine.so \
  /usr/share/applications/com.corveltech.dovane.desktop \
  /usr/share/icons/hicolor/scalable/apps/com.corveltech.dovane.svg
need "$server" /usr/bin/dovane-server /usr/lib/systemd/system/dovane-server.service /etc/dovane/server.json \
  /usr/share/doc/dovane-server/household.md
# The desktop entry names the icon that is shipped.
icon=$(dpkg-deb --fsys-tarfile "$app" | tar -xO ./usr/share/applications/com.corveltech.dovane.desktop |
  sed -n 's/^Icon=//p')
[ "$icon" = com.corveltech.dovane ] || { echo "check_packages: desktop entry Icon=$icon" >&2; fail=1; }
# The unit runs as its own user with its data in /var/lib/dovane.
unit=$(dpkg-deb --fsys-tarfile "$server" | tar -xO ./usr/lib/systemd/system/dovane-server.service)
for line in "User=dovane" "StateDirectory=dovane" "ExecStart=/usr/bin/dovane-server --config /etc/dovane/server.json"; do
  grep -qx "$line" <<<"$unit" || { echo "check_packages: unit lacks $line" >&2; fail=1; }
done
ctrl=$(mktemp -d)
trap 'rm -rf "$ctrl"' EXIT
dpkg-deb -e "$server" "$ctrl"
for f in postinst prerm postrm conffiles; do
  [ -f "$ctrl/$f" ] || { echo "check_packages: dovane-server lacks its $f" >&2; fail=1; }
done
grep -qx /etc/dovane/server.json "$ctrl/conffiles" || { echo "check_packages: configuration is no conffile" >&2; fail=1; }
[ $fail -eq 0 ] && echo "check_packages: contents as expected"
exit $fail
