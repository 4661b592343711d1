#!/usr/bin/env bash
# Checks what the Debian packages hold: the app with its desktop entry, icon
# and web engine module; the server with its unit, default configuration and
# maintainer scripts.
#   tools/check_packages.sh DIR          the .deb files in DIR (./dev package)
#   tools/check_packages.sh --tree BUILD what `cmake --install` of the built
#                                        tree BUILD puts in them, as links into
#                                        the tree (fast: the test suite's check)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
fail=0
say() { echo "check_packages: $*" >&2; fail=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app=$work/app
server=$work/server
ctrl=$work/control

if [ "${1:-}" = "--tree" ]; then
  build=${2:?usage: tools/check_packages.sh --tree BUILD}
  for c in app server; do
    DESTDIR=$work/$c CMAKE_INSTALL_MODE=ABS_SYMLINK_OR_COPY \
      cmake --install "$build" --prefix /usr --component $c >"$work/$c.log" 2>&1 ||
      { cat "$work/$c.log" >&2; say "cmake --install of $c failed"; exit 1; }
  done
  # The maintainer scripts CPack puts in the server's control part.
  mkdir "$ctrl"
  extra=$(sed -n 's/^set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
  IFS=';' read -ra files <<<"$extra"
  for f in "${files[@]}"; do cp -p "$f" "$ctrl/"; done
  depends_app=$(sed -n 's/^set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
  depends_server=$(sed -n 's/^set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
else
  dir=${1:?usage: tools/check_packages.sh DIR | --tree BUILD}
  app_deb=$(ls "$dir"/dovane_*.deb 2>/dev/null | head -n1)
  server_deb=$(ls "$dir"/dovane-server_*.deb 2>/dev/null | head -n1)
  [ -n "$app_deb" ] || { say "no dovane package in $dir"; exit 1; }
  [ -n "$server_deb" ] || { say "no dovane-server package in $dir"; exit 1; }
  dpkg-deb -x "$app_deb" "$app"
  dpkg-deb -x "$server_deb" "$server"
  dpkg-deb -e "$server_deb" "$ctrl"
  depends_app=$(dpkg-deb -f "$app_deb" Depends)
  depends_server=$(dpkg-deb -f "$server_deb" Depends)
  # The libraries the programs link are found by the library scan.
  for d in libqt6widgets6 libqt6webenginewidgets6 libssl3; do
    grep -q "\b$d\b" <<<"$depends_app" || say "dovane does not depend on $d"
  done
  for d in libqt6sql6 libsodium23 libssl3; do
    grep -q "\b$d\b" <<<"$depends_server" || say "dovane-server does not depend on $d"
  done
fi

need() { # root path...
  local root=$1; shift
  for p in "$@"; do
    [ -e "$root$p" ] || say "$(basename "$root") lacks $p"
  done
}
need "$app" /usr/bin/dovane /usr/lib/dovane/dovane /usr/lib/dovane/dovane_webengine.so \
  /usr/share/applications/com.corveltech.dovane.desktop \
  /usr/share/icons/hicolor/scalable/apps/com.corveltech.dovane.svg
need "$server" /usr/bin/dovane-server /usr/lib/systemd/system/dovane-server.service /etc/dovane/server.json \
  /usr/share/doc/dovane-server/household.md
# The command is a link to the program, which finds its web engine module
# beside the link's target.
[ "$(readlink "$app/usr/bin/dovane")" = ../lib/dovane/dovane ] || say "/usr/bin/dovane is no link to ../lib/dovane/dovane"

# Plugins Qt loads, which the library scan cannot see.
grep -q "\blibqt6sql6-sqlite\b" <<<"$depends_app" || say "dovane does not depend on libqt6sql6-sqlite"
for d in adduser libqt6sql6-sqlite; do
  grep -q "\b$d\b" <<<"$depends_server" || say "dovane-server does not depend on $d"
done

# The desktop entry starts the installed command and names the icon shipped.
desktop=$app/usr/share/applications/com.corveltech.dovane.desktop
if [ -f "$desktop" ]; then
  exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -e "$app/usr/bin/$exec_cmd" ] || say "desktop entry Exec=$exec_cmd is not installed"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -e "$app/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || say "desktop entry Icon=$icon is not shipped"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" >&2 || say "desktop entry is not valid"
  fi
fi

# The unit runs the installed server as its own user, with its data in
# /var/lib/dovane, on the shipped configuration.
unit=$server/usr/lib/systemd/system/dovane-server.service
conf=$server/etc/dovane/server.json
if [ -f "$unit" ]; then
  for line in "User=dovane" "Group=dovane" "StateDirectory=dovane" \
    "ExecStart=/usr/bin/dovane-server --config /etc/dovane/server.json"; do
    grep -qx "$line" "$unit" || say "unit lacks $line"
  done
  if command -v systemd-analyze >/dev/null; then
    # Verified with the tree's server in place of /usr/bin's.
    mkdir "$work/unit"
    sed "s|/usr/bin/dovane-server|$server/usr/bin/dovane-server|" "$unit" >"$work/unit/dovane-server.service"
    out=$(systemd-analyze verify "$work/unit/dovane-server.service" 2>&1 | grep dovane-server || true)
    [ -z "$out" ] || { echo "$out" >&2; say "systemd-analyze verify finds fault with the unit"; }
  else
    echo "check_packages: no systemd-analyze here, the unit's keys are not verified" >&2
  fi
fi
if [ -f "$conf" ]; then
  # Data where the unit lets the service write; this machine only until the
  # owner opens it to the home network with TLS.
  read -r data_dir listen < <(python3 -c 'import json,sys; c=json.load(open(sys.argv[1])); print(c["data_dir"], c["listen"])' "$conf" 2>/dev/null) ||
    say "the configuration is no JSON with data_dir and listen"
  [ "${data_dir:-}" = /var/lib/dovane ] || say "the configuration's data_dir is ${data_dir:-none}"
  [ "${listen:-}" = 127.0.0.1 ] || say "the configuration listens on ${listen:-none}"
  # The shipped server takes the shipped configuration (making its
  # certificate in a scratch data folder).
  if [ -x "$server/usr/bin/dovane-server" ]; then
    "$server/usr/bin/dovane-server" --config "$conf" --data "$work/data" --fingerprint >"$work/fp" 2>&1 ||
      { cat "$work/fp" >&2; say "dovane-server refuses the shipped configuration"; }
    grep -q '^SHA-256 fingerprint ' "$work/fp" || say "dovane-server printed no fingerprint for the shipped configuration"
  fi
fi

# The maintainer scripts: the user and the data folder are made on
# configure, the configuration is a conffile.
for f in postinst prerm postrm conffiles; do
  [ -f "$ctrl/$f" ] || say "dovane-server lacks its $f"
done
for f in postinst prerm postrm; do
  [ -f "$ctrl/$f" ] || continue
  [ -x "$ctrl/$f" ] || say "$f is not executable"
  sh -n "$ctrl/$f" || say "$f is no shell script"
done
if [ -f "$ctrl/postinst" ]; then
  grep -q 'adduser --system .*dovane$' "$ctrl/postinst" || say "postinst does not add the system user dovane"
  grep -q 'install -d -o dovane -g dovane -m 0700 /var/lib/dovane' "$ctrl/postinst" ||
    say "postinst does not make /var/lib/dovane the user's alone"
fi
if [ -f "$ctrl/conffiles" ]; then
  grep -qx /etc/dovane/server.json "$ctrl/conffiles" || say "the configuration is no conffile"
  while read -r f; do
    [ -z "$f" ] || [ -e "$server$f" ] || say "conffile $f is not in the package"
  done <"$ctrl/conffiles"
fi

[ $fail -eq 0 ] && echo "check_packages: contents as expected"
exit $fail
