#!/usr/bin/env bash
# Fails when the build found a CMake package configuration, or a library
# through pkg-config, in a Debian package that ./dev neither installs nor
# pulls in through the packages it installs: on a fresh machine the build
# would stop there.
#   tools/check_build_packages.sh BUILD_DIR PACKAGE...
# Reads only dpkg's local database: fast, no network.
set -euo pipefail

build=$(cd "$1" && pwd)
shift
cache=$build/CMakeCache.txt
if [ ! -f "$cache" ]; then
  echo "check_build_packages: $cache not found; configure first" >&2
  exit 2
fi
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")

# What the build read: the configuration file of every package found in
# config mode (<Name>_DIR) and every library pkg-config named.
files=()
while IFS= read -r line; do
  name=${line%%:*}
  value=${line#*=}
  case "$value" in /*) ;; *) continue ;; esac
  # Our own trees are not packages.
  case "$value" in "$build"/* | "$src"/*) continue ;; esac
  if [[ $name == *_DIR ]] && [ -d "$value" ]; then
    pkg=${name%_DIR}
    for cfg in "$value/${pkg}Config.cmake" "$value/${pkg,,}-config.cmake"; do
      if [ -f "$cfg" ]; then
        files+=("$cfg")
        break
      fi
    done
  elif [[ $name == pkgcfg_lib_* ]] && [ -e "$value" ]; then
    files+=("$value")
  fi
done < <(grep -E '^[A-Za-z0-9_.+-]+:(PATH|FILEPATH)=' "$cache")

# The packages ./dev installs and every installed package they depend on,
# alternatives and virtual packages included, from dpkg's status database
# (apt-cache would rebuild its whole cache on every run).
declare -A pulled=()
while IFS= read -r p; do
  pulled[$p]=1
done < <(dpkg-query -W -f='${db:Status-Status}\t${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\n' |
  awk -F'\t' -v roots="$*" '
    function names(text, out,   n, parts, i, name) {
      n = split(text, parts, /[,|]/)
      for (i = 1; i <= n; i++) {
        name = parts[i]
        sub(/\(.*/, "", name); gsub(/[ \t]/, "", name); sub(/:.*/, "", name)
        if (name != "") out[name] = 1
      }
    }
    $1 == "installed" {
      installed[$2] = 1
      deps[$2] = $4
      split("", provided); names($3, provided)
      for (v in provided) providers[v] = providers[v] " " $2
    }
    END {
      n = split(roots, queue, " ")
      for (i = 1; i <= n; i++) seen[queue[i]] = 1
      for (head = 1; head <= n; head++) {
        p = queue[head]
        split("", next_names); names(deps[p], next_names)
        m = split(providers[p], real, " ")
        for (j = 1; j <= m; j++) next_names[real[j]] = 1
        for (q in next_names)
          if (!(q in seen) && ((q in installed) || (q in providers))) { seen[q] = 1; queue[++n] = q }
      }
      for (p in seen) print p
    }')

# Packages every Debian system has.
always_there() {
  local fields
  fields=$(dpkg-query -W -f='${Essential} ${Priority}' "$1" 2>/dev/null) || return 1
  case "$fields" in yes\ * | *\ required) return 0 ;; *) return 1 ;; esac
}

# Who owns each file, in one pass over dpkg's database ("pkg[:arch][, pkg2]:
# path" lines). Merged /usr means dpkg may know a file under /lib that the
# build found under /usr/lib, and a symlink's target may be the owned name.
declare -A owners=()
read_owners() {
  local line list name names
  while IFS= read -r line; do
    case "$line" in diversion*) continue ;; esac
    list=${line%%: /*}
    names=""
    for name in ${list//,/ }; do names+="${name%%:*} "; done
    owners[${line#*: }]=$names
  done < <(dpkg-query -S "$@" 2>/dev/null || true)
}
read_owners "${files[@]}"
alternates=()
for f in "${files[@]}"; do
  [ -n "${owners[$f]:-}" ] || alternates+=("${f#/usr}" "$(realpath -m "$f")")
done
[ ${#alternates[@]} -eq 0 ] || read_owners "${alternates[@]}"

missing=0
for f in "${files[@]}"; do
  who=${owners[$f]:-${owners[${f#/usr}]:-}}
  [ -n "$who" ] || who=${owners[$(realpath -m "$f")]:-}
  if [ -z "$who" ]; then
    echo "dev: the build reads $f, which no Debian package installed; install it through ./dev's PACKAGES" >&2
    missing=1
    continue
  fi
  ok=0
  for o in $who; do
    if [ -n "${pulled[$o]:-}" ] || always_there "$o"; then
      ok=1
      break
    fi
  done
  if [ $ok -eq 0 ]; then
    echo "dev: the build reads $f from the Debian package ${who% }, which ./dev does not install" \
      "and no package it installs pulls in: add it to PACKAGES in ./dev" >&2
    missing=1
  fi
done
exit $missing
